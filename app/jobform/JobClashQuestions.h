#pragma once
// The clash questions asked before a job is stored: for every day the job occupies, the day
// tally of that date and the questions about its three drivers and three trucks, in that
// order; the first No stops the save. Beneath each question the other bookings of the name on
// that date are named (customer, job type and depot time, or the absence and its reason), so
// the person can decide without leaving the form.
#include "diary/ClashChecks.h"

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <array>
#include <map>
#include <vector>

namespace hal::app {

class DiaryData;

// One day to check: its date, the job-day left out of the tally (its own record; 0 for a day
// not stored yet) and the names asked about.
struct JobDayCheck {
    int date = 0;
    int leaveOutId = 0;
    std::array<QString, 3> drivers;
    std::array<QString, 3> trucks;
};

// Every booking of one date, by driver name and by truck registration (names as stored).
struct DayBookings {
    std::map<QByteArray, QStringList> drivers;
    std::map<QByteArray, QStringList> trucks;
};

class JobClashQuestions {
public:
    explicit JobClashQuestions(DiaryData& data);

    // Asks about every day in order; Stop at the first No.
    ClashAnswer ask(const std::vector<JobDayCheck>& days);

    // The bookings of a driver or truck on `date` other than the job-day `leaveOutId`, each as
    // "customer (type, depot hh:mm)" or, for a driver, "absent (reason)".
    QStringList otherBookings(bool driver, const QString& name, int date, int leaveOutId);
    // The same for every name at once: one read of the date's jobs and absences.
    DayBookings bookingsOn(int date, int leaveOutId);

    const ClashChecks& tally() const { return m_checks; }

private:
    DiaryData& m_data;
    ClashChecks m_checks;
};

// The line beneath a question that names the other bookings ("" when there are none).
QString otherBookingsText(const QStringList& bookings);

}  // namespace hal::app
