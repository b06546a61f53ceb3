// The week view: texts of a block, the week's Monday and titles, the grid built from seven day
// reads, its colours and tips, moving between weeks, and the main window's day after OK.
#include "../diary/SessionFixture.h"
#include "diary/BrowseDIARY.h"
#include "options/Lightness.h"
#include "store/DayNumbers.h"
#include "ui/DateCalendar.h"
#include "ui/ListPane.h"
#include "week/BrowseWeekView.h"
#include "week/WeekBuilder.h"
#include "week/WeekText.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <thread>

using namespace hal;
using namespace hal::test;
using app::BrowseWeekView;
namespace DIA = app::DIA;

namespace {

// Stored multi-line fields use CR LF between their lines, so the cases below build their texts
// with this separator.
const QString CRLF = QStringLiteral("\r\n");

// Traced from the cases below: lines are trimmed, and blank or whitespace-only lines are dropped.
// The first four kept lines are joined with ", " and any later line with two spaces. A bare LF or
// CR also starts a line, a tab or control character inside a line becomes a space, and empty input
// gives empty output.
TEST(WeekText, FlattensNamesAndAddressesToOneLine)
{
    // A line of 101 characters keeps only these 100, so the "y" is lost before the next line is
    // joined.
    const QString hundred(100, QLatin1Char('x'));
    const struct {
        QString text;
        QString flat;
    } cases[] = {
        {QStringLiteral("1 High St") + CRLF + "Town" + CRLF + "County" + CRLF + "Line 4" + CRLF + "Line 5",
         QStringLiteral("1 High St, Town, County, Line 4  Line 5")},
        {QStringLiteral("Flat 2") + CRLF + CRLF + "   " + CRLF + "Leeds", QStringLiteral("Flat 2, Leeds")},
        {QStringLiteral("   Mr Smith"), QStringLiteral("Mr Smith")},
        {QStringLiteral("a\nb\rc"), QStringLiteral("a, b, c")},
        {QStringLiteral("a") + CRLF + "b" + CRLF + "c" + CRLF + "d\te\x01" + "f", QStringLiteral("a, b, c, d e f")},
        {hundred + "y" + CRLF + "z", hundred + ", z"},
        {QString(), QString()},
    };
    // The input text is streamed into the failure message, so a failing case can be told apart
    // from the others.
    for (const auto& c : cases)
        EXPECT_EQ(app::flattenText(c.text), c.flat) << c.text.toStdString();
}

TEST(WeekText, ASundayBelongsToTheWeekThatEndsOnIt)
{
    // Every day from this Monday to the following Sunday must map back to this Monday.
    const int monday = store::dayNumber(QDate(2026, 3, 2));
    for (int day = monday; day < monday + 7; ++day)
        EXPECT_EQ(app::mondayOf(day), monday) << store::dateOfDay(day).toString().toStdString();
    // The day before the Monday is a Sunday, so mondayOf counts it in the previous week: monday -
    // 7, not monday.
    EXPECT_EQ(app::mondayOf(monday - 1), monday - 7);  // Sunday 1 March
    EXPECT_EQ(app::weekTitle(monday), QStringLiteral("Monday 02 Mar 2026 - Sunday 08 Mar 2026"));
    // monday + 3 is that week's Thursday. The header is the weekday's name followed by day and
    // month as dd/MM.
    EXPECT_EQ(app::weekDayHeader(monday + 3), QStringLiteral("Thursday 05/03"));
}

// The week of Monday 2 March 2026 on a fresh diary, the options' colours in the globals.
class WeekViewTest : public DiaryTest {
protected:
    // In this file, day numbers 1 to 7 in cell() and column() run from this Monday to the Sunday
    // after it.
    const int monday = store::dayNumber(QDate(2026, 3, 2));

    // The globals are rebuilt and filled with the default option colours, so the colour tests can
    // compare against OPT::defaultColours directly.
    void SetUp() override
    {
        DiaryTest::SetUp();
        app::globals() = app::Globals{};
        std::copy(app::OPT::defaultColours.begin(), app::OPT::defaultColours.end(), app::globals().colours.begin());
    }
    // The week view was built on *data, so it is destroyed before the base fixture's teardown
    // runs.
    void TearDown() override
    {
        week.reset();
        DiaryTest::TearDown();
    }

    // Each job is primed, then given the date and the type "Removal" before fill runs, so fill can
    // override either of them. The returned DiaryID is read from the record after insert, which is
    // how a caller learns the new job's id.
    int addJob(int date, const std::function<void(store::Record&)>& fill)
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        EXPECT_EQ(m.prime(), Level::Benign);
        store::Record& r = m.rec();
        r.setNum(DIA::Date, date);
        r.setText(DIA::Type, QStringLiteral("Removal"));
        fill(r);
        EXPECT_EQ(m.insert(), Level::Benign);
        return int(r.num(DIA::DiaryID));
    }
    // Depot time defaults to 0. In the tests below, that sorts a job ahead of any job with a later
    // depot time on the same day.
    int addCustomer(int date, const QString& customer, int depotTime = 0)
    {
        return addJob(date, [&](store::Record& r) {
            r.setText(DIA::CustomerName, customer);
            r.setNum(DIA::DepotTime, depotTime);
        });
    }
    // The note record is cleared first so that nothing from an earlier note goes into this insert.
    void markFullyBooked(int day)
    {
        data::FILEMANAGER& notes = open(app::dayNoteTable());
        notes.rec().clear();
        notes.rec().setNum(app::DAY::Date, day);
        notes.rec().setNum(app::DAY::FullyBooked, 1);
        ASSERT_EQ(notes.insert(), Level::Benign);
    }

    // processEvents lets the show and resize take effect before any test reads the model, the
    // headers or the column widths.
    void openWeek(int date)
    {
        week = std::make_unique<BrowseWeekView>(*data, date);
        week->resize(1100, 700);
        week->show();
        QApplication::processEvents();
    }
    // The day is 1 for Monday up to 7 for Sunday, and part picks one of that day's CellsPerDay
    // columns. column() turns the pair into a model column.
    QVariant cell(int row, int day, int part, int role)
    {
        QAbstractItemModel* m = week->grid()->model();
        return m->data(m->index(row, BrowseWeekView::column(day, part)), role);
    }
    QString text(int row, int day, int part) { return cell(row, day, part, Qt::DisplayRole).toString(); }
    // Returns -1 when the role has no data, which means the view's default colour. Otherwise the
    // colour is packed as red + 256 * green + 65536 * blue, so black is 0 and white is 0xFFFFFF.
    static int colourValue(const QVariant& v)
    {
        if (!v.isValid())
            return -1;
        const QColor c = v.value<QColor>();
        return c.red() + 256 * c.green() + 65536 * c.blue();
    }
    int background(int row, int day, int part) { return colourValue(cell(row, day, part, Qt::BackgroundRole)); }
    int selectedBackground(int row, int day, int part)
    {
        return colourValue(cell(row, day, part, ui::ListModel::SelectedBackgroundRole));
    }

    std::unique_ptr<BrowseWeekView> week;
};

// Only the jobs inside the week count. The Sunday before and the Monday after must not add rows or
// text.
TEST_F(WeekViewTest, FiveTuesdayJobsGiveFiveRowsInDepotTimeOrderWithTheOtherDaysBlank)
{
    // Tuesday is day 2 in the grid's column numbering.
    const int tuesday = monday + 1;
    const QStringList names = {QStringLiteral("Eve"), QStringLiteral("Dan"), QStringLiteral("Cat"),
                               QStringLiteral("Bob"), QStringLiteral("Ann")};
    // Added latest first: the week shows them by depot time.
    for (int i = 0; i < 5; ++i)
        addCustomer(tuesday, names[i], store::timeNumber(12 - i, 0));
    // These two jobs fall on the Sunday before the Monday and on the Monday after the Sunday, just
    // outside the week.
    addCustomer(monday - 1, QStringLiteral("Sunday before"));
    addCustomer(monday + 7, QStringLiteral("Monday after"));
    // Opening on a Tuesday still shows the whole week, from its Monday.
    openWeek(tuesday);

    EXPECT_EQ(week->builder().rows(), 5);
    // base is the day before the week's Monday, so base + d is the date shown in day column d.
    // Here monday - 1 + 2 is the Tuesday.
    EXPECT_EQ(week->base(), monday - 1);
    ASSERT_EQ(int(week->pane().list().rows().size()), 5);
    QStringList shown;
    for (int row = 0; row < 5; ++row) {
        shown << text(row, 2, BrowseWeekView::CellCustomer);
        // Every part of the other six days must stay blank on each of the five rows.
        for (int day : {1, 3, 4, 5, 6, 7}) {
            for (int part = 0; part < BrowseWeekView::CellsPerDay; ++part)
                EXPECT_TRUE(text(row, day, part).isEmpty()) << "row " << row << " day " << day;
        }
    }
    // Depot times ran from 12:00 for Eve down to 08:00 for Ann, so ordering by time reverses the
    // order in which the jobs were added.
    EXPECT_EQ(shown, QStringList({"Ann", "Bob", "Cat", "Dan", "Eve"}));
    EXPECT_EQ(week->weekTitleBox()->text(), QStringLiteral("Monday 02 Mar 2026 - Sunday 08 Mar 2026"));
    // Each day's header is carried on the first column of that day's group.
    EXPECT_EQ(week->grid()->model()->headerData(BrowseWeekView::column(2, 0), Qt::Horizontal).toString(),
              QStringLiteral("Tuesday 03/03"));
}

// The summary counts the truck slots that have a registration, here slots 1 and 3, giving 2. "[S]"
// is added only when Storage is set.
TEST_F(WeekViewTest, BlockShowsTypeFlatNameAddressesAndSummaryWithStorageAndFilledTruckSlots)
{
    addJob(monday + 2, [&](store::Record& r) {
        r.setText(DIA::Type, QStringLiteral("Pack Up"));
        r.setText(DIA::CustomerName, QStringLiteral("Mrs J") + CRLF + "Brown");
        r.setText(DIA::LoadingAddress,
                  QStringLiteral("1 High St") + CRLF + "Town" + CRLF + "County" + CRLF + "Line 4" + CRLF + "Line 5");
        r.setText(DIA::UnloadingAddress, QStringLiteral("Store"));
        r.setNum(DIA::Volume, 12);
        r.setText(DIA::TruckRegNo1, QStringLiteral("AB12 CDE"));
        r.setText(DIA::TruckRegNo3, QStringLiteral("XY34 ZZZ"));
        r.setNum(DIA::CrewNumber, 3);
        r.setNum(DIA::Storage, 1);
    });
    // The first job keeps depot time 0, so it sorts ahead of this 10:00 job and takes row 0.
    addJob(monday + 2, [&](store::Record& r) {
        r.setText(DIA::CustomerName, QStringLiteral("Plain"));
        r.setNum(DIA::DepotTime, store::timeNumber(10, 0));
    });
    openWeek(monday);
    // Day 3 is the Wednesday, monday + 2.
    EXPECT_EQ(text(0, 3, BrowseWeekView::CellType), QStringLiteral("Pack Up"));
    EXPECT_EQ(text(0, 3, BrowseWeekView::CellCustomer), QStringLiteral("Mrs J, Brown"));
    EXPECT_EQ(text(0, 3, BrowseWeekView::CellLoading), QStringLiteral("1 High St, Town, County, Line 4  Line 5"));
    EXPECT_EQ(text(0, 3, BrowseWeekView::CellUnloading), QStringLiteral("Store"));
    EXPECT_EQ(text(0, 3, BrowseWeekView::CellSummary), QStringLiteral("Vol: 12, Trucks: 2, Crew: 3 [S]"));
    // A job with no volume, trucks, crew or storage still shows all three counts, as zeros, and no
    // "[S]".
    EXPECT_EQ(text(1, 3, BrowseWeekView::CellSummary), QStringLiteral("Vol: 0, Trucks: 0, Crew: 0"));
}

// Jobs from addCustomer keep the type "Removal", so their type cells take the colour at index 5 of
// the default colours.
TEST_F(WeekViewTest, ColoursFollowRowParityWeekendFullyBookedAndJobType)
{
    // Two rows on Wednesday, Saturday (fully booked) and Sunday.
    for (int day : {monday + 2, monday + 5, monday + 6}) {
        addCustomer(day, QStringLiteral("First"), store::timeNumber(8, 0));
        addCustomer(day, QStringLiteral("Second"), store::timeNumber(9, 0));
    }
    // This job is alone on Thursday, so it is row 0 there, and its type has no colour of its own.
    addJob(monday + 3, [](store::Record& r) { r.setText(DIA::Type, QStringLiteral("Van Hire")); });  // no colour
    markFullyBooked(monday + 5);
    openWeek(monday);
    const int weekend = app::OPT::defaultColours[1];
    const int booked = app::OPT::defaultColours[2];
    const int removal = app::OPT::defaultColours[5];
    using W = BrowseWeekView;

    // Weekday: default on row 1, light blue on row 2; a blank block is shaded alike.
    EXPECT_EQ(background(0, 3, W::CellCustomer), -1);
    // Row index 1 is the page's second line. It is shaded even where that day has no job, as the
    // Monday check on the next line shows.
    EXPECT_EQ(background(1, 3, W::CellCustomer), W::kEvenRowColour);
    EXPECT_EQ(background(1, 1, W::CellSummary), W::kEvenRowColour);
    EXPECT_EQ(selectedBackground(0, 3, W::CellCustomer), -1);
    // Sunday: the weekend colour lightened by 90 % and 75 %, darkened to 90 % when selected.
    EXPECT_EQ(background(0, 7, W::CellLoading), app::lighten(weekend, 90));
    EXPECT_EQ(background(1, 7, W::CellLoading), app::lighten(weekend, 75));
    EXPECT_EQ(selectedBackground(1, 7, W::CellLoading), app::darken(weekend, 90));
    // A fully-booked Saturday takes the fully-booked colour instead, in every row.
    EXPECT_EQ(background(0, 6, W::CellSummary), app::lighten(booked, 90));
    EXPECT_EQ(background(1, 6, W::CellSummary), app::lighten(booked, 75));
    EXPECT_EQ(selectedBackground(0, 6, W::CellCustomer), app::darken(booked, 90));
    // The type cell wins over all: the type's colour, black text, white when selected.
    for (int day : {3, 6, 7}) {
        // Wednesday is a weekday, Saturday is fully booked and Sunday is a weekend day, and all
        // three give the same type colour in every state.
        EXPECT_EQ(background(1, day, W::CellType), removal) << day;
        EXPECT_EQ(selectedBackground(1, day, W::CellType), removal) << day;
        EXPECT_EQ(colourValue(cell(1, day, W::CellType, Qt::ForegroundRole)), 0) << day;
        EXPECT_EQ(colourValue(cell(1, day, W::CellType, ui::ListModel::SelectedForegroundRole)), 0xFFFFFF) << day;
    }
    // A type without a colour keeps the row's.
    EXPECT_EQ(background(0, 4, W::CellType), -1);
    EXPECT_EQ(colourValue(cell(0, 4, W::CellType, Qt::ForegroundRole)), -1);

    // Parity is the place on the page: one row down, the second row is the page's first.
    week->pane().list().lastItems = 1;
    week->pane().list().top();
    week->pane().list().down();
    week->pane().showPage();
    EXPECT_EQ(text(0, 3, W::CellCustomer), QStringLiteral("Second"));
    EXPECT_EQ(background(0, 3, W::CellCustomer), -1);
    EXPECT_EQ(background(0, 7, W::CellLoading), app::lighten(weekend, 90));
}

// The tip joins the type with the box-run type in brackets, then the flattened name and the two
// times. It goes on to the flattened addresses and the volume, lists only the filled truck slots,
// and ends with the crew count and the trimmed crew names.
TEST_F(WeekViewTest, EveryCellOfABlockCarriesTheJobsTipAsStoredWhenThePageLoads)
{
    const int id = addJob(monday, [&](store::Record& r) {
        r.setText(DIA::Type, QStringLiteral("Box Run"));
        r.setText(DIA::BoxRunType, QStringLiteral("Delivery"));
        r.setText(DIA::CustomerName, QStringLiteral("Mr A") + CRLF + "Jones");
        r.setNum(DIA::DepotTime, store::timeNumber(7, 30));
        r.setNum(DIA::SiteTime, store::timeNumber(9, 0));
        r.setText(DIA::LoadingAddress, QStringLiteral("Depot"));
        r.setText(DIA::UnloadingAddress, QStringLiteral("5 Elm Rd") + CRLF + "Leeds");
        r.setNum(DIA::Volume, 40);
        r.setText(DIA::TruckRegNo2, QStringLiteral("T2"));
        r.setText(DIA::TruckRegNo3, QStringLiteral("T3"));
        r.setText(DIA::Driver1, QStringLiteral("Al"));
        r.setNum(DIA::CrewNumber, 2);
        r.setText(DIA::CrewNames, QStringLiteral("  Bo, Cy  "));
    });
    // This Tuesday job is deleted later in the test. It is looked up as id + 1, which relies on
    // insert handing out consecutive DiaryIDs.
    addCustomer(monday + 1, QStringLiteral("Gone later"));
    openWeek(monday);
    const QString tip = QStringLiteral("Box Run (Delivery)\nMr A, Jones\nDepot: 07:30    Site: 09:00\nLoad: Depot\n"
                                       "Unload: 5 Elm Rd, Leeds\nVol: 40\nTrucks: T2, T3\nDrivers: Al\n2 Crew: Bo, Cy");
    for (int part = 0; part < BrowseWeekView::CellsPerDay; ++part)
        EXPECT_EQ(cell(0, 1, part, Qt::ToolTipRole).toString(), tip) << part;
    // Day 3 has no job at all, so the role has no data.
    EXPECT_FALSE(cell(0, 3, 0, Qt::ToolTipRole).isValid());  // no job: no tip

    // Tips are read as each page loads: a job changed or deleted since the week was built shows
    // its stored values, or no tip.
    data::FILEMANAGER& diary = open(app::diaryTable());
    // The Monday job is fetched by its id and its stored volume is changed from 40 to 41.
    diary.rec().setNum(DIA::DiaryID, id);
    ASSERT_EQ(diary.fetch(DIA::ByDiaryID), Level::Benign);
    diary.rec().setNum(DIA::Volume, 41);
    ASSERT_EQ(diary.update(), Level::Benign);
    // The record is cleared so that only the new id is set when the next fetch runs.
    diary.rec().clear();
    diary.rec().setNum(DIA::DiaryID, id + 1);
    ASSERT_EQ(diary.fetch(DIA::ByDiaryID), Level::Benign);
    ASSERT_EQ(diary.deleteRecord(), Level::Benign);
    // Reloading and showing the page again reads the tips afresh. The grid texts still come from
    // when the week was built, so "Gone later" is still shown, but with no tip.
    week->pane().list().resetFromList();
    week->pane().showPage();
    EXPECT_TRUE(cell(0, 1, 0, Qt::ToolTipRole).toString().contains(QStringLiteral("\nVol: 41\n")));
    EXPECT_EQ(text(0, 2, BrowseWeekView::CellCustomer), QStringLiteral("Gone later"));
    EXPECT_FALSE(cell(0, 2, 0, Qt::ToolTipRole).isValid());
}

TEST_F(WeekViewTest, WeeksMoveBackForwardAndToTheCalendarsDateWhichCancelLeavesAlone)
{
    // These jobs fall on the Friday of the week before and the Thursday of the week after. Neither
    // is in the opened Wednesday's week.
    addCustomer(monday - 3, QStringLiteral("Week before"));
    addCustomer(monday + 10, QStringLiteral("Week after"));
    openWeek(monday + 2);
    EXPECT_EQ(week->builder().rows(), 0);
    // Going back one week moves the date by 7 days, from monday + 2 to monday - 5, and base to the
    // day before that week's Monday.
    week->findChild<QPushButton*>(QStringLiteral("?MINUSDAY"))->click();
    EXPECT_EQ(week->date(), monday - 5);
    EXPECT_EQ(week->base(), monday - 8);
    // Day 5 is base + 5 = monday - 3, the Friday job.
    EXPECT_EQ(text(0, 5, BrowseWeekView::CellCustomer), QStringLiteral("Week before"));
    week->findChild<QPushButton*>(QStringLiteral("?PLUSDAY"))->click();
    // Two steps forward from monday - 5 reach monday + 9. Day 4 is then base + 4 = monday + 10.
    week->findChild<QPushButton*>(QStringLiteral("?PLUSDAY"))->click();
    EXPECT_EQ(week->base(), monday + 6);
    EXPECT_EQ(text(0, 4, BrowseWeekView::CellCustomer), QStringLiteral("Week after"));
    EXPECT_EQ(week->pane().list().rows().size(), 1u);

    // A date chosen in a rejected dialog must not move the week.
    script->expectDialog(QStringLiteral("Select a Date"), [](QDialog& d) {
        static_cast<ui::DateCalendar&>(d).calendar()->setSelectedDate(QDate(2026, 3, 1));
        d.reject();
        return d.result();
    });
    week->findChild<QPushButton*>(QStringLiteral("?CALENDAR:2"))->click();
    EXPECT_EQ(week->base(), monday + 6);
    // Accepting the Sunday before the Monday moves the view to the week that ends on that Sunday.
    script->expectDialog(QStringLiteral("Select a Date"), [](QDialog& d) {
        static_cast<ui::DateCalendar&>(d).calendar()->setSelectedDate(QDate(2026, 3, 1));
        d.accept();
        return d.result();
    });
    week->findChild<QPushButton*>(QStringLiteral("?CALENDAR:2"))->click();
    EXPECT_EQ(week->date(), monday - 1);
    EXPECT_EQ(week->base(), monday - 8);
    EXPECT_EQ(week->weekTitleBox()->text(), QStringLiteral("Monday 23 Feb 2026 - Sunday 01 Mar 2026"));
}

// Each day's group is given (grid width - 10) / 7, with integer division. A grid 1000 wide, for
// example, gives 990 / 7 = 141 for the first column of every group.
TEST_F(WeekViewTest, ColumnGroupsShareTheListWidthAfterEveryResize)
{
    openWeek(monday);
    for (int width : {1100, 800}) {
        week->resize(width, 600);
        // The resize is only applied once events are processed, so widths are read after
        // processEvents.
        QApplication::processEvents();
        const int expected = (week->grid()->width() - 10) / 7;
        EXPECT_EQ(week->groupWidth(), expected);
        for (int day = 1; day <= 7; ++day)
            EXPECT_EQ(week->grid()->columnWidth(BrowseWeekView::column(day, 0)), expected) << day;
    }
}

// Three jobs fall on the Tuesday of this week and one on the Tuesday of the next, so each thread's
// table has a known count and known names.
TEST_F(WeekViewTest, TwoThreadsBuildingDifferentWeeksNeverSeeEachOthersWorkTable)
{
    for (int i = 0; i < 3; ++i)
        addCustomer(monday + 1, QStringLiteral("This week %1").arg(i));
    addCustomer(monday + 8, QStringLiteral("Next week"));
    // The diary table is closed and the fixture's record of opened tables is cleared before the
    // two threads start.
    data->access(app::diaryTable()).close();
    opened.clear();

    // Each thread builds its week, waits until the other has built too, then reads its table.
    std::atomic<int> built{0};
    // Both weeks are built before either thread reads, so if the threads shared one work table, a
    // thread would see the other week's rows.
    auto run = [&](int day, std::vector<QString>& seen) {
        app::WeekBuilder builder(*data);
        builder.build(day);
        ++built;
        while (built.load() < 2)
            std::this_thread::yield();
        data::FILEMANAGER& table = data->access(app::weekViewTable());
        table.setOrder(-1);
        while (table.next() == Level::Benign)
            seen.push_back(table.rec().text(app::WKV::cellField(2, app::WKV::PartA)));
    };
    std::vector<QString> first, second;
    // Thread b's week starts at monday + 7, so its day 2 is monday + 8, where "Next week" was put.
    std::thread a(run, monday, std::ref(first));
    std::thread b(run, monday + 7, std::ref(second));
    a.join();
    b.join();
    EXPECT_EQ(first, (std::vector<QString>{"This week 0", "This week 1", "This week 2"}));
    EXPECT_EQ(second, (std::vector<QString>{"Next week"}));
}

// Opened from the main window, as the program does it.
class WeekFromMainWindowTest : public MainWindowTest {};

TEST_F(WeekFromMainWindowTest, OpenedOnASundayOkOrDoubleClickGoesToTheChosenCellsDayAndCancelStays)
{
    // The jobs are all on Tuesday, and the window is set to the following Sunday before the week
    // is opened.
    const int monday = store::dayNumber(QDate(2026, 3, 2));
    const int sunday = monday + 6;
    for (int i = 0; i < 3; ++i)
        addJobDay(QStringLiteral("Tuesday %1").arg(i), monday + 1, {}, {});
    createSupervisor();
    expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
    window = std::make_unique<app::BrowseDIARY>(*data);
    // A no-op here keeps closing the main window from ending the test program.
    window->endProgram = [] {};
    ASSERT_TRUE(window->openWindow());
    window->resize(1200, 800);
    window->show();
    window->setDate(sunday);

    script->expectDialog(QStringLiteral("BrowseWeekView"), [&](QDialog& d) {
        auto& week = static_cast<BrowseWeekView&>(d);
        // Opened on Sunday monday + 6, the view still shows the week starting on the Monday before
        // it.
        EXPECT_EQ(week.base(), monday - 1);  // the week that ends on the Sunday
        EXPECT_EQ(week.weekTitleBox()->text(), QStringLiteral("Monday 02 Mar 2026 - Sunday 08 Mar 2026"));
        // The third line's Thursday cell, which is blank: the day counts, not the job.
        QTableView* grid = week.grid();
        // Row 2 is the third line, and column(4, 0) is Thursday. That day has no job, yet OK still
        // sends the window to that date.
        const QRect at = grid->visualRect(grid->model()->index(2, BrowseWeekView::column(4, 0)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
        // currentChoice counts lines from 1, so model row 2 gives 3.
        EXPECT_EQ(week.pane().list().currentChoice(), 3);
        week.okButton()->click();
        return d.result();
    });
    window->button(QStringLiteral("WeekView"))->click();
    EXPECT_EQ(window->date(), monday + 3);

    // The same dialog opened from the menu action: a click on Tuesday followed by Cancel must
    // leave the Thursday date in place.
    script->expectDialog(QStringLiteral("BrowseWeekView"), [&](QDialog& d) {
        auto& week = static_cast<BrowseWeekView&>(d);
        QTableView* grid = week.grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, BrowseWeekView::column(2, 0))).center());
        week.cancelButton()->click();
        return d.result();
    });
    window->action(QStringLiteral("DiaryWeekView"))->trigger();
    EXPECT_EQ(window->date(), monday + 3);

    // A double-click goes to the day of the cell clicked.
    script->expectDialog(QStringLiteral("BrowseWeekView"), [&](QDialog& d) {
        QTableView* grid = static_cast<BrowseWeekView&>(d).grid();
        const QPoint at = grid->visualRect(grid->model()->index(0, BrowseWeekView::column(2, 0))).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        return d.result();
    });
    window->button(QStringLiteral("WeekView"))->click();
    // Model row 0 in column(2, 0) is Tuesday, monday + 1.
    EXPECT_EQ(window->date(), monday + 1);
}

}  // namespace
