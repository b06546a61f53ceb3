#pragma once
// Rewrites a few fields of many records of a stored table, one statement per record that sets
// only those fields, so that only the keys over them are touched. Each record counts as
// changed for every station watching it. The relation manager's cascades use this to follow a
// renamed parent into thousands of children while its transaction holds the files.
#include "store/Record.h"
#include "store/Table.h"

#include <QString>
#include <vector>

namespace hal::store {

// The code is RecordHeld, NoRecord (gone), DuplicateKey, EngineError...
struct RewriteOutcome : Status {
    qint64 done = 0;  // records rewritten before a failure
};

// Sets `fields` of the records of `table` at `positions` to their values in `values` (a
// record of the same layout). `table` must be an open stored table. A record another handle
// holds is not rewritten (RecordHeld). Use inside a transaction so that a failure part-way
// can be rolled back.
RewriteOutcome rewriteFields(Table& table, const std::vector<qint64>& positions, const Record& values,
                             const std::vector<int>& fields);

}  // namespace hal::store
