#include "jobform/JobDays.h"

#include "store/DayNumbers.h"

namespace hal::app {

int nextJobDay(int date, bool includeSaturday, bool includeSunday)
{
    // With both weekend days excluded at most two days are passed over; the bound only guards
    // against a day number that has no weekday.
    for (int step = 1; step <= 7; ++step) {
        const int day = date + step;
        const int weekday = store::weekdayOfDay(day);
        if ((weekday == 6 && !includeSaturday) || (weekday == 0 && !includeSunday))
            continue;
        return day;
    }
    return date + 1;
}

std::vector<int> jobDates(int first, const SpanAnswer& span)
{
    std::vector<int> dates{first};
    for (int n = 1; n < span.days; ++n)
        dates.push_back(nextJobDay(dates.back(), span.includeSaturday, span.includeSunday));
    return dates;
}

}  // namespace hal::app
