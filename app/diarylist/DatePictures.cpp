#include "diarylist/DatePictures.h"

#include "store/DayNumbers.h"

namespace hal::app {

namespace {
// Written digit by digit: an export calls these for every job-day, and a locale-aware
// formatter costs more than the rest of the line.
void twoDigits(QChar*& out, int value)
{
    *out++ = QLatin1Char(char('0' + value / 10 % 10));
    *out++ = QLatin1Char(char('0' + value % 10));
}
}  // namespace

QString dateD06b(int day)
{
    const QDate d = store::dateOfDay(day);
    if (!d.isValid())
        return {};
    int year = 0, month = 0, dayOfMonth = 0;
    d.getDate(&year, &month, &dayOfMonth);
    QString s(10, Qt::Uninitialized);
    QChar* out = s.data();
    twoDigits(out, dayOfMonth);
    *out++ = QLatin1Char('/');
    twoDigits(out, month);
    *out++ = QLatin1Char('/');
    twoDigits(out, year / 100);
    twoDigits(out, year % 100);
    return s;
}

QString timeT01b(int time)
{
    if (time <= 0 || time > store::LastTimeOfDay)
        return {};
    const int minutes = (time - 1) / store::TimePerMinute;
    QString s(5, Qt::Uninitialized);
    QChar* out = s.data();
    twoDigits(out, minutes / 60);
    *out++ = QLatin1Char(':');
    twoDigits(out, minutes % 60);
    return s;
}

}  // namespace hal::app
