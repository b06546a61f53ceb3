/*
 * Connects backups to the database server: chooses the server from the diary's INI file, dumps it
 * into staging and loads a restored dump back.
 */
#include "ServerData.h"

#include "data/RecordStoreChoice.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "store/ServerDump.h"
#include "store/ServerStore.h"

#include <QDir>
#include <QFile>

namespace hal::backup {

bool chooseServer(const QString& baseFolder)
{
    return data::chooseRecordStore(
        platform::IniFile(platform::toLocalPath(QStringLiteral("hallorant.INI"), baseFolder)));
}

store::Status stageServerDump(const QString& stagingData, StagingResult& result)
{
    // Without a server there is nothing to add, and Ok is returned.
    if (!store::serverInUse())
        return {};
    const QString dump = QDir(stagingData).filePath(serverDumpName);
    // Any older dump is removed first, so the file listed is the one written now.
    QFile::remove(dump);
    if (const store::Status s = store::dumpServer(dump); !s.ok()) {
        result.failed << QStringLiteral("the database server: %1").arg(s.text);
        return s;
    }
    result.files.push_back({dump, QStringLiteral("DATA/") + serverDumpName});
    return {};
}

store::Status restoreServerDump(const QString& dataFolder)
{
    const QString dump = QDir(dataFolder).filePath(serverDumpName);
    if (!store::serverInUse() || !QFile::exists(dump))
        return {};
    const store::Status restored = store::restoreServer(dump);
    // The dump is deleted whether or not the restore worked, so it never stays in the data folder.
    QFile::remove(dump);
    return restored;
}

}  // namespace hal::backup
