#pragma once
// Dates and times as every table stores them.
//   Date: days counted from 28 December 1800 (day 4 is 1 January 1801); 0 means "no date".
//         The day number modulo 7 is the weekday, 0 = Sunday.
//   Time: hundredths of a second after midnight plus one (1 = 00:00, 360001 = 01:00);
//         0 means "no time".
#include <QDate>
#include <QTime>

namespace hal::store {

inline constexpr int NoDate = 0;
inline constexpr int NoTime = 0;
inline constexpr int TimePerHour = 360000;    // hundredths of a second
inline constexpr int TimePerMinute = 6000;
inline constexpr int TimeSpinStep = 90000;    // a quarter of an hour
inline constexpr int LastTimeOfDay = 8640000; // 23:59:59.99

// An invalid date gives NoDate.
int dayNumber(const QDate& date);
// NoDate gives an invalid QDate, so "no date" never shows as 28 December 1800.
QDate dateOfDay(int day);
// 0 = Sunday ... 6 = Saturday, also for days before the count starts.
int weekdayOfDay(int day);

// An invalid time gives NoTime.
int timeNumber(const QTime& time);
int timeNumber(int hours, int minutes, int seconds = 0);
// NoTime and values past the end of the day give an invalid QTime.
QTime timeOfNumber(int time);

// The machine's local date and time in the stored forms.
int today();
int timeNow();

// Date and time read together, so that a stamp taken at midnight cannot pair one day's date
// with the next day's time.
struct DayAndTime {
    int day = NoDate;
    int time = NoTime;
};
DayAndTime stampNow();

}  // namespace hal::store
