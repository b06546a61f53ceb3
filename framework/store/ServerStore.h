#pragma once
// Which backend the stored tables of this process live in: the data folder (the default), or a
// database server named by a connection string. Chosen once at start-up, before any stored
// table is opened; memory, CSV and line tables stay local either way. The choice belongs to
// this copy of the store: a library that links its own copy (the security library) keeps its
// tables in the data folder.
#include "store/Status.h"

#include <QByteArray>
#include <QString>

namespace hal::store {

// Stored tables go to the server reached with `conninfo` (libpq's keyword/value form);
// empty: back to the data folder. Threads reconnect at their next operation outside a
// transaction.
void useServer(const QByteArray& conninfo);
bool serverInUse();
QByteArray serverConninfo();
quint64 serverGeneration();
// Closes this thread's server connection now (it must be outside a transaction), so that
// nothing of it outlives a change of server.
void dropServerConnection();

// Turns the "Server=" setting into a connection string: blank gives an empty string (the data
// folder). The password never comes from the setting (a password in it is refused): it is
// the machine setting "DatabasePassword" when present, else libpq's password file
// ("DatabasePassFile" machine setting, PGPASSFILE or ~/.pgpass). A server that is not on this
// machine is reached over TLS with its certificate checked unless the setting names an sslmode.
Status serverFromSetting(const QString& setting, QByteArray& conninfo);

}  // namespace hal::store
