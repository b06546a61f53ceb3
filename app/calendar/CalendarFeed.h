#pragma once
// Job-days as an iCalendar file (RFC 5545), for the calendars on the drivers' and the office's
// phones: one event per job-day with the customer, type, addresses and depot and site times.
//
// Each event's UID is made from the job's block id and the day's date rather than from the
// job-day's own id: ids are handed out again once the newest job-day has been archived, and a
// phone that kept an old event must not take a different job for an update of it. The block
// id itself travels as X-HALLORANT-BLOCK-ID, so the days of one job can be told apart from
// other jobs on the same days.
//
// Times are the office's wall-clock times; they are written in UTC, converted through the
// office's time zone, so a phone in any zone shows the right moment and no time-zone
// definitions need to travel with the file.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <memory>

namespace hal::store {
class Record;
}

namespace hal::app {

class DiaryData;

// Whose job-days go into the file.
struct CalendarSelection {
    enum Kind { AllJobs, Driver, Truck };
    Kind kind = AllJobs;
    QString name;  // the driver or the truck's registration (ignored for AllJobs)
    int fromDay = 0;
    int toDay = 0;

    // Whether a DIARY record (or one of an alias) belongs in the file.
    bool matches(const store::Record& jobDay) const;
    // "All jobs", "Driver Bob Smith", "Truck AB12 CDE": the calendar's name in the phone.
    QString description() const;
};

// The UID of a job-day's event.
QString jobDayUid(const store::Record& jobDay);

// One calendar being built; owns its libical component.
class CalendarFeed {
public:
    // `zone` is the office's time zone; `stamp` the moment written as each event's DTSTAMP.
    CalendarFeed(const QString& name, const QTimeZone& zone, const QDateTime& stamp);
    ~CalendarFeed();
    CalendarFeed(const CalendarFeed&) = delete;
    CalendarFeed& operator=(const CalendarFeed&) = delete;

    // Adds the event of a DIARY record. A job-day without depot and site time is an all-day
    // event; otherwise it starts at the earlier of the two.
    void addJobDay(const store::Record& jobDay);
    int events() const { return m_events; }
    // The whole calendar as text, lines folded and ended as the format requires.
    QByteArray text() const;

private:
    struct Component;
    std::unique_ptr<Component> m_calendar;
    QTimeZone m_zone;
    QDateTime m_stamp;
    int m_events = 0;
};

// Reads the job-days of the selection in date and depot-time order through the diary's
// second alias (so the main window's buffer and position stay as they are) and adds them.
// Returns the number of events added, or -1 when the job-days could not all be read (the data
// layer has reported why).
int addSelection(CalendarFeed& feed, DiaryData& data, const CalendarSelection& selection);

}  // namespace hal::app
