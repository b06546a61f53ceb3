/*
 * Carries out the copy-data command. It tells the server argument from the folder argument by its
 * form, and makes the folder current so the relative DATA paths resolve inside it. It then copies
 * every base table from one backend to the other and prints one line per table before the result.
 */
#include "startup/CopyDataCommand.h"

#include "store/ServerStore.h"
#include "store/TableCopy.h"
#include "tables/TableRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace hal::app {

namespace {
bool namesServer(const QString& place)
{
    return place.startsWith(QLatin1String("postgresql://")) || place.startsWith(QLatin1String("postgres://"))
           || place.contains(QLatin1Char('='));
}

int refuse(const QString& why)
{
    // Reports the reason on standard error and yields exit code 1, which the caller returns.
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}
}  // namespace

int runCopyData(const QStringList& args)
{
    if (args.size() != 2)
        return refuse(QStringLiteral("Usage: hallorant --copy-data FROM TO (a program folder and a database server, "
                                     "either way round)"));
    const bool toServer = namesServer(args[1]);
    // Arguments that are both servers, or both folders, are refused. Exactly one side must be a
    // server, and toServer records which side that is.
    if (namesServer(args[0]) == toServer)
        return refuse(QStringLiteral("One of FROM and TO must be a program folder and the other a database server"));
    const QString folder = toServer ? args[0] : args[1];
    const QString server = toServer ? args[1] : args[0];
    if (!QFileInfo(folder).isDir())
        return refuse(QStringLiteral("The program folder %1 does not exist").arg(folder));
    QByteArray conninfo;
    // The server setting is turned into connection info before the current folder changes or DATA
    // is created.
    if (const store::Status s = store::serverFromSetting(server, conninfo); !s.ok())
        return refuse(s.text);
    // The folder's open names ("DATA\...") are taken from the current folder.
    QDir::setCurrent(folder);
    QDir().mkpath(QStringLiteral("DATA"));
    store::useServer(conninfo);

    std::vector<store::TableDef> defs;
    for (const StoredTable& t : storedTables()) {
        if (t.def == t.base)  // aliases view a table copied already
            defs.push_back(*t.def);
    }
    const store::Backend folderSide = store::Backend::DataFolder;
    const store::Backend serverSide = store::Backend::Server;
    const store::CopyOutcome outcome =
        store::copyTables(defs, toServer ? folderSide : serverSide, toServer ? serverSide : folderSide);
    // Each table's line is printed even when the copy as a whole failed; the error text then
    // follows.
    for (const store::TableCopyReport& r : outcome.tables) {
        if (r.missing)
            std::printf("%-10s not in the source, skipped\n", qPrintable(r.table));
        else
            std::printf("%-10s %8lld records  sha256 %s\n", qPrintable(r.table), static_cast<long long>(r.rows),
                        r.checksum.constData());
    }
    if (!outcome.ok())
        return refuse(outcome.text);
    std::printf("Copied and verified.\n");
    return 0;
}

}  // namespace hal::app
