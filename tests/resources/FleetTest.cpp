// The fleet and the staff, headless over a real data folder: hiding instead of deleting, the
// crew-only people, renames that carry into jobs and absences, deletes under the restrict
// rule, the unique names, the list rights, and another station's rename while a form is open.
#include "../appdata/DiaryFixture.h"
#include "jobform/UpdateDIARY.h"
#include "platform/Shell.h"
#include "resources/BrowseDRIVER.h"
#include "resources/BrowseTRUCK.h"
#include "resources/SelectALIAS_DRIVER.h"
#include "resources/UpdateDRIVER.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "diary/ClashChecks.h"
#include "ui/AccessCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace hal;
using namespace hal::test;
namespace DIA = app::DIA;

namespace {

// Monday 9 March 2026, the date jobs here are booked on and the globals start from.
const int kMonday = store::dayNumber(QDate(2026, 3, 9));

// Answers every rights question with the same mask and keeps a record of the calls, so tests can
// check which list asked, how often access was refused and what the rights editor was handed.
class Rights : public ui::AccessCheck {
public:
    // All three list rights by default; a test lowers this before opening a window.
    quint32 mask = ui::RightAccess | ui::RightChange | ui::RightView;
    QStringList asked;
    int restricted = 0;
    // Logs the item name in order of asking, then grants the mask whatever the item.
    quint32 allowed(const QString& item) override
    {
        asked << item;
        return mask;
    }
    // Counted so a test can check that a refused open reported it exactly once.
    void showRestricted() override { ++restricted; }
    QStringList editors;
    // Each call kept as item=list, the form the Ctrl+F8 check compares.
    void setAccess(const QString& item, const QString& list) override { editors << item + QLatin1Char('=') + list; }
};

class FleetTest : public DiaryTest {
protected:
    // A launcher that never beeps and opens anything with success, the Rights object as access
    // check, globals reset to type All, kMonday and the default colours, and an OPTIONS table
    // holding one default record.
    void SetUp() override
    {
        DiaryTest::SetUp();
        platform::Launcher fake;
        fake.beep = [] {};
        fake.open = [](const QString&) { return true; };
        platform::setLauncher(fake);
        rights = std::make_shared<Rights>();
        ui::setAccessCheck(rights);
        app::globals() = app::Globals{};
        app::globals().type = QStringLiteral("All");
        app::globals().date = kMonday;
        // Colours copied slot by slot from the defaults, for all ColourCount slots.
        for (int i = 0; i < app::OPT::ColourCount; ++i)
            app::globals().colours[size_t(i)] = app::OPT::defaultColours[size_t(i)];
        store::Table options(app::optionsTable());
        ASSERT_EQ(options.create(), store::Ok);
        ASSERT_EQ(options.open(), store::Ok);
        app::setOptionsDefaults(options.rec(), QStringLiteral("4.14"));
        ASSERT_EQ(options.add(), store::Ok);
    }
    // Undoes the process-wide settings of SetUp in reverse order before the base class tears down.
    void TearDown() override
    {
        ui::setAccessCheck(nullptr);
        platform::resetLauncher();
        ui::globalRequest() = ui::Request::None;
        DiaryTest::TearDown();
    }

    // The rows a list window shows, as "column|column" with a trailing " (grey)" for a
    // hidden row.
    static QStringList shown(ui::ListWindow& w)
    {
        QStringList out;
        for (const ui::ListRow& row : w.list().rows()) {
            QString text = row.values.join('|');
            // Only the first colour entry is looked at; a row without colours never counts as
            // hidden.
            if (!row.colours.empty() && row.colours.front().foreground == app::ResourceList::kHiddenColour)
                text += QStringLiteral(" (grey)");
            out << text;
        }
        return out;
    }
    // Selects the first row whose first column matches; setChoice counts from 1, so row index 0 is
    // choice 1. A missing row fails the test without stopping it.
    static void highlight(ui::ListWindow& w, const QString& first)
    {
        for (size_t i = 0; i < w.list().rows().size(); ++i)
            if (w.list().rows()[i].values.value(0) == first) {
                w.list().setChoice(int(i) + 1);
                return;
            }
        ADD_FAILURE() << "no row " << first.toStdString();
    }
    void expectRemove(const char* window, const char* answer)
    {
        // Both remove dialogs must default to Archive, so Enter hides rather than deletes; the
        // answer is found by the button's object name.
        script->expectDialog(QString::fromLatin1(window), [answer](QDialog& d) {
            EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("Archive"))->isDefault());
            d.findChild<QPushButton*>(QString::fromLatin1(answer))->click();
            return d.result();
        });
    }
    // The next person form gets `name` typed over its name and OK pressed.
    void expectDriverForm(const QString& name)
    {
        script->expectDialog(QStringLiteral("UpdateDRIVER"), [name](QDialog& d) {
            auto& form = static_cast<app::ResourceForm&>(d);
            form.nameBox()->setText(name);
            form.okButton()->click();
            return d.result();
        });
    }
    // The names a drop list of the job form offers, without the blank entry.
    static QStringList offered(const app::UpdateDIARY& form, const char* list)
    {
        QStringList out;
        auto* box = form.control<QComboBox>(list);
        EXPECT_NE(box, nullptr) << list;
        // Index 0 is the blank entry; names come from item data, trimmed of padding, and a missing
        // box ends the loop at once after the failure above is recorded.
        for (int i = 1; box && i < box->count(); ++i)
            out << box->itemData(i).toString().trimmed();
        return out;
    }
    // Customer name with one DIARY field, in job ID order, for checking what a job still holds.
    QStringList jobs(const QString& field)
    {
        return rows(app::diaryTable(), DIA::ByDiaryID, {QStringLiteral("DIA:CustomerName"), field});
    }

    // Shared with the access check set in SetUp, so a test changing mask changes what the next
    // window is granted.
    std::shared_ptr<Rights> rights;
};

TEST_F(FleetTest, ArchivingATruckHidesItFromTheListsUntilShownButJobsKeepItsName)
{
    addTruck(QStringLiteral("AAA 100"));
    addTruck(QStringLiteral("BBB 200"));
    // Adams has BBB 200 as its first truck and no driver.
    addJobDay(QStringLiteral("Adams"), kMonday, {QStringLiteral("BBB 200")}, {});

    app::BrowseTRUCK list(*data);
    ASSERT_TRUE(list.initialise());
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Trucks"));
    // Each truck row has an empty second column, hence the trailing bar.
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("AAA 100|"), QStringLiteral("BBB 200|")}));
    highlight(list, QStringLiteral("BBB 200"));
    // Delete opens the remove dialog; answering Archive flags the truck instead of removing it.
    expectRemove("UpdateTRUCKRemove", "Archive");
    list.button(ui::Request::Delete)->click();
    EXPECT_EQ(shown(list), QStringList{QStringLiteral("AAA 100|")});

    // Show hidden brings the archived truck back, greyed; unticking hides it again.
    list.showHiddenBox()->setChecked(true);
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("AAA 100|"), QStringLiteral("BBB 200| (grey)")}));
    list.showHiddenBox()->setChecked(false);
    EXPECT_EQ(shown(list), QStringList{QStringLiteral("AAA 100|")});
    // Viewing offers no way to change the registration.
    script->expectDialog(QStringLiteral("UpdateTRUCK"), [](QDialog& d) {
        auto& form = static_cast<app::ResourceForm&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("View Record"));
        EXPECT_EQ(form.nameBox()->text(), QStringLiteral("AAA 100"));
        EXPECT_TRUE(form.nameBox()->isReadOnly());
        form.cancelForm();
        return d.result();
    });
    list.button(ui::Request::View)->click();

    // Both rows stay in the table; only the Archived flag differs.
    EXPECT_EQ(rows(app::truckTable(), app::TRU::ByTruckRegNo, {QStringLiteral("TRU:TruckRegNo"), QStringLiteral("TRU:Archived")}),
              (QStringList{QStringLiteral("AAA 100|0"), QStringLiteral("BBB 200|1")}));
    // The job's text is untouched by the archive.
    EXPECT_EQ(jobs(QStringLiteral("DIA:TruckRegNo1")), QStringList{QStringLiteral("Adams|BBB 200")});
    // A new job form, to see which trucks its lists offer.
    ui::globalRequest() = ui::Request::Insert;
    app::UpdateDIARY job(*data, false);
    ASSERT_TRUE(job.initialise());
    // All three truck lists leave out the archived BBB 200.
    for (const char* truckList : {"TRU:TRUCKREGNO", "DIA:TRUCKREGNO2", "DIA:TRUCKREGNO3"})
        EXPECT_EQ(offered(job, truckList), QStringList{QStringLiteral("AAA 100")}) << truckList;
    job.cancelForm();
}

TEST_F(FleetTest, ACrewOnlyPersonIsOfferedForCrewButNotAsADriver)
{
    addDriver(QStringLiteral("Ann"));
    addDriver(QStringLiteral("Carl"));
    addDriver(QStringLiteral("Gone"));
    // Carl may only crew and Gone is hidden.
    markDriver(QStringLiteral("Carl"), app::DRI::CrewOnly);
    markDriver(QStringLiteral("Gone"), app::DRI::Archived);
    app::BrowseDRIVER staff(*data);
    ASSERT_TRUE(staff.initialise());
    const QString mark = app::ResourceList::crewMark();
    // Carl's row carries the crew mark in the middle column; Gone is missing until hidden rows are
    // shown.
    EXPECT_EQ(shown(staff), (QStringList{QStringLiteral("Ann||"), QStringLiteral("Carl|") + mark + QStringLiteral("|")}));
    staff.showHiddenBox()->setChecked(true);
    EXPECT_EQ(shown(staff).last(), QStringLiteral("Gone|| (grey)"));

    // The alias picker offers crew-only Carl with Ann but not hidden Gone, and under a Select
    // request shows Select and hides Insert.
    app::SelectALIAS_DRIVER picker(*data);
    ui::globalRequest() = ui::Request::Select;
    ASSERT_TRUE(picker.initialise());
    EXPECT_EQ(shown(picker), (QStringList{QStringLiteral("Ann|"), QStringLiteral("Carl|")}));
    EXPECT_FALSE(picker.button(ui::Request::Select)->isHidden());
    EXPECT_TRUE(picker.button(ui::Request::Insert)->isHidden());
    picker.closeWindow();

    ui::globalRequest() = ui::Request::Insert;
    app::UpdateDIARY job(*data, false);
    ASSERT_TRUE(job.initialise());
    // All three driver lists of a job offer Ann only: Carl as crew-only and Gone as hidden are
    // both left out.
    for (const char* driverList : {"DRI:DRIVER", "DIA:DRIVER2", "DIA:DRIVER3"})
        EXPECT_EQ(offered(job, driverList), QStringList{QStringLiteral("Ann")}) << driverList;
    job.cancelForm();
}

TEST_F(FleetTest, RenamingADriverCarriesIntoDriverOneAndAbsencesOnly)
{
    addDriver(QStringLiteral("Dave"));
    // First has Dave as driver 1; Second has him as drivers 2 and 3 behind Ann.
    addJobDay(QStringLiteral("First"), kMonday, {}, {QStringLiteral("Dave")});
    addJobDay(QStringLiteral("Second"), kMonday, {}, {QStringLiteral("Ann"), QStringLiteral("Dave"), QStringLiteral("Dave")});
    {
        // A third job naming Dave only inside the free-text crew names.
        data::FILEMANAGER& m = open(app::diaryTable());
        m.rec().clear();
        ASSERT_EQ(m.prime(), Level::Benign);
        m.rec().setText(DIA::CustomerName, QStringLiteral("Third"));
        m.rec().setNum(DIA::Date, kMonday);
        m.rec().setText(DIA::CrewNames, QStringLiteral("Dave, Ann"));
        ASSERT_EQ(m.insert(), Level::Benign);
    }
    // Two absences for Dave, a three-day one and a one-day one.
    addAbsence(QStringLiteral("Dave"), kMonday, kMonday + 2);
    addAbsence(QStringLiteral("Dave"), kMonday + 10, kMonday + 10);

    app::BrowseDRIVER staff(*data);
    ASSERT_TRUE(staff.initialise());
    highlight(staff, QStringLiteral("Dave"));
    // The Change press will open Dave's form and save him as David.
    expectDriverForm(QStringLiteral("David"));
    staff.button(ui::Request::Change)->click();
    EXPECT_EQ(shown(staff), QStringList{QStringLiteral("David||")});

    // Only Driver1 of First follows the rename; Second's drivers 2 and 3 and Third's crew text
    // still read Dave.
    EXPECT_EQ(rows(app::diaryTable(), DIA::ByDiaryID,
                   {QStringLiteral("DIA:CustomerName"), QStringLiteral("DIA:Driver1"), QStringLiteral("DIA:Driver2"),
                    QStringLiteral("DIA:Driver3"), QStringLiteral("DIA:CrewNames")}),
              (QStringList{QStringLiteral("First|David|||"), QStringLiteral("Second|Ann|Dave|Dave|"),
                           QStringLiteral("Third||||Dave, Ann")}));
    // Both absences now name David.
    EXPECT_EQ(rows(app::absenceTable(), app::ABS::ByDriverFromDate, {QStringLiteral("ABS:Driver")}),
              (QStringList{QStringLiteral("David"), QStringLiteral("David")}));
}

TEST_F(FleetTest, DeletesFollowTheRestrictRuleOfTheFirstSlotOnly)
{
    addTruck(QStringLiteral("AAA 100"));
    addTruck(QStringLiteral("BBB 200"));
    addDriver(QStringLiteral("Dave"));
    // Adams holds AAA 100 as truck 1, BBB 200 as truck 2 and Dave as driver 1.
    addJobDay(QStringLiteral("Adams"), kMonday, {QStringLiteral("AAA 100"), QStringLiteral("BBB 200")},
              {QStringLiteral("Dave")});

    // Truck 2 of a job, truck 1 of none: deleted, the job keeps the text.
    {
        app::BrowseTRUCK fleet(*data);
        ASSERT_TRUE(fleet.initialise());
        highlight(fleet, QStringLiteral("BBB 200"));
        // Delete is chosen over Archive and then confirmed.
        expectRemove("UpdateTRUCKRemove", "Delete");
        script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
        fleet.button(ui::Request::Delete)->click();
        EXPECT_EQ(shown(fleet), QStringList{QStringLiteral("AAA 100|")});
    }
    EXPECT_EQ(jobs(QStringLiteral("DIA:TruckRegNo2")), QStringList{QStringLiteral("Adams|BBB 200")});

    // Driver 1 of a job: refused with the table named, nothing changes.
    addAbsence(QStringLiteral("Dave"), kMonday, kMonday);
    // The absence added just above must survive the refused delete as well as the job.
    app::BrowseDRIVER staff(*data);
    ASSERT_TRUE(staff.initialise());
    highlight(staff, QStringLiteral("Dave"));
    expectRemove("UpdateDRIVERRemove", "Delete");
    script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
    // The restrict rule on DIARY refuses the delete once it is confirmed.
    script->expectMessage(QStringLiteral("Referential Integrity Delete Error"), ButtonOk);
    staff.button(ui::Request::Delete)->click();
    // shown() lists the messages in order; the last is the integrity error, whose text names
    // DIARY.
    ASSERT_FALSE(script->shown().empty());
    EXPECT_TRUE(script->shown().back().message.text.contains(QStringLiteral("referenced from the file DIARY")))
        << script->shown().back().message.text.toStdString();
    // Dave, his absence and the job's driver 1 all remain.
    EXPECT_EQ(shown(staff), QStringList{QStringLiteral("Dave||")});
    EXPECT_EQ(rows(app::absenceTable(), app::ABS::ByDriverFromDate, {QStringLiteral("ABS:Driver")}),
              QStringList{QStringLiteral("Dave")});
    EXPECT_EQ(jobs(QStringLiteral("DIA:Driver1")), QStringList{QStringLiteral("Adams|Dave")});
}

TEST_F(FleetTest, ARenameOntoAnExistingNameIsRefused)
{
    addDriver(QStringLiteral("Ann"));
    addDriver(QStringLiteral("Dave"));
    addJobDay(QStringLiteral("Adams"), kMonday, {}, {QStringLiteral("Dave")});
    app::BrowseDRIVER staff(*data);
    ASSERT_TRUE(staff.initialise());
    highlight(staff, QStringLiteral("Dave"));
    // Captures this to queue further messages on the script from inside the form.
    script->expectDialog(QStringLiteral("UpdateDRIVER"), [this](QDialog& d) {
        auto& form = static_cast<app::ResourceForm&>(d);
        form.nameBox()->setText(QStringLiteral("Ann"));
        // A rename rewrites the jobs in the same transaction, so the key's refusal comes back
        // as the update's failure, naming the table.
        script->expectMessage(QStringLiteral("Record was not updated"), ButtonOk);
        form.okButton()->click();
        // The refused update leaves the form unwritten and still open for the cancel below.
        EXPECT_FALSE(form.written());
        const QString text = script->shown().back().message.text;
        EXPECT_TRUE(text.contains(QStringLiteral("Duplicate Key")) && text.contains(QStringLiteral("DRIVER")))
            << text.toStdString();
        // The typed name is an unsaved change, so cancelling asks and Yes drops it.
        script->expectMessage(QStringLiteral("Changes will be lost!"), ButtonYes);
        form.cancelForm();
        return d.result();
    });
    staff.button(ui::Request::Change)->click();
    // Both people keep their names and the job still names Dave.
    EXPECT_EQ(shown(staff), (QStringList{QStringLiteral("Ann||"), QStringLiteral("Dave||")}));
    EXPECT_EQ(jobs(QStringLiteral("DIA:Driver1")), QStringList{QStringLiteral("Adams|Dave")});
}

TEST_F(FleetTest, TheListRightsGateTheWindowAndItsButtons)
{
    addTruck(QStringLiteral("AAA 100"));
    // For each mask: whether the window opens, whether Insert, Change and Delete are enabled, and
    // whether View is shown.
    struct Case {
        quint32 mask;
        bool opens;
        bool change;
        bool viewShown;
    };
    // Without Change the edit buttons are disabled, without View its button is hidden, and without
    // Access the window does not open at all.
    const Case cases[] = {
        {ui::RightAccess | ui::RightChange | ui::RightView, true, true, true},
        {ui::RightAccess | ui::RightView, true, false, true},
        {ui::RightAccess | ui::RightChange, true, true, false},
        {ui::RightChange | ui::RightView, false, false, false},
    };
    for (const Case& c : cases) {
        rights->mask = c.mask;
        // Counters cleared so each case is judged on its own calls.
        rights->restricted = 0;
        rights->asked.clear();
        app::BrowseTRUCK fleet(*data);
        if (!c.opens) {
            // run reports Cancelled both as its return and in the global response, and the refusal
            // is shown once.
            EXPECT_EQ(fleet.run(), ui::Response::Cancelled);
            EXPECT_EQ(ui::globalResponse(), ui::Response::Cancelled);
            EXPECT_EQ(rights->restricted, 1);
            continue;
        }
        ASSERT_TRUE(fleet.initialise());
        // The first right asked about is the list's own item name.
        EXPECT_EQ(rights->asked.value(0), QStringLiteral("Truck List"));
        for (auto r : {ui::Request::Insert, ui::Request::Change, ui::Request::Delete})
            EXPECT_EQ(fleet.button(r)->isEnabled(), c.change) << c.mask;
        EXPECT_EQ(!fleet.button(ui::Request::View)->isHidden(), c.viewShown) << c.mask;
        // A press that reaches a disabled button anyway opens nothing (the script has no form).
        if (!c.change)
            fleet.ask(ui::Request::Change);
    }
    // Access alone: the driver list opens with Insert disabled.
    rights->mask = ui::RightAccess;
    app::BrowseDRIVER staff(*data);
    ASSERT_TRUE(staff.initialise());
    EXPECT_EQ(rights->asked.last(), QStringLiteral("Driver List"));
    EXPECT_FALSE(staff.button(ui::Request::Insert)->isEnabled());
    // Ctrl+F8 opens the rights editor on the list's three rights, in the library's 32 slots.
    QTest::keyClick(staff.view(), Qt::Key_F8, Qt::ControlModifier);
    // Three names and 29 empty slots make 32; the string carries 31 bars, 2 between the names and
    // 29 after.
    EXPECT_EQ(rights->editors, QStringList{QStringLiteral("Driver List=Access|Change|View") + QString(29, QLatin1Char('|'))});
}

TEST_F(FleetTest, ARowsTipShowsTheNextThreeBookingsFromToday)
{
    // Real today, since the tips count from the current date, not the globals' kMonday.
    const int today = store::dayNumber(QDate::currentDate());
    addTruck(QStringLiteral("AAA 100"));
    addTruck(QStringLiteral("BBB 200"));
    addDriver(QStringLiteral("Dave"));
    // AAA 100 is truck 1 on yesterday, today, +2, +9 and +20, and truck 2 on +1; Dave is driver 1
    // on yesterday and +2. The jobs are added out of date order.
    addJobDay(QStringLiteral("Past"), today - 1, {QStringLiteral("AAA 100")}, {QStringLiteral("Dave")});
    addJobDay(QStringLiteral("Later"), today + 9, {QStringLiteral("AAA 100")}, {});
    addJobDay(QStringLiteral("Today"), today, {QStringLiteral("AAA 100")}, {});
    addJobDay(QStringLiteral("Second slot"), today + 1, {QStringLiteral("BBB 200"), QStringLiteral("AAA 100")}, {});
    addJobDay(QStringLiteral("Soon"), today + 2, {QStringLiteral("AAA 100")}, {QStringLiteral("Dave")});
    addJobDay(QStringLiteral("Last"), today + 20, {QStringLiteral("AAA 100")}, {});

    // The tooltip text of a row's first cell, through the window's model.
    auto tip = [](ui::ListWindow& w, int row) {
        return w.model().data(w.model().index(row, 0), Qt::ToolTipRole).toString();
    };
    // One booking as the short date, two spaces and the customer.
    auto line = [](int day, const char* customer) {
        return app::shortDateText(day) + QStringLiteral("  ") + QString::fromLatin1(customer);
    };
    app::BrowseTRUCK fleet(*data);
    ASSERT_TRUE(fleet.initialise());
    // AAA 100: yesterday is dropped, the +1 job has it only in slot 2, and of +0, +2, +9 and +20
    // the three earliest are shown in date order.
    EXPECT_EQ(tip(fleet, 0), QStringList({line(today, "Today"), line(today + 2, "Soon"), line(today + 9, "Later")}).join('\n'));
    // BBB 200 is truck 1 only on the +1 job.
    EXPECT_EQ(tip(fleet, 1), line(today + 1, "Second slot"));

    app::BrowseDRIVER staff(*data);
    ASSERT_TRUE(staff.initialise());
    // Dave's booking yesterday is before today, leaving only +2.
    EXPECT_EQ(tip(staff, 0), line(today + 2, "Soon"));
    // A name with no bookings from today gets a fixed line.
    EXPECT_EQ(staff.nextBookings(QStringLiteral("Nobody"), today), QStringLiteral("No bookings from today"));
}

}  // namespace

// Another station renames a person while this one has them open in the form.
HAL_TEST_CHILD(RenameDriver)
{
    // Runs in a separate process with its own Station; args are the old name and the new one. Exit
    // codes 2, 3 and 4 mark a failed open, no such person and a refused update; 0 means renamed.
    Station station;
    data::RELATIONMANAGER& rm = station.data->relate(app::driverTable());
    data::FILEMANAGER& m = rm.file();
    if (m.open() != Level::Benign)
        return 2;
    m.rec().clear();
    m.rec().setText(app::DRI::Driver, args.value(0));
    // Looks the person up by the ByDriver key filled in just above.
    if (m.fetch(app::DRI::ByDriver) != Level::Benign)
        return 3;
    m.rec().setText(app::DRI::Driver, args.value(1));
    // The update goes through the relation manager, which the parent test shows carries the new
    // name into the job's Driver1.
    const bool ok = rm.update() == Level::Benign;
    m.close();
    return ok ? 0 : 4;
}

namespace {

TEST_F(FleetTest, AnotherStationsRenameWhileThePersonIsOpenEndsInTheChangedRecordPath)
{
    addDriver(QStringLiteral("Dave"));
    addJobDay(QStringLiteral("Adams"), kMonday, {}, {QStringLiteral("Dave")});
    app::BrowseDRIVER staff(*data);
    ASSERT_TRUE(staff.initialise());
    highlight(staff, QStringLiteral("Dave"));
    script->expectDialog(QStringLiteral("UpdateDRIVER"), [this](QDialog& d) {
        auto& form = static_cast<app::ResourceForm&>(d);
        // The rename runs in a child process while this form still holds Dave as it was read.
        auto child = startChild(QStringLiteral("RenameDriver"), {QStringLiteral("Dave"), QStringLiteral("Davey")});
        EXPECT_TRUE(child->waitForFinished(30000));
        // A nonzero code is one of the child's failure exits; its stderr is printed with it.
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
        form.commentBox()->setPlainText(QStringLiteral("Nights only"));
        // This station's copy is now out of date, so the first OK is refused with this message.
        script->expectMessage(QStringLiteral("Record Was Not Updated"), ButtonOk);
        form.okButton()->click();
        EXPECT_NE(form.response(), ui::Response::Completed);
        // The other station's name is on screen now; OK stores the comment with it.
        EXPECT_EQ(form.nameBox()->text().trimmed(), QStringLiteral("Davey"));
        // The comment is set again before the second OK, so it is stored whatever the reload left
        // in the box.
        form.commentBox()->setPlainText(QStringLiteral("Nights only"));
        form.okButton()->click();
        EXPECT_EQ(form.response(), ui::Response::Completed);
        return d.result();
    });
    staff.button(ui::Request::Change)->click();
    // One record only: the other station's name with this station's comment.
    EXPECT_EQ(rows(app::driverTable(), app::DRI::ByDriver, {QStringLiteral("DRI:Driver"), QStringLiteral("DRI:Comment")}),
              QStringList{QStringLiteral("Davey|Nights only")});
    // The job follows the child's rename.
    EXPECT_EQ(jobs(QStringLiteral("DIA:Driver1")), QStringList{QStringLiteral("Adams|Davey")});
}

}  // namespace
