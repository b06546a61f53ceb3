// The main diary window, headless: the day, its note and colours, the type tabs, the clash
// and storage rules, row colours, rights, column layouts and closing.
#include "SessionFixture.h"
#include "diary/BrowseDIARY.h"
#include "options/UpdateOPTIONS.h"
#include "store/DayNumbers.h"
#include "ui/AccessCheck.h"
#include "ui/ListPane.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include "ui/DateCalendar.h"
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QHeaderView>
#include <QMenu>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

using namespace hal;
using namespace hal::test;
using app::BrowseDIARY;

namespace {

// Rights given by the test instead of the security library.
class FixedRights : public ui::AccessCheck {
public:
    // Reports the same mask for every name asked about. mask is public so a test can change the
    // rights after the window has read them.
    explicit FixedRights(quint32 mask) : mask(mask) {}
    quint32 allowed(const QString&) override { return mask; }
    // Showing a restriction and setting access do nothing here.
    void showRestricted() override {}
    void setAccess(const QString&, const QString&) override {}
    quint32 mask;
};

class BrowseDiaryTest : public SessionTest {
protected:
    // Monday 2 March 2026 and the days around it.
    const int monday = store::dayNumber(QDate(2026, 3, 2));
    // The day before the Monday, used for the weekend colour.
    const int sunday = monday - 1;

    void SetUp() override
    {
        SessionTest::SetUp();
        // A supervisor account is created for every test before any window opens.
        createSupervisor();
    }
    void TearDown() override
    {
        // Only a window that was built and is still visible is closed here. Its exit question is
        // answered Yes and the backup question No, and both answers must be queued before close is
        // called.
        if (window && window->built() && window->isVisible()) {
            script->expectMessage(QString(), ButtonYes);     // exit?
            script->expectMessage(QStringLiteral("Backup"), ButtonNo);
            window->close();
        }
        // Destroys the window before the session fixture tears down its data.
        window.reset();
        SessionTest::TearDown();
    }

    // OPTIONS as a first start makes them, changed by `edit`, before the window opens.
    void presetOptions(const std::function<void(store::Record&)>& edit)
    {
        // Creates the options table and adds one record with the defaults for data version "4.14",
        // changed by edit. It must run before openWindow so the window reads these options when it
        // starts.
        store::Table t(app::optionsTable());
        ASSERT_EQ(t.create(), store::Ok);
        ASSERT_EQ(t.open(), store::Ok);
        app::setOptionsDefaults(t.rec(), QStringLiteral("4.14"));
        edit(t.rec());
        ASSERT_EQ(t.add(), store::Ok);
    }

    void openWindow()
    {
        // The login answer is queued before the window is built, because opening it asks for a
        // login.
        expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
        window = std::make_unique<BrowseDIARY>(*data);
        ended = 0;
        // endProgram is replaced by a counter, so a test sees that the program was told to end
        // without the process exiting.
        window->endProgram = [this] { ++ended; };
        ASSERT_TRUE(window->openWindow());
        window->resize(1200, 800);
        window->show();
    }

    // Starts a new diary record with prime and fills it. Truck and driver slots are numbered from
    // 1, and an empty string in the list leaves that slot blank. Returns the DiaryID the record
    // holds after insert.
    int addJob(const QString& customer, int date, const QString& type, const QStringList& trucks,
               const QStringList& drivers, bool storage = false)
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        EXPECT_EQ(m.prime(), Level::Benign);
        store::Record& r = m.rec();
        r.setText(app::DIA::CustomerName, customer);
        r.setText(app::DIA::Type, type);
        r.setNum(app::DIA::Date, date);
        r.setNum(app::DIA::Storage, storage ? 1 : 0);
        for (int i = 0; i < trucks.size(); ++i)
            r.setText(app::DIA::truckRegNo(i + 1), trucks[i]);
        for (int i = 0; i < drivers.size(); ++i)
            r.setText(app::DIA::driver(i + 1), drivers[i]);
        EXPECT_EQ(m.insert(), Level::Benign);
        return int(r.num(app::DIA::DiaryID));
    }

    // The customers listed, in list order.
    QStringList customers()
    {
        QStringList out;
        for (const ui::ListRow& row : window->dayRows().rows())
            out << row.values.value(BrowseDIARY::ColCustomer);
        return out;
    }
    QVariant cell(int row, int column, int role)
    {
        // Reads one cell of the day list's model for a role; the result is an invalid QVariant
        // when the role is not set.
        QAbstractItemModel* m = window->dayView()->model();
        return m->data(m->index(row, column), role);
    }
    // Packs a colour as red + 256 × green + 65536 × blue, so 0x0000FF is red, 0xFFFFFF is white
    // and 0xF9E6DD is QColor(221, 230, 249). An invalid value gives -1, meaning no colour was set.
    static int colourValue(const QVariant& v)
    {
        if (!v.isValid())
            return -1;
        const QColor c = v.value<QColor>();
        return c.red() + 256 * c.green() + 65536 * c.blue();
    }

    std::unique_ptr<BrowseDIARY> window;
    int ended = 0;
};

TEST_F(BrowseDiaryTest, DateBoxTurnsFromWeekendToWeekdayColourAndFullyBookedColour)
{
    openWindow();
    // 1 March 2026 is a Sunday, so the date box takes the weekend colour.
    window->setDate(sunday);
    EXPECT_EQ(window->dateBoxColour(), app::OPT::defaultColours[1]);  // weekend
    EXPECT_EQ(window->dateBox()->text(), QStringLiteral("Sunday 1 Mar 2026"));
    window->findChild<QPushButton*>(QStringLiteral("NextDay"))->click();
    EXPECT_EQ(window->date(), monday);
    EXPECT_EQ(window->dateBoxColour(), app::OPT::defaultColours[0]);  // weekday
    // A real mouse click rather than setChecked, so the window's own click handling runs, and that
    // is where the mark is stored.
    QTest::mouseClick(window->fullyBookedBox(), Qt::LeftButton, {}, QPoint(5, window->fullyBookedBox()->height() / 2));
    ASSERT_TRUE(window->fullyBookedBox()->isChecked());
    EXPECT_EQ(window->dateBoxColour(), app::OPT::defaultColours[2]);
    // Clicking the mark stores it at once.
    EXPECT_EQ(rows(app::dayNoteTable(), app::DAY::ByDate, {QStringLiteral("Date"), QStringLiteral("FullyBooked")})
                  .filter(QString::number(monday)),
              QStringList{QStringLiteral("%1|1").arg(monday)});
}

TEST_F(BrowseDiaryTest, ChangingTheDaySavesTheNoteAndEveryDayShownGetsADayNote)
{
    openWindow();
    // The Monday's note is typed, then the day changes, which must save it; coming back must show
    // it again.
    window->setDate(monday);
    window->noteBox()->setPlainText(QStringLiteral("Van 2 in for MOT"));
    window->setDate(monday + 1);
    EXPECT_TRUE(window->noteBox()->toPlainText().isEmpty());
    window->setDate(monday);
    EXPECT_EQ(window->noteBox()->toPlainText(), QStringLiteral("Van 2 in for MOT"));
    const QStringList notes = rows(app::dayNoteTable(), app::DAY::ByDate, {QStringLiteral("Date"), QStringLiteral("Note")});
    EXPECT_TRUE(notes.contains(QStringLiteral("%1|Van 2 in for MOT").arg(monday)));
    // A day only visited still gets a record with an empty note ("date|"), and so does today, the
    // first day the window showed.
    EXPECT_TRUE(notes.contains(QStringLiteral("%1|").arg(monday + 1)));
    EXPECT_TRUE(notes.contains(QStringLiteral("%1|").arg(store::today())));  // the first day shown

    // A note typed and left by closing the window is saved too.
    window->noteBox()->setPlainText(QStringLiteral("Closing note"));
    // Closing asks the exit question (Yes) and then about backup (No); the note typed before
    // closing must be saved.
    script->expectMessage(QString(), ButtonYes);
    script->expectMessage(QStringLiteral("Backup"), ButtonNo);
    window->close();
    EXPECT_TRUE(rows(app::dayNoteTable(), app::DAY::ByDate, {QStringLiteral("Date"), QStringLiteral("Note")})
                    .contains(QStringLiteral("%1|Closing note").arg(monday)));
}

TEST_F(BrowseDiaryTest, ClashesTabListsOnlyClashingJobsAndGoesOnADayWithoutClashes)
{
    // Adams and Brown both use truck YX11 AAA on the Monday, Brown in slot 3 because slot 2 is
    // left blank. Clark's truck is used by no one else. Quiet uses the same truck on Tuesday, so
    // it clashes with nothing.
    addJob(QStringLiteral("Adams"), monday, QStringLiteral("Removal"), {QStringLiteral("YX11 AAA")}, {QStringLiteral("Dan")});
    addJob(QStringLiteral("Brown"), monday, QStringLiteral("Pack Up"),
           {QStringLiteral("YX22 BBB"), QString(), QStringLiteral("YX11 AAA")}, {});
    addJob(QStringLiteral("Clark"), monday, QStringLiteral("Removal"), {QStringLiteral("YX33 CCC")}, {QStringLiteral("Eve")});
    addJob(QStringLiteral("Quiet"), monday + 1, QStringLiteral("Removal"), {QStringLiteral("YX11 AAA")}, {});
    openWindow();
    window->setDate(monday);
    EXPECT_TRUE(window->typeTabs()->isTabVisible(BrowseDIARY::TabClashes));
    // Checks the tab really has space in the bar, not only that it is flagged visible.
    EXPECT_FALSE(window->typeTabs()->tabRect(BrowseDIARY::TabClashes).isEmpty());  // really has its place
    EXPECT_TRUE(window->clashRegion()->isVisibleTo(window.get()));
    // The All tab lists every job of the day, clashing or not.
    EXPECT_EQ(customers().size(), 3);

    // Choosing the tab sets the shared type to "Clash" and the title to "Clashes".
    window->typeTabs()->setCurrentIndex(BrowseDIARY::TabClashes);
    EXPECT_EQ(app::globals().type, QStringLiteral("Clash"));
    EXPECT_EQ(window->titleBox()->text(), QStringLiteral("Clashes"));
    EXPECT_EQ(customers(), (QStringList{QStringLiteral("Brown"), QStringLiteral("Adams")}));  // Pack Up < Removal
    // The clashing truck cells are white on red, also when selected.
    const int adams = 1;
    // Row 1 is Adams: the clashing truck in slot 1 is red with white text. Row 0 is Brown, whose
    // slot 3 holds the clashing truck, while its slot 1 (YX22 BBB) has no colour.
    EXPECT_EQ(colourValue(cell(adams, BrowseDIARY::ColTruck1, Qt::BackgroundRole)), 0x0000FF);
    EXPECT_EQ(colourValue(cell(adams, BrowseDIARY::ColTruck1, Qt::ForegroundRole)), 0xFFFFFF);
    EXPECT_EQ(colourValue(cell(0, BrowseDIARY::ColTruck3, Qt::BackgroundRole)), 0x0000FF);
    EXPECT_EQ(colourValue(cell(0, BrowseDIARY::ColTruck1, Qt::BackgroundRole)), -1);

    // Tuesday has no clash, so the tab and the clash area are hidden and the type goes back to
    // "All".
    window->setDate(monday + 1);
    EXPECT_FALSE(window->typeTabs()->isTabVisible(BrowseDIARY::TabClashes));
    EXPECT_FALSE(window->clashRegion()->isVisibleTo(window.get()));
    EXPECT_EQ(app::globals().type, QStringLiteral("All"));
    EXPECT_EQ(customers(), QStringList{QStringLiteral("Quiet")});
}

TEST_F(BrowseDiaryTest, StorageOnlyHidesJobsWithoutStorageOnEveryTab)
{
    // Two box runs, one with storage, and a removal, all on the Monday.
    addJob(QStringLiteral("Boxes"), monday, QStringLiteral("Box Run"), {}, {});
    addJob(QStringLiteral("Stored"), monday, QStringLiteral("Box Run"), {}, {}, true);
    addJob(QStringLiteral("Moving"), monday, QStringLiteral("Removal"), {}, {});
    openWindow();
    window->setDate(monday);
    window->typeTabs()->setCurrentIndex(BrowseDIARY::TabBoxRuns);
    EXPECT_EQ(customers(), (QStringList{QStringLiteral("Boxes"), QStringLiteral("Stored")}));
    // Storage-only leaves just the stored job, and it still applies after switching to the All
    // tab.
    window->storageOnlyBox()->setChecked(true);
    EXPECT_EQ(customers(), QStringList{QStringLiteral("Stored")});
    window->typeTabs()->setCurrentIndex(BrowseDIARY::TabAll);
    EXPECT_EQ(customers(), QStringList{QStringLiteral("Stored")});
    EXPECT_EQ(window->dayRows().rows()[0].values.value(BrowseDIARY::ColStorage), QStringLiteral("S"));
    // The storage cell shows "S" on red 255, green 128, blue 0.
    EXPECT_EQ(colourValue(cell(0, BrowseDIARY::ColStorage, Qt::BackgroundRole)), 0x0080FF);
    window->storageOnlyBox()->setChecked(false);
    EXPECT_EQ(customers().size(), 3);
}

TEST_F(BrowseDiaryTest, UserTabsHideWithoutTypeAndFallBackToTheTypeAsCaption)
{
    // User type 1 has a type but a blank tab name, type 2 is blank, and type 3 has both a type and
    // a tab name.
    presetOptions([](store::Record& r) {
        r.setText(app::OPT::UserType1, QStringLiteral("Piano"));
        r.setText(app::OPT::UserType1TabName, QString());
        r.setText(app::OPT::UserType2, QString());
        r.setText(app::OPT::UserType3, QStringLiteral("Shuttle"));
        r.setText(app::OPT::UserType3TabName, QStringLiteral("Shuttles"));
    });
    addJob(QStringLiteral("Grand"), monday, QStringLiteral("Piano"), {}, {});
    addJob(QStringLiteral("Other"), monday, QStringLiteral("Removal"), {}, {});
    openWindow();
    window->setDate(monday);
    QTabBar* tabs = window->typeTabs();
    // A tab with a type and no tab name takes the type as its caption; a blank type hides the tab.
    EXPECT_TRUE(tabs->isTabVisible(BrowseDIARY::TabUser1));
    EXPECT_EQ(tabs->tabText(BrowseDIARY::TabUser1), QStringLiteral("Piano"));
    EXPECT_FALSE(tabs->isTabVisible(BrowseDIARY::TabUser2));
    EXPECT_EQ(tabs->tabText(BrowseDIARY::TabUser3), QStringLiteral("Shuttles"));
    // Selecting the user tab sets the shared type to "Piano", colours the title with user colour
    // slot 6 and lists only the Piano job.
    tabs->setCurrentIndex(BrowseDIARY::TabUser1);
    EXPECT_EQ(app::globals().type, QStringLiteral("Piano"));
    EXPECT_EQ(window->titleBoxColour(), app::OPT::defaultColours[6]);
    EXPECT_EQ(customers(), QStringList{QStringLiteral("Grand")});
    // The user type's colour marks its type cell, with black text.
    EXPECT_EQ(colourValue(cell(0, BrowseDIARY::ColType, Qt::BackgroundRole)), app::OPT::defaultColours[6]);
    // Foreground 0 packs to black.
    EXPECT_EQ(colourValue(cell(0, BrowseDIARY::ColType, Qt::ForegroundRole)), 0);
}

TEST_F(BrowseDiaryTest, TickBoxCellsShowRequiredUntickedOrangeAndOptionalUntickedGrey)
{
    presetOptions([](store::Record& r) {
        // Box 1 gets the short caption "Acc" and is required. Box 12 is optional, box 10 required
        // and box 9 optional.
        r.setText(app::OPT::checkboxShort(1), QStringLiteral("Acc"));
        r.setNum(app::OPT::checkboxReq(1), 1);
        r.setNum(app::OPT::checkboxReq(12), 0);
        r.setNum(app::OPT::checkboxReq(10), 1);
        r.setNum(app::OPT::checkboxReq(9), 0);
    });
    // "Ticks" sorts before "Zed", so its row is row 0. Only Ticks has boxes 10 and 9 ticked, done
    // by fetching it by ID and updating.
    const int id = addJob(QStringLiteral("Ticks"), monday, QStringLiteral("Removal"), {}, {});
    addJob(QStringLiteral("Zed"), monday, QStringLiteral("Removal"), {}, {});
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        m.rec().clear();
        m.rec().setNum(app::DIA::DiaryID, id);
        ASSERT_EQ(m.fetch(app::DIA::ByDiaryID), Level::Benign);
        m.rec().setNum(app::DIA::checkbox(10), 1);  // required, ticked
        m.rec().setNum(app::DIA::checkbox(9), 1);   // optional, ticked
        ASSERT_EQ(m.update(), Level::Benign);
    }
    openWindow();
    window->setDate(monday);
    ASSERT_EQ(customers().size(), 2);
    const int first = BrowseDIARY::FirstTickBox;  // boxes 1, 12, 10, 9, 2 ...
    // The cell of box 1 shows its short caption as its text.
    EXPECT_EQ(window->dayRows().rows()[0].values.value(first), QStringLiteral("Acc"));
    EXPECT_EQ(colourValue(cell(0, first, Qt::BackgroundRole)), 0x0080FF);  // box 1: required, unticked
    EXPECT_EQ(colourValue(cell(0, first, Qt::ForegroundRole)), 0xFFFFFF);
    EXPECT_EQ(colourValue(cell(0, first + 1, Qt::ForegroundRole)), 0xC0C0C0);  // box 12: optional, unticked
    // An unticked optional box also carries the colour 0x808080 under Qt::UserRole + 1.
    EXPECT_EQ(colourValue(cell(0, first + 1, Qt::UserRole + 1)), 0x808080);
    EXPECT_EQ(colourValue(cell(0, first + 2, Qt::BackgroundRole)), -1);  // box 10: required, ticked
    EXPECT_EQ(colourValue(cell(0, first + 3, Qt::ForegroundRole)), -1);  // box 9: optional, ticked
    // The second row of the page is shaded where its cells keep the normal background.
    EXPECT_EQ(colourValue(cell(1, BrowseDIARY::ColCustomer, Qt::BackgroundRole)), 0xF9E6DD);
    // The first row keeps the normal background, with no colour set at all.
    EXPECT_EQ(colourValue(cell(0, BrowseDIARY::ColCustomer, Qt::BackgroundRole)), -1);
}

TEST_F(BrowseDiaryTest, AbsenceRowsTakeReasonColoursAndBookedAbsentDriversShowWhiteOnRed)
{
    // Ann is absent across the Monday, and Bob on the Monday only. Old's absence ended on the
    // Sunday, so only two rows are listed.
    addAbsence(QStringLiteral("Ann"), monday - 2, monday + 2);  // HOLIDAY
    addAbsence(QStringLiteral("Bob"), monday, monday);
    addAbsence(QStringLiteral("Old"), monday - 9, monday - 1);  // over
    // Bob is also booked as a driver on a job that day, which turns his row white on red.
    addJob(QStringLiteral("Job"), monday, QStringLiteral("Removal"), {}, {QStringLiteral("Bob")});
    openWindow();
    window->setDate(monday);
    const auto& rows = window->absenceRows().rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].values[0].startsWith(QStringLiteral("Bob")));  // ends soonest
    EXPECT_TRUE(rows[1].values[0].startsWith(QStringLiteral("Ann")));
    EXPECT_EQ(rows[0].colours[0].background, 0x0000FF);
    EXPECT_EQ(rows[0].colours[1].foreground, 0xFFFFFF);
    // Ann's row takes the colours of her absence reason, including a separate background used when
    // the row is selected.
    EXPECT_EQ(rows[1].colours[0].background, 0xDEF3DE);
    EXPECT_EQ(rows[1].colours[0].foreground, 0x008000);
    EXPECT_EQ(rows[1].colours[0].selectedBackground, 0x008000);
}

TEST_F(BrowseDiaryTest, RightsGateFormButtonsViewButtonBackupAndSecurity)
{
    openWindow();
    // Both forms are replaced by handlers that cancel, so no real form can open during the rights
    // checks.
    window->jobForm = [](ui::Request) { return ui::Response::Cancelled; };
    window->absenceForm = [](ui::Request) { return ui::Response::Cancelled; };
    // Access alone: every insert, change and delete button is disabled, View is hidden, and backup
    // and the security menu are disabled.
    auto rights = std::make_shared<FixedRights>(BrowseDIARY::RightAccess);
    ui::setAccessCheck(rights);
    // Rights are read each time applyRights runs, so changing the mask has no effect until it is
    // called again.
    window->applyRights();
    for (const char* name : {"Insert", "Change", "Delete", "AbsenceInsert", "AbsenceChange", "AbsenceDelete"})
        EXPECT_FALSE(window->button(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(window->button(QStringLiteral("View"))->isHidden());
    EXPECT_FALSE(window->action(QStringLiteral("BackupRestore"))->isEnabled());
    EXPECT_FALSE(window->findChild<QMenu*>(QStringLiteral("SecurityMenu"))->isEnabled());

    // Adding change, view, backup and security rights enables all six buttons, shows View and
    // enables backup.
    rights->mask = BrowseDIARY::RightAccess | BrowseDIARY::RightChange | BrowseDIARY::RightView | BrowseDIARY::RightBackup
                   | BrowseDIARY::RightSecurity;
    window->applyRights();
    for (const char* name : {"Insert", "Change", "Delete", "AbsenceInsert", "AbsenceChange", "AbsenceDelete"})
        EXPECT_TRUE(window->button(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(window->button(QStringLiteral("View"))->isHidden());
    EXPECT_TRUE(window->button(QStringLiteral("View"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("BackupRestore"))->isEnabled());
}

TEST_F(BrowseDiaryTest, ExitQuestionNoKeepsTheWindowYesLogsOutAndWritesLayouts)
{
    openWindow();
    // Answering No to the exit question makes close return false, and the window stays open.
    script->expectMessage(QStringLiteral("Hallorant Pro"), ButtonNo);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(script->shown().back().message.text, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_EQ(script->shown().back().message.defaultButton, ButtonNo);

    // A widened customer column must be stored on exit.
    window->dayView()->horizontalHeader()->resizeSection(BrowseDIARY::ColCustomer, 222);
    script->expectMessage(QStringLiteral("Hallorant Pro"), ButtonYes);
    script->expectMessage(QStringLiteral("Backup"), ButtonNo);
    EXPECT_TRUE(window->close());
    // The user layout is stored by field name with its width; the designed layout keeps its own
    // width for the column.
    EXPECT_TRUE(setting("UserBrowseFormat").contains(QStringLiteral("DIA:CustomerName:222")));
    EXPECT_FALSE(setting("OrigBrowseFormat").contains(QStringLiteral("DIA:CustomerName:222")));
    const QStringList activity = rows(app::activityTable(), app::ACT::ByActivityID,
                                      {QStringLiteral("UserName"), QStringLiteral("LogoutDate")});
    // Exiting writes today's date as the logout date in the activity record.
    EXPECT_EQ(activity, QStringList{QStringLiteral("Bea Boss|%1").arg(store::today())});

    // The next start shows the user's layout; Ctrl+F12 switches to the designed one and back.
    window.reset();
    // Logs in again on a fresh window, which must restore width 222 and switch between the user's
    // and the designed layout with toggleLayout.
    openWindow();
    EXPECT_EQ(window->dayView()->columnWidth(BrowseDIARY::ColCustomer), 222);
    window->toggleLayout();
    EXPECT_NE(window->dayView()->columnWidth(BrowseDIARY::ColCustomer), 222);
    window->toggleLayout();
    EXPECT_EQ(window->dayView()->columnWidth(BrowseDIARY::ColCustomer), 222);
}

TEST_F(BrowseDiaryTest, BackupHandOffEndsAtOnceAndStartsTheUtilityWithChain)
{
    openWindow();
    // Cancel leaves the program running and starts nothing.
    script->expectMessage(QStringLiteral("Backup / Restore Data"), ButtonCancel);
    window->backupRestore();
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(started.isEmpty());

    script->expectMessage(QStringLiteral("Backup / Restore Data"), ButtonOk);
    window->backupRestore();
    EXPECT_EQ(script->shown().back().message.text,
              expandLineBreaks(QStringLiteral("You will now be logged out of Hallorant Pro so that you|can perform a "
                                              "Backup or Restore.  When complete,|you will be asked to log back in to "
                                              "Hallorant Pro again.||Do you want to continue?")));
    // OK ends the program at once and starts exactly one command, which carries a quoted CHAIN
    // value at its end.
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].contains(QStringLiteral("/quilsave CHAIN=\"")));
    EXPECT_TRUE(started[0].endsWith(QStringLiteral("\"")));
    // No exit question and no closing steps afterwards.
    EXPECT_TRUE(window->close());
    // The logout date stays 0, because no closing steps ran after the hand-off.
    EXPECT_EQ(rows(app::activityTable(), app::ACT::ByActivityID, {QStringLiteral("LogoutDate")}), QStringList{QStringLiteral("0")});
    window.reset();
}

TEST_F(BrowseDiaryTest, DebugKeysRevealTestDataWhichFillsTheDiary)
{
    openWindow();
    // The test data action stays hidden until the debug menu is shown, which also shows a message
    // that must be answered.
    EXPECT_FALSE(window->action(QStringLiteral("AddTestData"))->isVisible());
    script->expectMessage(QString(), ButtonOk);
    window->showDebugMenu();
    EXPECT_EQ(script->shown().back().message.text, QStringLiteral("Debug menu available"));
    EXPECT_TRUE(window->action(QStringLiteral("AddTestData"))->isVisible());
    // Asked for 40 jobs, it reports 40, and the diary then holds 40 rows, with 20 trucks and 20
    // drivers.
    EXPECT_EQ(window->addTestData(40), 40);
    EXPECT_EQ(rows(app::diaryTable(), app::DIA::ByDiaryID, {QStringLiteral("DiaryID")}).size(), 40);
    EXPECT_EQ(rows(app::truckTable(), app::TRU::ByTruckRegNo, {QStringLiteral("TruckRegNo")}).size(), 20);
    EXPECT_EQ(rows(app::driverTable(), app::DRI::ByDriver, {QStringLiteral("Driver")}).size(), 20);
}

}  // namespace

namespace {
TEST_F(BrowseDiaryTest, SupervisorNamesTheCompanyForEveryLaterStart)
{
    openWindow();
    QAction* company = window->action(QStringLiteral("CompanyName"));
    ASSERT_TRUE(company->isEnabled());
    script->expectDialog(QStringLiteral("CompanyName"), [](QDialog& d) {
        // The name is typed with spaces at both ends; the stored name is trimmed.
        d.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("  Swift Removals Ltd  "));
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return d.result();
    });
    company->trigger();
    EXPECT_EQ(app::globals().companyName, QStringLiteral("Swift Removals Ltd"));
    script->expectMessage(QString(), ButtonYes);
    script->expectMessage(QStringLiteral("Backup"), ButtonNo);
    window->close();
    window.reset();
    // Clearing the shared name before the next start shows that it is read back from storage, not
    // kept in memory.
    app::globals().companyName.clear();
    openWindow();
    EXPECT_EQ(app::globals().companyName, QStringLiteral("Swift Removals Ltd"));
}
}  // namespace

namespace {
TEST_F(BrowseDiaryTest, ResetColumnWidthsAsksThenClearsBothLayoutsAndEndsAtOnce)
{
    // A stored layout of column 1 at width 300 is written before start, with DataVerNo set to
    // "4.14"; the window applies it.
    platform::MachineSettings::write(QStringLiteral("DataVerNo"), QStringLiteral("4.14"));
    platform::MachineSettings::write(QStringLiteral("UserBrowseFormat"), QStringLiteral("1:300"));
    openWindow();
    EXPECT_EQ(window->dayView()->columnWidth(BrowseDIARY::ColCustomer), 300);
    // No leaves the stored layout alone and the program running, and No is the default button.
    script->expectMessage(QStringLiteral("Reset Column Widths"), ButtonNo);
    window->resetColumnWidths();
    EXPECT_EQ(script->shown().back().message.defaultButton, ButtonNo);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(setting("UserBrowseFormat"), QStringLiteral("1:300"));

    // Yes clears both layouts, shows the closing message and ends the program; close afterwards
    // asks nothing.
    script->expectMessage(QStringLiteral("Reset Column Widths"), ButtonYes);
    script->expectMessage(QString(), ButtonOk);
    window->resetColumnWidths();
    EXPECT_EQ(script->shown().back().message.text, QStringLiteral("The program will now close."));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(setting("UserBrowseFormat").isEmpty());
    EXPECT_TRUE(setting("OrigBrowseFormat").isEmpty());
    EXPECT_TRUE(window->close());  // no exit question, no closing steps
    window.reset();
}
}  // namespace

namespace {
TEST_F(BrowseDiaryTest, DeletingOneDayOfAMultiDayJobOffersTheWholeJob)
{
    // Two jobs of three days each; the job form deletes the highlighted job-day as asked.
    const QString blocks[] = {QStringLiteral("{00000000-0000-4000-8000-00000000000A}"),
                              QStringLiteral("{00000000-0000-4000-8000-00000000000B}")};
    for (const QString& block : blocks) {
        for (int d = 0; d < 3; ++d) {
            // Customer names are the last three characters of the block string, "0A}" and "0B}",
            // so block A's job lists first. The BlockID is written by an update after insert.
            const int id = addJob(block.right(3), monday + d, QStringLiteral("Removal"), {}, {});
            data::FILEMANAGER& m = open(app::diaryTable());
            m.rec().clear();
            m.rec().setNum(app::DIA::DiaryID, id);
            ASSERT_EQ(m.fetch(app::DIA::ByDiaryID), Level::Benign);
            m.rec().setText(app::DIA::BlockID, block);
            ASSERT_EQ(m.update(), Level::Benign);
        }
    }
    openWindow();
    // The job form is replaced by one that deletes the current diary record through the related
    // file; it reports Completed only when the delete returns Benign.
    window->jobForm = [this](ui::Request request) {
        EXPECT_EQ(request, ui::Request::Delete);
        return data->relate(app::diaryTable()).deleteRecord(false) == Level::Benign ? ui::Response::Completed
                                                                                    : ui::Response::Cancelled;
    };
    window->applyRights();
    // Builds a dialog handler that checks the title and clicks the named button.
    auto answer = [](const char* button) {
        return [button](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Delete multi-day job?"));
            d.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            return d.result();
        };
    };
    // Counts the diary rows whose text contains the given block string.
    auto blockDays = [this](const QString& block) {
        return rows(app::diaryTable(), app::DIA::ByBlockIDDate, {QStringLiteral("BlockID")}).filter(block).size();
    };

    window->setDate(monday);  // "00A" first in customer order
    // "ThisDay" removes only the Monday of block A, leaving it two days.
    script->expectDialog(QStringLiteral("MultiDayDelete"), answer("ThisDay"));
    window->button(QStringLiteral("Delete"))->click();
    EXPECT_EQ(blockDays(blocks[0]), 2);
    EXPECT_EQ(blockDays(blocks[1]), 3);

    window->setDate(monday + 1);
    // "WholeJob" removes block A's two remaining days. The archive then holds three rows of block
    // A, the earlier single day included.
    script->expectDialog(QStringLiteral("MultiDayDelete"), answer("WholeJob"));
    window->button(QStringLiteral("Delete"))->click();
    EXPECT_EQ(blockDays(blocks[0]), 0);
    EXPECT_EQ(blockDays(blocks[1]), 3);
    EXPECT_EQ(rows(app::archiveTable(), app::ARC::ByDiaryID, {QStringLiteral("BlockID")}).filter(blocks[0]).size(), 3);

    // Day by day: the last remaining day of a job asks nothing more.
    for (int d : {2, 1}) {
        window->setDate(monday + d);
        script->expectDialog(QStringLiteral("MultiDayDelete"), answer("ThisDay"));
        window->button(QStringLiteral("Delete"))->click();
    }
    EXPECT_EQ(blockDays(blocks[1]), 1);
    window->setDate(monday);
    // The last remaining day of block B is deleted with no dialog, so the count of shown dialogs
    // must not change.
    const size_t shown = script->shown().size();
    window->button(QStringLiteral("Delete"))->click();
    EXPECT_EQ(script->shown().size(), shown);
    EXPECT_EQ(blockDays(blocks[1]), 0);
}
}  // namespace

namespace {
TEST_F(BrowseDiaryTest, RightsAreAskedAgainWhenTheWindowRegainsFocus)
{
    openWindow();
    window->jobForm = [](ui::Request) { return ui::Response::Cancelled; };
    // A mask that enables Insert; the button's state is checked before the rights are narrowed.
    auto rights = std::make_shared<FixedRights>(0x1f);
    ui::setAccessCheck(rights);
    window->applyRights();
    ASSERT_TRUE(window->button(QStringLiteral("Insert"))->isEnabled());
    rights->mask = BrowseDIARY::RightAccess;  // changed meanwhile in the security windows
    // Another window takes focus, then the diary window gets it back. Activation must apply the
    // narrowed rights, and that disables Insert.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(window->isActiveWindow());
    EXPECT_FALSE(window->button(QStringLiteral("Insert"))->isEnabled());
}
}  // namespace

namespace {
TEST_F(BrowseDiaryTest, CalendarTakesTheChosenDayOnlyWhenConfirmedAndDayButtonsMoveByOne)
{
    openWindow();
    window->setDate(monday);
    // Builds a handler that selects day in the calendar dialog and clicks the named button.
    auto choose = [](QDate day, const char* button) {
        return [day, button](QDialog& d) {
            auto* calendar = static_cast<ui::DateCalendar&>(d).calendar();
            calendar->setSelectedDate(day);
            d.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            return d.result();
        };
    };
    const QDate friday = store::dateOfDay(monday).addDays(4);
    // Cancel keeps the Monday even though Friday was selected in the calendar.
    script->expectDialog(QStringLiteral("SelectDate"), choose(friday, "Cancel"));
    window->findChild<QPushButton*>(QStringLiteral("Calendar"))->click();
    EXPECT_EQ(window->date(), monday);
    // OK moves to Friday, monday + 4, and PreviousDay then moves back one day to monday + 3.
    script->expectDialog(QStringLiteral("SelectDate"), choose(friday, "OK"));
    window->findChild<QPushButton*>(QStringLiteral("Calendar"))->click();
    EXPECT_EQ(window->date(), monday + 4);
    window->findChild<QPushButton*>(QStringLiteral("PreviousDay"))->click();
    EXPECT_EQ(window->date(), monday + 3);
    // The date entry moves the day as well.
    window->findChild<QDateEdit*>(QStringLiteral("Date"))->setDate(friday.addDays(7));
    EXPECT_EQ(window->date(), monday + 11);
    EXPECT_EQ(window->dateBox()->text(), QStringLiteral("Friday 13 Mar 2026"));
}
}  // namespace

namespace {
TEST_F(BrowseDiaryTest, KeysAndScrollBarMoveThePageOverABusyDay)
{
    // Zero-padded numbers ("Customer 00" to "Customer 29") make the text order match the numeric
    // order.
    for (int i = 0; i < 30; ++i)
        addJob(QStringLiteral("Customer %1").arg(i, 2, 10, QLatin1Char('0')), monday, QStringLiteral("Removal"), {}, {});
    openWindow();
    window->setDate(monday);
    // One page shows fewer than all 30 jobs, so paging actually moves the list.
    const int page = int(window->dayRows().rows().size());
    ASSERT_GE(page, 3);
    ASSERT_LT(page, 30);
    EXPECT_EQ(customers().front(), QStringLiteral("Customer 00"));
    QTest::keyClick(window->dayView(), Qt::Key_PageDown);
    QTest::keyClick(window->dayView(), Qt::Key_PageDown);
    EXPECT_NE(customers().front(), QStringLiteral("Customer 00"));
    // End must bring the last job onto the page.
    QTest::keyClick(window->dayView(), Qt::Key_End);
    EXPECT_EQ(customers().back(), QStringLiteral("Customer 29"));
    auto* scroll = window->findChild<QScrollBar*>(QStringLiteral("DayScroll"));
    // The scroll bar moves the page the same way: the minimum returns to the first job, and page
    // steps leave it.
    scroll->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(customers().front(), QStringLiteral("Customer 00"));
    scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
    scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_NE(customers().front(), QStringLiteral("Customer 00"));
}
}  // namespace

namespace {
TEST_F(BrowseDiaryTest, DayListCaptionsFitTheirDesignedWidthsAndLoseOnlyTheirEndWhenNarrowed)
{
    openWindow();
    QHeaderView* h = window->dayView()->horizontalHeader();
    // Eliding on the right means a narrowed column loses only the end of its caption.
    EXPECT_EQ(h->textElideMode(), Qt::ElideRight);
    const QFontMetrics metrics(h->font());
    // A caption fits when its section is at least the text width plus the header margin on both
    // sides.
    const int margins = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    int shown = 0;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        ++shown;
        const QString caption = window->dayView()->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(h->sectionSize(c), metrics.horizontalAdvance(caption) + margins) << caption.toStdString();
    }
    // Twenty of the list's columns are hidden.
    EXPECT_EQ(shown, BrowseDIARY::ColumnCount - 20);
    // The layout as designed is the one shown on a first start.
    EXPECT_EQ(window->designedLayout(), window->dayPane().columnLayout());
}

TEST_F(BrowseDiaryTest, ALayoutStoredByColumnNumbersStillAppliesAndIsWrittenBackByName)
{
    platform::MachineSettings::write(QStringLiteral("DataVerNo"), QStringLiteral("4.14"));
    // The stored layout names columns by number; 3 and 1 resolve to the loading and customer
    // columns, and these move to the front in the stored order with the stored widths.
    platform::MachineSettings::write(QStringLiteral("UserBrowseFormat"), QStringLiteral("3:150,1:222"));
    openWindow();
    QHeaderView* h = window->dayView()->horizontalHeader();
    EXPECT_EQ(h->logicalIndex(0), int(BrowseDIARY::ColLoading));
    EXPECT_EQ(h->logicalIndex(1), int(BrowseDIARY::ColCustomer));
    EXPECT_EQ(h->sectionSize(BrowseDIARY::ColLoading), 150);
    EXPECT_EQ(h->sectionSize(BrowseDIARY::ColCustomer), 222);
    script->expectMessage(QStringLiteral("Hallorant Pro"), ButtonYes);
    script->expectMessage(QStringLiteral("Backup"), ButtonNo);
    EXPECT_TRUE(window->close());
    // On exit the layout is written back by field name, in the same order and followed by the type
    // column.
    EXPECT_TRUE(setting("UserBrowseFormat").startsWith(QStringLiteral("DIA:LoadingAddress:150,DIA:CustomerName:222,DIA:Type:")));
}

// "&Options" opens the options window; afterwards the window shows the new tab captions and
// colours.
TEST_F(BrowseDiaryTest, OptionsMenuReappliesTabsAndColours)
{
    // No edits, so the options are the defaults, under which the second user tab is hidden.
    presetOptions([](store::Record&) {});
    openWindow();
    window->setDate(monday);
    EXPECT_FALSE(window->typeTabs()->isTabVisible(BrowseDIARY::TabUser2));
    script->expectDialog(QStringLiteral("UpdateOPTIONS"), [this](QDialog& d) {
        auto& w = static_cast<app::UpdateOPTIONS&>(d);
        auto* type = w.control<QLineEdit>(QStringLiteral("OPT:UserType2"));
        type->setText(QStringLiteral("Crate Hire"));
        // Setting the text does not emit editingFinished, so it is emitted by hand to run the
        // form's handler.
        emit type->editingFinished();
        // The colour dialog is queued before the colour box is clicked, because clicking opens it.
        script->expectDialog(QStringLiteral("Select A Color"), [](QDialog& c) {
            static_cast<QColorDialog&>(c).setCurrentColor(QColor(1, 2, 3));
            c.accept();
            return c.result();
        });
        w.colourBox(app::OPT::DefaultColour)->click();
        w.okButton()->click();
        return d.result();
    });
    window->action(QStringLiteral("Options"))->trigger();
    // After the options window closes, the second user tab shows with the caption "Crate Hires".
    EXPECT_TRUE(window->typeTabs()->isTabVisible(BrowseDIARY::TabUser2));
    EXPECT_EQ(window->typeTabs()->tabText(BrowseDIARY::TabUser2), QStringLiteral("Crate Hires"));
    // The chosen colour (1, 2, 3) packs to 1 + 2 × 256 + 3 × 65536 = 197121, and it now colours
    // the title.
    EXPECT_EQ(window->titleBoxColour(), 1 + 2 * 256 + 3 * 65536);
}

}  // namespace
