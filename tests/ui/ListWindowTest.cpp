// The list window: buttons, keys and popup per request, select mode, form calls, access gating.
#include "UiFixture.h"
#include "ui/AccessCheck.h"
#include "platform/MachineSettings.h"
#include "ui/FormWindow.h"
#include "ui/ListWindow.h"
#include "ui/WindowPlacement.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace hal;
using namespace hal::ui;
using namespace hal::test;

namespace {

class ListWindowTest : public UiTest {
protected:
    // The list source every window in the test reads. It is built once per test object by the
    // fixture's helper.
    ListSource& source = makeListSource();
    // Every request the window handed to callForm, in call order. Tests compare it with the
    // requests their keys and buttons should raise.
    std::vector<Request> calls;

    void SetUp() override
    {
        UiTest::SetUp();
        // Thirty numbered customers, C001 to C030, so that a page of eight rows has room to
        // scroll.
        addNumbered(30);
    }
    void setUp(ListWindow& w)
    {
        w.list().lastItems = 8;
        w.addSortOrder({QStringLiteral("By Name"), CusByName, 0, {}, {}});
        w.addSortOrder({QStringLiteral("By Date"), CusByDate, 0, {}, {}});
        w.setColumns({QStringLiteral("Name"), QStringLiteral("Date")}, {CusName, CusDate});
        w.callForm = [this](Request r) {
            calls.push_back(r);
            return Response::Cancelled;
        };
    }
    // Gives the first column of the highlighted row. currentChoice counts from 1, so choice 1
    // reads rows()[0].
    QString highlighted(ListWindow& w) { return w.list().rows()[w.list().currentChoice() - 1].values[0]; }
};

TEST_P(ListWindowTest, KeysDriveTheListAndTheButtons)
{
    // Clears the request shared by the process so the window opens for browsing. The select test
    // sets it to Request::Select instead.
    globalRequest() = Request::None;
    ListWindow w(QStringLiteral("BrowseCUSTOMER"), source);
    setUp(w);
    // Checks the model's rows, indexes and signals for consistency throughout the test, and aborts
    // on the first breach.
    QAbstractItemModelTester tester(&w.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // When run() shows the dialog of this name, the script calls the lambda to drive it. The
    // lambda returns the dialog's result.
    script->expectDialog(QStringLiteral("BrowseCUSTOMER"), [&](QDialog& d) {
        QTableView* v = w.view();
        EXPECT_EQ(w.model().rowCount(), 8);
        // Row 1 is the page's second row, so shading gives it the alternate-row colour (221, 230,
        // 249), the same value as kAlternateRowColour.
        EXPECT_EQ(w.model().data(w.model().index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(221, 230, 249));
        QTest::keyClick(v, Qt::Key_PageDown);
        // From C001 on a page of C001..C008, PageDown ends on C016, the last row of the next
        // eight.
        EXPECT_EQ(highlighted(w), QStringLiteral("C016"));
        QTest::keyClick(v, Qt::Key_Home);
        EXPECT_EQ(highlighted(w), QStringLiteral("C001"));
        QTest::keyClick(v, Qt::Key_End);
        EXPECT_EQ(highlighted(w), QStringLiteral("C030"));
        // Insert, Ctrl+Return, Shift+Return and Delete each ask callForm for one request, in the
        // order checked below. Each call answers Cancelled, so the highlight stays on C030.
        QTest::keyClick(v, Qt::Key_Insert);
        QTest::keyClick(v, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(v, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(v, Qt::Key_Delete);
        EXPECT_EQ(calls, (std::vector<Request>{Request::Insert, Request::Change, Request::View, Request::Delete}));
        QStringList popup;
        for (QAction* a : w.popup()->actions())
            popup << a->text();
        // The popup's texts keep their & mnemonic markers, and the entries are in menu order.
        EXPECT_EQ(popup, (QStringList{"&Insert", "&Change", "&Delete", "&View"}));
        // Tab 1 is the date order, the second order added in setUp.
        w.tabs()->setCurrentIndex(1);  // the highlighted record stays highlighted in the new order
        EXPECT_EQ(highlighted(w), QStringLiteral("C030"));
        w.closeButton()->click();
        return d.result();
    });
    // Closing a browsing window counts as Completed, not Cancelled.
    EXPECT_EQ(w.run(), Response::Completed);
}

TEST_P(ListWindowTest, SelectingListLeavesThePickOrRestoresTheBuffer)
{
    // Puts a known name in the record buffer so the test can see whether a cancelled selection
    // restores it.
    table.rec().clear();
    table.rec().setText(CusName, QStringLiteral("before"));
    globalRequest() = Request::Select;
    ListWindow w(QStringLiteral("SelectCUSTOMER"), source);
    setUp(w);
    script->expectDialog(QStringLiteral("SelectCUSTOMER"), [&](QDialog& d) {
        // In select mode the Insert button is hidden and the Select button is shown.
        EXPECT_TRUE(w.button(Request::Insert)->isHidden());
        EXPECT_FALSE(w.button(Request::Select)->isHidden());
        // Two Downs move the highlight to C003, and Close then abandons the pick.
        QTest::keyClick(w.view(), Qt::Key_Down);
        QTest::keyClick(w.view(), Qt::Key_Down);
        w.closeButton()->click();
        return d.result();
    });
    EXPECT_EQ(w.run(), Response::Cancelled);
    // A cancelled selection puts the buffer back as it was before the window opened.
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("before"));

    globalRequest() = Request::Select;
    // A second window under the same name, so the same dialog script entry matches it.
    ListWindow again(QStringLiteral("SelectCUSTOMER"), source);
    setUp(again);
    script->expectDialog(QStringLiteral("SelectCUSTOMER"), [&](QDialog& d) {
        QTest::keyClick(again.view(), Qt::Key_Down);
        QTest::keyClick(again.view(), Qt::Key_Down);
        again.button(Request::Select)->click();
        return d.result();
    });
    EXPECT_EQ(again.run(), Response::Completed);
    // The picked record stays in the buffer, and the shared response tells the caller the
    // selection completed.
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("C003"));
    EXPECT_EQ(globalResponse(), Response::Completed);
}

TEST_P(ListWindowTest, AccessGatingRefusesOpensReadOnlyAndOpensTheEditor)
{
    auto access = std::make_shared<FakeAccess>();
    setAccessCheck(access);
    // With no rights at all, the window refuses to open.
    access->mask = 0;
    globalRequest() = Request::None;
    {
        ListWindow w(QStringLiteral("BrowseCUSTOMER"), source);
        setUp(w);
        w.accessItem = QStringLiteral("Customer List");
        // No dialog is scripted here because run() returns Cancelled before showing one. The
        // access check counts one restriction.
        EXPECT_EQ(w.run(), Response::Cancelled);  // no window shown
        EXPECT_EQ(access->restricted, 1);
    }
    access->mask = RightAccess;  // no Change, no View
    ListWindow w(QStringLiteral("BrowseCUSTOMER"), source);
    setUp(w);
    w.accessItem = QStringLiteral("Customer List");
    // Rights are named in one text separated by '|'. Whatever the check grants decides which
    // buttons are enabled or shown.
    w.rightsList = QStringLiteral("Access|Change|View");
    script->expectDialog(QStringLiteral("BrowseCUSTOMER"), [&](QDialog& d) {
        // Change is not granted, and Insert stays disabled until Change is granted below. View is
        // not granted, so its button is hidden altogether.
        EXPECT_FALSE(w.button(Request::Insert)->isEnabled());
        EXPECT_TRUE(w.button(Request::View)->isHidden());
        QTest::keyClick(w.view(), Qt::Key_Insert);
        QTest::keyClick(w.view(), Qt::Key_Return, Qt::ShiftModifier);  // no view button: nothing
        // Ctrl+F8 opens the access editor for the window's item, not a form, so calls stays empty
        // after all three keys.
        QTest::keyClick(w.view(), Qt::Key_F8, Qt::ControlModifier);
        EXPECT_TRUE(calls.empty());
        access->mask = RightAccess | RightChange;  // granted meanwhile: re-asked on focus
        // applyRights asks the access check again, so the Change granted meanwhile now enables
        // Insert.
        w.applyRights();
        EXPECT_TRUE(w.button(Request::Insert)->isEnabled());
        w.closeButton()->click();
        return d.result();
    });
    w.run();
    // The editor received the item and its rights list joined as "item=rights".
    EXPECT_EQ(access->editors, (QStringList{"Customer List=Access|Change|View"}));
}

// Sorting by column headers: marks, direction, places, the excluded column that restores the
// tab's order, and the order remembered for the next opening.
TEST_P(ListWindowTest, HeaderSortingMarksTheColumnsAndIsRememberedForTheNextOpening)
{
    // Three columns, with Town (column 2) excluded so that sorting on it returns to the tab's own
    // order. The 1 passed to enableHeaderSort is the slot number that appears in the setting key
    // SortHeader_1 below.
    auto setUpSorted = [&](ListWindow& w) {
        setUp(w);
        w.setColumns({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Town")}, {CusName, CusDate, CusTown});
        w.excludedSortColumns = {2};
        w.enableHeaderSort(1);
    };
    // Header captions carry their sort marks: [+] for ascending, [-] for descending, and with
    // several columns a number giving each column's place in the order.
    auto headers = [](ListWindow& w) { return QStringList{w.columnHeader(0), w.columnHeader(1), w.columnHeader(2)}; };
    globalRequest() = Request::None;
    ListWindow w(QStringLiteral("BrowseCUSTOMER"), source);
    setUpSorted(w);
    script->expectDialog(QStringLiteral("BrowseCUSTOMER"), [&](QDialog& d) {
        QTest::keyClick(w.view(), Qt::Key_Down);  // C002
        QHeaderView* h = w.view()->horizontalHeader();
        // Clicks inside section 1 (Date), 5 pixels past its left edge and at half the header's
        // height.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
        EXPECT_EQ(headers(w), (QStringList{"Name", "Date[+]", "Town"}));
        EXPECT_EQ(highlighted(w), QStringLiteral("C002"));  // the highlighted record stays
        // Sorting the same column a second time reverses its direction.
        w.sortByColumn(1);  // again: the other way round
        EXPECT_EQ(headers(w), (QStringList{"Name", "Date[-]", "Town"}));
        QTest::keyClick(w.view(), Qt::Key_Home);
        // In descending date order the first row is C030, the record with the latest date.
        EXPECT_EQ(highlighted(w), QStringLiteral("C030"));
        // The true argument adds Name after Date instead of replacing it, so Date becomes [-1] and
        // Name [+2].
        w.sortByColumn(0, true);
        EXPECT_EQ(headers(w), (QStringList{"Name[+2]", "Date[-1]", "Town"}));
        // The order is kept as text with one signed key per column, outermost first, each wrapped
        // in UPPER.
        EXPECT_EQ(w.headerSortOrder(), QStringLiteral("-UPPER(CUS:Date),+UPPER(CUS:Name)"));
        QTest::keyClick(w.view(), Qt::Key_PageDown);
        // From C030 on a page of C030..C023, PageDown ends on the last row of the next eight,
        // C022..C015.
        EXPECT_EQ(highlighted(w), QStringLiteral("C015"));
        w.closeButton()->click();
        return d.result();
    });
    w.run();
    // On close the header order is stored in the program settings under the window's name, as
    // SortHeader_ followed by the slot number.
    EXPECT_EQ(programSettings().read(QStringLiteral("BrowseCUSTOMER"), QStringLiteral("SortHeader_1")),
              QStringLiteral("-UPPER(CUS:Date),+UPPER(CUS:Name)"));

    globalRequest() = Request::None;
    ListWindow again(QStringLiteral("BrowseCUSTOMER"), source);
    setUpSorted(again);
    script->expectDialog(QStringLiteral("BrowseCUSTOMER"), [&](QDialog& d) {
        // The second opening reads the stored order back: the same marks, and C030 first.
        EXPECT_EQ(headers(again), (QStringList{"Name[+2]", "Date[-1]", "Town"}));
        EXPECT_EQ(highlighted(again), QStringLiteral("C030"));
        // Sorting on an excluded column drops the header order altogether.
        again.sortByColumn(2);  // excluded: the tab's own order again
        EXPECT_EQ(headers(again), (QStringList{"Name", "Date", "Town"}));
        QTest::keyClick(again.view(), Qt::Key_Home);
        EXPECT_EQ(highlighted(again), QStringLiteral("C001"));
        QTest::keyClick(again.view(), Qt::Key_B);  // the locator works on the key again
        again.closeButton()->click();
        return d.result();
    });
    again.run();
    // Returning to the tab's order stores an empty value, so the read gives an empty string rather
    // than the "unset" default.
    EXPECT_EQ(programSettings().read(QStringLiteral("BrowseCUSTOMER"), QStringLiteral("SortHeader_1"), QStringLiteral("unset")), QString());
}

TEST_P(ListWindowTest, InsertStartsWithTheRangeValuesAndTheListCanStartAtTheBuffer)
{
    // Two Hull customers with ids 40 and 41, added on top of the thirty numbered ones.
    ASSERT_EQ(addCustomer(40, QStringLiteral("Hull One"), QStringLiteral("Hull")), store::Ok);
    ASSERT_EQ(addCustomer(41, QStringLiteral("Hull Two"), QStringLiteral("Hull")), store::Ok);
    FormTable& formTable = makeFormTable();
    table.rec().clear();
    // The By Town order fixes one leading key part, the town, and takes it from the buffer, so
    // only Hull customers are listed.
    table.rec().setText(CusTown, QStringLiteral("Hull"));
    table.rec().setText(CusName, QStringLiteral("Hull Two"));
    globalRequest() = Request::None;
    ListWindow w(QStringLiteral("BrowseCUSTOMER"), source);
    w.list().lastItems = 8;
    // The list opens on the buffer's record, Hull Two, instead of the first row.
    w.startAtCurrent = true;
    w.addSortOrder({QStringLiteral("By Town"), CusByTownName, 1, {}, {}});
    w.setColumns({QStringLiteral("Name"), QStringLiteral("Town")}, {CusName, CusTown});
    QString primedTown;
    qint64 primedId = 0;
    w.callForm = [&](Request r) {
        EXPECT_EQ(r, Request::Insert);
        FormWindow form(QStringLiteral("UpdateCUSTOMER"), formTable);
        auto* name = new QLineEdit(&form);
        form.fields()->addRow(QStringLiteral("Name"), name);
        form.bindField(name, CusName);
        script->expectDialog(QStringLiteral("UpdateCUSTOMER"), [&](QDialog& d) {
            // This is read once the form is showing, so it sees the values the insert primed the
            // buffer with.
            primedTown = table.rec().text(CusTown);
            primedId = table.rec().num(CusID);
            name->setText(QStringLiteral("Hull Three"));
            form.okButton()->click();
            return d.result();
        });
        return form.run();
    };
    script->expectDialog(QStringLiteral("BrowseCUSTOMER"), [&](QDialog& d) {
        EXPECT_EQ(w.list().rows().size(), 2u);  // the range holds the list to Hull
        EXPECT_EQ(highlighted(w), QStringLiteral("Hull Two"));  // started at the buffer
        w.button(Request::Insert)->click();
        // After the insert the new record is highlighted, and the Hull range now holds three rows.
        EXPECT_EQ(highlighted(w), QStringLiteral("Hull Three"));
        EXPECT_EQ(w.list().rows().size(), 3u);
        w.closeButton()->click();
        return d.result();
    });
    w.run();
    EXPECT_EQ(primedTown, QStringLiteral("Hull"));
    // 42 is one past the highest id so far, 41.
    EXPECT_EQ(primedId, 42);  // primed with the next number too
}

TEST_P(ListWindowTest, ListOnAHiddenTabIsFilledWhenShown)
{
    globalRequest() = Request::None;
    ListWindow w(QStringLiteral("BrowseCUSTOMER"), source);
    setUp(w);
    // A list on a hidden tab is not filled; it is only marked as needing a refresh.
    w.setTabVisible(false);
    script->expectDialog(QStringLiteral("BrowseCUSTOMER"), [&](QDialog& d) {
        EXPECT_TRUE(w.list().rows().empty());
        EXPECT_TRUE(w.list().needRefresh);
        // Showing the tab fills its eight rows and clears the flag.
        w.setTabVisible(true);
        EXPECT_EQ(w.list().rows().size(), 8u);
        EXPECT_FALSE(w.list().needRefresh);
        w.closeButton()->click();
        return d.result();
    });
    w.run();

    globalRequest() = Request::None;
    ListWindow active(QStringLiteral("BrowseCUSTOMER"), source);
    setUp(active);
    // With activeInvisible set, a hidden tab still gets its rows.
    active.activeInvisible = true;  // keeps filling while hidden
    active.setTabVisible(false);
    script->expectDialog(QStringLiteral("BrowseCUSTOMER"), [&](QDialog& d) {
        EXPECT_EQ(active.list().rows().size(), 8u);
        active.closeButton()->click();
        return d.result();
    });
    active.run();
}

TEST_P(ListWindowTest, ColumnLayoutRoundTripsAndTheOrderCanLiveInMachineSettings)
{
    globalRequest() = Request::None;
    ListWindow w(QStringLiteral("BrowseCUSTOMER"), source);
    setUp(w);
    // Slot 7, kept in machine settings instead of program settings.
    w.enableHeaderSort(7, ListWindow::SortMemory::MachineSettings);
    script->expectDialog(QStringLiteral("BrowseCUSTOMER"), [&](QDialog& d) {
        // Names match regardless of case and are written back in the columns' own form, Date
        // first. A name that matches no column is dropped.
        w.applyColumnLayout(QStringLiteral("CUS:Date:90,cus:name:140,CUS:Nowhere:10"));
        EXPECT_EQ(w.columnLayout(), QStringLiteral("CUS:Date:90,CUS:Name:140"));
        w.sortByColumn(0);
        w.closeButton()->click();
        return d.result();
    });
    w.run();
    // Machine settings are keyed by slot alone, and nothing is written to the program settings for
    // the window.
    EXPECT_EQ(platform::MachineSettings::read(QStringLiteral("SortHeader_7")), QStringLiteral("+UPPER(CUS:Name)"));
    EXPECT_EQ(programSettings().read(QStringLiteral("BrowseCUSTOMER"), QStringLiteral("SortHeader_7")), QString());
}

INSTANTIATE_TEST_SUITE_P(Backends, ListWindowTest, ::testing::Values(Backend::Store, Backend::DataLayer), backendName);

}  // namespace
