#pragma once
// The SQL text of reading a table in key order from a position: ORDER BY for either direction,
// the seek condition "after (or at) this key and row" as a row-value comparison the engine can
// seek on in the key's index, and the batch query put together from them. Pure text: the
// values are bound later, in the order `binds` lists.
#include "store/Schema.h"
#include "store/Table.h"

#include <QByteArray>
#include <vector>

namespace hal::store {

class KeysetQuery {
public:
    // Where a batch starts: the first record of the order, at or after the start value, or
    // after the current record (key value and row id).
    enum class Start { FromEdge, FromValue, AfterCurrent };
    // Placeholder sources in `binds`: an order part's index, or the row id.
    static constexpr int kRowid = -1;

    // Whose SQL to write: the file engine's (case folding by collation, the row id as
    // "rowid") or the database server's (case folding by lower(), an identity column).
    enum class Dialect { Engine, Server };

    // `columns` are the fields' quoted column names, in field order.
    KeysetQuery(const TableDef& def, const std::vector<QByteArray>& columns, Dialect dialect = Dialect::Engine)
        : m_def(def), m_columns(columns), m_dialect(dialect)
    {
    }

    // dir +1 reads in the order's own direction, -1 against it. The row id breaks ties.
    QByteArray orderBy(const Order& order, int dir) const;
    // The condition "after (or, inclusive, at) the bound key and row in the reading direction",
    // with the first `fixed` parts held equal. fixedOnly: only those equalities.
    QByteArray seekCondition(const Order& order, int fixed, int dir, bool inclusive, bool withRowid,
                             std::vector<int>& binds, bool fixedOnly = false) const;
    // The whole batch query: SELECT `select` FROM `from` [WHERE ...] ORDER BY ... LIMIT ?
    // (the limit is the last placeholder).
    QByteArray batch(const QByteArray& select, const QByteArray& from, const Order& order, int fixed, Start start,
                     int dir, std::vector<int>& binds) const;

    // True when the row id runs descending with the order (every part descending).
    static bool rowidDescending(const Order& order);

private:
    QByteArray orderExpr(const OrderPart& p) const;
    // The placeholder a bound value of `p` is compared through.
    QByteArray valueExpr(const OrderPart& p) const;
    bool foldsCase(const OrderPart& p) const;
    QByteArray rowid() const;

    const TableDef& m_def;
    const std::vector<QByteArray>& m_columns;
    Dialect m_dialect;
};

}  // namespace hal::store
