/*
 * Builds the SQL text for keyset reading: an ORDER BY that flips every part for a backward read
 * and ends on the row id as tiebreaker, a seek condition that selects rows after (or at) a bound
 * key, and the batch query that joins them with a trailing LIMIT placeholder. Each bind list
 * records, in placeholder order, which order part (or kRowid) supplies each value, so the caller
 * can bind values without parsing the SQL. Case-insensitive text parts are compared through the
 * dialect's folding, on the column and, for the server, on the value too.
 */
#include "store/KeysetQuery.h"

#include "store/SqlNames.h"

namespace hal::store {

bool KeysetQuery::rowidDescending(const Order& order)
{
    // An empty order gives false, so the row id then runs ascending in the order's own direction.
    bool all = !order.empty();
    for (const OrderPart& p : order)
        all = all && p.descending;
    return all;
}

bool KeysetQuery::foldsCase(const OrderPart& p) const
{
    return m_def.fields[size_t(p.field)].isText() && !p.caseSensitive;
}

QByteArray KeysetQuery::orderExpr(const OrderPart& p) const
{
    const QByteArray& column = m_columns[size_t(p.field)];
    if (!foldsCase(p))
        return column;
    return m_dialect == Dialect::Server ? "lower(" + column + ")" : column + " COLLATE NOCASE";
}

QByteArray KeysetQuery::valueExpr(const OrderPart& p) const
{
    return m_dialect == Dialect::Server && foldsCase(p) ? QByteArray(kServerFoldedValue) : QByteArray("?");
}

QByteArray KeysetQuery::rowid() const
{
    return m_dialect == Dialect::Server ? QByteArray(kServerRowid) : QByteArray("rowid");
}

QByteArray KeysetQuery::orderBy(const Order& order, int dir) const
{
    QByteArray sql = " ORDER BY ";
    for (const OrderPart& p : order) {
        // Example: order (A asc, B desc) read with dir -1 gives " ORDER BY A DESC, B, rowid DESC":
        // each part flips, and the row id, which is not descending with this order, flips to DESC.
        const bool desc = p.descending != (dir < 0);
        sql += orderExpr(p) + (desc ? " DESC, " : ", ");
    }
    const bool rowidDesc = rowidDescending(order) != (dir < 0);
    sql += rowid() + (rowidDesc ? " DESC" : "");
    return sql;
}

QByteArray KeysetQuery::seekCondition(const Order& order, int fixedParts, int dir, bool inclusive, bool withRowid,
                                      std::vector<int>& binds, bool fixedOnly) const
{
    binds.clear();
    // In the reading direction, is "after" greater for a component of this direction?
    auto op = [&](bool descending, bool orEqual) {
        // An ascending part read forward, or a descending part read backward, comes later with
        // larger values and gets ">"; the other two cases get "<".
        const bool greater = descending == (dir < 0);
        return QByteArray(greater ? ">" : "<") + (orEqual ? "=" : "");
    };
    const bool rowidDesc = rowidDescending(order);
    QByteArray sql;
    // Fixed leading components: equalities the index seeks on directly.
    const int fixed = qMin(fixedParts, int(order.size()));
    for (int i = 0; i < fixed; ++i) {
        sql += (i ? " AND " : "") + orderExpr(order[size_t(i)]) + " = " + valueExpr(order[size_t(i)]);
        binds.push_back(i);
    }
    // The rest: the parts after the fixed ones, then the row id when the position is a row.
    if (fixedOnly)
        return sql.isEmpty() ? QByteArray("1 = 1") : sql;
    std::vector<int> rest;
    for (int i = fixed; i < int(order.size()); ++i)
        rest.push_back(i);
    if (withRowid)
        rest.push_back(kRowid);
    // With nothing left to compare and no fixed parts, "1 = 1" keeps the WHERE clause valid.
    if (rest.empty())
        return sql.isEmpty() ? QByteArray("1 = 1") : sql;
    auto descOf = [&](int part) { return part == kRowid ? rowidDesc : order[size_t(part)].descending; };
    auto exprOf = [&](int part) { return part == kRowid ? rowid() : orderExpr(order[size_t(part)]); };
    auto valueOf = [&](int part) { return part == kRowid ? QByteArray("?") : valueExpr(order[size_t(part)]); };
    // A single row value can express "after" only when every remaining component runs the same
    // way; otherwise the expanded form below is built.
    bool uniform = true;
    for (int part : rest)
        uniform = uniform && descOf(part) == descOf(rest.front());
    if (!sql.isEmpty())
        sql += " AND ";
    if (uniform) {
        // One row-value comparison: the engine seeks straight to it in the key's index.
        QByteArray left, right;
        for (size_t i = 0; i < rest.size(); ++i) {
            left += (i ? ", " : "") + exprOf(rest[i]);
            right += (i ? ", " : "") + valueOf(rest[i]);
            binds.push_back(rest[i]);
        }
        return sql + "(" + left + ") " + op(descOf(rest.front()), inclusive) + " (" + right + ")";
    }
    // Mixed directions: seek on the first component, then decide component by component.
    sql += exprOf(rest[0]) + " " + op(descOf(rest[0]), true) + " " + valueOf(rest[0]) + " AND (";
    // Example: unfixed parts A asc and B desc, read forward and exclusive, give "A >= ? AND ((A >
    // ?) OR (A = ? AND B < ?))" with binds 0, 0, 0, 1. The leading ">=" lets the engine seek on A,
    // and only the last alternative gets "or equal" when inclusive.
    binds.push_back(rest[0]);
    for (size_t i = 0; i < rest.size(); ++i) {
        sql += i ? " OR (" : "(";
        for (size_t j = 0; j < i; ++j) {
            sql += exprOf(rest[j]) + " = " + valueOf(rest[j]) + " AND ";
            binds.push_back(rest[j]);
        }
        const bool last = i + 1 == rest.size();
        sql += exprOf(rest[i]) + " " + op(descOf(rest[i]), last && inclusive) + " " + valueOf(rest[i]) + ")";
        binds.push_back(rest[i]);
    }
    return sql + ")";
}

QByteArray KeysetQuery::batch(const QByteArray& select, const QByteArray& from, const Order& order, int fixed,
                              Start start, int dir, std::vector<int>& binds) const
{
    QByteArray sql = "SELECT " + select + " FROM " + from;
    binds.clear();
    // After the current record the condition is exclusive and includes the row id, so that record
    // is skipped but its equal-key neighbours are not. From a value it is inclusive on the key
    // alone. From the edge with fixed parts it keeps only the equalities, and with no fixed parts
    // there is no WHERE.
    if (start == Start::AfterCurrent)
        sql += " WHERE " + seekCondition(order, fixed, dir, false, true, binds);
    else if (start == Start::FromValue || fixed > 0)
        sql += " WHERE " + seekCondition(order, fixed, dir, true, false, binds, start == Start::FromEdge);
    // The limit's placeholder is not listed in binds; it is bound after all of them.
    return sql + orderBy(order, dir) + " LIMIT ?";
}

}  // namespace hal::store
