#pragma once
// Synthetic job-days with the field sizes of real ones: the debug menu's "Add Test Data", the
// screenshot of the main window and the benchmarks all draw them here, each with its own plan
// of dates, types and resources.
#include <QRandomGenerator>
#include <QStringList>

namespace hal::store {
class Record;
}

namespace hal::app {

class DiaryData;

struct TestJobPlan {
    int firstDate = 0;  // dates drawn from firstDate ... firstDate + days - 1
    int days = 31;
    QStringList types = {QStringLiteral("Removal"), QStringLiteral("Pack Up"), QStringLiteral("Box Run")};
    QStringList trucks;         // Truck 1 drawn from these; none: left blank
    QStringList drivers;        // Driver 1, and Driver 2 on one job in secondDriverOneIn; none: blank
    int secondDriverOneIn = 3;  // 0: never
    int storageOneIn = 0;       // one job in N in storage; 0: none
    int instructionOneIn = 4;   // one job in N has a special instruction; 0: none
    bool stampCreated = false;  // the creation date, time and user drawn too
};

// Draws the fields of job-day `id` into `job`, which the caller has cleared or primed. With
// an id, DIA:DiaryID and DIA:BlockID are made from it (streamed adds); with 0 the job gets a
// new block GUID and the data layer numbers it.
void fillTestJob(store::Record& job, QRandomGenerator& rng, const TestJobPlan& plan, int id = 0);

// "Add Test Data": up to twenty trucks and twenty drivers (names already taken are drawn
// again), then `jobs` job-days over the 31 days from today, booked on them, through the data
// layer. Returns the number of job-days added.
int addTestJobs(DiaryData& data, int jobs, QRandomGenerator& rng);

}  // namespace hal::app
