/*
 * Asks the clash questions day by day through ClashChecks and builds the line of other bookings
 * shown beneath each question. bookingsOn reads a date's jobs from an alias of the diary and the
 * date's absences from an alias of the absence table, keyed by the stored name and leaving out the
 * job-day being edited. ask() calls it at most once per day, and only when the tally has found a
 * name.
 */
#include "jobform/JobClashQuestions.h"

#include "data/DiaryData.h"
#include "data/View.h"
#include "store/DayNumbers.h"
#include "tables/AbsenceTable.h"
#include "tables/DiaryTable.h"

#include <optional>

namespace hal::app {

namespace {
// Upper end of the absence range, so with ABS::ByToDate every absence ending on or after the date
// is read.
constexpr int kLastDay = 2994626;  // 31 December 9999

QString trimmed(const QString& s) { return store::fitText(s, 0); }
}  // namespace

JobClashQuestions::JobClashQuestions(DiaryData& data) : m_data(data), m_checks(data) {}

// An empty list gives an empty string; {"A (Removal)", "absent"} gives "Booked with: A (Removal);
// absent".
QString otherBookingsText(const QStringList& bookings)
{
    if (bookings.isEmpty())
        return QString();
    return QStringLiteral("Booked with: ") + bookings.join(QStringLiteral("; "));
}

ClashAnswer JobClashQuestions::ask(const std::vector<JobDayCheck>& days)
{
    for (const JobDayCheck& day : days) {
        // The tally is rebuilt for each date before its questions, leaving out the job-day's own
        // record.
        m_checks.build(day.date, day.leaveOutId);
        // The other bookings are read once for the day, and only when a question is asked.
        std::optional<DayBookings> bookings;
        auto detail = [&](bool driver, const QByteArray& key) {
            if (!bookings)
                bookings = bookingsOn(day.date, day.leaveOutId);
            const auto& list = driver ? bookings->drivers : bookings->trucks;
            const auto it = list.find(key);
            return otherBookingsText(it == list.end() ? QStringList() : it->second);
        };
        for (const QString& name : day.drivers) {
            // The name is fitted to 20 characters and encoded as UTF-8, so it can match the keys
            // bookingsOn builds from stored fields.
            const QByteArray key = store::fitText(name, 20).toUtf8();
            // The && short-circuit means no question and no bookings read unless the tally finds
            // the name. A Stop returns at once, skipping the remaining names and days.
            if (m_checks.findDriver(key) && m_checks.askDriver(name, day.date, detail(true, key)) == ClashAnswer::Stop)
                return ClashAnswer::Stop;
        }
        for (const QString& reg : day.trucks) {
            const QByteArray key = store::fitText(reg, 20).toUtf8();
            if (m_checks.findTruck(key) && m_checks.askTruck(reg, day.date, detail(false, key)) == ClashAnswer::Stop)
                return ClashAnswer::Stop;
        }
    }
    // Reached only when no question on any day answered Stop, including when none was asked.
    return ClashAnswer::GoOn;
}

QStringList JobClashQuestions::otherBookings(bool driver, const QString& name, int date, int leaveOutId)
{
    const QByteArray wanted = store::fitText(name, 20).toUtf8();
    // An empty fitted name has no bookings, so nothing is read.
    if (wanted.isEmpty())
        return {};
    const DayBookings day = bookingsOn(date, leaveOutId);
    const auto& list = driver ? day.drivers : day.trucks;
    const auto it = list.find(wanted);
    return it == list.end() ? QStringList() : it->second;
}

DayBookings JobClashQuestions::bookingsOn(int date, int leaveOutId)
{
    // Read only when a question is asked or the form marks its lists, so the tally itself
    // stays a narrow read.
    DayBookings out;
    data::FILEMANAGER& jobs = m_data.access(aliasDiary2Table());
    if (jobs.open() == Level::Benign) {
        data::View view(jobs);
        view.setOrder(DIA::ByDateTime);
        // The range is the single date, and the loop below also stops at the first record with
        // another date.
        view.setRange({data::RangeValue::literal(QString::number(date))});
        if (view.open() == Level::Benign) {
            const store::Record& r = jobs.rec();
            while (view.next() == store::Ok && r.num(DIA::Date) == date) {
                // A leaveOutId of 0 leaves nothing out, which suits a day not stored yet.
                if (leaveOutId != 0 && r.num(DIA::DiaryID) == leaveOutId)
                    continue;
                // The depot time appears only when it converts to a valid time.
                const QTime depot = store::timeOfNumber(int(r.num(DIA::DepotTime)));
                const QString booking = trimmed(r.text(DIA::CustomerName)) + QStringLiteral(" (") + trimmed(r.text(DIA::Type))
                                        + (depot.isValid() ? QStringLiteral(", depot ") + depot.toString(QStringLiteral("HH:mm"))
                                                           : QString())
                                        + QLatin1Char(')');
                // One entry per job, however many of its slots name the same driver or truck.
                for (int n = 1; n <= 3; ++n) {
                    // Slots 1 to 3 each feed both maps, and empty names are skipped.
                    for (auto [list, field] : {std::pair{&out.drivers, DIA::driver(n)}, std::pair{&out.trucks, DIA::truckRegNo(n)}}) {
                        const QByteArray& name = r.utf8(field);
                        if (name.isEmpty())
                            continue;
                        QStringList& entries = (*list)[name];
                        // Comparing with the last entry is enough because one job's entries are
                        // added consecutively; a job naming the same driver in slots 1 and 2
                        // yields one entry.
                        if (entries.isEmpty() || entries.back() != booking)
                            entries << booking;
                    }
                }
            }
            view.close();
        }
        jobs.close();
    }
    data::FILEMANAGER& absences = m_data.access(aliasAbsenceTable());
    if (absences.open() == Level::Benign) {
        data::View view(absences);
        view.setOrder(ABS::ByToDate);
        // The range covers ToDate only, from the date to kLastDay, so the loop checks both ends.
        // For date 100, an absence from 102 to 110 is in range but skipped because FromDate is
        // after the date.
        view.setRange({}, data::RangeValue::literal(QString::number(date)),
                      data::RangeValue::literal(QString::number(kLastDay)));
        view.setQuickScan(true);
        if (view.open() == Level::Benign) {
            const store::Record& r = absences.rec();
            while (view.next() == store::Ok) {
                if (r.num(ABS::FromDate) > date || r.num(ABS::ToDate) < date || r.utf8(ABS::Driver).isEmpty())
                    continue;
                const QString reason = trimmed(r.text(ABS::Reason));
                // Absences are appended after the jobs, and only to driver lists.
                out.drivers[r.utf8(ABS::Driver)]
                    << (reason.isEmpty() ? QStringLiteral("absent") : QStringLiteral("absent (") + reason + QLatin1Char(')'));
            }
            view.close();
        }
        absences.close();
    }
    return out;
}

}  // namespace hal::app
