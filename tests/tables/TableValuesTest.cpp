// Values the tables give new records: priming of job-days and archive records, the first
// OPTIONS record and its colour repair, and the stored date and time numbers.
#include "tables/Tables.h"

#include "store/DayNumbers.h"

#include <gtest/gtest.h>

using namespace hal::app;
using namespace hal::store;

// Day 0 is 1800-12-28, a Sunday, so weekday 0 means Sunday. 1801-01-01 is four days later, day 4,
// a Thursday.
TEST(DayNumbers, DatesCountFromTheTwentyEighthOfDecember1800)
{
    struct Case {
        QDate date;
        int day;
        int weekday;  // 0 = Sunday
    };
    const Case cases[] = {
        {QDate(1800, 12, 28), 0, 0},
        {QDate(1800, 12, 29), 1, 1},
        {QDate(1801, 1, 1), 4, 4},
        {QDate(1900, 3, 1), 36222, 4},   // after the century's missing leap day
        {QDate(2000, 2, 29), 72746, 2},  // a leap day
        {QDate(2024, 6, 15), 81619, 6},
        {QDate(2024, 6, 16), 81620, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(dayNumber(c.date), c.day);
        EXPECT_EQ(weekdayOfDay(c.day), c.weekday);
        // Qt numbers the days Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves the
        // other days as weekdayOfDay gives them.
        EXPECT_EQ(weekdayOfDay(c.day), c.date.dayOfWeek() % 7);
        if (c.day != NoDate) {
            EXPECT_EQ(dateOfDay(c.day), c.date);
        }
    }
    // An invalid QDate gives NoDate, and NoDate gives an invalid QDate, so a missing date survives
    // the round trip.
    EXPECT_EQ(dayNumber(QDate()), NoDate);
    EXPECT_FALSE(dateOfDay(NoDate).isValid());
    // Days before the start count negative: 1800-12-27 is day -1, a Saturday (weekday 6), and it
    // converts back.
    EXPECT_EQ(dayNumber(QDate(1800, 12, 27)), -1);
    EXPECT_EQ(weekdayOfDay(-1), 6);
    EXPECT_EQ(dateOfDay(-1), QDate(1800, 12, 27));
}

// A time's number is its hundredths of a second after midnight plus one, so midnight is 1. For
// example, 07:30 is 27000 seconds, or 2700000 hundredths, stored as 2700001.
TEST(DayNumbers, TimesAreHundredthsAfterMidnightPlusOne)
{
    struct Case {
        QTime time;
        int number;
    };
    // 12:34:56.780 is 45296.78 seconds, or 4529678 hundredths, stored as 4529679. 23:59:59.990
    // gives 8640000, the largest number that has a time.
    const Case cases[] = {
        {QTime(0, 0), 1},
        {QTime(1, 0), 360001},
        {QTime(7, 30), 2700001},
        {QTime(9, 0), 3240001},
        {QTime(0, 15), 90001},
        {QTime(12, 34, 56, 780), 4529679},
        {QTime(23, 59, 59, 990), 8640000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(timeNumber(c.time), c.number);
        EXPECT_EQ(timeOfNumber(c.number), c.time);
    }
    EXPECT_EQ(timeNumber(9, 0), 3240001);
    EXPECT_EQ(timeNumber(7, 30), 2700001);
    EXPECT_EQ(timeNumber(QTime()), NoTime);
    EXPECT_FALSE(timeOfNumber(NoTime).isValid());
    // Numbers past 8640000 and below zero have no time.
    EXPECT_FALSE(timeOfNumber(8640001).isValid());
    EXPECT_FALSE(timeOfNumber(-5).isValid());
    // The time spin step is a quarter of an hour.
    EXPECT_EQ(timeOfNumber(timeNumber(8, 0) + TimeSpinStep), QTime(8, 15));
}

TEST(DayNumbers, NowIsTheMachinesLocalDateAndTime)
{
    const QDateTime before = QDateTime::currentDateTime();
    const DayAndTime stamp = stampNow();
    const QDateTime after = QDateTime::currentDateTime();
    // The stamp's day must lie between the days read just before and just after the call.
    EXPECT_GE(stamp.day, dayNumber(before.date()));
    EXPECT_LE(stamp.day, dayNumber(after.date()));
    // The time bounds are checked only when no midnight falls between the two readings, because
    // the time number starts again from 1 at midnight.
    if (before.date() == after.date()) {
        EXPECT_GE(stamp.time, timeNumber(before.time()));
        EXPECT_LE(stamp.time, timeNumber(after.time()));
        EXPECT_EQ(today(), dayNumber(before.date()));
    }
}

namespace {

// True when `rec` differs from `other` only in the listed fields.
bool differsOnlyIn(const Record& rec, const Record& other, std::initializer_list<int> fields)
{
    // The number and the UTF-8 text of each field are both compared, so a field counts as changed
    // if either form differs. Listed fields are skipped.
    for (int f = 0; f < rec.size(); ++f) {
        if (std::find(fields.begin(), fields.end(), f) != fields.end())
            continue;
        if (rec.num(f) != other.num(f) || rec.utf8(f) != other.utf8(f))
            return false;
    }
    return true;
}

// Fills every field with something other than the priming values.
void fillAll(Record& rec)
{
    for (int f = 0; f < rec.size(); ++f)
        rec.assignText(f, QStringLiteral("7"));
}

}  // namespace

TEST(Priming, NewJobDayHasNoDateAndIsCreatedNowByNobody)
{
    // The diary table and its two aliases are primed alike, and the DIA field numbers are used for
    // all three.
    for (const TableDef* def : {&diaryTable(), &aliasDiaryTable(), &aliasDiary2Table()}) {
        SCOPED_TRACE(def->name.toStdString());
        Record rec(def);
        fillAll(rec);
        const Record before = rec;
        // Day and time are read around priming, and the created stamps are checked against them
        // only when the day did not change meanwhile.
        const int dayBefore = today();
        const int timeBefore = timeNow();
        primeRecord(rec);
        const int timeAfter = timeNow();
        EXPECT_EQ(rec.num(DIA::Date), NoDate);
        if (dayBefore == today()) {
            EXPECT_EQ(rec.num(DIA::DateCreated), dayBefore);
            EXPECT_GE(rec.num(DIA::TimeCreated), timeBefore);
            EXPECT_LE(rec.num(DIA::TimeCreated), timeAfter);
        }
        EXPECT_TRUE(rec.text(DIA::UserCreated).isEmpty());
        // The buffer's other values are the caller's business.
        EXPECT_TRUE(differsOnlyIn(rec, before, {DIA::Date, DIA::DateCreated, DIA::TimeCreated, DIA::UserCreated}));
    }
}

TEST(Priming, NewArchiveRecordIsCreatedNowByNobody)
{
    Record rec(&archiveTable());
    fillAll(rec);
    const Record before = rec;
    const int dayBefore = today();
    primeRecord(rec);
    if (dayBefore == today()) {
        EXPECT_EQ(rec.num(ARC::DateCreated), dayBefore);
    }
    // This is checked whatever the day, since the number of any real time is at least 1.
    EXPECT_GT(rec.num(ARC::TimeCreated), 0);
    EXPECT_TRUE(rec.text(ARC::UserCreated).isEmpty());
    EXPECT_TRUE(differsOnlyIn(rec, before, {ARC::DateCreated, ARC::TimeCreated, ARC::UserCreated}));

    // Tables without priming values are left alone.
    Record truck(&truckTable());
    fillAll(truck);
    const Record truckBefore = truck;
    primeRecord(truck);
    // Record equality covers every field, so priming a truck record changes nothing at all.
    EXPECT_EQ(truck, truckBefore);
}

TEST(Priming, ArchiveCopyKeepsEveryJobDayField)
{
    Record diary(&diaryTable());
    // Field f holds the text of f + 1, so each value names its position: diary field 0 holds 1 and
    // field 53 holds 54.
    for (int f = 0; f < diary.size(); ++f)
        diary.assignText(f, QString::number(f + 1));
    // A non-ASCII name and a CR LF address check that text is copied unchanged.
    diary.setText(DIA::CustomerName, QStringLiteral("Mrs Ällison-Brown"));
    diary.setText(DIA::LoadingAddress, QStringLiteral("1 High St\r\nLowtown"));
    Record archive(&archiveTable());
    archive.setNum(ARC::ArchiveID, 99);
    copyDiaryToArchive(diary, archive);
    // The archive's own ID is not part of the copy and keeps its value of 99.
    EXPECT_EQ(archive.num(ARC::ArchiveID), 99);
    // ARC::fromDiary gives the archive position of each diary field, so the loop checks all
    // DIA::FieldCount fields.
    for (int f = 0; f < DIA::FieldCount; ++f)
        EXPECT_EQ(archive.asText(ARC::fromDiary(f)), diary.asText(f)) << diary.def()->fields[f].name.toStdString();
    // DiaryID holds 1, the value of diary field 0, and UserLastAmended holds 54, the value of
    // field 53.
    EXPECT_EQ(archive.num(ARC::DiaryID), 1);
    EXPECT_EQ(archive.text(ARC::UserLastAmended), QStringLiteral("54"));
}

TEST(OptionsRecord, FirstRecordDefaults)
{
    Record rec(&optionsTable());
    fillAll(rec);
    // Every field held 7 beforehand, so each value checked below was set by setOptionsDefaults,
    // including the version text passed in.
    setOptionsDefaults(rec, QStringLiteral("4.14"));
    EXPECT_EQ(rec.text(OPT::DataVerNo), QStringLiteral("4.14"));
    EXPECT_EQ(rec.num(OPT::DateLastCheckForUpdates), 0);
    EXPECT_EQ(rec.num(OPT::CalendarPositionScaler), 100);  // 1.00 with two places
    // The size scaler reads as the decimal 1.0 and shows with two places as 1.00.
    EXPECT_EQ(rec.decimal(OPT::CalendarSizeScaler), 1.0);
    EXPECT_EQ(rec.asText(OPT::CalendarSizeScaler), QStringLiteral("1.00"));
    EXPECT_EQ(rec.num(OPT::CalendarXOffset), 0);
    EXPECT_EQ(rec.num(OPT::CalendarYOffset), 0);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(rec.text(OPT::userType(n)).isEmpty());
        EXPECT_TRUE(rec.text(OPT::userTypeTabName(n)).isEmpty());
    }
    const std::pair<int, qint64> colours[] = {
        {OPT::DefaultColour, 0xE69F80}, {OPT::WeekendColour, 0x55AAFF}, {OPT::FullyBookedColour, 0x0000FF},
        {OPT::BoxRunColour, 0xE8BDBD},  {OPT::PackUpColour, 0xA3E39B},  {OPT::RemovalColour, 0xAEAEFF},
        {OPT::User1Colour, 0x66A8EA},   {OPT::User2Colour, 0xEDC89A},   {OPT::User3Colour, 0xF2E88C},
        {OPT::ClashColour, 0x00EBEB},
    };
    for (const auto& [field, value] : colours)
        EXPECT_EQ(rec.num(field), value) << optionsTable().fields[field].name.toStdString();
    EXPECT_EQ(rec.num(OPT::ColourTabs), 0);
    // The site time 3240001 is 09:00 and the depot time 2700001 is 07:30 in the time numbering.
    EXPECT_EQ(rec.num(OPT::DefaultSiteTime), 3240001);
    EXPECT_EQ(rec.num(OPT::DefaultDepotTime), 2700001);

    struct Box {
        int n;
        const char* shortCaption;
        const char* longCaption;
        const char* desc;
        int req;
    };
    // Boxes 1 and 2 have descriptions and req 1. The other listed boxes have req 0 and no
    // description, and box 20 has no captions at all.
    const Box boxes[] = {
        {1, "A", "Acceptance", "Customer has accepted", 1},
        {2, "P", "Paid", "Customer has paid", 1},
        {3, "B", "Boxes", "", 0},
        {4, "N/P", "N/P", "", 0},
        {8, "BMI", "BMI", "", 0},
        {9, "PFP", "P.F.P.", "", 0},
        {11, "SS", "S.S", "", 0},
        {12, "PD", "Payment Details", "", 0},
        {15, "Dis", "Dismantling", "", 0},
        {19, "Cus", "Customer Forms", "", 0},
        {20, "", "", "", 0},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.n);
        EXPECT_EQ(rec.text(OPT::checkboxShort(b.n)), QString::fromUtf8(b.shortCaption));
        EXPECT_EQ(rec.text(OPT::checkboxLong(b.n)), QString::fromUtf8(b.longCaption));
        EXPECT_EQ(rec.text(OPT::checkboxDesc(b.n)), QString::fromUtf8(b.desc));
        EXPECT_EQ(rec.num(OPT::checkboxReq(b.n)), b.req);
    }
    // Every short caption fits its three characters.
    for (const CheckboxCaption& c : defaultCheckboxCaptions())
        EXPECT_LE(qstrlen(c.shortCaption), 3u);
}

TEST(OptionsRecord, AllZeroColoursAreRepairedAndNothingElseChanges)
{
    Record rec(&optionsTable());
    // The record starts from the defaults, then three non-colour fields are changed, every colour
    // is zeroed and ColourTabs is set to 1.
    setOptionsDefaults(rec, QStringLiteral("4.14"));
    rec.setText(OPT::UserType1, QStringLiteral("Shredding"));
    rec.setNum(OPT::DefaultSiteTime, timeNumber(10, 15));
    rec.setText(OPT::checkboxLong(3), QStringLiteral("Crates"));
    for (int field : OPT::colourFields)
        rec.setNum(field, 0);
    rec.setNum(OPT::ColourTabs, 1);
    const Record broken = rec;

    // With every colour zero, the repair returns true, puts back each default colour and sets
    // ColourTabs to 0.
    EXPECT_TRUE(repairOptionsColours(rec));
    for (int i = 0; i < OPT::ColourCount; ++i)
        EXPECT_EQ(rec.num(OPT::colourFields[i]), OPT::defaultColours[i]);
    EXPECT_EQ(rec.num(OPT::ColourTabs), 0);
    EXPECT_EQ(rec.text(OPT::UserType1), QStringLiteral("Shredding"));
    EXPECT_EQ(rec.num(OPT::DefaultSiteTime), timeNumber(10, 15));
    EXPECT_EQ(rec.text(OPT::checkboxLong(3)), QStringLiteral("Crates"));
    EXPECT_TRUE(differsOnlyIn(rec, broken,
                              {OPT::DefaultColour, OPT::WeekendColour, OPT::FullyBookedColour,
                               OPT::BoxRunColour, OPT::PackUpColour, OPT::RemovalColour,
                               OPT::User1Colour, OPT::User2Colour, OPT::User3Colour,
                               OPT::ClashColour, OPT::ColourTabs}));

    // One colour set (even to black's neighbour) means the user chose the colours: no repair.
    Record chosen = broken;
    // A single non-zero colour, here 1, is enough: the repair returns false and the record stays
    // equal to its copy.
    chosen.setNum(OPT::ClashColour, 1);
    const Record chosenBefore = chosen;
    EXPECT_FALSE(repairOptionsColours(chosen));
    EXPECT_EQ(chosen, chosenBefore);
}
