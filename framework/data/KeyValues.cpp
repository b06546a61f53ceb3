/*
 * Builds and compares key values in the store's order. setKeyEdge fills the trailing components of
 * a key buffer with each field type's lowest or highest value through setExtreme, so a read
 * positioned from that buffer begins or ends at the edge of a group of records. compareKeyPart and
 * compareField then test scanned records against wanted values, folding ASCII case through
 * compareNoCase when the key is not case-sensitive. copyField and blankField move or clear single
 * values between records whose tables may differ.
 */
#include "data/KeyValues.h"

#include <cstring>
#include <limits>

namespace hal::data {

using namespace hal::store;

namespace {

// The largest code point in UTF-8: no stored text of the same width sorts after a run of it.
const QByteArray& highestText(int width)
{
    // Being thread_local, each thread has its own buffer, and the returned reference stays valid
    // until that thread asks for a different width. The buffer is rebuilt only when the width
    // changes. A width of 0 or less is treated as 255 characters; for example, width 10 gives 40
    // bytes.
    thread_local QByteArray cache;
    const int w = width > 0 ? width : 255;
    if (cache.size() != w * 4) {
        cache.clear();
        for (int i = 0; i < w; ++i)
            cache.append("\xF4\x8F\xBF\xBF", 4);
    }
    return cache;
}

// Lowest text is the empty value. Byte fields span 0 to 255 and decimals span ±1e15. Every other
// type falls through to the qint32 limits written with setNum.
void setExtreme(Record& rec, int field, bool highest)
{
    const FieldDef& f = rec.def()->fields[field];
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
        rec.setUtf8(field, highest ? highestText(f.width) : QByteArray());
        break;
    case FieldType::Byte:
        rec.setNum(field, highest ? 255 : 0);
        break;
    case FieldType::Decimal:
        rec.setDecimal(field, highest ? 1e15 : -1e15);
        break;
    default:
        rec.setNum(field, highest ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min());
        break;
    }
}

// Folds only ASCII A to Z. The bytes of multi-byte UTF-8 characters pass through unchanged,
// matching compareNoCase's documented NOCASE behaviour.
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

}  // namespace

void setKeyEdge(Record& rec, const KeyDef& key, size_t fromPart, bool first)
{
    // For an ascending part with first=true, `first == descending` is false, so the lowest value
    // is written. For a descending part with first=true it is true, and the highest value is
    // written, because that value sorts first once the order is reversed.
    for (size_t i = fromPart; i < key.parts.size(); ++i) {
        const KeyPart& p = key.parts[i];
        // First in key order is the lowest value of an ascending component.
        setExtreme(rec, p.field, first == p.descending);
    }
}

int compareNoCase(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const char* x = a.constData();
    const char* y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char cx = static_cast<unsigned char>(lower(x[i]));
        const unsigned char cy = static_cast<unsigned char>(lower(y[i]));
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" comes before "abc".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int compareField(const Record& a, const Record& b, int field, bool caseSensitive)
{
    const FieldDef& f = a.def()->fields[field];
    if (f.isText()) {
        if (!caseSensitive)
            return compareNoCase(a.utf8(field), b.utf8(field));
        const QByteArray& x = a.utf8(field);
        const QByteArray& y = b.utf8(field);
        const qsizetype n = qMin(x.size(), y.size());
        // memcmp compares unsigned bytes, so UTF-8 text orders by code point. A common length of 0
        // skips the call, and the length test below decides.
        const int c = n ? std::memcmp(x.constData(), y.constData(), size_t(n)) : 0;
        if (c)
            return c < 0 ? -1 : 1;
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    // Every non-text field, decimals included, is compared through num() as a 64-bit integer.
    const qint64 x = a.num(field);
    const qint64 y = b.num(field);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compareKeyPart(const Record& a, const Record& b, const KeyDef& key, size_t part)
{
    const KeyPart& p = key.parts[part];
    const int c = compareField(a, b, p.field, key.caseSensitive);
    // Negating the result reverses a descending component, so callers always see key order.
    return p.descending ? -c : c;
}

void copyField(const Record& from, int fromField, Record& to, int toField)
{
    const FieldDef& f = from.def()->fields[fromField];
    const FieldDef& t = to.def()->fields[toField];
    if (f.isText() && t.isText()) {
        // The raw bytes go across when the target is unbounded or at least as wide as the source.
        // A narrower target is given the text form through setText instead.
        if (t.width <= 0 || t.width >= f.width)
            to.setUtf8(toField, from.utf8(fromField));
        else
            to.setText(toField, from.text(fromField));
    } else if (f.type == t.type && (f.type != FieldType::Decimal || f.places == t.places)) {
        to.setNum(toField, from.num(fromField));
    } else {
        to.assignText(toField, from.asText(fromField));
    }
}

void blankField(Record& rec, int field)
{
    if (rec.def()->fields[field].isText())
        rec.setUtf8(field, QByteArray());
    else
        rec.setNum(field, 0);
}

}  // namespace hal::data
