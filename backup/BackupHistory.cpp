/*
 * Keeps a store table of the backup archives found in a folder. definition describes its fields
 * and its date-and-time key, and the constructor places its file under the base folder. open
 * creates the table when missing. fill empties the table and rebuilds it from a directory listing
 * inside one transaction. newestFirst reads the records back in date and time order, and both need
 * a successful open first.
 */
#include "BackupHistory.h"

#include "platform/Paths.h"
#include "store/DayNumbers.h"
#include "store/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace hal::backup {

namespace {

const QString productName = QStringLiteral("Hallorant");
// The seconds value handed to each fill's transaction.
constexpr int transactionSeconds = 10;

}  // namespace

const store::TableDef& BackupHistory::definition()
{
    // Built once, on the first call, and shared by every BackupHistory.
    static const store::TableDef def = [] {
        store::TableDef d;
        d.name = QStringLiteral("BACKUPHIST");
        d.prefix = QStringLiteral("BAC");
        d.openName = QStringLiteral("DATA\\BACKHIST");
        d.kind = store::TableKind::Stored;
        d.fields = {store::dateField(QStringLiteral("BAC:DATE")), store::timeField(QStringLiteral("BAC:TIME")),
                    store::textField(QStringLiteral("BAC:FILENAME"), FileNameWidth)};
        store::KeyDef byDateTime;
        byDateTime.name = QStringLiteral("BAC:BYDATETIME");
        byDateTime.parts = {{Date, false}, {Time, false}};
        byDateTime.primary = true;
        d.keys = {byDateTime};
        return d;
    }();
    return def;
}

// Makes the stored "DATA\\BACKHIST" name a local path under the given base folder.
static store::TableDef definitionIn(const QString& baseFolder)
{
    store::TableDef def = BackupHistory::definition();
    def.openName = platform::toLocalPath(def.openName, baseFolder);
    return def;
}

// m_def is declared before m_table, so it is already filled in when the table is built from it.
BackupHistory::BackupHistory(const QString& baseFolder) : m_def(definitionIn(baseFolder)), m_table(m_def, store::Backend::DataFolder) {}

int BackupHistory::open()
{
    // NoFile leads to create and then a second open. AlreadyOpen counts as Ok, so calling open
    // twice does no harm.
    int result = m_table.open(store::OpenShared);
    if (result == store::NoFile) {
        result = m_table.create();
        if (result == store::Ok)
            result = m_table.open(store::OpenShared);
    }
    return result == store::AlreadyOpen ? store::Ok : result;
}

bool BackupHistory::isBackupArchive(const QString& fileName)
{
    // Both tests ignore case, so a name that starts with the product name in any case and ends
    // ".ZIP" passes.
    return fileName.startsWith(productName, Qt::CaseInsensitive) &&
           fileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

int BackupHistory::fill(const QString& folder)
{
    // Hidden files are listed too, sorted by name. Only "*.zip" names reach the product-name test.
    const QFileInfoList listing =
        QDir(folder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files | QDir::Hidden, QDir::Name);

    store::Transaction transaction({&m_table}, transactionSeconds);
    // When the transaction cannot start, its status code is returned and the table is left as it
    // was.
    if (!transaction.ok())
        return transaction.status().code;
    int result = m_table.emptyTable();
    // The listing is walked in reverse name order. The loop stops at the first add that fails, and
    // that error is returned without a commit.
    for (auto it = listing.crbegin(); result == store::Ok && it != listing.crend(); ++it) {
        if (!isBackupArchive(it->fileName()))
            continue;
        // Date and time come from the file's modification time, not from the name.
        const QDateTime written = it->lastModified();
        store::Record& rec = m_table.rec();
        rec.clear();
        rec.setNum(Date, store::dayNumber(written.date()));
        rec.setNum(Time, store::timeNumber(written.time()));
        rec.setText(FileName, it->fileName());
        result = m_table.add();
    }
    if (result != store::Ok)
        return result;
    return transaction.commit().code;
}

std::vector<HistoryRow> BackupHistory::newestFirst()
{
    std::vector<HistoryRow> rows;
    const store::Order order{{Date, true, false}, {Time, true, false}};
    // If the order cannot be set, the result is an empty list, the same as for an empty table.
    if (m_table.setOrder(order, false) != store::Ok)
        return rows;
    while (m_table.next() == store::Ok) {
        const store::Record& rec = m_table.rec();
        rows.push_back({store::dateOfDay(int(rec.num(Date))), store::timeOfNumber(int(rec.num(Time))),
                        rec.text(FileName)});
    }
    return rows;
}

}  // namespace hal::backup
