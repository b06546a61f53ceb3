#pragma once
// Dates and times written as the export and the diary list show them.
#include <QString>

namespace hal::app {

// Picture d06b: "05/03/2026" (day/month/year), blank for no date.
QString dateD06b(int day);
// Picture t01b: "07:30" (hours:minutes), blank for no time.
QString timeT01b(int time);

}  // namespace hal::app
