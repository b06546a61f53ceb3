// The day tally, the two clash questions and the row flags on a real data folder.
#include "../appdata/DiaryFixture.h"
#include "diary/ClashChecks.h"
#include "platform/Shell.h"
#include "store/DayNumbers.h"

#include <QDate>

using namespace hal;
using namespace hal::test;
using app::ClashAnswer;
using app::ClashChecks;

namespace {

// Each test works on the fixture's data folder, and the jobs and absences added through addJobDay
// and addAbsence are what ClashChecks reads when it builds its tally.
class ClashChecksTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        // Clash questions beep through the launcher, so this replacement launcher counts each beep
        // in beeps and a test can check there was exactly one per question.
        platform::Launcher quiet;
        quiet.beep = [this] { ++beeps; };
        platform::setLauncher(quiet);
    }
    void TearDown() override
    {
        // The launcher is reset before the base teardown because its beep callback captures this
        // fixture and must not stay installed after the test.
        platform::resetLauncher();
        DiaryTest::TearDown();
    }

    // The record of a stored job-day, for marking.
    store::Record jobDay(int id)
    {
        // mark() takes a whole stored record, so the job is read back from the diary table by
        // DiaryID; clearing first leaves only the key set for the fetch.
        data::FILEMANAGER& m = open(app::diaryTable());
        m.rec().clear();
        m.rec().setNum(app::DIA::DiaryID, id);
        EXPECT_EQ(m.fetch(app::DIA::ByDiaryID), Level::Benign);
        return m.rec();
    }

    // These are consecutive day numbers from 3 March 2026, one per day, so day5 is the 5th.
    const int day3 = store::dayNumber(QDate(2026, 3, 3));
    const int day4 = day3 + 1;
    const int day5 = day3 + 2;
    const int day6 = day3 + 3;
    int beeps = 0;
};

TEST_F(ClashChecksTest, TruckInSlotOneOfOneJobAndSlotThreeOfAnotherClashesInBothRows)
{
    // Adams has the truck in slot one and Brown has it in slot three, both on the 4th. The day5
    // job reuses Brown's first truck to show that other days are left out of the tally.
    const int a = addJobDay(QStringLiteral("Adams"), day4, {QStringLiteral("YX11 AAA")}, {});
    const int b = addJobDay(QStringLiteral("Brown"), day4,
                            {QStringLiteral("YX22 BBB"), QStringLiteral(""), QStringLiteral("YX11 AAA")}, {});
    addJobDay(QStringLiteral("Other day"), day5, {QStringLiteral("YX22 BBB")}, {});

    ClashChecks checks(*data);
    EXPECT_TRUE(checks.build(day4));
    const app::JobClashMarks ma = checks.mark(jobDay(a));
    const app::JobClashMarks mb = checks.mark(jobDay(b));
    // The flags run Driver1, Truck1, Driver2, Truck2, Driver3, Truck3, so index 1 is Adams's truck
    // slot one and index 5 is Brown's truck slot three.
    EXPECT_EQ(ma.flags, (std::array<int, 6>{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(mb.flags, (std::array<int, 6>{0, 0, 0, 0, 0, 1}));
    ASSERT_NE(checks.findTruck("YX22 BBB"), nullptr);
    EXPECT_EQ(checks.findTruck("YX22 BBB")->count, 1);  // the other day's job is not read

    // Saving job a again (left out of the tally) still finds job b's truck.
    checks.build(day4, a);
    // The queued Yes turns into GoOn, and the queued No further down turns into Stop.
    script->expectMessage(QStringLiteral("Truck clash!"), ButtonYes);
    EXPECT_EQ(checks.askTruck(QStringLiteral("YX11 AAA"), day4), ClashAnswer::GoOn);
    ASSERT_EQ(script->shown().size(), 1u);
    const Message& m = script->shown()[0].message;
    EXPECT_EQ(m.text, expandLineBreaks(QStringLiteral("Truck: YX11 AAA|is already booked on: ")
                                       + app::shortDateText(day4) + QStringLiteral(".||Do you want to save anyway?")));
    EXPECT_EQ(m.buttons, ButtonYes | ButtonNo);
    EXPECT_EQ(m.defaultButton, ButtonYes);
    EXPECT_EQ(m.icon, MessageIcon::Warning);
    EXPECT_EQ(beeps, 1);

    script->expectMessage(QStringLiteral("Truck clash!"), ButtonNo);
    EXPECT_EQ(checks.askTruck(QStringLiteral("YX11 AAA"), day4), ClashAnswer::Stop);
    EXPECT_EQ(checks.askTruck(QStringLiteral("YX99 ZZZ"), day4), ClashAnswer::GoOn);  // not in the tally
}

TEST_F(ClashChecksTest, DriverQuestionWordingFollowsAbsenceAndBookings)
{
    // Ann is only absent, Bob is absent and also booked on the 5th, and Cy is only booked. The
    // day3 and day6 cases show that an absence counts both of its end dates.
    addAbsence(QStringLiteral("Ann Holiday"), day3, day5);
    addAbsence(QStringLiteral("Bob Both"), day3, day5);
    addJobDay(QStringLiteral("Other job"), day5, {}, {QStringLiteral("Cy Busy"), QStringLiteral("Bob Both")});

    struct Case {
        const char* driver;
        int date;
        const char* wording;  // nullptr: nothing is asked
    };
    const Case cases[] = {
        {"Ann Holiday", day5, "marked as absent"},
        {"Ann Holiday", day3, "marked as absent"},
        {"Ann Holiday", day6, nullptr},
        {"Bob Both", day5, "marked as absent, and already booked"},
        {"Cy Busy", day5, "already booked"},
        {"cy busy", day5, nullptr},  // letter case counts
        {"", day5, nullptr},
    };
    ClashChecks checks(*data);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " on " + std::to_string(c.date));
        // Each case rebuilds the tally for its own date before asking, passing 0 as the job to
        // leave out.
        checks.build(c.date, 0);
        // Counting shown messages before and after the question tells a case that asks nothing
        // from one that asks.
        const size_t before = script->shown().size();
        if (c.wording)
            script->expectMessage(QStringLiteral("Driver clash!"), ButtonYes);
        EXPECT_EQ(checks.askDriver(QString::fromLatin1(c.driver), c.date), ClashAnswer::GoOn);
        if (!c.wording) {
            EXPECT_EQ(script->shown().size(), before);
            continue;
        }
        ASSERT_EQ(script->shown().size(), before + 1);
        EXPECT_EQ(script->shown().back().message.text,
                  expandLineBreaks(QString::fromLatin1(c.driver) + " is " + c.wording + " on "
                                   + app::shortDateText(c.date) + ".||Do you want to save anyway?"));
    }
    // Ann is absent on the 4th as well, so the same question is asked, and answering No gives
    // Stop.
    script->expectMessage(QStringLiteral("Driver clash!"), ButtonNo);
    checks.build(day4, 0);
    EXPECT_EQ(checks.askDriver(QStringLiteral("Ann Holiday"), day4), ClashAnswer::Stop);
}

TEST_F(ClashChecksTest, DriverTwiceInOneJobAsksNothingAtSavingButFlagsBothSlots)
{
    // Dan fills driver slots one and three of a single job, which uses two different trucks.
    const int id = addJobDay(QStringLiteral("Self"), day4, {QStringLiteral("T1"), QStringLiteral("T2")},
                             {QStringLiteral("Dan"), QStringLiteral(""), QStringLiteral("Dan")});
    ClashChecks checks(*data);
    // Leaving the job itself out, as when saving it, leaves nothing to clash with, so build
    // reports no clash and askDriver stays silent.
    EXPECT_FALSE(checks.build(day4, id));
    EXPECT_EQ(checks.askDriver(QStringLiteral("Dan"), day4), ClashAnswer::GoOn);
    EXPECT_TRUE(script->shown().empty());

    EXPECT_TRUE(checks.build(day4));
    const app::JobClashMarks m = checks.mark(jobDay(id));
    // The full build counts Dan twice and flags Driver1 and Driver3 (indices 0 and 4), but no
    // truck slot.
    EXPECT_EQ(m.flags, (std::array<int, 6>{1, 0, 0, 0, 1, 0}));
    EXPECT_TRUE(m.any());
    EXPECT_EQ(checks.driverCount("Dan"), 2);
}

TEST_F(ClashChecksTest, AbsencesAloneClashOnlyWhenTwoCoverTheDate)
{
    // Eve's absence covers the 4th and counts once there, and one absence on its own is not a
    // clash.
    addAbsence(QStringLiteral("Eve"), day3, day5);
    addAbsence(QStringLiteral("Fay"), day5, day3);     // ends before it starts: covers nothing
    addAbsence(QStringLiteral("Gus"), day3 - 10, day3 - 1);  // over before the date
    ClashChecks checks(*data);
    EXPECT_FALSE(checks.build(day4));
    EXPECT_EQ(checks.driverCount("Eve"), 1);
    EXPECT_EQ(checks.findDriver("Fay"), nullptr);
    EXPECT_EQ(checks.findDriver("Gus"), nullptr);
    ASSERT_NE(checks.findDriver("Eve"), nullptr);
    EXPECT_TRUE(checks.findDriver("Eve")->isAbsent);
    EXPECT_FALSE(checks.findDriver("Eve")->isBooked);

    // A second, one-day absence for Eve gives two entries on the 4th, and two are enough to clash.
    addAbsence(QStringLiteral("Eve"), day4, day4);
    EXPECT_TRUE(checks.build(day4));
    EXPECT_EQ(checks.driverCount("Eve"), 2);
    EXPECT_FALSE(checks.build(day5));  // the second absence does not reach the 5th
}

TEST_F(ClashChecksTest, BlankSlotsAreNeverCountedAndListsComeOutSorted)
{
    // Empty and space-only slots are skipped, which leaves one truck and one driver from each job
    // and no clash.
    addJobDay(QStringLiteral("One"), day4, {QStringLiteral(""), QStringLiteral("  "), QStringLiteral("Zed")},
              {QStringLiteral(""), QStringLiteral("Mia"), QStringLiteral("")});
    addJobDay(QStringLiteral("Two"), day4, {QStringLiteral(""), QStringLiteral("Abe")},
              {QStringLiteral("Bea"), QStringLiteral(""), QStringLiteral("")});
    ClashChecks checks(*data);
    EXPECT_FALSE(checks.build(day4));
    // Both lists come out in name order, whatever the order of the jobs and slots.
    ASSERT_EQ(checks.trucks().size(), 2u);
    EXPECT_EQ(checks.trucks()[0].truckRegNo, "Abe");
    EXPECT_EQ(checks.trucks()[1].truckRegNo, "Zed");
    ASSERT_EQ(checks.drivers().size(), 2u);
    EXPECT_EQ(checks.drivers()[0].driver, "Bea");
    EXPECT_EQ(checks.drivers()[1].driver, "Mia");
    EXPECT_EQ(checks.askTruck(QStringLiteral(""), day4), ClashAnswer::GoOn);
}

}  // namespace

namespace {
// keepDayRow drops an unmarked row when the clash tab is on, and a row not in storage when
// storage-only is on. Both filters apply together, so a row must pass each one that is on.
TEST(DayRowRules, ClashTabAndStorageOnlyDropRows)
{
    app::JobClashMarks none, one;
    // One set flag is enough for a row to count as clashing.
    one.flags[3] = 1;
    struct Case {
        const app::JobClashMarks* marks;
        bool clashTab, storageOnly, storage, kept;
    };
    const Case cases[] = {
        {&none, false, false, false, true}, {&none, true, false, true, false}, {&one, true, false, false, true},
        {&one, false, true, false, false},  {&one, true, true, true, true},    {&none, false, true, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::keepDayRow(*c.marks, c.clashTab, c.storageOnly, c.storage), c.kept)
            << c.clashTab << c.storageOnly << c.storage;
}
}  // namespace
