#pragma once
// The days of one multi-day job: job-days sharing DIA:BlockID.
#include <QString>

namespace hal::app {

class DiaryData;

// Whether any day of the job is still stored (read through ALIAS_DIARY).
bool jobHasDays(DiaryData& data, const QString& blockId);

// Deletes every remaining day of the job, each under the job-day's delete rules (archived
// first) and without questions. Returns the number of days deleted; it stops at the first
// day that could not be deleted.
int deleteWholeJob(DiaryData& data, const QString& blockId);

}  // namespace hal::app
