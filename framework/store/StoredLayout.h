#pragma once
// A stored table read whatever its layout, and carried over into the layout of a description.
// The data upgrade uses this for files written by an earlier release: other columns, other
// names, other widths. Columns are the fields' bare names in upper case, as the store keeps
// them.
#include "store/Schema.h"
#include "store/Status.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace hal::store {

struct StoredColumn {
    QString name;          // "CUSTOMERTELNO"
    QString declaredType;  // "CHAR(20)", "INTEGER", ...
};

// Where one field of the current description takes its value from.
struct FieldSource {
    int column = -1;     // index into the stored columns; -1 when the field is not stored
    QString startValue;  // for a field not stored, in Record::assignText form; empty: 0 / blank
};

// Given the stored columns, one source per field of the current description.
using CarryOverPlan = std::function<std::vector<FieldSource>(const std::vector<StoredColumn>& stored)>;

struct LayoutOutcome : Status {
    qint64 rows = 0;  // rows carried over
};

// The columns of the stored table `openName` in the order stored, without the store's own
// bookkeeping column. NoFile when the file or the table inside it is missing.
int readStoredColumns(const QString& openName, const QString& owner, std::vector<StoredColumn>& columns,
                      QString& errorText);

// Reads every row: values[i] belongs to column i (qint64, double or QString; invalid for a
// stored null). `row` returns false to stop early.
int readStoredRows(const QString& openName, const QString& owner,
                   const std::function<bool(const std::vector<QVariant>& values)>& row, QString& errorText);

// Rebuilds the stored table of `current` in the layout of `current`, every row converted as
// `plan` says, in one transaction: a failure leaves the table as it was. Nobody else may have
// the table open (AccessDenied otherwise); not allowed inside a transaction.
LayoutOutcome rebuildStoredTable(const TableDef& current, const CarryOverPlan& plan);

// Creates the missing table of `current` and fills it from the earlier table `earlierOpenName`
// (keyed with `earlierOwner`, empty for none), in one transaction. NoFile when the earlier
// table is missing. When the current table exists by the time the lock is taken (another
// station got there first) nothing is copied and Ok is returned.
LayoutOutcome createFromEarlier(const TableDef& current, const QString& earlierOpenName,
                                const QString& earlierOwner, const CarryOverPlan& plan);

}  // namespace hal::store
