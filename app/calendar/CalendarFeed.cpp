/*
 * Turns diary records into an iCalendar document using libical. CalendarFeed owns the VCALENDAR
 * component through Component, which frees it. addJobDay appends one VEVENT per record with a
 * valid date and counts it, and text() serialises the whole tree. addSelection reads a day range
 * in date-time order through a View on the second diary alias. It keeps the records that
 * CalendarSelection::matches accepts and returns -1 when the read stops early. Local helpers tidy
 * multi-line text and turn office wall-clock times into UTC values.
 */
#include "calendar/CalendarFeed.h"

#include "data/DiaryData.h"
#include "data/View.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "store/Record.h"
#include "tables/Tables.h"

#include <QStringList>
#include <cstdlib>
#include <libical/ical.h>

namespace hal::app {

// Freeing the calendar also frees the events and properties added to it, so nothing else frees
// them.
struct CalendarFeed::Component {
    icalcomponent* c;
    explicit Component(icalcomponent* c) : c(c) {}
    ~Component() { icalcomponent_free(c); }
};

namespace {

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// CR LF and lone CR both become LF. Each line is trimmed and blank lines are dropped, so "  A
// \r\n\r\nB" gives ["A", "B"].
QStringList lines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList out;
    for (const QString& line : t.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

// "1 High St\n\nTown" becomes "1 High St, Town".
QString oneLine(const QString& text) { return lines(text).join(QStringLiteral(", ")); }

QString timeText(int time)
{
    const QTime t = store::timeOfNumber(time);
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

// Converts to UTC, keeps whole seconds and marks the value as UTC. A value built this way never
// needs a VTIMEZONE in the file.
icaltimetype utcTime(const QDateTime& moment)
{
    const QDateTime u = moment.toUTC();
    icaltimetype t = icaltime_null_time();
    t.year = u.date().year();
    t.month = u.date().month();
    t.day = u.date().day();
    t.hour = u.time().hour();
    t.minute = u.time().minute();
    t.second = u.time().second();
    return icaltime_set_timezone(&t, icaltimezone_get_utc_timezone());
}

// Starts from icaltime_null_date, so the value is written as a date with no time. This is what
// makes an event all-day.
icaltimetype dateOnly(const QDate& d)
{
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

// Takes ownership of `p`. When the value is empty the property is freed instead of added, so it
// neither leaks nor shows up empty. The value checked can differ from the property's own text: the
// summary is checked against `who`, which is never empty.
void addText(icalcomponent* c, icalproperty* p, const QString& value)
{
    if (!value.isEmpty())
        icalcomponent_add_property(c, p);
    else
        icalproperty_free(p);
}

// Joins three consecutive fields starting at `first` and skips blanks. "AB1", "", "CD2" gives
// "AB1, CD2".
QString names(const store::Record& r, int first)
{
    QStringList out;
    for (int i = 0; i < 3; ++i) {
        const QString n = r.text(first + i).trimmed();
        if (!n.isEmpty())
            out << n;
    }
    return out.join(QStringLiteral(", "));
}

}  // namespace

bool CalendarSelection::matches(const store::Record& r) const
{
    // AllJobs ignores `name`. For Driver or Truck, a blank name matches no record.
    if (kind == AllJobs)
        return true;
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    const int first = kind == Driver ? DIA::Driver1 : DIA::TruckRegNo1;
    // Checks all three slots, trimmed and case-insensitive, so " bob smith " in slot 2 matches
    // "Bob Smith".
    for (int i = 0; i < 3; ++i)
        if (QString::compare(r.text(first + i).trimmed(), wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString CalendarSelection::description() const
{
    switch (kind) {
    case Driver: return QStringLiteral("Driver ") + name.trimmed();
    case Truck: return QStringLiteral("Truck ") + name.trimmed();
    // Both AllJobs and any other kind read "All jobs".
    default: return QStringLiteral("All jobs");
    }
}

QString jobDayUid(const store::Record& r)
{
    // Braces are stripped from the block id, so block "{X1}" gives "X1-yyyyMMdd@hallorant", with
    // the day's own digits in place of yyyyMMdd.
    const QString day = store::dateOfDay(int(r.num(DIA::Date))).toString(QStringLiteral("yyyyMMdd"));
    QString block = r.text(DIA::BlockID).trimmed();
    block.remove(u'{').remove(u'}');
    // Job-days from before block ids existed have only their own id to go by.
    const QString job = block.isEmpty() ? QStringLiteral("diary-%1").arg(r.num(DIA::DiaryID)) : block;
    return job + u'-' + day + QStringLiteral("@hallorant");
}

CalendarFeed::CalendarFeed(const QString& name, const QTimeZone& zone, const QDateTime& stamp)
    : m_calendar(std::make_unique<Component>(icalcomponent_new(ICAL_VCALENDAR_COMPONENT))), m_zone(zone), m_stamp(stamp)
{
    icalcomponent* cal = m_calendar->c;
    const Globals& g = globals();
    // Calendar-level properties: version, a product id built from the program globals, the
    // Gregorian scale, PUBLISH, and the X-WR-CALNAME that phones show as the calendar's name.
    icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
    icalcomponent_add_property(
        cal, icalproperty_new_prodid(
                 utf8(QStringLiteral("-//Hallorant//%1 %2//EN").arg(g.productName, g.version)).constData()));
    icalcomponent_add_property(cal, icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(cal, icalproperty_new_method(ICAL_METHOD_PUBLISH));
    icalproperty* calName = icalproperty_new_x(utf8(name).constData());
    icalproperty_set_x_name(calName, "X-WR-CALNAME");
    icalcomponent_add_property(cal, calName);
}

CalendarFeed::~CalendarFeed() = default;

void CalendarFeed::addJobDay(const store::Record& r)
{
    const QDate day = store::dateOfDay(int(r.num(DIA::Date)));
    // A record with an invalid date is skipped and not counted.
    if (!day.isValid())
        return;
    icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(ev, icalproperty_new_uid(utf8(jobDayUid(r)).constData()));
    // Every event in one feed carries the same DTSTAMP.
    icalcomponent_add_property(ev, icalproperty_new_dtstamp(utcTime(m_stamp)));

    const int depot = int(r.num(DIA::DepotTime));
    const int site = int(r.num(DIA::SiteTime));
    // Takes the earlier of the depot and site times, ignoring NoTime. With the depot at NoTime,
    // the site time is used. With both set, the smaller wins.
    int start = depot;
    if (start == store::NoTime || (site != store::NoTime && site < start))
        start = site;
    if (start == store::NoTime) {
        // An all-day event ends on the next day because DTEND is exclusive, so a one-day job
        // covers exactly its own date.
        icalcomponent_add_property(ev, icalproperty_new_dtstart(dateOnly(day)));
        icalcomponent_add_property(ev, icalproperty_new_dtend(dateOnly(day.addDays(1))));
    } else {
        // Without an end the event is a moment: the diary knows when the crew starts, not
        // when the job will be done.
        icalcomponent_add_property(
            ev, icalproperty_new_dtstart(utcTime(QDateTime(day, store::timeOfNumber(start), m_zone))));
    }

    const QString type = r.text(DIA::Type).trimmed();
    const QStringList customer = lines(r.text(DIA::CustomerName));
    const QString who = customer.isEmpty() ? QStringLiteral("(no name)") : customer.front();
    // The summary reads "Type: who", or just who when the type is blank. The first line of the
    // customer name serves as who.
    addText(ev, icalproperty_new_summary(utf8(type.isEmpty() ? who : type + QStringLiteral(": ") + who).constData()),
            who);
    const QString loading = oneLine(r.text(DIA::LoadingAddress));
    addText(ev, icalproperty_new_location(utf8(loading).constData()), loading);
    addText(ev, icalproperty_new_categories(utf8(type).constData()), type);

    QStringList d;
    // Trims the value and skips the whole line when it is blank, caption included.
    auto line = [&d](const QString& caption, const QString& value) {
        if (!value.trimmed().isEmpty())
            d << caption + value.trimmed();
    };
    // The box run type follows the type in brackets. With a blank type and box run "X" the value
    // is " (X)", which is trimmed to "Type: (X)".
    line(QStringLiteral("Type: "), type
                                       + (r.text(DIA::BoxRunType).trimmed().isEmpty()
                                              ? QString()
                                              : QStringLiteral(" (") + r.text(DIA::BoxRunType).trimmed() + u')'));
    line(QStringLiteral("Customer: "), customer.join(QStringLiteral(", ")));
    line(QStringLiteral("Home: "), r.text(DIA::CustomerHomeNo));
    line(QStringLiteral("Work: "), r.text(DIA::CustomerWorkNo));
    line(QStringLiteral("Email: "), r.text(DIA::CustomerEmail));
    line(QStringLiteral("Reference: "), r.text(DIA::Reference));
    line(QStringLiteral("Depot: "), timeText(depot));
    line(QStringLiteral("Site: "), timeText(site));
    line(QStringLiteral("Loading: "), loading);
    line(QStringLiteral("Unloading: "), oneLine(r.text(DIA::UnloadingAddress)));
    // A zero volume is left out.
    if (r.num(DIA::Volume) != 0)
        line(QStringLiteral("Volume: "), QString::number(r.num(DIA::Volume)));
    line(QStringLiteral("Trucks: "), names(r, DIA::TruckRegNo1));
    line(QStringLiteral("Drivers: "), names(r, DIA::Driver1));
    // Gives "3 - A, B" when both the number and names are present, or either part alone.
    QString crew = r.num(DIA::CrewNumber) != 0 ? QString::number(r.num(DIA::CrewNumber)) : QString();
    const QString crewNames = oneLine(r.text(DIA::CrewNames));
    if (!crewNames.isEmpty())
        crew += (crew.isEmpty() ? QString() : QStringLiteral(" - ")) + crewNames;
    line(QStringLiteral("Crew: "), crew);
    if (r.num(DIA::Storage) != 0)
        d << QStringLiteral("Storage job");
    line(QStringLiteral("Status: "), r.text(DIA::Status));
    const QStringList instructions = lines(r.text(DIA::SpecialInstruction));
    // Each instruction goes on its own line under an "Instructions:" heading.
    if (!instructions.isEmpty())
        d << QStringLiteral("Instructions:") << instructions;
    const QString description = d.join(u'\n');
    addText(ev, icalproperty_new_description(utf8(description).constData()), description);

    // The block id travels untrimmed of braces, unlike in the UID.
    const QString blockId = r.text(DIA::BlockID).trimmed();
    if (!blockId.isEmpty()) {
        icalproperty* block = icalproperty_new_x(utf8(blockId).constData());
        icalproperty_set_x_name(block, "X-HALLORANT-BLOCK-ID");
        icalcomponent_add_property(ev, block);
    }
    // When the job-day last changed, so a phone can tell a newer copy of the event.
    int changedDay = int(r.num(DIA::DateLastAmended));
    int changedTime = int(r.num(DIA::TimeLastAmended));
    // A job-day never amended falls back to its created stamp. A time that does not convert counts
    // as midnight.
    if (changedDay == store::NoDate) {
        changedDay = int(r.num(DIA::DateCreated));
        changedTime = int(r.num(DIA::TimeCreated));
    }
    if (changedDay != store::NoDate) {
        const QTime t = store::timeOfNumber(changedTime);
        const QDateTime changed(store::dateOfDay(changedDay), t.isValid() ? t : QTime(0, 0), m_zone);
        icalcomponent_add_property(ev, icalproperty_new_lastmodified(utcTime(changed)));
    }
    // The calendar now owns the event.
    icalcomponent_add_component(m_calendar->c, ev);
    ++m_events;
}

QByteArray CalendarFeed::text() const
{
    // The _r variant returns a string the caller must free with free(). A null result gives an
    // empty array.
    char* s = icalcomponent_as_ical_string_r(m_calendar->c);
    QByteArray out(s ? s : "");
    std::free(s);
    return out;
}

int addSelection(CalendarFeed& feed, DiaryData& data, const CalendarSelection& selection)
{
    // Returns -1 when the alias cannot be opened.
    data::FILEMANAGER& jobs = data.access(aliasDiary2Table());
    if (jobs.open() != Level::Benign)
        return -1;
    const int before = feed.events();
    // NoRecord counts as a read that reached its end. The loop below overwrites it with the code
    // that stopped it.
    int code = store::NoRecord;
    {
        data::View view(jobs);
        view.setOrder(DIA::ByDateTime);
        // Limits the ByDateTime order to the selection's day numbers, passed as literal text. The
        // first range part is left empty.
        view.setRange({}, data::RangeValue::literal(QString::number(selection.fromDay)),
                      data::RangeValue::literal(QString::number(selection.toDay)));
        if (view.open() == Level::Benign) {
            // Stops at the first code that is not Ok. Only NoRecord counts as finishing normally.
            while ((code = view.next()) == store::Ok) {
                if (selection.matches(jobs.rec()))
                    feed.addJobDay(jobs.rec());
            }
            view.close();
        } else {
            // A view that cannot open is recorded as EngineError, so the result is -1.
            code = store::EngineError;
        }
    }
    // The alias is closed whether or not the view opened, after the view has been destroyed.
    jobs.close();
    // A read that broke off must not pass for the whole selection.
    return code == store::NoRecord ? feed.events() - before : -1;
}

}  // namespace hal::app
