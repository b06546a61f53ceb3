#pragma once
// The data upgrade's reading and rebuilding of a stored table whose layout is older than the
// program's, for tables on the database server. The outcome is the data folder's: the same
// columns carried over by the same plan, values converted through the record as there, and the
// whole rebuild one transaction that leaves the old table in place when any step fails.
#include "store/StoredLayout.h"

namespace hal::store {

int serverStoredColumns(const QString& openName, std::vector<StoredColumn>& columns, QString& errorText);
int serverStoredRows(const QString& openName, const std::function<bool(const std::vector<QVariant>& values)>& row,
                     QString& errorText);
LayoutOutcome rebuildServerTable(const TableDef& current, const CarryOverPlan& plan);

}  // namespace hal::store
