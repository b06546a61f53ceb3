// "Diary List View": the search over whole records, the job form behind New, Open and Delete,
// the remembered column layout, and "Go to Day" from the main window.
#include "../diary/SessionFixture.h"
#include "diary/BrowseDIARY.h"
#include "diary/WholeJobQuestion.h"
#include "diarylist/ListDIARY.h"
#include "jobform/InstallJobForm.h"
#include "jobform/UpdateDIARY.h"
#include "store/DayNumbers.h"
#include "ui/ListPane.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace hal;
using namespace hal::test;
using app::ListDIARY;
namespace DIA = app::DIA;

namespace {

// Line break for multi-line text fields; the list joins such lines with ", ", so "1 Road" CRLF
// "Leeds" shows as "1 Road, Leeds".
const QString CRLF = QStringLiteral("\r\n");

// Each test builds job-days in the diary table and then opens either the list on its own or the
// main window; TearDown gets rid of both.
class DiaryListTest : public SessionTest {
protected:
    // Day number for 5 March 2026; the tests place jobs by offsets from it, so march5 + 1 is 6
    // March.
    const int march5 = store::dayNumber(QDate(2026, 3, 5));

    void TearDown() override
    {
        // The list is destroyed first, so it is gone before any main window closes.
        list.reset();
        // Closing a built, visible main window asks two questions in turn: exit, answered Yes,
        // then Backup, answered No; both answers are queued before close() because the questions
        // appear during it.
        if (window && window->built() && window->isVisible()) {
            script->expectMessage(QString(), ButtonYes);  // exit?
            script->expectMessage(QStringLiteral("Backup"), ButtonNo);
            window->close();
        }
        // The window is destroyed before the base TearDown runs.
        window.reset();
        SessionTest::TearDown();
    }

    // Inserts one "Removal" job-day for `customer` on `date`, after `fill` has set any other
    // fields; prime() and insert() must both report Benign, and the DiaryID is read back from the
    // record after the insert.
    int addJob(const QString& customer, int date, const std::function<void(store::Record&)>& fill = {})
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        EXPECT_EQ(m.prime(), Level::Benign);
        store::Record& r = m.rec();
        r.setText(DIA::CustomerName, customer);
        r.setText(DIA::Type, QStringLiteral("Removal"));
        r.setNum(DIA::Date, date);
        if (fill)
            fill(r);
        EXPECT_EQ(m.insert(), Level::Benign);
        return int(r.num(DIA::DiaryID));
    }

    // The list on its own, filled as run() fills it, with `jobForm` behind its buttons.
    void openList(ListDIARY::JobForm jobForm = {}, bool allowChange = true)
    {
        // An empty `jobForm` or a false `allowChange` leaves New, Open and Delete disabled, as the
        // rights test checks.
        list = std::make_unique<ListDIARY>(*data, std::move(jobForm), allowChange);
        list->resize(1000, 600);
        list->show();
        ASSERT_TRUE(list->initialise());
        // Lets pending show and layout events run before a test reads the view or its geometry.
        QApplication::processEvents();
    }
    // Column 3 of each row holds the customer name, so the result lists customers in the order the
    // rows are shown.
    static QStringList customers(ui::PagedList& rows)
    {
        QStringList out;
        for (const ui::ListRow& row : rows.rows())
            out << row.values.value(3);
        return out;
    }
    // With text in the box, the button runs the search and its caption becomes "Reset".
    void search(const QString& text)
    {
        list->searchBox()->setText(text);
        list->searchButton()->click();
    }
    void reset()
    {
        // The button only clears when a search is showing; otherwise the click would start a new
        // search.
        ASSERT_TRUE(list->searching());
        list->searchButton()->click();
    }
    void openMainWindow()
    {
        // The main window opens only after a login, so a supervisor is created and the BOSS login
        // answer is queued first.
        createSupervisor();
        expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
        window = std::make_unique<app::BrowseDIARY>(*data);
        // endProgram is set to do nothing.
        window->endProgram = [] {};
        app::installJobForm(*window, *data);
        ASSERT_TRUE(window->openWindow());
        window->resize(1200, 800);
        window->show();
    }
    void clickRow(QTableView* view, int row)
    {
        // Clicks the centre of the customer cell, so the row is selected through the view's normal
        // mouse handling.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 3)).center());
    }

    std::unique_ptr<ListDIARY> list;
    std::unique_ptr<app::BrowseDIARY> window;
};

TEST_F(DiaryListTest, ListsEveryJobDayByDateAndDepotTimeWithItsColumns)
{
    // "Later" is inserted first but is listed last. Rows sort by date and then by depot time,
    // which gives Seven (07:00) and Nine (09:00) on the 5th, then Later on the 6th.
    addJob(QStringLiteral("Later"), march5 + 1);
    addJob(QStringLiteral("Nine"), march5, [](store::Record& r) {
        r.setNum(DIA::DepotTime, store::timeNumber(9, 0));
        r.setText(DIA::LoadingAddress, QStringLiteral("1 Road") + CRLF + "Leeds");
        r.setNum(DIA::Volume, 7);
        r.setText(DIA::Driver3, QStringLiteral("Cy"));
    });
    addJob(QStringLiteral("Seven"), march5,
           [](store::Record& r) { r.setNum(DIA::DepotTime, store::timeNumber(7, 0)); });
    openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Diary List View"));
    EXPECT_EQ(list->tabs()->tabText(0), QStringLiteral("&1) ByDateTime"));
    EXPECT_EQ(customers(list->list()), QStringList({"Seven", "Nine", "Later"}));
    // Row 1 is "Nine", the job with address, volume and third driver set.
    const QStringList nine = list->list().rows()[1].values;
    EXPECT_EQ(nine.value(2), QStringLiteral("05/03/2026"));
    EXPECT_EQ(nine.value(7), QStringLiteral("1 Road, Leeds"));
    EXPECT_EQ(nine.value(9), QStringLiteral("7"));
    EXPECT_EQ(nine.value(12), QStringLiteral("09:00"));
    // A time that was never set shows as empty text, not as 00:00.
    EXPECT_EQ(nine.value(13), QString());  // no site time
    EXPECT_EQ(nine.value(19), QStringLiteral("Cy"));
    EXPECT_EQ(list->pane().columnHeader(19), QStringLiteral("Driver 3"));
    EXPECT_TRUE(list->button(ui::Request::View)->isHidden());
}

TEST_F(DiaryListTest, SearchFindsTextInAnyFieldWithoutRegardToCaseAndResetShowsAllAgain)
{
    // Each job holds "smith" in a different field, and Smyth holds it nowhere.
    addJob(QStringLiteral("Brown"), march5, [](store::Record& r) {
        r.setText(DIA::LoadingAddress, QStringLiteral("12 SMITH Street") + CRLF + "Leeds");
    });
    addJob(QStringLiteral("Green"), march5 + 1, [](store::Record& r) {
        r.setText(DIA::SpecialInstruction, QStringLiteral("Park round the back") + CRLF + "Ring Mrs Smith first");
    });
    addJob(QStringLiteral("Ångström"), march5 + 2,
           [](store::Record& r) { r.setText(DIA::Status, QStringLiteral("smith")); });
    addJob(QStringLiteral("Smyth"), march5 + 3, [](store::Record& r) { r.setNum(DIA::Volume, 5317); });
    openList();

    const struct {
        QString text;
        QStringList found;
    } searches[] = {
        {QStringLiteral("smith"), {"Brown", "Green", "Ångström"}},
        {QStringLiteral("smith   "), {"Brown", "Green", "Ångström"}},  // trailing blanks do not count
        {QStringLiteral(" smith"), {"Brown", "Green"}},                // leading ones do
        {QStringLiteral("ångström"), {"Ångström"}},
        {QStringLiteral("ROUND THE"), {"Green"}},
        {QStringLiteral("531"), {}},  // numbers are values, not text
        {QStringLiteral("nowhere"), {}},
    };
    // Each search is followed by a reset. While a search is showing, the box is disabled; the
    // reset empties it and brings all four jobs back.
    for (const auto& s : searches) {
        search(s.text);
        EXPECT_EQ(list->searchButton()->text(), QStringLiteral("Reset"));
        EXPECT_FALSE(list->searchBox()->isEnabled());
        EXPECT_EQ(customers(list->list()), s.found) << s.text.toStdString();
        reset();
        EXPECT_EQ(list->searchButton()->text(), QStringLiteral("Search"));
        EXPECT_TRUE(list->searchBox()->isEnabled());
        EXPECT_TRUE(list->searchBox()->text().isEmpty());
        EXPECT_EQ(customers(list->list()).size(), 4);
    }
}

TEST_F(DiaryListTest, DeleteGoesThroughTheJobFormIntoTheArchiveAndOffersTheRestOfTheJob)
{
    // Both job-days share one BlockID, so together they form a single two-day job.
    const QString block = platform::newGuidText();
    for (int day = 0; day < 2; ++day)
        addJob(QStringLiteral("Two days"), march5 + day, [&](store::Record& r) { r.setText(DIA::BlockID, block); });
    addJob(QStringLiteral("Stays"), march5 + 5);
    // The job form runs the UpdateDIARY form with the list as its parent, and the list acts on
    // what it returns.
    openList([this](ui::Request) { return app::UpdateDIARY::call(*data, false, list.get()); });
    ASSERT_TRUE(list->button(ui::Request::Delete)->isEnabled());

    // Yes confirms the delete. The multi-day dialog that follows is answered with WholeJob, so
    // both days go, and both land in the archive.
    script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
    script->expectDialog(QStringLiteral("MultiDayDelete"), [](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("WholeJob"))->click();
        return d.result();
    });
    list->button(ui::Request::Delete)->click();
    EXPECT_EQ(customers(list->list()), QStringList({"Stays"}));
    // The archive now holds two rows.
    EXPECT_EQ(rows(app::archiveTable(), 0, {QStringLiteral("ARC:CustomerName")}).size(), 2);

    // Open: the form changes the highlighted job-day, which the list then shows.
    script->expectDialog(QStringLiteral("UpdateDIARY"), [](QDialog& d) {
        auto& form = static_cast<app::UpdateDIARY&>(d);
        form.control<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Changed"));
        form.okButton()->click();
        return d.result();
    });
    // Only "Stays" is left and highlighted, so Open edits that job, and the list shows the new
    // name without being reopened.
    list->button(ui::Request::Change)->click();
    EXPECT_EQ(customers(list->list()), QStringList({"Changed"}));
}

TEST_F(DiaryListTest, WithoutTheChangeRightOrAJobFormNewOpenAndDeleteStayDisabled)
{
    addJob(QStringLiteral("Job"), march5);
    const struct {
        bool withForm;
        bool allowChange;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        ListDIARY::JobForm form;
        if (c.withForm)
            form = [](ui::Request) { return ui::Response::Cancelled; };
        openList(form, c.allowChange);
        for (ui::Request r : {ui::Request::Insert, ui::Request::Change, ui::Request::Delete})
            EXPECT_EQ(list->button(r)->isEnabled(), c.withForm && c.allowChange) << int(r);
        // The list is destroyed each round, so the next openList builds a new one with the next
        // case's settings.
        list.reset();
    }
}

TEST_F(DiaryListTest, ColumnLayoutIsKeptForTheNextOpeningAndCtrlF12ShowsTheDesignedOne)
{
    addJob(QStringLiteral("Job"), march5);
    openList();
    QHeaderView* header = list->view()->horizontalHeader();
    // Moving the customer column to the front and widening it to 321 makes the saved layout start
    // "DIA:CustomerName:321,".
    header->moveSection(header->visualIndex(3), 0);
    header->resizeSection(3, 321);
    const QString layout = list->columnLayout();
    ASSERT_TRUE(layout.startsWith(QStringLiteral("DIA:CustomerName:321,")));
    // Closing through the Close button stores the layout, and the list opened next shows the same
    // string.
    list->closeButton()->click();
    list.reset();
    openList();
    EXPECT_EQ(list->columnLayout(), layout);

    // Ctrl+F12 shows the layout as designed, and then the user's again.
    QTest::keyClick(list->view(), Qt::Key_F12, Qt::ControlModifier);
    // The first Ctrl+F12 shows the designed layout, which starts with Type, and userLayoutShown()
    // turns false; the second brings the user's layout back.
    EXPECT_FALSE(list->userLayoutShown());
    EXPECT_TRUE(list->columnLayout().startsWith(QStringLiteral("DIA:Type:")));
    QTest::keyClick(list->view(), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(list->columnLayout(), layout);
}

TEST_F(DiaryListTest, GoToDayShowsTheHighlightedJobDaysDayInTheMainWindow)
{
    const int april15 = store::dayNumber(QDate(2026, 4, 15));
    addJob(QStringLiteral("March job"), march5);
    addJob(QStringLiteral("April job"), april15);
    openMainWindow();
    // The window starts on 5 March, so reaching 15 April is a change made by Go to Day.
    window->setDate(march5);

    script->expectDialog(QStringLiteral("ListDIARY"), [this](QDialog& d) {
        auto& l = static_cast<ListDIARY&>(d);
        // Rows sort by date, so row 1 is the April job; currentChoice() reports 2 for it.
        clickRow(l.view(), 1);
        EXPECT_EQ(l.list().currentChoice(), 2);
        l.goToDayButton()->click();
        return d.result();
    });
    window->button(QStringLiteral("ListView"))->click();
    // Go to Day moved the main window to the highlighted job-day's date, and the window lists only
    // the April job.
    EXPECT_EQ(window->date(), april15);
    QStringList shown;
    for (const ui::ListRow& row : window->dayRows().rows())
        shown << row.values.value(app::BrowseDIARY::ColCustomer);
    EXPECT_EQ(shown, QStringList({"April job"}));

    // Closed without going anywhere, the day stays.
    script->expectDialog(QStringLiteral("ListDIARY"), [](QDialog& d) {
        static_cast<ListDIARY&>(d).closeButton()->click();
        return d.result();
    });
    // The list opened again, this time through the menu action; closing it without choosing keeps
    // 15 April.
    window->action(QStringLiteral("DiaryListView"))->trigger();
    EXPECT_EQ(window->date(), april15);
}

}  // namespace
