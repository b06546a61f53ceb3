/*
 * Converts between QDate/QTime and the stored day and time numbers, with day 0 anchored at the
 * Julian day of 28 December 1800, which is computed once.
 */
#include "store/DayNumbers.h"

#include <QDateTime>

namespace hal::store {

static qint64 julianOfDayZero()
{
    static const qint64 base = QDate(1800, 12, 28).toJulianDay();
    return base;
}

int dayNumber(const QDate& date)
{
    if (!date.isValid())
        return NoDate;
    return int(date.toJulianDay() - julianOfDayZero());
}

QDate dateOfDay(int day)
{
    if (day == NoDate)
        return {};
    return QDate::fromJulianDay(julianOfDayZero() + day);
}

// Adding 7 before the second modulo keeps negative days in 0-6: day -1 gives (-1 + 7) % 7 = 6.
int weekdayOfDay(int day) { return ((day % 7) + 7) % 7; }

int timeNumber(const QTime& time)
{
    if (!time.isValid())
        return NoTime;
    // 01:00 is 3600000 ms, which is 360000 hundredths, plus one gives 360001.
    return time.msecsSinceStartOfDay() / 10 + 1;
}

int timeNumber(int hours, int minutes, int seconds)
{
    return hours * TimePerHour + minutes * TimePerMinute + seconds * 100 + 1;
}

QTime timeOfNumber(int time)
{
    // LastTimeOfDay, 8640000, maps back to 8639999 hundredths, which is 23:59:59.990.
    if (time < 1 || time > LastTimeOfDay)
        return {};
    return QTime::fromMSecsSinceStartOfDay((time - 1) * 10);
}

int today() { return dayNumber(QDate::currentDate()); }

int timeNow() { return timeNumber(QTime::currentTime()); }

DayAndTime stampNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    return {dayNumber(now.date()), timeNumber(now.time())};
}

}  // namespace hal::store
