#pragma once
// Unpacks a backup archive over the data folder. Every entry is checked before anything is
// written: an archive with an entry that would land outside the data folder is refused whole.
// Entries are unpacked into a private folder first and only moved into place once all of them
// have been read and their checksums found right, so a damaged archive changes nothing.
#include "ArchiveOutcome.h"

#include <QString>
#include <QStringList>

namespace hal::backup {

class ArchiveReader {
public:
    enum class Result {
        Restored,
        CannotOpen,   // not an archive, missing or unreadable
        UnsafeEntry,  // an absolute name or a ".." component; nothing was written
        BadDestination,
        ReadFailed,   // damaged entry or wrong password; nothing was written
        MoveFailed,   // some files were replaced, some not
    };

    struct Outcome {
        Result result = Result::Restored;
        QString detail;          // the entry, file or libzip text concerned
        QStringList restored;    // files written, relative to the data folder
        bool ok() const { return result == Result::Restored; }
    };

    ArchiveReader(QString archivePath, QString password);

    // Where an entry goes, relative to the data folder: "DATA/" at the front is dropped so the
    // data files land directly in the data folder. Empty for folder entries. Check the name
    // with isSafeEntryName first.
    static QString targetName(const QString& entryName);
    // False for absolute names (leading "/" or "\", drive letters) and any ".." component.
    static bool isSafeEntryName(const QString& entryName);

    Outcome extractTo(const QString& dataFolder);

private:
    QString m_path;
    QString m_password;
};

}  // namespace hal::backup
