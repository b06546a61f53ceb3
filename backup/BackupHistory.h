#pragma once
// BACKUPHIST ("DATA\BACKHIST", no owner password): the archives found in a backup folder, kept
// only to sort and show them. It is rebuilt from the folder every time it is filled.
#include "store/Schema.h"
#include "store/Table.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <memory>
#include <vector>

namespace hal::backup {

struct HistoryRow {
    QDate date;
    QTime time;
    QString fileName;
};

class BackupHistory {
public:
    enum Field { Date = 0, Time = 1, FileName = 2 };
    static constexpr int FileNameWidth = 255;

    static const store::TableDef& definition();

    // `baseFolder` holds the data folder.
    explicit BackupHistory(const QString& baseFolder);

    // Opens the table, creating it when missing; a store error code.
    int open();
    int error() const { return m_table.error(); }
    QString errorText() const { return m_table.errorText(); }

    // Replaces the records by the archives of `folder` whose names begin with the product name
    // (any case).
    int fill(const QString& folder);
    // Newest first; archives with the same date and time are all there.
    std::vector<HistoryRow> newestFirst();

    static bool isBackupArchive(const QString& fileName);

private:
    store::TableDef m_def;
    store::Table m_table;
};

}  // namespace hal::backup
