// The fleet, staff and absence windows as the program wires them into the main window and the
// job form: a fresh data folder, the first user, the login, the Data menu, the absence list's
// buttons, the crew picker and the drop lists' add/amend entry.
#include "../diary/SessionFixture.h"
#include "diary/BrowseDIARY.h"
#include "jobform/InstallJobForm.h"
#include "jobform/SpanDays.h"
#include "jobform/UpdateDIARY.h"
#include "resources/InstallResources.h"
#include "resources/ResourceForm.h"
#include "resources/SelectALIAS_DRIVER.h"
#include "resources/UpdateABSENCE.h"
#include "store/DayNumbers.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace hal;
using namespace hal::test;

namespace {

// Day number of the date that the seeded jobs and absences use. Each test moves the main window to
// this day, so the day's absence list and clash checks read those records.
const int kThursday = store::dayNumber(QDate(2026, 3, 5));

// Each test seeds its records through the MainWindowTest helpers before openMainWindow runs, so
// the window reads them when it first loads the day.
class ResourcesEndToEndTest : public MainWindowTest {
protected:
    // The steps run in a fixed order. The security file must be missing so the first-user flow
    // runs, then the login is scripted. The job form and resources are installed before
    // openWindow, so their buttons and Data menu actions already exist when the window opens.
    void openMainWindow()
    {
        ASSERT_TRUE(app::securityFileMissing());
        expectFirstUser();
        expectLogin(QStringLiteral("FAY"), QStringLiteral("FAY"));
        window = std::make_unique<app::BrowseDIARY>(*data);
        // A no-op replaces endProgram, so any request to end the program during a test does
        // nothing.
        window->endProgram = [] {};
        app::installJobForm(*window, *data);
        app::installResources(*window, *data);
        ASSERT_TRUE(window->openWindow());
        window->show();
        // The date is set last, after openWindow, so the day's lists and clash checks are filled
        // from the seeded records.
        window->setDate(kThursday);
    }
    // Scans the list's rows for the first whose column 0 equals first. setChoice counts from 1, so
    // row index 0 becomes choice 1. If no row matches, the test is marked failed and carries on.
    static void pickRow(ui::ListWindow& list, const QString& first)
    {
        for (size_t i = 0; i < list.list().rows().size(); ++i)
            if (list.list().rows()[i].values.value(0) == first) {
                list.list().setChoice(int(i) + 1);
                return;
            }
        ADD_FAILURE() << "no row " << first.toStdString();
    }
};

// Ann is booked on the Thursday job. An absence for her that day marks her absent and raises a
// clash. Moving the absence to Friday removes both.
TEST_F(ResourcesEndToEndTest, TheMainWindowsAbsenceButtonsAndDataMenuOpenTheWindowsAndTheDayFollows)
{
    addDriver(QStringLiteral("Ann"));
    addJobDay(QStringLiteral("Adams"), kThursday, {}, {QStringLiteral("Ann")});
    openMainWindow();
    // Clash checks look drivers up by the name fitted to 20 characters as UTF-8, so the key is
    // built the same way here.
    const QByteArray ann = store::fitText(QStringLiteral("Ann"), 20).toUtf8();
    ASSERT_NE(window->clashChecks().findDriver(ann), nullptr);
    EXPECT_FALSE(window->clashChecks().findDriver(ann)->isAbsent);

    ASSERT_TRUE(window->button(QStringLiteral("AbsenceInsert"))->isEnabled());
    script->expectDialog(QStringLiteral("UpdateABSENCE"), [](QDialog& d) {
        auto& form = static_cast<app::UpdateABSENCE&>(d);
        // An inserted absence starts on the window's current day.
        EXPECT_EQ(store::dayNumber(form.fromDate()->date()), kThursday);
        form.driverList()->setCurrentIndex(form.driverList()->findText(QStringLiteral("Ann")));
        form.okButton()->click();
        return d.result();
    });
    window->button(QStringLiteral("AbsenceInsert"))->click();
    // Only the new absence is listed for Thursday.
    ASSERT_EQ(window->absenceRows().rows().size(), 1u);
    ASSERT_NE(window->clashChecks().findDriver(ann), nullptr);
    EXPECT_TRUE(window->clashChecks().findDriver(ann)->isAbsent);
    EXPECT_TRUE(window->clashChecks().clashFound());

    // Open on the main window's absence: moved to the next day, it leaves Thursday's list.
    window->absencePane().list().setChoice(1);
    script->expectDialog(QStringLiteral("UpdateABSENCE"), [](QDialog& d) {
        auto& form = static_cast<app::UpdateABSENCE&>(d);
        // The Change button opens the same form, titled for amending the selected row.
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Amend Record"));
        form.fromDate()->setDate(store::dateOfDay(kThursday + 1));
        form.okButton()->click();
        return d.result();
    });
    window->button(QStringLiteral("AbsenceChange"))->click();
    // The absence now starts the next day, so Thursday's list is empty and Ann no longer clashes.
    EXPECT_TRUE(window->absenceRows().rows().empty());
    EXPECT_FALSE(window->clashChecks().clashFound());

    // The Data menu's truck list adds a truck; the day is read again afterwards.
    QAction* trucks = window->action(QStringLiteral("Trucks"));
    ASSERT_NE(trucks, nullptr);
    EXPECT_TRUE(window->dataMenu()->actions().contains(trucks));
    // The handlers are nested. The truck form's handler is queued inside the list's handler before
    // Insert is clicked, because that form opens while the list dialog is still running.
    script->expectDialog(QStringLiteral("BrowseTRUCK"), [this](QDialog& d) {
        auto& list = static_cast<ui::ListWindow&>(d);
        script->expectDialog(QStringLiteral("UpdateTRUCK"), [](QDialog& f) {
            auto& form = static_cast<app::ResourceForm&>(f);
            form.nameBox()->setText(QStringLiteral("NEW 100"));
            form.okButton()->click();
            return f.result();
        });
        list.button(ui::Request::Insert)->click();
        list.closeButton()->click();
        return d.result();
    });
    trucks->trigger();
    // Read by the registration key, the truck table holds only the truck just added.
    EXPECT_EQ(rows(app::truckTable(), app::TRU::ByTruckRegNo, {QStringLiteral("TRU:TruckRegNo")}),
              QStringList{QStringLiteral("NEW 100")});
    // The absence list and the staff list are also registered as named actions.
    for (const char* name : {"AbsenceList", "Drivers"})
        EXPECT_NE(window->action(QString::fromLatin1(name)), nullptr) << name;
}

// Carl is marked CrewOnly, yet he is still offered in the crew picker. A driver added from the job
// form's second driver list is saved to both the diary row and the driver table.
TEST_F(ResourcesEndToEndTest, TheJobFormPicksCrewFromTheStaffAndAddsADriverFromItsList)
{
    addDriver(QStringLiteral("Ann"));
    addDriver(QStringLiteral("Carl"));
    markDriver(QStringLiteral("Carl"), app::DRI::CrewOnly);
    openMainWindow();
    script->expectDialog(QStringLiteral("UpdateDIARY"), [this](QDialog& d) {
        auto& form = static_cast<app::UpdateDIARY&>(d);
        form.control<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Adams"));
        script->expectDialog(QStringLiteral("SelectALIAS_DRIVER"), [](QDialog& s) {
            auto& picker = static_cast<ui::ListWindow&>(s);
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select from Drivers"));
            pickRow(picker, QStringLiteral("Carl"));
            picker.button(ui::Request::Select)->click();
            return s.result();
        });
        form.control<QPushButton>("CHOOSECREWBUTTON")->click();
        // The crew field stores each picked name with a leading space and a trailing comma.
        EXPECT_EQ(form.control<QLineEdit>("DIA:CREWNAMES")->text(), QStringLiteral(" Carl,"));

        // The second driver list adds a person, whose name the list then shows.
        script->expectDialog(QStringLiteral("UpdateDRIVER"), [](QDialog& f) {
            auto& person = static_cast<app::ResourceForm&>(f);
            EXPECT_EQ(person.windowTitle(), QStringLiteral("Record Will Be Added"));
            person.nameBox()->setText(QStringLiteral("Zed"));
            person.okButton()->click();
            return f.result();
        });
        // The add/amend action is named after its combo with ":Edit" appended. The null check
        // turns a missing action into a failed expectation rather than a crash.
        QAction* edit = form.findChild<QAction*>(QStringLiteral("DIA:DRIVER2:Edit"));
        EXPECT_NE(edit, nullptr);
        if (edit)
            edit->trigger();
        EXPECT_EQ(form.control<QComboBox>("DIA:DRIVER2")->currentText(), QStringLiteral("Zed"));
        // The new driver is also offered in the other driver combo on the form.
        EXPECT_GE(form.control<QComboBox>("DRI:DRIVER")->findText(QStringLiteral("Zed")), 0);

        // Clicking OK on the job form opens SpanDays, so its handler is queued before the click.
        script->expectDialog(QStringLiteral("SpanDays"), [](QDialog& s) {
            s.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return s.result();
        });
        form.okButton()->click();
        return d.result();
    });
    window->button(QStringLiteral("Insert"))->click();
    // One diary row results, with the three fields joined by "|".
    EXPECT_EQ(
        rows(app::diaryTable(), app::DIA::ByDiaryID,
             {QStringLiteral("DIA:CustomerName"), QStringLiteral("DIA:Driver2"), QStringLiteral("DIA:CrewNames")}),
        QStringList{QStringLiteral("Adams|Zed| Carl,")});
    // The driver table, read in ByDriver order, now holds Zed after the two seeded drivers.
    EXPECT_EQ(rows(app::driverTable(), app::DRI::ByDriver, {QStringLiteral("DRI:Driver")}),
              (QStringList{QStringLiteral("Ann"), QStringLiteral("Carl"), QStringLiteral("Zed")}));
}

}  // namespace
