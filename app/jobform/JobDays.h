#pragma once
// The dates a job occupies. A job runs on consecutive days, passing over Saturdays and Sundays
// unless the office counts them; its first day is always the date it was booked on, even a
// weekend day, because the person chose that date on purpose.
#include <vector>

namespace hal::app {

// What the "Multi-day Job" window answers.
struct SpanAnswer {
    int days = 1;
    bool includeSaturday = false;
    bool includeSunday = false;
};

// The next day after `date` that the job may run on.
int nextJobDay(int date, bool includeSaturday, bool includeSunday);

// `days` dates from `first` (kept as it is), each further one from nextJobDay. Fewer than one
// day gives the first day only.
std::vector<int> jobDates(int first, const SpanAnswer& span);

}  // namespace hal::app
