// Job-days as an iCalendar file, read back with libical: one event per job-day of the chosen
// driver, truck or all jobs in the range, times in UTC from the office's zone across summer
// time, UIDs that follow the job and not the reusable job-day id, awkward text intact, and the
// "Export Calendar" window's checks, overwrite question and file.
#include "../appdata/DiaryFixture.h"
#include "calendar/CalendarFeed.h"
#include "calendar/ExportCalendar.h"
#include "store/DayNumbers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <libical/ical.h>

using namespace hal;
using namespace hal::app;
using namespace hal::test;

namespace {

// The two dates fall on either side of the summer-time change. One depot time of 07:30 must
// therefore come out as 07:30Z in one and 06:30Z in the other.
const QDate kWinter(2026, 1, 14);  // a Wednesday, GMT
const QDate kSummer(2026, 7, 15);  // a Wednesday, BST (UTC+1)
// The same zone is handed to the feed and to the window, so every local diary time is read as
// London time.
const QTimeZone kLondon("Europe/London");

// block holds the value of the event's block X-property. start and end stay as icaltimetype so
// that utcText can tell a date from a UTC time.
struct Event {
    QString uid, summary, description, location, block;
    icaltimetype start{};
    // An absent DTEND leaves end zero-filled, which looks like a value. hasEnd records whether the
    // property really exists.
    bool hasEnd = false;
    icaltimetype end{};
};

// Parses a calendar; every VEVENT by UID, in file order.
std::vector<Event> parse(const QByteArray& text, int* errors = nullptr)
{
    std::vector<Event> out;
    icalcomponent* cal = icalparser_parse_string(text.constData());
    // A text that does not parse records a failure and returns an empty list. Callers' size and
    // order checks then fail instead of reading past the end.
    if (!cal) {
        ADD_FAILURE() << "not parsed";
        return out;
    }
    // This counts the problems libical noted while parsing. The driver test requires zero.
    if (errors)
        *errors = icalcomponent_count_errors(cal);
    EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        Event e;
        // This lambda makes a property that libical returns as null read as an empty string.
        auto str = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
        e.uid = str(icalcomponent_get_uid(ev));
        e.summary = str(icalcomponent_get_summary(ev));
        e.description = str(icalcomponent_get_description(ev));
        e.location = str(icalcomponent_get_location(ev));
        e.start = icalcomponent_get_dtstart(ev);
        // Looking up the property itself, not a computed end time, is what lets hasEnd report a
        // missing DTEND.
        if (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_DTEND_PROPERTY)) {
            e.hasEnd = true;
            e.end = icalproperty_get_dtend(p);
        }
        // X-properties are walked and matched by name. If one appears twice, the last value wins.
        for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(ev, ICAL_X_PROPERTY))
            if (QByteArray(icalproperty_get_x_name(p)) == "X-HALLORANT-BLOCK-ID")
                e.block = str(icalproperty_get_x(p));
        // This check runs for every event, so each export in every test is also checked for a
        // DTSTAMP.
        EXPECT_NE(icalcomponent_get_first_property(ev, ICAL_DTSTAMP_PROPERTY), nullptr);
        out.push_back(e);
    }
    // The tree is freed only after every string has been copied out, because libical's getters
    // point into it.
    icalcomponent_free(cal);
    return out;
}

// A date-only value prints as "2026-01-16". A date-time prints with " local" unless libical marks
// it UTC, so a time that was not converted cannot match an expected "...Z".
QString utcText(const icaltimetype& t)
{
    if (t.is_date)
        return QStringLiteral("%1-%2-%3").arg(t.year).arg(t.month, 2, 10, QChar('0')).arg(t.day, 2, 10, QChar('0'));
    return QStringLiteral("%1-%2-%3 %4:%5%6")
        .arg(t.year)
        .arg(t.month, 2, 10, QChar('0'))
        .arg(t.day, 2, 10, QChar('0'))
        .arg(t.hour, 2, 10, QChar('0'))
        .arg(t.minute, 2, 10, QChar('0'))
        .arg(icaltime_is_utc(t) ? "Z" : " local");
}

// The order of the brace lists in SetUp follows these fields. The seventh item is the depot time
// and the eighth the site time; a 0 in either means no time.
struct Job {
    QString customer;
    QDate date;
    QString type = QStringLiteral("Removal");
    QString block;
    QStringList trucks{"", "", ""};
    QStringList drivers{"", "", ""};
    int depot = 0;
    int site = 0;
    QString loading = {};
    QString instruction = {};
};

class CalendarExportTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        const int t0730 = store::timeNumber(7, 30);
        // Mrs Able's two rows share block {AAAA-1} on consecutive days, making one job with two
        // job-days.
        add({"Mrs Able",
             kWinter,
             "Removal",
             "{AAAA-1}",
             {"AB12 CDE", "", ""},
             {"Dan", "", ""},
             t0730,
             store::timeNumber(9, 0)});
        add({"Mrs Able",
             kWinter.addDays(1),
             "Removal",
             "{AAAA-1}",
             {"AB12 CDE", "", ""},
             {"Dan", "", ""},
             t0730,
             store::timeNumber(9, 0)});
        // Dan in the third slot, written in another case, with a site time only.
        add({"Mr Baker",
             kWinter,
             "Pack Up",
             "{BBBB-2}",
             {"", "XY99 ZZZ", ""},
             {"Eve", "", "dan"},
             0,
             store::timeNumber(10, 0)});
        // Baker and Carter both use truck XY99 ZZZ, in slots two and one. They show that the truck
        // selection looks in every slot.
        add({"Carter", kWinter, "Box Run", "{CCCC-3}", {"XY99 ZZZ", "", ""}, {"Eve", "", ""}, t0730, 0});
        // No times: a day-long event.
        add({"Drew", kWinter.addDays(2), "Removal", "{DDDD-4}", {"", "", ""}, {"Dan", "", ""}, 0, 0});
        // Ellis has Dan in the second driver slot and the truck in lower case in the third slot.
        // This tests matching in any slot and in any case.
        add({"Ellis", kSummer, "Removal", "{EEEE-5}", {"", "", "ab12 cde"}, {"", "Dan", ""}, t0730, 0});
        // Just after the range.
        add({"Fox", kSummer.addDays(1), "Removal", "{FFFF-6}", {"AB12 CDE", "", ""}, {"Dan", "", ""}, t0730, 0});
    }
    // The row is primed first, which takes its DiaryID. The fields are filled after that and the
    // row is then inserted. The returned id lets a later test show that the same id was handed out
    // again.
    int add(const Job& j)
    {
        data::FILEMANAGER& m = open(diaryTable());
        EXPECT_EQ(m.prime(), Level::Benign);
        store::Record& r = m.rec();
        r.setText(DIA::CustomerName, j.customer);
        r.setText(DIA::Type, j.type);
        r.setText(DIA::BlockID, j.block);
        r.setNum(DIA::Date, store::dayNumber(j.date));
        // Calling value on a short list gives an empty string, so all three slots are always
        // written.
        for (int i = 0; i < 3; ++i) {
            r.setText(DIA::truckRegNo(i + 1), j.trucks.value(i));
            r.setText(DIA::driver(i + 1), j.drivers.value(i));
        }
        r.setNum(DIA::DepotTime, j.depot);
        r.setNum(DIA::SiteTime, j.site);
        r.setText(DIA::LoadingAddress, j.loading);
        r.setText(DIA::SpecialInstruction, j.instruction);
        EXPECT_EQ(m.insert(), Level::Benign);
        return int(r.num(DIA::DiaryID));
    }
    // The range is inclusive day numbers. count receives the number addSelection reports adding,
    // so it can be checked against the events actually found in the text.
    QByteArray exportText(CalendarSelection::Kind kind, const QString& name, QDate from = kWinter, QDate to = kSummer,
                          int* count = nullptr)
    {
        CalendarSelection s{kind, name, store::dayNumber(from), store::dayNumber(to)};
        // The fixed stamp time of 1 February 12:00 UTC makes DTSTAMP the same on every run. Two
        // exports can then be compared byte for byte.
        CalendarFeed feed(QStringLiteral("test"), kLondon, QDateTime(QDate(2026, 2, 1), QTime(12, 0), Qt::UTC));
        const int n = addSelection(feed, *data, s);
        if (count)
            *count = n;
        return feed.text();
    }
    // The events' summaries in file order, readable in a failure.
    static std::string customers(const std::vector<Event>& events)
    {
        QStringList out;
        for (const Event& e : events)
            out << e.summary;
        return out.join(QStringLiteral(" / ")).toStdString();
    }
    static std::string customers(const QStringList& summaries)
    {
        return summaries.join(QStringLiteral(" / ")).toStdString();
    }
};

TEST_F(CalendarExportTest, DriverCalendarHasOneEventPerJobDayInRangeWithUtcTimes)
{
    int count = 0;
    int errors = -1;
    const std::vector<Event> events =
        parse(exportText(CalendarSelection::Driver, "Dan", kWinter, kSummer, &count), &errors);
    EXPECT_EQ(errors, 0);
    // The five are both of Mrs Able's days, Mr Baker (Dan in slot three), Drew and Ellis. Carter
    // is Eve's only, and Fox falls one day after the range.
    EXPECT_EQ(count, 5);
    // In date order, and within a day by depot time (none first).
    ASSERT_EQ(customers(events), customers({"Pack Up: Mr Baker", "Removal: Mrs Able", "Removal: Mrs Able",
                                            "Removal: Drew", "Removal: Ellis"}));
    // 07:30 in January is 07:30 UTC; in July, under summer time, 06:30 UTC. A job with only a
    // site time starts then; one with neither lasts the day.
    EXPECT_EQ(utcText(events[0].start), QStringLiteral("2026-01-14 10:00Z"));
    // Mrs Able has only a depot time, so the event starts then and has no DTEND.
    EXPECT_EQ(utcText(events[1].start), QStringLiteral("2026-01-14 07:30Z"));
    EXPECT_FALSE(events[1].hasEnd);
    // Drew has no times, so the event runs from the date 16 January to an exclusive end on 17
    // January.
    EXPECT_EQ(utcText(events[3].start), QStringLiteral("2026-01-16"));
    ASSERT_TRUE(events[3].hasEnd);
    EXPECT_EQ(utcText(events[3].end), QStringLiteral("2026-01-17"));
    EXPECT_EQ(utcText(events[4].start), QStringLiteral("2026-07-15 06:30Z"));

    // The two days of one job: the same block, different UIDs made from it and the date.
    EXPECT_EQ(events[1].block, QStringLiteral("{AAAA-1}"));
    EXPECT_EQ(events[2].block, QStringLiteral("{AAAA-1}"));
    // The UID is the block without its braces, a dash, the date as yyyyMMdd, and a fixed domain
    // part. So 14 January gives AAAA-1-20260114, and each day of the job gets its own stable UID.
    EXPECT_EQ(events[1].uid, QStringLiteral("AAAA-1-20260114@hallorant"));
    EXPECT_EQ(events[2].uid, QStringLiteral("AAAA-1-20260115@hallorant"));
    EXPECT_TRUE(events[1].description.contains(QStringLiteral("Depot: 07:30\nSite: 09:00")))
        << events[1].description.toStdString();
}

TEST_F(CalendarExportTest, SelectionsByTruckAndAllJobsAndRangeEdges)
{
    struct Case {
        CalendarSelection::Kind kind;
        QString name;
        QDate from, to;
        QStringList expected;
    };
    // In the XY99 case, Mr Baker's empty depot time sorts before Carter's 07:30. The AllJobs case
    // covers two days, giving the three jobs on the 14th and then Mrs Able on the 15th. The Nobody
    // case must give no events and a count of 0.
    const Case cases[] = {
        // Any of the three truck slots, the registration in any case.
        {CalendarSelection::Truck,
         "AB12 CDE",
         kWinter,
         kSummer,
         {"Removal: Mrs Able", "Removal: Mrs Able", "Removal: Ellis"}},
        {CalendarSelection::Truck, "XY99 ZZZ", kWinter, kWinter, {"Pack Up: Mr Baker", "Box Run: Carter"}},
        {CalendarSelection::AllJobs,
         "",
         kWinter,
         kWinter.addDays(1),
         {"Pack Up: Mr Baker", "Removal: Mrs Able", "Box Run: Carter", "Removal: Mrs Able"}},
        // Both ends of the range are in it.
        {CalendarSelection::Driver,
         "Dan",
         kWinter.addDays(2),
         kSummer.addDays(1),
         {"Removal: Drew", "Removal: Ellis", "Removal: Fox"}},
        {CalendarSelection::Driver, "Nobody", kWinter, kSummer, {}},
    };
    for (const Case& c : cases) {
        int count = -1;
        const std::vector<Event> events = parse(exportText(c.kind, c.name, c.from, c.to, &count));
        EXPECT_EQ(customers(events), customers(c.expected)) << c.name.toStdString();
        EXPECT_EQ(count, int(c.expected.size())) << c.name.toStdString();
    }
}

TEST_F(CalendarExportTest, AwkwardTextComesBackAsWritten)
{
    const QDate day(2026, 3, 3);
    const QString instruction = QStringLiteral(
        "Piano: 3rd floor, no lift; ring \"Flat B\" first.\r\nBack gate code 1234 \\ ask for Zoë – she's away after "
        "14:00, so be early, really early, before the neighbours' van blocks the lane");
    Job j{"O'Brien, \"Bud\"; Ltd\r\nc/o Café Ünter",
          day,
          "Removal",
          "{GGGG-7}",
          {"", "", ""},
          {"Dan", "", ""},
          store::timeNumber(8, 0),
          0};
    j.loading = QStringLiteral("1 High St,\r\nLittle Snoring\r\n\r\nNR21 0AA");
    j.instruction = instruction;
    add(j);

    // Splitting on LF leaves the CR at the end of each line. That is why the limit checked is 76,
    // not 75.
    const QByteArray text = exportText(CalendarSelection::Driver, "Dan", day, day);
    // Lines are folded to 75 octets, never inside a character.
    for (const QByteArray& line : text.split('\n'))
        EXPECT_LE(line.size(), 76) << line.toStdString();
    const std::vector<Event> events = parse(text);
    ASSERT_EQ(events.size(), 1u);
    // The summary takes only the customer's first line. The description joins the lines with ", ".
    EXPECT_EQ(events[0].summary, QStringLiteral("Removal: O'Brien, \"Bud\"; Ltd"));
    // Line breaks in the address become ", " and the blank line is dropped. The comma already
    // ending "1 High St," therefore appears doubled.
    EXPECT_EQ(events[0].location, QStringLiteral("1 High St,, Little Snoring, NR21 0AA"));
    EXPECT_TRUE(events[0].description.contains(QStringLiteral("Customer: O'Brien, \"Bud\"; Ltd, c/o Café Ünter")))
        << events[0].description.toStdString();
    // The instructions come last, with CRLF turned into LF and the rest of the text unchanged.
    EXPECT_TRUE(events[0].description.endsWith(QStringLiteral("Instructions:\n")
                                               + instruction.split(QStringLiteral("\r\n")).join('\n')))
        << events[0].description.toStdString();
}

TEST_F(CalendarExportTest, UidFollowsTheJobWhenAJobDayIdIsHandedOutAgain)
{
    const QDate day(2026, 4, 1);
    data::FILEMANAGER& m = open(diaryTable());
    const int first = add({"Gone", day, "Removal", "{HHHH-8}", {"", "", ""}, {"Dan", "", ""}, 0, 0});
    const QByteArray before = exportText(CalendarSelection::AllJobs, "", day, day);
    // Exporting the same day twice gives identical bytes, which rests on the fixed stamp and on
    // UIDs built from the block.
    EXPECT_EQ(exportText(CalendarSelection::AllJobs, "", day, day), before);  // the same again
    const std::vector<Event> was = parse(before);
    ASSERT_EQ(was.size(), 1u);

    // The newest job-day goes; the next job takes its id.
    m.rec().clear();
    // The row just added is fetched by its id and deleted. This frees its DiaryID, and the next
    // add takes that id again, as asserted below.
    m.rec().setNum(DIA::DiaryID, first);
    ASSERT_EQ(m.fetch(DIA::ByDiaryID), Level::Benign);
    ASSERT_EQ(m.deleteRecord(), Level::Benign);
    const int second = add({"New", day, "Removal", "{IIII-9}", {"", "", ""}, {"Dan", "", ""}, 0, 0});
    ASSERT_EQ(second, first);
    const std::vector<Event> now = parse(exportText(CalendarSelection::AllJobs, "", day, day));
    ASSERT_EQ(now.size(), 1u);
    // Although the DiaryID is the same, the UID comes from the new job's block. The new job
    // therefore does not take over the old event's identity.
    EXPECT_NE(now[0].uid, was[0].uid);
    EXPECT_EQ(now[0].uid, QStringLiteral("IIII-9-20260401@hallorant"));
}

TEST_F(CalendarExportTest, WindowChecksAsksBeforeReplacingAndWritesTheFile)
{
    addDriver(QStringLiteral("Dan"));
    addDriver(QStringLiteral("Eve"));
    addDriver(QStringLiteral("Hidden"));
    // The Archived and CrewOnly drivers must not be offered, so the list holds only Dan and Eve.
    markDriver(QStringLiteral("Hidden"), DRI::Archived);
    addDriver(QStringLiteral("Porter"));
    markDriver(QStringLiteral("Porter"), DRI::CrewOnly);
    addTruck(QStringLiteral("AB12 CDE"));
    const QString path = folder.file(QStringLiteral("dan.ics"));

    // fill sets the zone and every entry, and always chooses Dan under the driver choice. Each
    // attempt below differs only in its dates.
    auto fill = [&](ExportCalendar& w, QDate from, QDate to) {
        w.zone = kLondon;
        w.fileNameEntry()->setText(path);
        w.startEntry()->setDate(from);
        w.endEntry()->setDate(to);
        w.driverChoice()->setChecked(true);
        w.driverList()->setCurrentText(QStringLiteral("Dan"));
    };
    // The lambda runs when run shows the dialog. Its return value is the dialog's result.
    script->expectDialog(QStringLiteral("ExportCalendar"), [&](QDialog& d) {
        auto& w = static_cast<ExportCalendar&>(d);
        QStringList drivers;
        for (int i = 0; i < w.driverList()->count(); ++i)
            drivers << w.driverList()->itemText(i);
        EXPECT_EQ(drivers, (QStringList{"Dan", "Eve"}));
        EXPECT_FALSE(w.truckList()->isEnabled());

        // The range the wrong way round, then one without Dan's jobs: nothing is written.
        fill(w, kSummer, kWinter);
        // Each click is scripted for exactly one message. After an error message the window stays
        // up, so the next fill retries in the same dialog.
        script->expectMessage(QStringLiteral("Export Calendar"), ButtonOk);
        w.okButton()->click();
        EXPECT_TRUE(script->shown().back().message.text.contains(QStringLiteral("before the start")));
        // The week of 2 to 8 February falls between Dan's January jobs and Ellis's July job, so
        // nothing matches.
        fill(w, QDate(2026, 2, 2), QDate(2026, 2, 8));
        script->expectMessage(QStringLiteral("Export Calendar"), ButtonOk);
        w.okButton()->click();
        EXPECT_TRUE(
            script->shown().back().message.text.startsWith(QStringLiteral("There are no job-days for Driver Dan")));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(w.isVisible() || d.result() == 0);

        fill(w, kWinter, kSummer);
        script->expectMessage(QStringLiteral("Export Calendar"), ButtonOk);
        w.okButton()->click();
        // The full range writes the file and reports the same five job-days as the driver test.
        EXPECT_TRUE(script->shown().back().message.text.startsWith(QStringLiteral("5 job-days of Driver Dan")))
            << script->shown().back().message.text.toStdString();
        return d.result();
    });
    // This returns once the scripted dialog has finished. The file is then read back and must hold
    // five parseable events.
    ExportCalendar::run(*data, nullptr);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray first = written.readAll();
    written.close();
    EXPECT_EQ(parse(first).size(), 5u);

    // The file name is offered again; No to replacing it leaves the file alone, and Cancel
    // closes without writing.
    script->expectDialog(QStringLiteral("ExportCalendar"), [&](QDialog& d) {
        auto& w = static_cast<ExportCalendar&>(d);
        // The second run starts with the file name from the first run.
        EXPECT_EQ(w.fileNameEntry()->text(), path);
        fill(w, kWinter, kWinter);
        // Answering No to the replace question leaves the window open. Cancel then closes it, and
        // the file's bytes must be unchanged.
        script->expectMessage(QStringLiteral("Export Calendar"), ButtonNo);
        w.okButton()->click();
        EXPECT_TRUE(script->shown().back().message.text.contains(QStringLiteral("already exists")));
        d.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
        return d.result();
    });
    ExportCalendar::run(*data, nullptr);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), first);
}

}  // namespace
