#pragma once
// Step objects: map a scroll-bar thumb position (0-100) to a key value and back. Lists use them
// to jump when the thumb is dragged; processes use them to turn the current key value into a
// progress percentage.
#include <QString>
#include <QVariant>
#include <vector>

namespace hal::ui {

class StepObject {
public:
    virtual ~StepObject() = default;
    // The first and last key values of the records the order can reach.
    virtual void setLimits(const QVariant& first, const QVariant& last) = 0;
    // The key value for a thumb position 0-100.
    virtual QVariant valueAt(int position) const = 0;
    // The thumb position 1-100 of a key value.
    virtual int position(const QVariant& value) const = 0;
};

// Text keys: 100 entries spaced evenly between the first and last values, each value read as a
// number in the base of the character set from its first four characters.
class TextStep : public StepObject {
public:
    enum Chars : int { Letters = 1, Digits = 2, Punctuation = 4 };
    explicit TextStep(int chars = Letters, bool caseSensitive = false, bool descending = false);

    void setLimits(const QVariant& first, const QVariant& last) override;
    QVariant valueAt(int position) const override;
    int position(const QVariant& value) const override;

    const QString& charset() const { return m_set; }
    // The value of the first four characters in the base of the character set.
    double number(const QString& text) const;
    QString textOf(double number) const;

private:
    QString m_set;
    bool m_caseSensitive;
    bool m_descending;
    std::vector<double> m_steps;  // 100 entries, index 0 = position 1
};

// Numeric and date keys: a linear scale between the first and last values.
class LinearStep : public StepObject {
public:
    explicit LinearStep(bool descending = false) : m_descending(descending) {}
    void setLimits(const QVariant& first, const QVariant& last) override;
    QVariant valueAt(int position) const override;
    int position(const QVariant& value) const override;

private:
    bool m_descending;
    double m_low = 0;
    double m_high = 0;
};

}  // namespace hal::ui
