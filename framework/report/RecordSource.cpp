/*
 * Reads one table in one key order, limited by a range and a filter. The constructor keeps the
 * buffer's values as the range and picks a step object for the first free key part. start() sets
 * the order and, when there is a step, reads the first and last filtered records to give it
 * limits, then sets the order again so next() begins at the start. progress() places the current
 * record between those limits. readAhead() and finish() switch quick scan on and off once per run.
 */
#include "report/RecordSource.h"

#include <algorithm>

namespace hal::report {

TableSource::TableSource(store::Table& table, int key, int fixedParts, const QString& filter,
                         const data::ExpressionVariables* locals)
    : m_table(table), m_key(key), m_fixed(fixedParts), m_rangeValues(table.rec())
{
    m_filter.compile(filter, table.def(), locals);
    const store::KeyDef& k = table.def().keys[key];
    // Clamped to the key's parts: fixedParts 5 on a three-part key gives 3, so no part is free, no
    // step is made and progress stays 0.
    m_fixed = std::clamp(fixedParts, 0, int(k.parts.size()));
    if (m_fixed < int(k.parts.size())) {
        const store::KeyPart& part = k.parts[m_fixed];
        if (table.def().fields[part.field].isText())
            m_step = std::make_unique<ui::TextStep>(ui::TextStep::Letters | ui::TextStep::Digits, k.caseSensitive,
                                                    part.descending);
        else
            m_step = std::make_unique<ui::LinearStep>(part.descending);
    }
}

int TableSource::setOrder()
{
    // The range is taken from the buffer as the order is set.
    m_table.rec() = m_rangeValues;
    int rc = m_table.setOrder(m_key);
    // With no fixed parts there is no range to set, and the order alone covers the table.
    if (rc == store::Ok && m_fixed > 0)
        rc = m_table.setRange(m_fixed);
    return rc;
}

QVariant TableSource::freeValue() const
{
    if (m_fixed >= int(m_table.def().keys[m_key].parts.size()))
        return {};
    const int field = m_table.def().keys[m_key].parts[m_fixed].field;
    if (m_table.def().fields[field].isText())
        return m_table.rec().text(field);
    return m_table.rec().num(field);
}

int TableSource::start()
{
    if (m_step) {
        int rc = setOrder();
        if (rc != store::Ok)
            return rc;
        QVariant first, last;
        // The first record that passes the filter gives the lower limit; with none, the limit
        // stays an empty value.
        if (next() == store::Ok)
            first = freeValue();
        rc = setOrder();
        if (rc != store::Ok)
            return rc;
        // Walks back from the end for the last record that passes the filter, which gives the
        // upper limit.
        while (m_table.previous() == store::Ok)
            if (m_filter.matches(m_table.rec())) {
                last = freeValue();
                break;
            }
        m_step->setLimits(first, last);
    }
    // Sets the order once more so the caller's first next() reads from the start.
    return setOrder();
}

int TableSource::next()
{
    for (;;) {
        const int rc = m_table.next();
        if (rc != store::Ok)
            return rc;
        if (m_filter.matches(m_table.rec()))
            return store::Ok;
    }
}

int TableSource::progress() const
{
    if (!m_step)
        return 0;
    // Values beyond the limits read at start are held to 0 and 100.
    return std::clamp(m_step->position(freeValue()), 0, 100);
}

void TableSource::readAhead(int)
{
    // The store reads ahead in batches of its own size once quick scan is on.
    if (!m_quickScan) {
        // Sent only when quick scan is off, so repeated calls send nothing more until finish()
        // turns it off.
        m_table.send(QStringLiteral("QUICKSCAN=on"));
        m_quickScan = true;
    }
}

void TableSource::finish()
{
    if (m_quickScan) {
        m_table.send(QStringLiteral("QUICKSCAN=off"));
        m_quickScan = false;
    }
}

QString TableSource::tableName() const { return m_table.def().name; }

}  // namespace hal::report
