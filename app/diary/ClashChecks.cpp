/*
 * Builds a tally of drivers and trucks for one date from its job-days and from the absences
 * covering it, then answers lookups, clash questions and row flags from that tally. build() clears
 * the tally and reads both tables. readJobs and readAbsences pass each non-blank name to
 * countDriver or countTruck. These insert into two vectors kept sorted by binary search and set
 * m_clash when a name is seen again. findDriver, findTruck, mark and the ask methods search those
 * vectors, so they reflect only the date of the last build.
 */
#include "diary/ClashChecks.h"

#include "data/DiaryData.h"
#include "data/View.h"
#include "errors/Presenter.h"
#include "platform/Shell.h"
#include "store/DayNumbers.h"
#include "tables/AbsenceTable.h"
#include "tables/DiaryTable.h"

#include <QLocale>
#include <algorithm>

namespace hal::app {

namespace {
// The last day a stored date can name (31 December 9999).
constexpr int kLastDay = 2994626;

// Even indices are drivers and odd ones are trucks, and this order is the flag order of
// JobClashMarks.
constexpr std::array<int, 6> kSlots = {DIA::Driver1, DIA::TruckRegNo1, DIA::Driver2,
                                       DIA::TruckRegNo2, DIA::Driver3, DIA::TruckRegNo3};
bool isDriverSlot(int slot) { return slot % 2 == 0; }

// Stored text has no trailing blanks, so byte equality is the exact comparison; a text of
// blanks only is blank too.
QByteArray slotName(const store::Record& rec, int field)
{
    QByteArray name = rec.utf8(field);
    // Only trailing blanks are chopped, so "Bob  " becomes "Bob" while leading blanks keep names
    // distinct.
    while (!name.isEmpty() && name.back() == ' ')
        name.chop(1);
    return name;
}

// Returns the first entry not less than `name`, which is either the match or the point where
// inserting keeps the list sorted.
template <typename T, typename Name>
auto lowerBound(std::vector<T>& list, const QByteArray& name, Name nameOf)
{
    return std::lower_bound(list.begin(), list.end(), name,
                            [&](const T& t, const QByteArray& n) { return nameOf(t) < n; });
}
}  // namespace

bool JobClashMarks::any() const
{
    return std::any_of(flags.begin(), flags.end(), [](int f) { return f != 0; });
}

// E.g. clashTab false, storageOnly true and storage false gives false; clashTab true with no flag
// set gives false whatever the storage settings.
bool keepDayRow(const JobClashMarks& marks, bool clashTab, bool storageOnly, bool storage)
{
    if (clashTab && !marks.any())
        return false;
    return !(storageOnly && !storage);
}

QString shortDateText(int date)
{
    return QLocale::system().toString(store::dateOfDay(date), QLocale::ShortFormat);
}

ClashChecks::ClashChecks(DiaryData& data) : m_data(data) {}

// True when the name was already tallied, meaning this use is a clash. A first sighting starts at
// count 1 with one of isAbsent or isBooked set. A driver booked once and absent once ends with
// count 2 and both flags set.
bool ClashChecks::countDriver(const QByteArray& name, bool absence)
{
    auto it = lowerBound(m_drivers, name, [](const DriverTally& t) -> const QByteArray& { return t.driver; });
    if (it == m_drivers.end() || it->driver != name) {
        m_drivers.insert(it, DriverTally{name, 1, absence, !absence});
        return false;
    }
    ++it->count;
    if (absence)
        it->isAbsent = true;
    else
        it->isBooked = true;
    return true;
}

// Like countDriver, but for registrations: it returns true from the second use on.
bool ClashChecks::countTruck(const QByteArray& reg)
{
    auto it = lowerBound(m_trucks, reg, [](const TruckTally& t) -> const QByteArray& { return t.truckRegNo; });
    if (it == m_trucks.end() || it->truckRegNo != reg) {
        m_trucks.insert(it, TruckTally{reg, 1});
        return false;
    }
    ++it->count;
    return true;
}

namespace {
// Reads only the given fields of a table for as long as it lives.
class ReadInPart {
public:
    // The destructor restores the full field set with an empty list, so the restriction also ends
    // when a read returns early after a failed open.
    ReadInPart(store::Table& table, const std::vector<int>& fields) : m_table(table) { m_table.setFields(fields); }
    ~ReadInPart() { m_table.setFields({}); }
    ReadInPart(const ReadInPart&) = delete;
    ReadInPart& operator=(const ReadInPart&) = delete;

private:
    store::Table& m_table;
};
}  // namespace

bool ClashChecks::readJobs(data::FILEMANAGER& jobs, int date, int leaveOutId)
{
    data::View view(jobs);
    view.setOrder(DIA::ByDateTime);
    view.setRange({data::RangeValue::literal(QString::number(date))});
    // The tally needs a handful of the 54 fields; reading only those halves the cost of a day.
    const ReadInPart part(jobs.table(), {DIA::DiaryID, DIA::Date, DIA::Driver1, DIA::Driver2, DIA::Driver3,
                                         DIA::TruckRegNo1, DIA::TruckRegNo2, DIA::TruckRegNo3});
    if (view.open() != Level::Benign)
        return false;
    const store::Record& rec = jobs.rec();
    while (view.next() == store::Ok) {
        // The view is ordered by date and starts at `date`, so the first record with another date
        // ends the day.
        if (rec.num(DIA::Date) != date)
            break;
        // Leaving out one job-day keeps its stored names from counting against themselves.
        if (leaveOutId != 0 && rec.num(DIA::DiaryID) == leaveOutId)
            continue;
        for (size_t i = 0; i < kSlots.size(); ++i) {
            const QByteArray name = slotName(rec, kSlots[i]);
            if (name.isEmpty())
                continue;
            // A name repeated within one job, such as the same driver in Driver1 and Driver2,
            // counts twice and sets m_clash too.
            if (isDriverSlot(int(i)) ? countDriver(name, false) : countTruck(name))
                m_clash = true;
        }
    }
    view.close();
    return true;
}

bool ClashChecks::readAbsences(data::FILEMANAGER& absences, int date)
{
    data::View view(absences);
    view.setOrder(ABS::ByToDate);
    view.setRange({}, data::RangeValue::literal(QString::number(date)),
                  data::RangeValue::literal(QString::number(kLastDay)));
    // Everything to the end of the table is read: in large batches, and only what is needed.
    view.setQuickScan(true);
    const ReadInPart part(absences.table(), {ABS::Driver, ABS::FromDate, ABS::ToDate});
    if (view.open() != Level::Benign)
        return false;
    const store::Record& rec = absences.rec();
    while (view.next() == store::Ok) {
        // The range only guarantees ToDate >= date, so absences that start later are skipped here.
        // For day 100, an absence from 90 to 105 counts and one from 101 to 110 does not.
        if (rec.num(ABS::ToDate) < date || rec.num(ABS::FromDate) > date)
            continue;
        const QByteArray name = slotName(rec, ABS::Driver);
        if (name.isEmpty())
            continue;
        if (countDriver(name, true))
            m_clash = true;
    }
    view.close();
    return true;
}

bool ClashChecks::build(int date, int leaveOutId)
{
    m_drivers.clear();
    m_trucks.clear();
    m_clash = false;
    m_date = date;
    data::FILEMANAGER& jobs = m_data.access(aliasDiary2Table());
    // A table that fails to open leaves its part of the tally empty. The results of readJobs and
    // readAbsences are ignored, so a failed view also just yields fewer names.
    if (jobs.open() == Level::Benign) {
        readJobs(jobs, date, leaveOutId);
        jobs.close();
    }
    data::FILEMANAGER& absences = m_data.access(aliasAbsenceTable());
    if (absences.open() == Level::Benign) {
        readAbsences(absences, date);
        absences.close();
    }
    // The lists are kept sorted as they grow, so they are already in name order here.
    return m_clash;
}

const DriverTally* ClashChecks::findDriver(const QByteArray& name) const
{
    auto it = std::lower_bound(m_drivers.begin(), m_drivers.end(), name,
                               [](const DriverTally& t, const QByteArray& n) { return t.driver < n; });
    return it != m_drivers.end() && it->driver == name ? &*it : nullptr;
}

const TruckTally* ClashChecks::findTruck(const QByteArray& reg) const
{
    auto it = std::lower_bound(m_trucks.begin(), m_trucks.end(), reg,
                               [](const TruckTally& t, const QByteArray& n) { return t.truckRegNo < n; });
    return it != m_trucks.end() && it->truckRegNo == reg ? &*it : nullptr;
}

int ClashChecks::driverCount(const QByteArray& name) const
{
    const DriverTally* d = findDriver(name);
    return d ? d->count : 0;
}

QString ClashChecks::driverQuestion(const QString& name, const DriverTally& tally, int date)
{
    QString wording;
    // isBooked comes only from job slots and isAbsent only from absences, so both wordings
    // together mean the driver was seen in each.
    if (tally.isAbsent && tally.isBooked)
        wording = QStringLiteral("marked as absent, and already booked");
    else if (tally.isAbsent)
        wording = QStringLiteral("marked as absent");
    else
        wording = QStringLiteral("already booked");
    return store::fitText(name, 0) + QStringLiteral(" is ") + wording + QStringLiteral(" on ") + shortDateText(date)
           + QStringLiteral(".||Do you want to save anyway?");
}

QString ClashChecks::truckQuestion(const QString& truckRegNo, int date)
{
    return QStringLiteral("Truck: ") + store::fitText(truckRegNo, 0) + QStringLiteral("|is already booked on: ")
           + shortDateText(date) + QStringLiteral(".||Do you want to save anyway?");
}

namespace {
ClashAnswer askQuestion(const QString& caption, const QString& text, const QString& detail)
{
    platform::beep();
    Message m;
    m.title = caption;
    m.text = expandLineBreaks(text);
    if (!detail.isEmpty())
        m.text += QStringLiteral("\n\n") + detail;
    m.icon = MessageIcon::Warning;
    m.buttons = ButtonYes | ButtonNo;
    m.defaultButton = ButtonYes;
    // Any result other than ButtonNo gives GoOn, and Yes is the default button.
    return presenter().message(m) == ButtonNo ? ClashAnswer::Stop : ClashAnswer::GoOn;
}
}  // namespace

ClashAnswer ClashChecks::askDriver(const QString& name, int date, const QString& detail) const
{
    // The name goes through store::fitText(name, 20) and UTF-8 to match the stored bytes the tally
    // holds. A name not in the tally gives GoOn without asking.
    const DriverTally* d = findDriver(store::fitText(name, 20).toUtf8());
    if (!d)
        return ClashAnswer::GoOn;
    return askQuestion(QStringLiteral("Driver clash!"), driverQuestion(name, *d, date), detail);
}

ClashAnswer ClashChecks::askTruck(const QString& truckRegNo, int date, const QString& detail) const
{
    if (!findTruck(store::fitText(truckRegNo, 20).toUtf8()))
        return ClashAnswer::GoOn;
    return askQuestion(QStringLiteral("Truck clash!"), truckQuestion(truckRegNo, date), detail);
}

JobClashMarks ClashChecks::mark(const store::Record& rec) const
{
    JobClashMarks marks;
    for (size_t i = 0; i < kSlots.size(); ++i) {
        const QByteArray name = slotName(rec, kSlots[i]);
        if (name.isEmpty())
            continue;
        const int count = isDriverSlot(int(i)) ? driverCount(name) : [&] {
            const TruckTally* t = findTruck(name);
            return t ? t->count : 0;
        }();
        // A name used here and once elsewhere that day has count 2 and gets flag 1, while a name
        // used only in this row stays 0. Blank slots keep their 0 from initialisation.
        marks.flags[i] = count > 1 ? 1 : 0;
    }
    return marks;
}

}  // namespace hal::app
