/*
 * Feeds a list from a data-layer view over one table manager. setOrder closes the view, applies
 * key, filter and range, checks the filter quietly and reopens. Later reads go through the view,
 * or, once a field order is set, straight through the table with the view only judging each
 * record. m_pendingEdge defers repositioning to the next read, and m_lastCode keeps each step's
 * result for errorCode.
 */
#include "ui/ViewListSource.h"

#include "data/KeyValues.h"

#include <algorithm>

namespace hal::ui {

ViewListSource::ViewListSource(data::FILEMANAGER& file) : m_file(file), m_view(file), m_range(&file.def()) {}

ViewListSource::~ViewListSource()
{
    setQuickScan(false);
    m_view.close();
}

void ViewListSource::bindRange(int key, std::vector<data::RangeValue> fixed) { m_boundRanges[key] = std::move(fixed); }

bool ViewListSource::setOrder(int key, int fixedParts, const QString& filter)
{
    const store::TableDef& d = m_file.def();
    m_key = key;
    // A snapshot of the buffer when the order is chosen; unbound fixed components take their
    // values from it, now and at each putRange.
    m_range = m_file.rec();
    m_view.close();
    m_view.setOrder(key);
    m_view.setFilter(filter);
    const auto bound = m_boundRanges.find(key);
    m_bound = bound != m_boundRanges.end() && fixedParts > 0;
    const int parts = key >= 0 && key < int(d.keys.size()) ? int(d.keys[size_t(key)].parts.size()) : 0;
    m_fixed = std::clamp(fixedParts, 0, parts);
    if (m_bound) {
        m_fixed = std::min(m_fixed, int(bound->second.size()));
        m_view.setRange(std::vector<data::RangeValue>(bound->second.begin(), bound->second.begin() + m_fixed));
    } else if (m_fixed > 0) {
        std::vector<data::RangeValue> fixed;
        for (int i = 0; i < m_fixed; ++i) {
            const int f = d.keys[size_t(key)].parts[size_t(i)].field;
            const store::FieldDef& field = d.fields[size_t(f)];
            // Text fields give their text, decimals give their text form, and other fields give
            // their number as text.
            fixed.push_back(data::RangeValue::literal(field.isText() ? m_range.text(f)
                                                      : field.type == store::FieldType::Decimal
                                                          ? m_range.asText(f)
                                                          : QString::number(m_range.num(f))));
        }
        m_view.setRange(std::move(fixed));
    } else {
        m_view.clearRange();
    }
    // Try the expression quietly: the list shows the failure once, in its own words.
    data::FilterExpression probe;
    // Compiling here fails before anything is shown or opened; the fixed count drops to 0 and the
    // view stays closed.
    if (!probe.compile(m_view.filterText(), d, &m_view.variables())) {
        m_fixed = 0;
        return false;
    }
    const Level l = m_view.open();
    // Ok when the view is open; otherwise the table's own error, or NotOpen when the table reports
    // none.
    m_lastCode = m_view.isOpen() ? store::Ok : (m_file.table().error() ? m_file.table().error() : store::NotOpen);
    return l == Level::Benign;
}

void ViewListSource::putRange()
{
    // Bound ranges are read by the view itself, and a negative key has no components to copy.
    if (m_bound || m_key < 0)
        return;
    const auto& parts = m_file.def().keys[size_t(m_key)].parts;
    for (int i = 0; i < m_fixed && i < int(parts.size()); ++i)
        data::copyField(m_range, parts[size_t(i)].field, m_file.rec(), parts[size_t(i)].field);
}

void ViewListSource::setFieldOrder(const store::Order& order)
{
    m_fieldOrder = order;
    // The next read sets the field order on the table again before it moves.
    m_pendingEdge = 1;
    m_view.reset();
}

int ViewListSource::toEdge(int dir)
{
    // The view starts afresh from whichever end the next read goes towards.
    m_pendingEdge = dir;
    m_view.reset();
    return store::Ok;
}

int ViewListSource::fromBuffer()
{
    putRange();
    m_pendingEdge = 0;
    if (!m_fieldOrder.empty())
        return m_lastCode = m_file.table().setOrder(m_fieldOrder, true);
    m_view.resetFromBuffer();
    return store::Ok;
}

// In a field order the store cannot end the read at the range, so the view only judges.
int ViewListSource::readByFields(int dir)
{
    store::Table& t = m_file.table();
    if (m_pendingEdge != 0) {
        m_pendingEdge = 0;
        // The buffer is saved around setOrder and put back, so the order change leaves the record
        // the caller put there.
        const store::Record keep = t.rec();
        if (const int rc = t.setOrder(m_fieldOrder, false); rc != store::Ok)
            return rc;
        t.rec() = keep;
    }
    // Records the view rejects are skipped; any code other than Ok ends the loop.
    for (;;) {
        const int rc = dir > 0 ? t.next() : t.previous();
        if (rc != store::Ok || m_view.passes(t.rec()))
            return rc;
    }
}

int ViewListSource::next() { return m_lastCode = m_fieldOrder.empty() ? m_view.next() : readByFields(1); }
int ViewListSource::previous() { return m_lastCode = m_fieldOrder.empty() ? m_view.previous() : readByFields(-1); }

qint64 ViewListSource::position() const { return m_file.table().position(); }

int ViewListSource::readAt(qint64 position, bool recent)
{
    if (m_fieldOrder.empty())
        return m_lastCode = recent ? m_view.recall(position) : m_view.restore(position);
    m_pendingEdge = 0;
    store::Table& t = m_file.table();
    if (const int rc = t.setOrder(m_fieldOrder, false); rc != store::Ok)
        return m_lastCode = rc;
    return m_lastCode = recent ? t.recall(position) : t.restore(position);
}

int ViewListSource::restore(qint64 position) { return readAt(position, false); }
int ViewListSource::recall(qint64 position) { return readAt(position, true); }

bool ViewListSource::passes() { return m_view.passes(m_file.rec()); }

void ViewListSource::setQuickScan(bool on)
{
    // A repeated call, or one made before the file is opened, sends nothing and leaves the flag
    // unchanged.
    if (on != m_quickScan && m_file.isOpened()) {
        m_file.table().send(on ? QStringLiteral("QUICKSCAN=on") : QStringLiteral("QUICKSCAN=off"));
        m_quickScan = on;
    }
}

void ViewListSource::clearBuffer()
{
    m_file.rec().clear();
    // A bound range takes the variables' current values; otherwise the snapshot from setOrder is
    // copied back.
    if (m_bound)
        m_view.putRange(m_file.rec());  // the variables' values now
    else
        putRange();
}

int ViewListSource::errorCode() const
{
    // A table error takes precedence over the last recorded code.
    const int e = m_file.table().error();
    return e ? e : m_lastCode;
}

QString ViewListSource::errorText() const { return m_file.table().errorText(); }

}  // namespace hal::ui
