/*
 * Implements the table-backed list source: setOrder() stores a key, a count of fixed key
 * components and a compiled filter, and takes the buffer's values as the range record. Order
 * changes are applied lazily. setOrder(), toEdge() and setFieldOrder() only set m_pendingEdge, and
 * the next read, restore() or recall() then puts the order and range in force on the table. Under
 * a key order the store applies the range. Under a field order, passes() checks the fixed
 * components against the range record for each record.
 */
#include "ui/ListSource.h"

namespace hal::ui {

int ListSource::freeField() const
{
    const int k = key();
    if (k < 0 || k >= int(def().keys.size()))
        return -1;
    const auto& parts = def().keys[k].parts;
    // The component after the fixed ones is the free one. For example, a three-part key with one
    // fixed part gives parts[1]'s field; with three fixed parts there is none, so the result is
    // -1.
    return fixedParts() < int(parts.size()) ? parts[fixedParts()].field : -1;
}

TableListSource::TableListSource(store::Table& table, const data::ExpressionVariables* locals)
    : m_table(table), m_locals(locals), m_range(table.rec())
{
}

bool TableListSource::setOrder(int key, int fixedParts, const QString& filter)
{
    m_key = key;
    // A negative count is treated as no fixed components.
    m_fixed = std::max(0, fixedParts);
    // The range is taken from the buffer now, so the caller must have put the fixed components
    // there first.
    m_range = m_table.rec();
    // The key and fixed count are set even when the filter fails to compile; the result only
    // reports that failure.
    const bool ok = m_filter.compile(filter, m_table.def(), m_locals);
    m_pendingEdge = 1;
    return ok;
}

void TableListSource::putRange()
{
    // Expects m_key to index the table's keys; it is not checked here.
    const auto& parts = m_table.def().keys[m_key].parts;
    for (int i = 0; i < m_fixed && i < int(parts.size()); ++i) {
        const int f = parts[i].field;
        if (m_table.def().fields[f].isText())
            m_table.rec().setUtf8(f, m_range.utf8(f));
        else
            m_table.rec().setNum(f, m_range.num(f));
    }
}

int TableListSource::toEdge(int dir)
{
    // read() only tests this for nonzero; the value stored is not otherwise used in this file.
    m_pendingEdge = dir;
    return store::Ok;
}

void TableListSource::setFieldOrder(const store::Order& order)
{
    m_fieldOrder = order;
    m_pendingEdge = 1;
}

int TableListSource::fromBuffer()
{
    // Positioning here replaces any pending edge, so read() will not re-set the order over it.
    m_pendingEdge = 0;
    putRange();
    if (!m_fieldOrder.empty())
        return m_table.setOrder(m_fieldOrder, true);
    int rc = m_table.setOrderFrom(m_key);
    if (rc == store::Ok && m_fixed > 0)
        rc = m_table.setRange(m_fixed);
    return rc;
}

int TableListSource::read(int dir)
{
    if (m_pendingEdge != 0) {
        // Reading from an edge: the range comes from the saved values, not the current row.
        m_pendingEdge = 0;
        // The caller's buffer is set aside while the range record drives setting the order, then
        // put back, so positioning does not disturb it.
        const store::Record keep = m_table.rec();
        m_table.rec() = m_range;
        int rc = m_fieldOrder.empty() ? m_table.setOrder(m_key) : m_table.setOrder(m_fieldOrder, false);
        if (rc == store::Ok && m_fixed > 0 && m_fieldOrder.empty())
            rc = m_table.setRange(m_fixed);
        m_table.rec() = keep;
        if (rc != store::Ok)
            return rc;
    }
    for (;;) {
        const int rc = dir > 0 ? m_table.next() : m_table.previous();
        if (rc != store::Ok)
            return rc;
        // Under a field order, the fixed components are checked here as well as the filter.
        // Records keep being skipped until one passes or the store returns NoRecord or another
        // code.
        if (m_fieldOrder.empty() ? m_filter.matches(m_table.rec()) : passes())
            return store::Ok;
    }
}

int TableListSource::next() { return read(1); }
int TableListSource::previous() { return read(-1); }

int TableListSource::orderForPosition()
{
    if (!m_fieldOrder.empty()) {
        // Others may have read through the handle in another order since.
        m_pendingEdge = 0;
        return m_table.setOrder(m_fieldOrder, false);
    }
    if (m_pendingEdge != 0) {
        // Make sure the order and range are in force before reading on from a position.
        m_pendingEdge = 0;
        // The buffer is not put back here, because the restore or recall that follows reads a
        // record into it.
        m_table.rec() = m_range;
        int rc = m_table.setOrder(m_key);
        if (rc == store::Ok && m_fixed > 0)
            rc = m_table.setRange(m_fixed);
        return rc;
    }
    return store::Ok;
}

int TableListSource::restore(qint64 position)
{
    if (const int rc = orderForPosition(); rc != store::Ok)
        return rc;
    return m_table.restore(position);
}

int TableListSource::recall(qint64 position)
{
    if (const int rc = orderForPosition(); rc != store::Ok)
        return rc;
    return m_table.recall(position);
}

bool TableListSource::passes()
{
    const auto& parts = m_table.def().keys[m_key].parts;
    for (int i = 0; i < m_fixed && i < int(parts.size()); ++i) {
        const int f = parts[i].field;
        const bool caseSensitive = m_table.def().keys[m_key].caseSensitive;
        if (m_table.def().fields[f].isText()) {
            // compare() is nonzero for any difference, so one mismatching fixed component rejects
            // the record before the filter runs.
            if (m_table.rec().text(f).compare(m_range.text(f), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive))
                return false;
        } else if (m_table.rec().num(f) != m_range.num(f)) {
            return false;
        }
    }
    return m_filter.matches(m_table.rec());
}

void TableListSource::setQuickScan(bool on)
{
    // The store is sent the setting only on a change, so calling this on every fetch costs
    // nothing.
    if (on != m_quickScan) {
        m_table.send(on ? QStringLiteral("QUICKSCAN=on") : QStringLiteral("QUICKSCAN=off"));
        m_quickScan = on;
    }
}

void TableListSource::clearBuffer()
{
    m_table.rec().clear();
    putRange();
}

}  // namespace hal::ui
