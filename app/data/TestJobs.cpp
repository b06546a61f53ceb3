/*
 * Makes random job-days. fillTestJob fills one record from a plan and a random generator.
 * addTestJobs first inserts trucks and drivers under random unique names, puts the names actually
 * added into a plan, then primes, fills and inserts the requested number of job-days. Apart from a
 * new block GUID, every field comes from the generator, so a generator seeded the same way draws
 * the same jobs.
 */
#include "data/TestJobs.h"

#include "data/DiaryData.h"
#include "platform/Shell.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <functional>
#include <iterator>

namespace hal::app {

void fillTestJob(store::Record& r, QRandomGenerator& rng, const TestJobPlan& plan, int id)
{
    static const char* const surnames[] = {"Smith",   "Jones",  "Taylor",   "brown",  "Williams", "Wilson",
                                           "Johnson", "Davies", "Robinson", "Wright", "Thompson", "evans",
                                           "Walker",  "White",  "Roberts",  "Green"};
    static const char* const towns[] = {"Leeds", "York", "Harrogate", "Wakefield", "Bradford", "Hull", "Selby", "Ripon"};
    // With an id, BlockID is built from it. For example, id 255 gives
    // {000000ff-0000-4000-8000-000000000255}: the id in hex, padded to eight digits, in the first
    // group, and in decimal, padded to twelve digits, in the last.
    if (id > 0) {
        r.setNum(DIA::DiaryID, id);
        r.setText(DIA::BlockID, QStringLiteral("{%1-0000-4000-8000-%2}").arg(id, 8, 16, QLatin1Char('0')).arg(id, 12, 10, QLatin1Char('0')));
    } else {
        r.setText(DIA::BlockID, platform::newGuidText());
    }
    r.setText(DIA::Type, plan.types.value(int(rng.bounded(int(plan.types.size())))));
    // bounded excludes its upper bound, so dates run from firstDate to firstDate + days - 1.
    r.setNum(DIA::Date, plan.firstDate + rng.bounded(plan.days));
    const QString surname = QString::fromLatin1(surnames[rng.bounded(int(std::size(surnames)))]);
    // Gives, for example, "Smith, K 417": a surname, a capital A to Z and a number 0 to 999.
    r.setText(DIA::CustomerName, QStringLiteral("%1, %2 %3").arg(surname).arg(QChar('A' + rng.bounded(26))).arg(rng.bounded(1000)));
    // A 01 prefix, then four digits from 1000 to 9998 and six from 100000 to 999998, since the
    // two-argument bounded excludes its upper bound.
    r.setText(DIA::CustomerHomeNo, QStringLiteral("01%1 %2").arg(rng.bounded(1000, 9999)).arg(rng.bounded(100000, 999999)));
    r.setText(DIA::CustomerEmail, surname.toLower() + QStringLiteral("@example.org"));
    const QString town = QString::fromLatin1(towns[rng.bounded(8)]);
    // Postcodes run from YO0 0AB to YO29 8AB.
    r.setText(DIA::LoadingAddress, QStringLiteral("%1 Station Road\r\n%2\r\nYO%3 %4AB").arg(rng.bounded(200)).arg(town).arg(rng.bounded(30)).arg(rng.bounded(9)));
    r.setText(DIA::UnloadingAddress, QStringLiteral("%1 Church Lane\r\n%2").arg(rng.bounded(200)).arg(QString::fromLatin1(towns[rng.bounded(8)])));
    r.setNum(DIA::Volume, rng.bounded(100, 2000));
    // With storageOneIn 0 the field keeps whatever the caller's clear or prime left in it.
    if (plan.storageOneIn > 0)
        r.setNum(DIA::Storage, rng.bounded(plan.storageOneIn) == 0 ? 1 : 0);
    // Q followed by the id, or by a random 0 to 99999 when there is no id.
    r.setText(DIA::Reference, QStringLiteral("Q%1").arg(id > 0 ? id : int(rng.bounded(100000))));
    // About two in three are Confirmed, as bounded(3) is nonzero for 1 and 2.
    r.setText(DIA::Status, rng.bounded(3) ? QStringLiteral("Confirmed") : QStringLiteral("Provisional - call back"));
    if (plan.instructionOneIn > 0 && rng.bounded(plan.instructionOneIn) == 0)
        r.setText(DIA::SpecialInstruction, QStringLiteral("Piano on first floor; parking permit needed. Customer to leave keys with neighbour at %1.").arg(rng.bounded(100)));
    // Check boxes 1 to 20 are each set to 0 or 1.
    for (int n = 1; n <= 20; ++n)
        r.setNum(DIA::checkbox(n), rng.bounded(2));
    // Quarter hours: depot from 07:30, site from 09:00.
    r.setNum(DIA::DepotTime, store::timeNumber(7, 30) + store::TimeSpinStep * rng.bounded(8));
    // Eight choices each, 0 to 7 steps after the start: depot 07:30 to 09:15, site 09:00 to 10:45.
    r.setNum(DIA::SiteTime, store::timeNumber(9, 0) + store::TimeSpinStep * rng.bounded(8));
    if (!plan.trucks.isEmpty())
        r.setText(DIA::TruckRegNo1, plan.trucks[rng.bounded(int(plan.trucks.size()))]);
    if (!plan.drivers.isEmpty()) {
        r.setText(DIA::Driver1, plan.drivers[rng.bounded(int(plan.drivers.size()))]);
        // Driver 2 is drawn on its own, so it may repeat Driver 1.
        if (plan.secondDriverOneIn > 0 && rng.bounded(plan.secondDriverOneIn) == 0)
            r.setText(DIA::Driver2, plan.drivers[rng.bounded(int(plan.drivers.size()))]);
    }
    // A crew of 1 to 4.
    r.setNum(DIA::CrewNumber, rng.bounded(1, 5));
    r.setText(DIA::CrewNames, QStringLiteral("Tom, Dick, Harry"));
    if (plan.stampCreated) {
        r.setNum(DIA::DateCreated, plan.firstDate + rng.bounded(plan.days));
        // TimeCreated is drawn from 1 to 8639999.
        r.setNum(DIA::TimeCreated, rng.bounded(1, 8640000));
        r.setText(DIA::UserCreated, QStringLiteral("office"));
    }
}

namespace {
// Up to `wanted` new unique names in `field` of `table`, drawn by `draw`.
QStringList addNames(data::FILEMANAGER& table, int field, int wanted, const std::function<QString()>& draw)
{
    QStringList added;
    if (table.open() != Level::Benign)
        return added;
    // Tries are capped at 500. With only 24 first names for the 20 wanted, and some perhaps
    // already stored, the list can come back shorter than wanted.
    for (int tries = 0; added.size() < wanted && tries < 500; ++tries) {
        table.rec().clear();
        const QString name = draw();
        table.rec().setText(field, name);
        // A name the table refuses, such as one already under the unique key, is not added, and
        // the loop draws again.
        if (table.tryInsert() == store::Ok)
            added << name;
    }
    table.close();
    return added;
}
}  // namespace

int addTestJobs(DiaryData& data, int jobs, QRandomGenerator& rng)
{
    static const char* const firstNames[] = {"Alan", "Barry", "Colin", "Dave", "Eddie", "Frank", "Gary", "Harry",
                                             "Ian", "Jack", "Keith", "Lee", "Mick", "Nigel", "Owen", "Pete",
                                             "Ray", "Steve", "Terry", "Vince", "Wayne", "Andy", "Brian", "Carl"};
    TestJobPlan plan;
    plan.firstDate = store::today();
    plan.days = 31;
    plan.types = {QStringLiteral("Box Run"), QStringLiteral("Removal"), QStringLiteral("Pack Up")};
    // No second drivers; storage stays off and special instructions keep the plan's default of one
    // in four.
    plan.secondDriverOneIn = 0;
    // Registrations and names are unique keys: a repeated random pick is drawn again.
    plan.trucks = addNames(data.access(truckTable()), TRU::TruckRegNo, 20,
                           [&] { return QStringLiteral("HAL %1").arg(rng.bounded(100, 1000)); });
    plan.drivers = addNames(data.access(driverTable()), DRI::Driver, 20,
                            [&] { return QString::fromLatin1(firstNames[rng.bounded(int(std::size(firstNames)))]); });
    data::FILEMANAGER& diary = data.access(diaryTable());
    int added = 0;
    for (int i = 0; i < jobs; ++i) {
        // A failed prime stops the loop, while a failed insert only skips that job, so the count
        // can fall short of jobs.
        if (diary.prime() != Level::Benign)
            break;
        // Called with no id, so each job gets a new block GUID and the data layer numbers it.
        fillTestJob(diary.rec(), rng, plan);
        if (diary.insert() == Level::Benign)
            ++added;
    }
    return added;
}

}  // namespace hal::app
