// The job form's rules outside its window: the days a job runs on, the map addresses, the
// box-run rules, priming, carrying one day's changes to the whole job, and the clash
// questions over the days of a job.
#include "../appdata/DiaryFixture.h"
#include "jobform/JobClashQuestions.h"
#include "jobform/JobDays.h"
#include "jobform/JobRecord.h"
#include "jobform/MapLinks.h"
#include "platform/Shell.h"
#include "store/DayNumbers.h"

#include <QDate>

using namespace hal;
using namespace hal::test;
using namespace hal::app;

namespace {

// Turns a calendar date into the store's day number, so cases can be written as dates and still
// stepped with plain arithmetic: fri + 1 is Saturday 7 March and fri + 3 is Monday 9.
int day(int y, int m, int d) { return store::dayNumber(QDate(y, m, d)); }

// Renders each day number as short weekday and day of month, such as "Fri 6", so a whole run of
// dates compares as one joined string and a failure reads as dates, not numbers.
QStringList dayNames(const std::vector<int>& dates)
{
    QStringList out;
    for (int d : dates)
        out << store::dateOfDay(d).toString(QStringLiteral("ddd d"));
    return out;
}

// The cases fix the weekend rule: the first day is kept even when it falls on a Saturday or
// Sunday, and each later day passes over Saturday and Sunday unless the matching flag is set.
// Three days from Fri 6 with only Saturday allowed gives Fri 6, Sat 7, Mon 9, because Sun 8 is
// skipped. A count of 0 still yields the first day alone.
TEST(JobDaysTest, FurtherDaysPassOverExcludedWeekendDaysButTheFirstDayStays)
{
    // Friday 6 March 2026; Saturday 7; Sunday 8.
    const int fri = day(2026, 3, 6);
    // The SpanAnswer initialisers read as day count, Saturday allowed, Sunday allowed, as the
    // expected dates of each case show.
    struct Case {
        int first;
        SpanAnswer span;
        QString expected;
    } cases[] = {
        {fri, {1, false, false}, QStringLiteral("Fri 6")},
        {fri, {0, false, false}, QStringLiteral("Fri 6")},
        {fri, {3, false, false}, QStringLiteral("Fri 6,Mon 9,Tue 10")},
        {fri, {3, true, false}, QStringLiteral("Fri 6,Sat 7,Mon 9")},
        {fri, {3, false, true}, QStringLiteral("Fri 6,Sun 8,Mon 9")},
        {fri, {4, true, true}, QStringLiteral("Fri 6,Sat 7,Sun 8,Mon 9")},
        {fri + 1, {2, false, false}, QStringLiteral("Sat 7,Mon 9")},
        {fri + 2, {2, false, false}, QStringLiteral("Sun 8,Mon 9")},
        {fri + 3, {6, false, false}, QStringLiteral("Mon 9,Tue 10,Wed 11,Thu 12,Fri 13,Mon 16")},
    };
    for (const Case& c : cases) {
        // The streamed trailer names the day count and first date, so a failing row can be found
        // in the table above.
        EXPECT_EQ(dayNames(jobDates(c.first, c.span)).join(','), c.expected)
            << c.span.days << " days from " << store::dateOfDay(c.first).toString().toStdString();
    }
}

// The cases pin the exact encoder output: CR and LF each turn into a space, so a line break gives
// %20%20; trailing spaces are dropped; '+' and a tab become spaces; comma, '&' and '/' are
// escaped; an empty address stays empty. The non-ASCII row is checked byte for byte, so any change
// to the passes must keep it.
TEST(MapLinksTest, AddressesAreEncodedInTwoPasses)
{
    const struct {
        QString address;
        QString encoded;
    } cases[] = {
        {QStringLiteral("12 High St\r\nLeeds"), QStringLiteral("12%20High%20St%20%20Leeds")},
        {QStringLiteral("Flat 2, Mill Lane   "), QStringLiteral("Flat%202%2C%20Mill%20Lane")},
        {QStringLiteral("A+B&C/D"), QStringLiteral("A%20B%26C%2FD")},
        {QString::fromUtf8("\xC2\xA3" "5 Caf\xC3\xA9"), QStringLiteral("%A35%20Caf%20")},  // pound sign; e acute
        {QStringLiteral("\tX"), QStringLiteral("%20X")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeMapAddress(c.address), c.encoded) << c.address.toStdString();

    // The base is passed in and the fixed path and query are appended to it; the route link
    // carries both addresses encoded the same way and always asks for driving.
    EXPECT_EQ(mapSearchUrl(QStringLiteral("https://maps.example"), QStringLiteral("12 High St\r\nLeeds")),
              QStringLiteral("https://maps.example/maps/search/?api=1&query=12%20High%20St%20%20Leeds"));
    EXPECT_EQ(mapRouteUrl(QStringLiteral("https://maps.example"), QStringLiteral("A 1"), QStringLiteral("B")),
              QStringLiteral("https://maps.example/maps/dir/?api=1&origin=A%201&destination=B&travelmode=driving"));
}

// For any type but "Box Run" the box-run type is cleared and both addresses stay. For a Box Run an
// empty box-run type becomes Delivery. Delivery keeps only the loading address and Collection
// keeps only the unloading one.
TEST(JobRecordTest, BoxRunRulesKeepOnlyTheAddressThatApplies)
{
    // One record serves every case; the clear at the top of the loop resets all fields so one
    // case's result cannot leak into the next.
    store::Record r(&diaryTable());
    const struct {
        QString type, boxRun;
        QString expectBoxRun, expectLoading, expectUnloading;
    } cases[] = {
        {QStringLiteral("Removal"), QStringLiteral("Delivery"), QString(), QStringLiteral("L"), QStringLiteral("U")},
        {QStringLiteral("Box Run"), QString(), QStringLiteral("Delivery"), QStringLiteral("L"), QString()},
        {QStringLiteral("Box Run"), QStringLiteral("Delivery"), QStringLiteral("Delivery"), QStringLiteral("L"), QString()},
        {QStringLiteral("Box Run"), QStringLiteral("Collection"), QStringLiteral("Collection"), QString(), QStringLiteral("U")},
    };
    for (const auto& c : cases) {
        r.clear();
        r.setText(DIA::Type, c.type);
        r.setText(DIA::BoxRunType, c.boxRun);
        // Both addresses are refilled each time, so the expectations show which of them the rules
        // emptied.
        r.setText(DIA::LoadingAddress, QStringLiteral("L"));
        r.setText(DIA::UnloadingAddress, QStringLiteral("U"));
        applyBoxRunRules(r);
        EXPECT_EQ(r.text(DIA::BoxRunType), c.expectBoxRun) << c.type.toStdString() << "/" << c.boxRun.toStdString();
        EXPECT_EQ(r.text(DIA::LoadingAddress), c.expectLoading);
        EXPECT_EQ(r.text(DIA::UnloadingAddress), c.expectUnloading);
    }
}

// The aggregate passed to primeJob holds filter, date, depot time, site time and block id, by the
// checks below. The filters "All", "Clash" and "" all prime a Removal, and any other filter text
// becomes the type as it stands.
TEST(JobRecordTest, PrimingTurnsTheAllAndClashFiltersIntoARemovalAndACopyLosesItsStamps)
{
    store::Record r(&diaryTable());
    for (const char* filter : {"All", "Clash", ""}) {
        primeJob(r, {QString::fromLatin1(filter), 123, 2, 3, QStringLiteral("{B}")});
        EXPECT_EQ(r.text(DIA::Type), QStringLiteral("Removal")) << filter;
    }
    primeJob(r, {QStringLiteral("Pack Up"), 456, 7, 8, QStringLiteral("{C}")});
    EXPECT_EQ(r.text(DIA::Type), QStringLiteral("Pack Up"));
    EXPECT_EQ(r.num(DIA::Date), 456);
    EXPECT_EQ(r.num(DIA::DepotTime), 7);
    EXPECT_EQ(r.num(DIA::SiteTime), 8);
    EXPECT_EQ(r.text(DIA::BlockID), QStringLiteral("{C}"));

    r.setText(DIA::CustomerName, QStringLiteral("Adams"));
    stampCreated(r, QStringLiteral("Ann"), 10, 11);
    stampAmended(r, QStringLiteral("Bob"), 12, 13);
    // clearStamps zeroes the four created and amended date and time numbers and empties both user
    // names, while other fields such as the customer name survive.
    clearStamps(r);
    for (int f : {DIA::DateCreated, DIA::TimeCreated, DIA::DateLastAmended, DIA::TimeLastAmended})
        EXPECT_EQ(r.num(f), 0);
    EXPECT_TRUE(r.text(DIA::UserCreated).isEmpty());
    EXPECT_TRUE(r.text(DIA::UserLastAmended).isEmpty());
    EXPECT_EQ(r.text(DIA::CustomerName), QStringLiteral("Adams"));

    // The checks are only that an id has 38 characters, has no lower-case letters, and that two
    // calls give different ids.
    const QString id = newBlockId();
    EXPECT_EQ(id.size(), 38);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_NE(id, newBlockId());
}

// copyChangedFields copies into the other day each field that differs between saved and now,
// except the per-day ones: the id, the date and the created stamp. The amended stamp does travel.
// So day 3 gets only the new volume and Bob's amended stamp, and keeps its own customer and driver
// because those are unchanged in now. It returns whether the target changed.
TEST(JobRecordTest, WholeJobCopiesOnlyTheFieldsTheUserChanged)
{
    store::Record saved(&diaryTable());
    saved.setNum(DIA::DiaryID, 2);
    saved.setText(DIA::BlockID, QStringLiteral("{B}"));
    saved.setNum(DIA::Date, 500);
    saved.setText(DIA::CustomerName, QStringLiteral("Adams"));
    saved.setNum(DIA::Volume, 100);
    saved.setText(DIA::Driver1, QStringLiteral("Dave"));
    stampCreated(saved, QStringLiteral("Ann"), 1, 1);
    // Now starts as a copy of saved, so only the fields set after this line count as the user's
    // changes.
    store::Record now = saved;
    now.setNum(DIA::Volume, 250);
    now.setNum(DIA::Date, 777);          // stays with each day
    now.setText(DIA::UserCreated, QStringLiteral("Zed"));  // stays with each day
    stampAmended(now, QStringLiteral("Bob"), 9, 9);

    store::Record other(&diaryTable());
    other.setNum(DIA::DiaryID, 3);
    other.setText(DIA::BlockID, QStringLiteral("{B}"));
    other.setNum(DIA::Date, 501);
    other.setText(DIA::CustomerName, QStringLiteral("Adams (day 3 own)"));
    other.setNum(DIA::Volume, 100);
    other.setText(DIA::Driver1, QStringLiteral("Eve"));
    stampCreated(other, QStringLiteral("Cy"), 2, 2);
    // The expected day 3 starts from its own values and gets only what should carry over.
    store::Record expected = other;
    expected.setNum(DIA::Volume, 250);
    stampAmended(expected, QStringLiteral("Bob"), 9, 9);

    EXPECT_TRUE(copyChangedFields(saved, now, other));
    EXPECT_EQ(other, expected);
    // The second call finds nothing left to copy, and a call with saved and now equal has no
    // changes at all; both return false.
    EXPECT_FALSE(copyChangedFields(saved, now, other));  // already carries every change
    EXPECT_FALSE(copyChangedFields(saved, saved, other));
}

// The clash questions over the days of a job, on a real data folder.
class JobClashQuestionsTest : public DiaryTest {
protected:
    // Installs a launcher whose beep does nothing; TearDown restores the default launcher before
    // the base teardown, the reverse of the order here.
    void SetUp() override
    {
        DiaryTest::SetUp();
        platform::Launcher quiet;
        quiet.beep = [] {};
        platform::setLauncher(quiet);
    }
    void TearDown() override
    {
        platform::resetLauncher();
        DiaryTest::TearDown();
    }
    // Monday 9 March 2026, set afresh for each fixture instance.
    const int mon = day(2026, 3, 9);
};

// Setup: Brown has Dave and T2 on Monday, Clark has T1 on Tuesday, and Eve is absent on Tuesday.
// Adams's own Monday record is passed as that day's id, so it is not counted against itself. Four
// questions are expected, drivers before trucks within each day: Dave and T2 on Monday, then Eve
// and T1 on Tuesday. Eve is free on Monday and Dave on Tuesday.
TEST_F(JobClashQuestionsTest, DriversThenTrucksPerDayNamingTheOtherBookingsAndTheFirstNoStops)
{
    addJobDay(QStringLiteral("Brown"), mon, {QStringLiteral("T2")}, {QStringLiteral("Dave")});
    addJobDay(QStringLiteral("Clark"), mon + 1, {QStringLiteral("T1")}, {});
    addAbsence(QStringLiteral("Eve"), mon + 1, mon + 1);
    const int own = addJobDay(QStringLiteral("Adams"), mon, {QStringLiteral("T1"), QStringLiteral("T2")},
                              {QStringLiteral("Eve"), QStringLiteral("Dave")});

    JobClashQuestions q(*data);
    const std::array<QString, 3> drivers{QStringLiteral("Eve"), QStringLiteral("Dave"), QString()};
    const std::array<QString, 3> trucks{QStringLiteral("T1"), QStringLiteral("T2"), QString()};
    // Each check holds a date, the stored record of that day to leave out of the search (0 for a
    // day not yet stored), and three driver and three truck slots; empty slots are not checked.
    const std::vector<JobDayCheck> days{{mon, own, drivers, trucks}, {mon + 1, 0, drivers, trucks}};

    // The chained expectations must be met in this order, each with a Yes.
    script->expectMessage(QStringLiteral("Driver clash!"), ButtonYes)
        .expectMessage(QStringLiteral("Truck clash!"), ButtonYes)
        .expectMessage(QStringLiteral("Driver clash!"), ButtonYes)
        .expectMessage(QStringLiteral("Truck clash!"), ButtonYes);
    EXPECT_EQ(q.ask(days), ClashAnswer::GoOn);
    ASSERT_EQ(script->shown().size(), 4u);
    // Reads the text of the i-th message the script has shown so far; messages from both ask calls
    // accumulate.
    const auto text = [&](int i) { return script->shown()[size_t(i)].message.text; };
    // Monday: Dave and T2 are Brown's (the job's own record left out); Tuesday: Eve is away, T1 is Clark's.
    EXPECT_TRUE(text(0).startsWith(QStringLiteral("Dave is already booked on ")));
    EXPECT_TRUE(text(0).endsWith(QStringLiteral("\n\nBooked with: Brown (Removal)"))) << text(0).toStdString();
    EXPECT_TRUE(text(1).startsWith(QStringLiteral("Truck: T2\n")));
    EXPECT_TRUE(text(2).startsWith(QStringLiteral("Eve is marked as absent on ")));
    EXPECT_TRUE(text(2).endsWith(QStringLiteral("Booked with: absent (HOLIDAY)"))) << text(2).toStdString();
    EXPECT_TRUE(text(3).endsWith(QStringLiteral("Booked with: Clark (Removal)")));

    // A No on the first question asks nothing more.
    script->expectMessage(QStringLiteral("Driver clash!"), ButtonNo);
    // A No on the first question returns Stop at once, so only one more message joins the four
    // already shown.
    EXPECT_EQ(q.ask(days), ClashAnswer::Stop);
    EXPECT_EQ(script->shown().size(), 5u);
}

// Dave and T1 fill two slots of the same job; that does not count as a clash, and with Monday's
// own record left out and nothing stored on Tuesday no question is shown.
TEST_F(JobClashQuestionsTest, TheSameDriverTwiceInTheJobBeingSavedAsksNothing)
{
    const int own = addJobDay(QStringLiteral("Adams"), mon, {QStringLiteral("T1"), QString(), QStringLiteral("T1")},
                              {QStringLiteral("Dave"), QString(), QStringLiteral("Dave")});
    JobClashQuestions q(*data);
    const std::array<QString, 3> drivers{QStringLiteral("Dave"), QString(), QStringLiteral("Dave")};
    const std::array<QString, 3> trucks{QStringLiteral("T1"), QString(), QStringLiteral("T1")};
    EXPECT_EQ(q.ask({{mon, own, drivers, trucks}, {mon + 1, 0, drivers, trucks}}), ClashAnswer::GoOn);
    EXPECT_TRUE(script->shown().empty());
}

}  // namespace
