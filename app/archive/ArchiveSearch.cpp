/*
 * Builds each record's stored image in upper case and searches it for the entered text. setText
 * upper-cases the text and keeps it, and matches looks for it anywhere in a record's image. While
 * the kept text is empty, every record matches.
 */
#include "archive/ArchiveSearch.h"

#include "store/Record.h"

namespace hal::app {

namespace {
void appendNumber(QByteArray& out, qint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        // Takes the number's bytes least significant first, so 0x0102 over four bytes gives 0x02,
        // 0x01, 0x00, 0x00. A byte that happens to be a lower-case letter is upper-cased like the
        // text around it.
        char c = char((quint64(value) >> (8 * i)) & 0xFF);
        // The whole image is upper-cased, a number's bytes with it.
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        out.append(c);
    }
}
}  // namespace

QByteArray upperRecordImage(const store::Record& rec)
{
    QByteArray out;
    const auto& fields = rec.def()->fields;
    for (int i = 0; i < rec.size(); ++i) {
        const store::FieldDef& f = fields[size_t(i)];
        switch (f.type) {
        case store::FieldType::Text:
        case store::FieldType::Memo: {
            const QString text = rec.text(i).toUpper();
            out += text.toUtf8();
            // Only Text fields are padded; a Memo goes in at its own length. The padding counts
            // QString characters before the UTF-8 encoding, so "abc" in a width of 10 adds seven
            // blanks.
            if (f.type == store::FieldType::Text && text.size() < f.width)
                out.append(f.width - int(text.size()), ' ');
            break;
        }
        case store::FieldType::Byte: appendNumber(out, rec.num(i), 1); break;
        default: appendNumber(out, rec.num(i), 4); break;
        }
    }
    return out;
}

void ArchiveSearch::setText(const QString& text)
{
    QString upper = text.toUpper();
    // Only trailing blanks are dropped; leading blanks stay part of the search text.
    while (!upper.isEmpty() && upper.back() == QLatin1Char(' '))
        upper.chop(1);
    m_needle = upper.toUtf8();
}

bool ArchiveSearch::matches(const store::Record& rec) const
{
    return m_needle.isEmpty() || upperRecordImage(rec).contains(m_needle);
}

}  // namespace hal::app
