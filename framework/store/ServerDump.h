#pragma once
// Backing up and restoring the office's tables on the chosen database server with the server's
// own tools: a dump in pg_dump's custom format of this office's schema, and a restore that
// replaces those tables from one in a single transaction (all or nothing).
#include "store/Status.h"

#include <QString>

namespace hal::store {

Status dumpServer(const QString& file);
// Nobody may be using the tables: the caller checks first.
Status restoreServer(const QString& file);

}  // namespace hal::store
