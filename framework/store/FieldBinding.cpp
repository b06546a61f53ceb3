/*
 * Binds record values to statement parameters and reads result columns back into records, turning
 * scaled decimals into reals and back.
 */
#include "store/FieldBinding.h"

#include "store/SqlNames.h"

namespace hal::store {

void bindField(sqlite3_stmt* st, int index, const FieldDef& f, qint64 n, const QByteArray& t)
{
    // Text is bound with SQLITE_STATIC, so the engine keeps a pointer into t rather than a copy of
    // it.
    if (f.isText())
        sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_STATIC);
    else if (f.type == FieldType::Decimal)
        sqlite3_bind_double(st, index, double(n) / decimalScale(f.places));
    else
        sqlite3_bind_int64(st, index, n);
}

void readField(sqlite3_stmt* st, int col, const FieldDef& f, qint64& n, QByteArray& t)
{
    if (f.isText()) {
        const int len = sqlite3_column_bytes(st, col);
        // An empty column clears t without reading its text.
        if (len == 0)
            t.clear();
        else
            t = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, col)), len);
    } else if (f.type == FieldType::Decimal) {
        // qRound64 rounds to nearest, so a real slightly below the scaled value still gives the
        // stored integer.
        n = qRound64(sqlite3_column_double(st, col) * decimalScale(f.places));
    } else {
        n = sqlite3_column_int64(st, col);
    }
}

void readRecord(sqlite3_stmt* st, int firstColumn, Record& into, const std::vector<int>* fields)
{
    const auto& defs = into.def()->fields;
    const int n = fields ? int(fields->size()) : int(defs.size());
    // With a field list, every cell is blanked first so unread fields keep nothing from the
    // previous row; column firstColumn + j then feeds field (*fields)[j].
    if (fields) {
        for (Record::Cell& cell : into.m_cells) {
            cell.n = 0;
            cell.t.clear();
        }
    }
    for (int j = 0; j < n; ++j) {
        const size_t i = size_t(fields ? (*fields)[size_t(j)] : j);
        readField(st, firstColumn + j, defs[i], into.m_cells[i].n, into.m_cells[i].t);
    }
}

}  // namespace hal::store
