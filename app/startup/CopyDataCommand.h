#pragma once
// "hallorant --copy-data FROM TO": moves an office's diary tables between a program folder (the
// folder that holds DATA) and a database server (a server setting as "[Database] Server="
// takes it), whichever way round, and prints each table's count and checksum.
#include <QStringList>

namespace hal::app {

// `args` are the words after "--copy-data". Returns the process's exit code.
int runCopyData(const QStringList& args);

}  // namespace hal::app
