#pragma once
// quilsave for an office whose diary tables live on a database server ("[Database] Server=" in
// the diary's "hallorant.INI"): a backup holds the server's dump, "DATA/server.dump", beside
// the files of the data folder (the security tables stay there), and restoring such a backup
// puts the dump back on the server.
#include "Staging.h"
#include "store/Status.h"

#include <QString>

namespace hal::backup {

inline const QString serverDumpName = QStringLiteral("server.dump");

// Reads the diary's setting in `baseFolder` and chooses the server it names, if any. False,
// after telling the user, when the setting cannot be used.
bool chooseServer(const QString& baseFolder);

// With a server chosen: dumps it into `stagingData` and lists the dump for the archive.
store::Status stageServerDump(const QString& stagingData, StagingResult& result);

// With a server chosen and a dump among the restored files of `dataFolder`: restores the
// server from it and removes it from the folder. Ok when there is nothing to do.
store::Status restoreServerDump(const QString& dataFolder);

}  // namespace hal::backup
