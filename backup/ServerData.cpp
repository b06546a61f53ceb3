#include "ServerData.h"

#include "errors/Presenter.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "store/ServerDump.h"
#include "store/ServerStore.h"

#include <QDir>
#include <QFile>

namespace hal::backup {

bool chooseServer(const QString& baseFolder)
{
    const platform::IniFile settings(platform::toLocalPath(QStringLiteral("hallorant.INI"), baseFolder));
    QByteArray conninfo;
    const store::Status chosen =
        store::serverFromSetting(settings.read(QStringLiteral("Database"), QStringLiteral("Server")), conninfo);
    if (!chosen.ok()) {
        presenter().message(
            {QStringLiteral("Database Server"), chosen.text, MessageIcon::Critical, ButtonOk, ButtonOk});
        return false;
    }
    store::useServer(conninfo);
    return true;
}

store::Status stageServerDump(const QString& stagingData, StagingResult& result)
{
    if (!store::serverInUse())
        return {};
    const QString dump = QDir(stagingData).filePath(serverDumpName);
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
    QFile::remove(dump);
    return restored;
}

}  // namespace hal::backup
