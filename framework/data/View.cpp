/*
 * A view collects its order, filter and range, which take effect only at open(). open() compiles
 * filterText() into m_expr and sets the flags that evaluateLimits() reads. reset() rebuilds the
 * m_first and m_last limit records and marks the next read to start afresh. step() then calls
 * start() once to place the table at the range's edge (or the buffer's key) before moving with
 * next or previous. It skips records that fail the filter and stops with NoRecord past the range's
 * far end. readAt() and passes() use the same limits.
 */
#include "data/View.h"

#include "data/KeyValues.h"
#include "errors/StandardMessages.h"

namespace hal::data {

using namespace hal::store;

// The limit records are built on the table's definition, so they hold the same fields as the
// table's buffer and key parts can be compared between them.
View::View(FILEMANAGER& file) : m_file(file), m_first(&file.def()), m_last(&file.def()) {}

View::~View() = default;

void View::setOrder(int key) { m_key = key; }
void View::setFilter(const QString& expression) { m_filter = expression; }

void View::setRange(std::vector<RangeValue> fixed)
{
    m_fixed = std::move(fixed);
    // The single-argument form drops any between component; m_low and m_high stay set but are no
    // longer read.
    m_between = false;
}

void View::setRange(std::vector<RangeValue> fixed, RangeValue low, RangeValue high)
{
    m_fixed = std::move(fixed);
    m_between = true;
    m_low = std::move(low);
    m_high = std::move(high);
}

void View::clearRange()
{
    m_fixed.clear();
    m_between = false;
}

// A variable is left as its name, because the expression compiler resolves it through m_variables.
// A text literal is quoted, and any other literal only has its surrounding spaces trimmed.
QString View::valueText(const RangeValue& v, int field) const
{
    if (v.isVariable)
        return v.text;
    if (m_file.def().fields[size_t(field)].isText())
        return FilterExpression::quote(v.text);
    return v.text.trimmed();
}

QString View::rangeFilterText() const
{
    // Each fixed value takes one key component and a between takes one more. For example, two
    // fixed values plus a between need a key of at least three parts, or no text is made; open()
    // refuses the same case.
    const size_t parts = m_fixed.size() + (m_between ? 1 : 0);
    if (parts == 0 || m_key < 0 || m_key >= int(m_file.def().keys.size()))
        return {};
    const KeyDef& key = m_file.def().keys[size_t(m_key)];
    if (parts > key.parts.size())
        return {};
    auto side = [&](int field, const QString& operand) {
        // Only text components of a key that ignores case are folded. Both the field and the value
        // are wrapped, so the test compares the same way the key orders.
        const bool fold = m_file.def().fields[size_t(field)].isText() && !key.caseSensitive;
        return fold ? QStringLiteral("UPPER(%1)").arg(operand) : operand;
    };
    QStringList tests;
    for (size_t i = 0; i < m_fixed.size(); ++i) {
        const int field = key.parts[i].field;
        const QString name = m_file.def().fields[size_t(field)].name;
        tests << side(field, name) + QStringLiteral(" = ") + side(field, valueText(m_fixed[i], field));
    }
    if (m_between) {
        // The between applies to the component right after the fixed ones.
        const int field = key.parts[m_fixed.size()].field;
        const QString name = side(field, m_file.def().fields[size_t(field)].name);
        tests << name + QStringLiteral(" >= ") + side(field, valueText(m_low, field)) + QStringLiteral(" AND (") + name
                     + QStringLiteral(" <= ") + side(field, valueText(m_high, field)) + QStringLiteral(")");
    }
    return tests.join(QStringLiteral(" AND "));
}

QString View::filterText() const
{
    const QString range = rangeFilterText();
    const QString filter = m_filter.trimmed();
    if (range.isEmpty())
        return filter;
    if (filter.isEmpty())
        return range;
    // The user's filter is put in brackets so that an OR inside it cannot slip out of the range's
    // AND.
    return range + QStringLiteral(" AND (") + filter + QStringLiteral(")");
}

// A literal is assigned as it stands. A variable is looked up in the view's own list first, then
// in the program's. An unknown name returns false and leaves the field unchanged. Reals are
// written with 15 significant digits.
bool View::assignLimit(Record& rec, int field, const RangeValue& v) const
{
    if (!v.isVariable) {
        rec.assignText(field, v.text);
        return true;
    }
    std::optional<VariableBinding> b = m_variables.find(v.text);
    if (!b)
        b = programVariables().find(v.text);
    if (!b)
        return false;
    switch (b->kind) {
    case VariableBinding::Kind::Text: rec.assignText(field, *b->text); break;
    case VariableBinding::Kind::TextGetter: rec.assignText(field, b->textGetter()); break;
    case VariableBinding::Kind::Int: rec.assignText(field, QString::number(*b->intValue)); break;
    case VariableBinding::Kind::Int64: rec.assignText(field, QString::number(*b->int64Value)); break;
    case VariableBinding::Kind::Real: rec.assignText(field, QString::number(*b->realValue, 'g', 15)); break;
    case VariableBinding::Kind::NumberGetter: rec.assignText(field, QString::number(b->numberGetter(), 'g', 15)); break;
    }
    return true;
}

// Rebuilds both limits from scratch, so variables are read again at each reset. The result is
// false when any variable is unknown. The rest are still assigned, because each assignLimit call
// comes before the && with ok.
bool View::evaluateLimits()
{
    m_first.clear();
    m_last.clear();
    m_rangeParts = 0;
    m_fixedParts = 0;
    if (m_key < 0)
        return true;
    const KeyDef& key = m_file.def().keys[size_t(m_key)];
    bool ok = true;
    // m_useRange and m_useFilter are set in open(), so limits are only as current as the last
    // open().
    if (m_useRange) {
        for (size_t i = 0; i < m_fixed.size(); ++i) {
            const int field = key.parts[i].field;
            ok = assignLimit(m_first, field, m_fixed[i]) && assignLimit(m_last, field, m_fixed[i]) && ok;
        }
        m_fixedParts = m_fixed.size();
        m_rangeParts = m_fixedParts;
        if (m_between) {
            // For example, low 10 and high 20 on a descending component put 20 in m_first and 10
            // in m_last.
            const KeyPart& part = key.parts[m_fixed.size()];
            // In key order a descending component meets its high limit first.
            ok = assignLimit(m_first, part.field, part.descending ? m_high : m_low) && ok;
            ok = assignLimit(m_last, part.field, part.descending ? m_low : m_high) && ok;
            ++m_rangeParts;
            // After a between, the next component is not held to one value, so the filter cannot
            // narrow the key any further.
            return ok;
        }
    }
    // Components the filter pins to one value narrow the read further: only records that can
    // pass are read at all.
    if (m_useFilter) {
        // Each following component for which the filter demands a single value gets that value in
        // m_first, a copy in m_last, and counts as fixed. For example, with "A = 5 AND B > 3" on
        // key (A, B), A is pinned, and the loop stops at B.
        while (m_rangeParts < key.parts.size()) {
            const int field = key.parts[m_rangeParts].field;
            if (!m_expr.requiredValue(field, m_first))
                break;
            copyField(m_first, field, m_last, field);
            ++m_rangeParts;
            ++m_fixedParts;
        }
    }
    return ok;
}

Level View::open()
{
    m_open = false;
    // When the table cannot be used here, its level is returned as is and the view stays closed.
    if (const Level l = m_file.use(); l != Level::Benign)
        return l;
    QString why;
    const bool wantsRange = !m_fixed.empty() || m_between;
    bool ok = true;
    if (wantsRange) {
        const size_t parts = m_fixed.size() + (m_between ? 1 : 0);
        if (m_key < 0 || m_key >= int(m_file.def().keys.size()) || parts > m_file.def().keys[size_t(m_key)].parts.size()) {
            ok = false;
            why = QStringLiteral("The range does not fit the reading order");
        }
    }
    if (ok && !m_expr.compile(filterText(), m_file.def(), &m_variables)) {
        ok = false;
        why = m_expr.errorText();
    }
    // On failure the expression is emptied and both flags are cleared. The view still opens and
    // reads the whole table in key order, and the caller gets Notify.
    if (!ok)
        m_expr = FilterExpression();
    m_useFilter = ok && !m_expr.isEmpty();
    m_useRange = ok && wantsRange;
    if (m_quickScan)
        m_file.table().send(QStringLiteral("QUICKSCAN=on"));
    m_open = true;
    // Called after the flags are set, so the limits follow what was just compiled.
    reset();
    if (!ok) {
        m_file.raiseStore(msg::ViewOpenError, StoreFailure, why);
        return Level::Notify;
    }
    return Level::Benign;
}

void View::close()
{
    // "off" is sent only when "on" was sent at open() and the table is still open to receive it.
    if (m_open && m_quickScan && m_file.isOpened())
        m_file.table().send(QStringLiteral("QUICKSCAN=off"));
    m_open = false;
}

void View::reset()
{
    // Any nonzero value makes the next step() call start(), in whichever direction it goes.
    m_startDir = 2;  // either direction starts afresh
    m_fromBuffer = false;
    evaluateLimits();
}

void View::resetFromBuffer()
{
    reset();
    // Set after reset(), which clears it.
    m_fromBuffer = true;
}

int View::start(int dir)
{
    Table& t = m_file.table();
    // Without limited components there is no edge to seek: plain key order, or, from the buffer,
    // the buffer's key value.
    if (m_rangeParts == 0)
        return m_fromBuffer && m_key >= 0 ? t.setOrderFrom(m_key) : t.setOrder(m_key);
    const KeyDef& key = m_file.def().keys[size_t(m_key)];
    Record kept = t.rec();
    bool useEdge = !m_fromBuffer;
    bool atFirst = dir > 0;
    // Leading components are compared one by one, and the first that differs decides. For example,
    // with A fixed to 5, a buffer holding A = 3 lies below m_first, so reading starts at the first
    // edge. A buffer inside the range is used as it stands.
    if (m_fromBuffer) {
        // A buffer outside the range starts at the range's nearer edge.
        for (size_t i = 0; i < m_rangeParts; ++i) {
            const int c = compareKeyPart(t.rec(), m_first, key, i);
            if (c < 0) {
                useEdge = true;
                atFirst = true;
                break;
            }
            if (c > 0)
                break;
        }
        for (size_t i = 0; !useEdge && i < m_rangeParts; ++i) {
            const int c = compareKeyPart(t.rec(), m_last, key, i);
            if (c > 0) {
                useEdge = true;
                atFirst = false;
                break;
            }
            if (c < 0)
                break;
        }
    }
    // The limited components are copied from the chosen edge, and setKeyEdge prepares the rest of
    // the key for that edge before setOrderFrom positions on it.
    if (useEdge) {
        const Record& edge = atFirst ? m_first : m_last;
        for (size_t i = 0; i < m_rangeParts; ++i)
            copyField(edge, key.parts[i].field, t.rec(), key.parts[i].field);
        setKeyEdge(t.rec(), key, m_rangeParts, atFirst);
    }
    int rc = t.setOrderFrom(m_key);
    // The store keeps to the fixed components itself, so its read-ahead ends with the range.
    if (rc == Ok && m_fixedParts > 0)
        rc = t.setRange(int(m_fixedParts));
    // The start is taken; what the caller had in the buffer stays until a record is read.
    t.rec().swapValues(kept);
    return rc;
}

// Compares with the limit in the direction of travel, and the first component that differs
// decides. For example, with A between 10 and 20, going forward, A = 21 is past the end. A record
// equal on every limited component is inside.
bool View::pastEnd(const Record& rec, int dir) const
{
    const KeyDef& key = m_file.def().keys[size_t(m_key)];
    const Record& end = dir > 0 ? m_last : m_first;
    for (size_t i = 0; i < m_rangeParts; ++i) {
        const int c = compareKeyPart(rec, end, key, i);
        if (c != 0)
            return dir > 0 ? c > 0 : c < 0;
    }
    return false;
}

int View::step(int dir)
{
    if (!m_open)
        return NotOpen;
    Table& t = m_file.table();
    if (m_startDir != 0) {
        m_startDir = 0;
        if (const int rc = start(dir); rc != Ok)
            return rc;
    }
    for (;;) {
        const int rc = dir > 0 ? t.next() : t.previous();
        if (rc != Ok)
            return rc;
        // The range ends the read even when the table holds more records beyond it.
        if (m_rangeParts > 0 && pastEnd(t.rec(), dir))
            return NoRecord;
        if (m_useFilter && !m_expr.matches(t.rec()))
            continue;
        return Ok;
    }
}

int View::readAt(qint64 position, bool recent)
{
    if (!m_open)
        return NotOpen;
    Table& t = m_file.table();
    // Starting from the buffer is dropped, so start() only sets the order again. The restored
    // record then places the reading, and m_startDir = 0 lets next() and previous() continue from
    // it.
    m_fromBuffer = false;
    if (const int rc = start(+1); rc != Ok)
        return rc;
    m_startDir = 0;
    return recent ? t.recall(position) : t.restore(position);
}

int View::restore(qint64 position) { return readAt(position, false); }
int View::recall(qint64 position) { return readAt(position, true); }

void View::putRange(Record& rec) const
{
    // Only the fixed components are primed, and an unknown variable leaves its field as it was.
    if (m_key < 0 || m_fixed.size() > m_file.def().keys[size_t(m_key)].parts.size())
        return;
    const KeyDef& key = m_file.def().keys[size_t(m_key)];
    for (size_t i = 0; i < m_fixed.size(); ++i)
        assignLimit(rec, key.parts[i].field, m_fixed[i]);
}

bool View::passes(const Record& rec)
{
    // Both ends are checked, because a record handed in from outside may lie on either side of the
    // range.
    if (m_open && m_rangeParts > 0 && m_key >= 0 && (pastEnd(rec, +1) || pastEnd(rec, -1)))
        return false;
    return !m_useFilter || m_expr.matches(rec);
}

int View::next() { return step(+1); }
int View::previous() { return step(-1); }

}  // namespace hal::data
