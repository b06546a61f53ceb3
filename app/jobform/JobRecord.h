#pragma once
// What the job form does to a DIARY record apart from showing it: priming a new job (or a
// copy), the box-run rules before storing, the stamps, and carrying one day's changes to the
// other days of its job.
#include "store/Record.h"

#include <QString>
#include <array>

namespace hal::app {

// The values a new job starts with, taken from the main window and the options.
struct JobPriming {
    QString typeFilter;  // the main window's type filter ("All", "Clash" or a job type)
    int date = 0;        // the main window's date
    int depotTime = 0;   // OPT:DefaultDepotTime
    int siteTime = 0;    // OPT:DefaultSiteTime
    QString blockId;     // a new block id ("" when no GUID could be made)
};

// Type, date, default times and block id of a new job. "All" and "Clash" are not job types:
// they give a removal.
void primeJob(store::Record& rec, const JobPriming& priming);

// A copy of a job-day becomes a new job: its stamps are those of the new job, not the
// original's, so both the created and the last-amended stamps are cleared before priming.
void clearStamps(store::Record& rec);

// A new block id, "{GUID}" in upper case; blank when the system cannot make one.
QString newBlockId();

// Before storing: a box run is a delivery unless it says collection, and keeps only the
// address that applies; any other job has no box-run type.
void applyBoxRunRules(store::Record& rec);

// Stamps of an insert (created) or a change (last amended): today, now, by `user`.
void stampCreated(store::Record& rec, const QString& user, int day, int time);
void stampAmended(store::Record& rec, const QString& user, int day, int time);

// Fields that stay each day's own when a change is carried to the whole job.
bool staysWithTheDay(int field);

// Copies into `day` every field (but those that stay with the day) in which `now` differs from
// `saved`; fields the user did not touch keep the day's own value. True when `day` changed.
bool copyChangedFields(const store::Record& saved, const store::Record& now, store::Record& day);

// A crew member picked from the drivers goes into the crew names at the text cursor as
// " name,"; the result is cut to the field's 250 characters. `cursor` moves to just after the
// inserted text.
QString insertCrewName(const QString& crewNames, int& cursor, const QString& name);

// The job type colour field of OPTIONS for `type` (-1 for a type that matches none).
int typeColourField(const QString& type, const std::array<QString, 3>& userTypes);

}  // namespace hal::app
