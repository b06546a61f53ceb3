/*
 * Maps thumb positions to key values and back, for text keys and for numeric keys. TextStep reads
 * the first four characters of a text as digits in the base of its character set. In setLimits it
 * spreads 100 entries evenly between the two limits, and valueAt and position both answer from
 * that table. LinearStep keeps only the two limits and scales linearly between them. Until
 * setLimits runs, TextStep's entries are all zero and LinearStep's limits are both zero.
 */
#include "ui/ThumbStep.h"

#include <algorithm>
#include <cmath>

namespace hal::ui {

namespace {
constexpr int kSteps = 100;
constexpr int kDigitsRead = 4;
const QString kPunctuation = QStringLiteral("`!\"\u00a3$%^&*()'-=_+][#;~@:/.,?\\| ");
}  // namespace

TextStep::TextStep(int chars, bool caseSensitive, bool descending)
    : m_caseSensitive(caseSensitive), m_descending(descending)
{
    // The set is ordered by character code, as the codes 1-255 are walked.
    for (int code = 1; code <= 255; ++code) {
        const QChar c(code);
        bool in = false;
        if ((chars & Letters) && ((code >= 'A' && code <= 'Z') || (m_caseSensitive && code >= 'a' && code <= 'z')))
            in = true;
        if ((chars & Digits) && code >= '0' && code <= '9')
            in = true;
        if ((chars & Punctuation) && kPunctuation.contains(c))
            in = true;
        if (in)
            m_set.append(c);
    }
    m_steps.assign(kSteps, 0.0);
}

double TextStep::number(const QString& text) const
{
    const QString t = m_caseSensitive ? text : text.toUpper();
    // A base of at least 2 keeps the digit places apart even for an empty or one-character set.
    const double base = std::max<qsizetype>(m_set.size(), 2);
    double n = 0;
    for (int i = 0; i < kDigitsRead; ++i) {
        // Characters past the text's end or outside the set count as digit 0, so short texts read
        // as if padded with the lowest character; with the 26 capitals, "B" gives 1×26³ = 17576.
        const qsizetype digit = i < t.size() ? std::max<qsizetype>(m_set.indexOf(t[i]), 0) : 0;
        n = n * base + double(digit);
    }
    return n;
}

QString TextStep::textOf(double number) const
{
    const double base = std::max<qsizetype>(m_set.size(), 2);
    QString out(kDigitsRead, QChar(' '));
    // Rounded up, so the text read back reaches the step it was made from.
    double n = std::ceil(number);
    for (int i = kDigitsRead - 1; i >= 0; --i) {
        const int digit = int(std::fmod(n, base));
        out[i] = m_set.isEmpty() ? QChar(' ') : m_set[std::clamp(digit, 0, int(m_set.size()) - 1)];
        n = std::floor(n / base);
    }
    // Trailing copies of the lowest character add nothing to a "starts at" value.
    while (out.size() > 1 && !m_set.isEmpty() && out.endsWith(m_set[0]))
        out.chop(1);
    return out;
}

void TextStep::setLimits(const QVariant& first, const QVariant& last)
{
    double low = number(first.toString());
    double high = number(last.toString());
    if (m_descending)
        std::swap(low, high);
    for (int i = 0; i < kSteps; ++i) {
        const double v = low + (high - low) * i / (kSteps - 1);
        // Descending limits are swapped and stored from the end, so index 0, position 1, still
        // holds the first limit's value.
        m_steps[m_descending ? kSteps - 1 - i : i] = v;
    }
}

QVariant TextStep::valueAt(int position) const
{
    // Positions below 1 read as 1, and positions above 100 read as 100.
    const int index = std::clamp(position, 1, kSteps) - 1;
    return textOf(m_steps[index]);
}

int TextStep::position(const QVariant& value) const
{
    const double n = number(value.toString());
    // The last entry the value has reached, in the direction the entries run.
    int found = 0;
    for (int i = 0; i < kSteps; ++i) {
        // The scan stops at the first entry not reached; a value short of the first entry still
        // gives position 1.
        const bool reached = m_descending ? n <= m_steps[i] : n >= m_steps[i];
        if (reached)
            found = i;
        else
            break;
    }
    return found + 1;
}

void LinearStep::setLimits(const QVariant& first, const QVariant& last)
{
    m_low = first.toDouble();
    m_high = last.toDouble();
    // The limits are kept in ascending order, and direction is applied to the position instead.
    if (m_low > m_high)
        std::swap(m_low, m_high);
}

QVariant LinearStep::valueAt(int position) const
{
    // Position 0 is accepted here too; descending flips it, so position 0 then gives the high
    // limit.
    int p = std::clamp(position, 0, kSteps);
    if (m_descending)
        p = kSteps - p;
    // With limits 0 and 200, position 25 gives 50, or 150 when descending.
    return qint64(std::llround(m_low + (m_high - m_low) * p / kSteps));
}

int LinearStep::position(const QVariant& value) const
{
    // Equal limits give the middle position and avoid dividing by zero.
    if (m_high == m_low)
        return 50;
    int p = int((value.toDouble() - m_low) * kSteps / (m_high - m_low));
    if (m_descending)
        p = kSteps - p;
    p = std::clamp(p, 0, kSteps);
    // A result of 0 is reported as 1, so the position stays within 1-100.
    return p == 0 ? 1 : p;
}

}  // namespace hal::ui
