#include "diarylist/RecordSearch.h"

#include "store/Record.h"

namespace hal::app {

namespace {
inline char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Case-insensitive search of an upper-case ASCII needle in ASCII text, without converting
// the text: the search runs over every text field of every job-day of the diary.
bool containsAscii(const QByteArray& hay, const QByteArray& needle)
{
    const qsizetype n = needle.size();
    const qsizetype last = hay.size() - n;
    const char first = needle[0];
    const char* h = hay.constData();
    const char* p = needle.constData();
    for (qsizetype i = 0; i <= last; ++i) {
        if (upperAscii(h[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < n && upperAscii(h[i + k]) == p[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}
}  // namespace

void RecordSearch::setText(const QString& text)
{
    QString needle = text;
    while (!needle.isEmpty() && needle.back() == QLatin1Char(' '))
        needle.chop(1);
    m_needle = needle.toUpper();
    const QByteArray bytes = m_needle.toUtf8();
    m_asciiNeedle = isAscii(bytes) ? bytes : QByteArray();
}

bool RecordSearch::matches(const store::Record& rec) const
{
    if (m_needle.isEmpty())
        return true;
    const store::TableDef& def = *rec.def();
    for (int f = 0; f < rec.size(); ++f) {
        if (!def.fields[size_t(f)].isText())
            continue;
        const QByteArray& value = rec.utf8(f);
        if (value.size() < m_asciiNeedle.size())
            continue;
        // Text with letters outside ASCII is compared as upper-cased text, where folding
        // case may change its length.
        if (!m_asciiNeedle.isEmpty() && isAscii(value)) {
            if (containsAscii(value, m_asciiNeedle))
                return true;
        } else if (!value.isEmpty() && QString::fromUtf8(value).toUpper().contains(m_needle)) {
            return true;
        }
    }
    return false;
}

}  // namespace hal::app
