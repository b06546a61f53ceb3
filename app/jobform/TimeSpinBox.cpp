/*
 * Shows and edits stored time numbers as "HH:mm" in a spin box. The minimum, 0, shows the special
 * blank text, and steps never land on it.
 */
#include "jobform/TimeSpinBox.h"

#include "store/DayNumbers.h"

#include <QTime>

namespace hal::app {

TimeSpinBox::TimeSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(0, store::LastTimeOfDay);
    setSingleStep(store::TimeSpinStep);
    setSpecialValueText(QStringLiteral(" "));
}

void TimeSpinBox::stepBy(int steps)
{
    // Stepping back from 1 would reach 0, the blank value. The check after the step puts it back
    // to 1, so once stepped, a time stays a real time.
    if (value() == 0)
        setValue(1);  // from "no time" the steps start at midnight
    QSpinBox::stepBy(steps);
    if (value() == 0)
        setValue(1);
}

QString TimeSpinBox::textFromValue(int value) const
{
    const QTime t = store::timeOfNumber(value);
    // A number that timeOfNumber cannot turn into a valid time, such as LastTimeOfDay, shows as
    // "24:00".
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QStringLiteral("24:00");
}

int TimeSpinBox::valueFromText(const QString& text) const
{
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:mm"));
    if (t.isValid())
        return store::timeNumber(t);
    // Text that does not parse stores 0, which means no time.
    return text.trimmed() == QLatin1String("24:00") ? store::LastTimeOfDay : 0;
}

QValidator::State TimeSpinBox::validate(QString& text, int&) const
{
    const QString t = text.trimmed();
    // Empty text is only Intermediate, so clearing the box while typing does not commit a value.
    if (t.isEmpty())
        return QValidator::Intermediate;
    if (QTime::fromString(t, QStringLiteral("H:mm")).isValid() || t == QLatin1String("24:00"))
        return QValidator::Acceptable;
    return QValidator::Intermediate;
}

}  // namespace hal::app
