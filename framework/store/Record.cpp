/*
 * Holds a row as one cell per field of its table description, each cell a 64-bit number and a
 * UTF-8 byte string, and narrows every value to its field's type as it is set. Number setters mask
 * or wrap to the stored width, decimals become scaled integers, and text is trimmed and cut by
 * fitText before conversion to UTF-8. A Record built without a description has no cells.
 */
#include "store/Record.h"

#include <cmath>
#include <cstring>

namespace hal::store {

// Only spaces are trimmed, not tabs. With width 5, "ab   cd" is cut to "ab   " and then trimmed to
// "ab". When nothing is cut, the original string is returned rather than a copy.
QString fitText(const QString& value, int width)
{
    qsizetype end = value.size();
    if (width > 0 && end > width)
        end = width;
    while (end > 0 && value.at(end - 1) == QLatin1Char(' '))
        --end;
    return end == value.size() ? value : value.left(end);
}

Record::Record(const TableDef* def) : m_def(def)
{
    if (def)
        m_cells.resize(def->fields.size());
}

// Byte keeps the low eight bits, so 300 becomes 44. Long, Date and Time wrap to signed 32 bits, so
// 2147483648 becomes -2147483648. Decimal passes through unchanged.
static qint64 fitNumber(FieldType type, qint64 value)
{
    switch (type) {
    case FieldType::Byte: return value & 0xFF;
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: return qint64(qint32(value));
    default: return value;
    }
}

void Record::setNum(int field, qint64 value)
{
    m_cells[field].n = fitNumber(m_def->fields[field].type, value);
}

// Gives ten to the power places, for example 100 for two places. Zero or negative places give 1.
static qint64 scaleOf(int places)
{
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    return scale;
}

double Record::decimal(int field) const
{
    const FieldDef& f = m_def->fields[field];
    if (f.type != FieldType::Decimal)
        return double(m_cells[field].n);
    return double(m_cells[field].n) / double(scaleOf(f.places));
}

// A non-decimal field is rounded to the nearest integer and then narrowed by setNum. A decimal
// field is stored scaled, so 12.5 with two places is stored as 1250. llround rounds halves away
// from zero.
void Record::setDecimal(int field, double value)
{
    const FieldDef& f = m_def->fields[field];
    if (f.type != FieldType::Decimal) {
        setNum(field, qint64(std::llround(value)));
        return;
    }
    m_cells[field].n = qint64(std::llround(value * double(scaleOf(f.places))));
}

void Record::setText(int field, const QString& value)
{
    m_cells[field].t = fitText(value, m_def->fields[field].width).toUtf8();
}

void Record::setUtf8(int field, const QByteArray& value) { m_cells[field].t = value; }

void Record::setUtf8(int field, const char* bytes, qsizetype size)
{
    QByteArray& t = m_cells[field].t;
    // The bytes are written in place only when no other array shares this one and its capacity
    // already fits them. Otherwise a fresh array is taken.
    if (t.isDetached() && t.capacity() >= size && t.capacity() > 0) {
        t.resize(size);
        std::memcpy(t.data(), bytes, size_t(size));
        return;
    }
    t = QByteArray(bytes, size);
}

QString Record::asText(int field) const
{
    const FieldDef& f = m_def->fields[field];
    if (f.isText())
        return text(field);
    if (f.type == FieldType::Decimal)
        return QString::number(decimal(field), 'f', f.places);
    return QString::number(m_cells[field].n);
}

// Unparsable text converts to 0, so a bad number assigns zero instead of failing.
void Record::assignText(int field, const QString& value)
{
    const FieldDef& f = m_def->fields[field];
    if (f.isText())
        setText(field, value);
    else if (f.type == FieldType::Decimal)
        setDecimal(field, value.trimmed().toDouble());
    else
        setNum(field, value.trimmed().toLongLong());
}

void Record::clear()
{
    for (auto& c : m_cells) {
        c.n = 0;
        c.t.clear();
    }
}

// keep must hold one flag per field. A text that is still null is left alone.
void Record::clearExcept(const std::vector<char>& keep)
{
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (keep[i])
            continue;
        Cell& c = m_cells[i];
        c.n = 0;
        if (!c.t.isNull())
            c.t.clear();
    }
}

bool Record::operator==(const Record& other) const { return m_cells == other.m_cells; }

}  // namespace hal::store
