// The rows of the main window's day list and absence list, formatted without a window or a
// table: each rule from a table of cases.
#include "diary/DayRowFormat.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <QDate>
#include <gtest/gtest.h>

namespace hal::ui {
// For gtest's messages.
void PrintTo(const CellColours& c, std::ostream* out)
{
    *out << '{' << c.foreground << ',' << c.background << ',' << c.selectedForeground << ',' << c.selectedBackground << '}';
}
}  // namespace hal::ui

using namespace hal;
using namespace hal::app;
using ui::CellColours;
using ui::ListRow;

namespace {

// These are the white, red and orange expected for clash, storage and required-box cells when
// default Globals are used.
constexpr int kWhite = 0xFFFFFF, kRed = 0x0000FF, kOrange = 0x0080FF;

// Options colours that tell each field apart: field index * 1000.
Globals distinctColours()
{
    // Setting each option colour to its field index times 1000 makes every expected colour name
    // its source, e.g. the Piano case expects OPT::User1Colour * 1000.
    Globals g;
    for (int i = 0; i < OPT::ColourCount; ++i)
        g.colours[size_t(i)] = OPT::colourFields[size_t(i)] * 1000;
    return g;
}

// This blank job, bound to the diary table with every field unset, is what the bare-row checks
// rely on.
store::Record job() { return store::Record(&diaryTable()); }

ListRow format(const store::Record& r, const JobClashMarks& marks = {}, const Globals& g = Globals{},
               const TickBoxOptions& ticks = {})
{
    // Each call formats into a fresh row with no clash marks, default Globals and no tick-box
    // texts unless they are given.
    ListRow row;
    formatDayRow(row, r, marks, g, ticks);
    return row;
}

TEST(DayRowFormat, TypeCellTakesTheColourOfItsTypeWithBlackText)
{
    Globals g = distinctColours();
    // User types match by position, so Piano is the first and takes User1Colour, and Shuttle is
    // the third and takes User3Colour.
    g.userTypes = {QStringLiteral("Piano"), QString(), QStringLiteral("Shuttle")};
    const struct {
        const char* type;
        int colour;
    } cases[] = {
        {"Pack Up", OPT::PackUpColour * 1000}, {"Removal", OPT::RemovalColour * 1000},
        {"Box Run", OPT::BoxRunColour * 1000}, {"Piano", OPT::User1Colour * 1000},
        {"Shuttle", OPT::User3Colour * 1000},  {"Storage Run", -1},
        {"", -1},  // a blank type is not the blank second user type
        {"removal", -1},
    };
    for (const auto& c : cases) {
        store::Record r = job();
        r.setText(DIA::Type, QString::fromLatin1(c.type));
        EXPECT_EQ(typeColour(QString::fromLatin1(c.type), g), c.colour) << c.type;
        // A coloured type cell has black text on the type colour whether selected or not. A
        // typeColour result of -1 expects the default cell colours.
        const CellColours expected = c.colour < 0 ? CellColours{} : CellColours{0, c.colour, 0, c.colour};
        EXPECT_EQ(format(r, {}, g).colours[ColType], expected) << c.type;
    }
}

TEST(DayRowFormat, EachColumnShowsItsFieldsCutToTheLinesTheRowHolds)
{
    store::Record r = job();
    r.setText(DIA::Type, QStringLiteral("Box Run"));
    r.setText(DIA::BoxRunType, QStringLiteral("Delivery"));
    r.setText(DIA::CustomerName, QStringLiteral("Mr A Adams\r\nand Mrs B Adams\r\nc/o Carter"));
    r.setText(DIA::CustomerHomeNo, QStringLiteral("01904 111111"));
    r.setText(DIA::CustomerWorkNo, QStringLiteral("01904 222222"));
    r.setText(DIA::CustomerEmail, QStringLiteral("adams@example.org"));
    r.setText(DIA::LoadingAddress, QStringLiteral("1 High St\nYork\rNorth Yorkshire\r\nYO1 1AA\r\nEngland"));
    r.setText(DIA::UnloadingAddress, QString(120, QLatin1Char('x')));
    r.setNum(DIA::Volume, 850);
    r.setText(DIA::Reference, QStringLiteral("Q17"));
    r.setText(DIA::Status, QStringLiteral("Confirmed"));
    r.setText(DIA::SpecialInstruction, QStringLiteral("Piano\r\nParking\r\nKeys\r\nDog"));
    r.setNum(DIA::DepotTime, store::timeNumber(7, 30));
    r.setNum(DIA::SiteTime, store::timeNumber(9, 15));
    r.setText(DIA::TruckRegNo2, QStringLiteral("YX22 BBB"));
    r.setText(DIA::Driver3, QStringLiteral("Eve"));
    // Drivers informed is set and crew informed is not, which gives a tick and a cross.
    r.setNum(DIA::DriverInformed, 1);
    r.setNum(DIA::CrewNumber, 3);
    r.setText(DIA::CrewNames, QStringLiteral("Tom\r\nDick\r\nHarry\r\nSid"));
    // Tick cells follow display order, not box number, so box 12 lands in the second cell.
    TickBoxOptions ticks;
    ticks.shortText[0] = QStringLiteral("Acc");    // box 1: the first cell
    ticks.shortText[11] = QStringLiteral("Pay");   // box 12: the second
    ticks.shortText[19] = QStringLiteral("Last");  // box 20: the last
    // Lines split on \r\n, \n or \r alike. Cells are then cut: customer to two lines, loading to
    // four, instruction to four with the status first, and crew to the count plus three names. The
    // unloading address is cut from 120 to 100 characters.
    const ListRow row = format(r, {}, Globals{}, ticks);
    ASSERT_EQ(row.values.size(), ColumnCount);
    const std::pair<int, QString> expected[] = {
        {ColType, QStringLiteral("Box Run\nDelivery")},
        {ColCustomer, QStringLiteral("Mr A Adams\nand Mrs B Adams")},
        {ColPhone, QStringLiteral("01904 111111\n01904 222222\nadams@example.org")},
        {ColLoading, QStringLiteral("1 High St\nYork\nNorth Yorkshire\nYO1 1AA")},
        {ColUnloading, QString(100, QLatin1Char('x'))},
        {ColVolume, QStringLiteral("850")},
        {ColStorage, QString()},
        {ColReference, QStringLiteral("Q17")},
        {ColInstruction, QStringLiteral("Confirmed\nPiano\nParking\nKeys")},
        {ColTickBoxes, QString()},
        {FirstTickBox, QStringLiteral("Acc")},
        {FirstTickBox + 1, QStringLiteral("Pay")},
        {FirstTickBox + 19, QStringLiteral("Last")},
        {ColDepotSite, QStringLiteral("07:30\n09:15")},
        {ColTruck1, QString()},
        {ColTruck2, QStringLiteral("YX22 BBB")},
        {ColDriver3, QStringLiteral("Eve")},
        {ColDriversInformed, QStringLiteral("✔")},
        {ColCrewInformed, QStringLiteral("✘")},
        {ColCrew, QStringLiteral("3\nTom\nDick\nHarry")},
    };
    for (const auto& [column, text] : expected)
        EXPECT_EQ(row.values[column], text) << "column " << column;

    // No crew, no times: blank lines rather than zeros.
    const ListRow bare = format(job());
    // An unset crew and unset times each give a single newline, leaving both lines blank, while
    // the volume still shows 0.
    EXPECT_EQ(bare.values[ColCrew], QStringLiteral("\n"));
    EXPECT_EQ(bare.values[ColDepotSite], QStringLiteral("\n"));
    EXPECT_EQ(bare.values[ColVolume], QStringLiteral("0"));
}

TEST(DayRowFormat, ClashingSlotsAndStorageAreWhiteOnColourEvenWhenSelected)
{
    // Clash cells are white on red in both the normal and the selected pair.
    const CellColours clash{kWhite, kRed, kWhite, kRed};
    const struct {
        std::array<int, 6> flags;  // Driver1, Truck1, Driver2, Truck2, Driver3, Truck3
        std::vector<int> red;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, {}},
        {{1, 0, 0, 0, 0, 0}, {ColDriver1}},
        {{0, 1, 0, 0, 0, 0}, {ColTruck1}},
        {{0, 0, 0, 0, 0, 1}, {ColTruck3}},
        {{0, 0, 1, 1, 1, 0}, {ColDriver2, ColTruck2, ColDriver3}},
    };
    // Each flag colours only its own slot's column, and every other truck and driver cell keeps
    // the default colours.
    for (const auto& c : cases) {
        JobClashMarks marks;
        marks.flags = c.flags;
        const ListRow row = format(job(), marks);
        for (int column : {ColTruck1, ColTruck2, ColTruck3, ColDriver1, ColDriver2, ColDriver3}) {
            const bool red = std::find(c.red.begin(), c.red.end(), column) != c.red.end();
            EXPECT_EQ(row.colours[column], red ? clash : CellColours{}) << "column " << column;
        }
    }
    // A job in storage shows S, white on orange.
    store::Record stored = job();
    stored.setNum(DIA::Storage, 1);
    const ListRow row = format(stored);
    EXPECT_EQ(row.values[ColStorage], QStringLiteral("S"));
    EXPECT_EQ(row.colours[ColStorage], (CellColours{kWhite, kOrange, kWhite, kOrange}));
}

TEST(DayRowFormat, UntickedBoxesShowOrangeWhenRequiredAndGreyWhenOptional)
{
    TickBoxOptions ticks;
    // Boxes 1 and 10 are required and boxes 10 and 9 are ticked, so box 1 is the only required box
    // left unticked.
    ticks.required[0] = true;   // box 1, first cell
    ticks.required[9] = true;   // box 10, third cell
    store::Record r = job();
    r.setNum(DIA::checkbox(10), 1);  // required, ticked
    r.setNum(DIA::checkbox(9), 1);   // optional, ticked
    const ListRow row = format(r, {}, Globals{}, ticks);
    // An unticked required box is white on orange and an unticked optional box is grey. A ticked
    // box keeps the default colours whether it is required or not.
    const struct {
        int cell;
        CellColours colours;
    } cases[] = {
        {0, {kWhite, kOrange, kWhite, kOrange}},  // box 1: required, unticked
        {1, {0xC0C0C0, -1, 0x808080, -1}},        // box 12: optional, unticked
        {2, {}},                                  // box 10: required, ticked
        {3, {}},                                  // box 9: optional, ticked
        {19, {0xC0C0C0, -1, 0x808080, -1}},       // box 20
    };
    for (const auto& c : cases)
        EXPECT_EQ(row.colours[FirstTickBox + c.cell], c.colours) << "cell " << c.cell;
    // This confirms that cell 2 holds box 10, which is why the case for cell 2 treats it as ticked
    // and required.
    EXPECT_EQ(tickBoxOrder()[2], 10);
}

TEST(DayRowFormat, AbsenceRowsTakeTheirReasonColourOrWhiteOnRedWhenTheDriverIsBookedToo)
{
    // The absence runs five days, from 2 March 2026 to four days later.
    const int from = store::dayNumber(QDate(2026, 3, 2));
    // timesCounted is how often the driver is counted on the date. At 2 or more the row is white
    // on red whatever the reason; at 1, HOLIDAY, SICKNESS and OTHER have their own colours and
    // TRAINING keeps the default.
    const struct {
        const char* reason;
        int timesCounted;
        CellColours colours;
    } cases[] = {
        {"HOLIDAY", 1, {0x008000, 0xDEF3DE, -1, 0x008000}},
        {"SICKNESS", 1, {0x000080, 0xD2D2FF, -1, 0x000080}},
        {"OTHER", 1, {0x808080, 0xF0F0F0, -1, 0x808080}},
        {"TRAINING", 1, {}},
        {"HOLIDAY", 2, {kWhite, kRed, kWhite, kRed}},
        {"TRAINING", 3, {kWhite, kRed, kWhite, kRed}},
    };
    for (const auto& c : cases) {
        store::Record r(&absenceTable());
        r.setText(ABS::Driver, QStringLiteral("Ann"));
        r.setText(ABS::Reason, QString::fromLatin1(c.reason));
        r.setNum(ABS::FromDate, from);
        r.setNum(ABS::ToDate, from + 4);
        ListRow row;
        formatAbsenceRow(row, r, c.timesCounted);
        ASSERT_EQ(row.values.size(), 2);
        // The first cell puts the driver above the from date, and the second puts the reason above
        // the to date.
        EXPECT_EQ(row.values[0], QStringLiteral("Ann\n") + shortDateText(from));
        EXPECT_EQ(row.values[1], QString::fromLatin1(c.reason) + QLatin1Char('\n') + shortDateText(from + 4));
        ASSERT_EQ(row.colours.size(), 2u);
        EXPECT_EQ(row.colours[0], c.colours) << c.reason << ' ' << c.timesCounted;
        EXPECT_EQ(row.colours[1], c.colours);
    }
}

TEST(DayRowFormat, LinesAreCutByCountAndWidthAndTheDayReadsInFull)
{
    // firstLines splits on any line ending, keeps at most count lines, cuts each to width
    // characters and joins them with \n. Empty lines keep their place, so "abcdefgh\r\nij" with
    // count 2 and width 3 gives "abc\nij".
    const struct {
        const char* text;
        int count, width;
        const char* expected;
    } cases[] = {
        {"", 3, 10, ""},
        {"one", 3, 10, "one"},
        {"one\r\ntwo\nthree\rfour", 3, 10, "one\ntwo\nthree"},
        {"abcdefgh\r\nij", 2, 3, "abc\nij"},
        {"a\r\n\r\nc", 3, 5, "a\n\nc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstLines(QString::fromLatin1(c.text), c.count, c.width), QString::fromLatin1(c.expected)) << c.text;
    // dayCaption gives the full weekday, the unpadded day, the short month and the year.
    EXPECT_EQ(dayCaption(store::dayNumber(QDate(2026, 3, 1))), QStringLiteral("Sunday 1 Mar 2026"));
    EXPECT_EQ(dayCaption(store::dayNumber(QDate(2026, 12, 31))), QStringLiteral("Thursday 31 Dec 2026"));
    // Every column has a caption and a name of its own.
    EXPECT_EQ(dayListHeaders().size(), ColumnCount);
    const QStringList names = dayListColumnNames();
    EXPECT_EQ(names.size(), ColumnCount);
    // Building a set of the names and getting the same size as the list proves that no two columns
    // share a name.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), ColumnCount);
}

}  // namespace
