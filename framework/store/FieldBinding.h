#pragma once
// Moving one field's value between a record and the engine, by the field's type: text as
// UTF-8, decimals as reals (the record keeps them scaled), everything else as integers.
#include "store/Record.h"

#include <sqlite3.h>

namespace hal::store {

// Binds without copying: `t` must outlive the statement's next step.
void bindField(sqlite3_stmt* st, int index, const FieldDef& f, qint64 n, const QByteArray& t);

inline void bindField(sqlite3_stmt* st, int index, const Record& rec, int field)
{
    bindField(st, index, rec.def()->fields[size_t(field)], rec.num(field), rec.utf8(field));
}

// Reads column `col` as field `f` into its numeric or text value.
void readField(sqlite3_stmt* st, int col, const FieldDef& f, qint64& n, QByteArray& t);

// Reads a row's columns from `firstColumn` on into `into`, field by field; with `fields`, only
// those (the columns in that order) and the other fields are blanked.
void readRecord(sqlite3_stmt* st, int firstColumn, Record& into, const std::vector<int>* fields = nullptr);

}  // namespace hal::store
