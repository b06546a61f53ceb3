// The day, job and warehouse sheets, run from the main window's "Print..." choice, its Reports
// menu and the job form's "Print Job", read back from the PDF their preview saves.
#include "SheetsFixture.h"
#include "jobform/UpdateDIARY.h"
#include "reports/DaySheet.h"
#include "reports/JobSheet.h"
#include "reports/SelectDateRange.h"
#include "reports/WarehouseSheet.h"
#include "startup/Globals.h"
#include "ui/WindowPlacement.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

using namespace hal;
using namespace hal::test;
using app::BrowseDIARY;

namespace {

class DiarySheetsTest : public SheetsTest {
protected:
    // "Print..." then "Day", saved as PDF; the PDF's text.
    QString printDay()
    {
        // The save answer is queued before the choice is triggered, so the preview that Day opens
        // is saved to pdfPath().
        expectSheetSavedAsPdf();
        // The popup menu is wrapped in a unique_ptr, which deletes it when the helper returns.
        const std::unique_ptr<QMenu> menu(window->printPopup());
        QAction* day = popupAction(*menu, "PrintDay");
        EXPECT_TRUE(day && day->isEnabled());
        day->trigger();
        // scriptDone confirms that every queued window was shown and answered, so the preview
        // really was saved.
        EXPECT_TRUE(script->scriptDone()) << script->problems().toStdString();
        return pdfText(pdfPath());
    }
};

TEST_F(DiarySheetsTest, ClashesTabPrintsExactlyTheJobsSharingATruck)
{
    // Adams and Brown share YX11 AAA on Monday, Brown in his third truck slot after a blank
    // second. Clark's truck is his own, and Dunn uses the shared truck on Tuesday, so only Adams
    // and Brown clash.
    addJob(QStringLiteral("Adams"), monday, QStringLiteral("Removal"), trucks({QStringLiteral("YX11 AAA")}));
    addJob(QStringLiteral("Brown"), monday, QStringLiteral("Pack Up"),
           trucks({QStringLiteral("YX22 BBB"), QString(), QStringLiteral("YX11 AAA")}));
    addJob(QStringLiteral("Clark"), monday, QStringLiteral("Removal"), trucks({QStringLiteral("YX33 CCC")}));
    addJob(QStringLiteral("Dunn"), monday + 1, QStringLiteral("Removal"), trucks({QStringLiteral("YX11 AAA")}));
    openWindow(monday);
    window->selectTab(BrowseDIARY::TabClashes);

    const QString text = printDay();
    EXPECT_TRUE(text.contains(QStringLiteral("Diary for Monday 2 Mar 2026 (Clashes)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Adams")));
    EXPECT_TRUE(text.contains(QStringLiteral("Brown")));
    EXPECT_FALSE(text.contains(QStringLiteral("Clark")));
    EXPECT_FALSE(text.contains(QStringLiteral("Dunn")));
    // Grouped by type: the pack-up before the removal.
    EXPECT_LT(text.indexOf(QStringLiteral("Brown")), text.indexOf(QStringLiteral("Adams")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Printed: ")));
    EXPECT_TRUE(text.contains(app::globals().productName + QStringLiteral(" v.") + app::globals().version));
}

TEST_F(DiarySheetsTest, StorageOnlyOnTheAllTabPrintsOnlyStorageJobsWithTicksAndWrappedAddresses)
{
    // Box 3's short caption is set to "Pd" so its tick can be found in the printed text.
    presetOptions([](store::Record& r) { r.setText(app::OPT::checkboxShort(3), QStringLiteral("Pd")); });
    // The address holds more than a line's worth of text plus CR LF breaks. Every part must show
    // up, which proves long lines wrap rather than being cut.
    const QString longAddress = QStringLiteral("Flat 12, The Old Granary, Riverside Industrial Estate, Lower Mill "
                                               "Lane\r\nLittle Hadham\r\nHertfordshire SG11 2XY");
    addJob(QStringLiteral("Adams"), monday, QStringLiteral("Removal"), [&](store::Record& r) {
        storage(r);
        r.setText(app::DIA::LoadingAddress, longAddress);
        r.setNum(app::DIA::checkbox(3), 1);
    });
    addJob(QStringLiteral("Brown"), monday, QStringLiteral("Box Run"));
    openWindow(monday);
    // Storage Only on the All tab keeps Adams, who was made a storage job, and drops Brown's box
    // run. The title gains " - Storage Only".
    window->storageOnlyBox()->setChecked(true);

    const QString text = printDay();
    EXPECT_TRUE(text.contains(QStringLiteral("Diary for Monday 2 Mar 2026 (All entries) - Storage Only")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Adams")));
    EXPECT_FALSE(text.contains(QStringLiteral("Brown")));
    EXPECT_TRUE(text.contains(QStringLiteral("[S]")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pd")));  // the short caption of box 3
    // The whole address is there, over several lines: wrapped, not cut.
    for (const char* part : {"Flat 12, The Old", "Lower Mill", "Little Hadham", "Hertfordshire SG11 2XY"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part;
}

TEST_F(DiarySheetsTest, AUserTypeTabPrintsTheTabNameInTheTitle)
{
    presetOptions([](store::Record& r) {
        r.setText(app::OPT::UserType1, QStringLiteral("Shuttle"));
        r.setText(app::OPT::UserType1TabName, QStringLiteral("Shuttle Runs"));
    });
    addJob(QStringLiteral("Adams"), monday, QStringLiteral("Shuttle"));
    addJob(QStringLiteral("Brown"), monday, QStringLiteral("Removal"));
    openWindow(monday);
    // The user tab's title comes from its tab name in the options, "Shuttle Runs", not from the
    // type "Shuttle".
    window->selectTab(BrowseDIARY::TabUser1);

    const QString text = printDay();
    EXPECT_TRUE(text.contains(QStringLiteral("Diary for Monday 2 Mar 2026 (Shuttle Runs)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Adams")));
    EXPECT_FALSE(text.contains(QStringLiteral("Brown")));
}

TEST_F(DiarySheetsTest, DaySheetTitleByType)
{
    app::Globals g;
    // User type 2 is blank and type 3, "Piano", has no tab name; together they cover both
    // fallbacks in the table below.
    g.userTypes = {QStringLiteral("Shuttle"), QString(), QStringLiteral("Piano")};
    g.userTypeTabNames = {QStringLiteral("Shuttles"), QString(), QString()};
    const struct {
        const char* type;
        bool storageOnly;
        const char* suffix;
    } cases[] = {
        {"All", false, " (All entries)"},
        {"Box Run", false, " (Box Runs)"},
        {"Pack Up", true, " (Pack Ups) - Storage Only"},
        {"Removal", false, " (Removals)"},
        {"Shuttle", false, " (Shuttles)"},
        {"Piano", false, " (Piano)"},  // no tab name: the type
        {"Clash", false, " (Clashes)"},
        {"Other", false, ""},
        {"", true, " - Storage Only"},  // a blank type matches no blank user type
    };
    // Built-in types map to plural names and a user type to its tab name, or to the type when it
    // has none. "Other" gets no suffix, and storageOnly appends " - Storage Only".
    for (const auto& c : cases)
        EXPECT_EQ(app::daySheetTitle(monday, QString::fromLatin1(c.type), g, c.storageOnly),
                  QStringLiteral("Diary for Monday 2 Mar 2026") + QString::fromLatin1(c.suffix))
            << c.type;
    g.userTypes[0] = QStringLiteral("Long");
    // "Diary for Monday 2 Mar 2026 (" is 29 characters. Adding 90 x's and the storage suffix goes
    // well past 100, so the title must be cut to exactly 100.
    g.userTypeTabNames[0] = QString(90, QLatin1Char('x'));
    EXPECT_EQ(app::daySheetTitle(monday, QStringLiteral("Long"), g, true).size(), 100);
}

TEST_F(DiarySheetsTest, JobFormPrintsTheJobSheetWithItsTitleCleanedAndAnEmptyDepotTime)
{
    presetOptions([](store::Record& r) { r.setText(app::OPT::checkboxLong(2), QStringLiteral("Deposit received")); });
    // The newline in the name must print as a space ("Mr Jones"). A depot time of 0 prints only
    // its label, and a site time of 9:00 prints as "9:00AM".
    addJob(QStringLiteral("Mr\nJones"), monday, QStringLiteral("Removal"), [](store::Record& r) {
        r.setText(app::DIA::Reference, QStringLiteral("R-77"));
        r.setNum(app::DIA::DepotTime, 0);
        r.setNum(app::DIA::SiteTime, store::timeNumber(9, 0));
        r.setNum(app::DIA::checkbox(2), 1);
        r.setNum(app::DIA::CrewNumber, 0);
        r.setText(app::DIA::TruckRegNo2, QStringLiteral("YX22 BBB"));
    });
    openWindow(monday);

    // "Print Job" in the job form opened on the job.
    script->expectDialog(QStringLiteral("UpdateDIARY"), [this](QDialog& d) {
        auto& form = static_cast<app::UpdateDIARY&>(d);
        QPushButton* print = form.control<QPushButton>("BUTTON6");
        EXPECT_TRUE(print && print->isEnabled());
        expectSheetSavedAsPdf();
        if (print)
            print->click();
        form.cancelButton()->click();
        return d.result();
    });
    // Change opens the form on the highlighted job, the only one that day.
    window->button(QStringLiteral("Change"))->click();
    ASSERT_TRUE(script->scriptDone()) << script->problems().toStdString();

    const QString text = pdfText(pdfPath());
    EXPECT_TRUE(text.contains(QStringLiteral("Job Sheet for 02/03/2026 - Mr Jones - Ref: R-77"))) << text.toStdString();
    const QStringList depot = linesWith(text, QStringLiteral("Depot:"));
    ASSERT_EQ(depot.size(), 1);
    // Digit, colon and two digits would match any printed time, so a line without that pattern
    // carries the label alone.
    EXPECT_FALSE(depot[0].contains(QRegularExpression(QStringLiteral("\\d:\\d\\d"))));  // label, no value
    const QStringList site = linesWith(text, QStringLiteral("Site:"));
    ASSERT_EQ(site.size(), 1);
    EXPECT_TRUE(site[0].contains(QStringLiteral("9:00AM")));
    EXPECT_TRUE(text.contains(QStringLiteral("Deposit received")));
    EXPECT_TRUE(text.contains(QStringLiteral("YX22 BBB")));
    // The job was not made a storage job, so no "[STORAGE]" marker may appear.
    EXPECT_FALSE(text.contains(QStringLiteral("[STORAGE]")));

    // A job being added has nothing stored to print yet.
    script->expectDialog(QStringLiteral("UpdateDIARY"), [](QDialog& d) {
        auto& form = static_cast<app::UpdateDIARY&>(d);
        EXPECT_FALSE(form.control<QPushButton>("BUTTON6")->isEnabled());
        form.cancelButton()->click();
        return d.result();
    });
    // Insert opens the form on a new job, whose print button must be disabled.
    window->button(QStringLiteral("Insert"))->click();
    EXPECT_TRUE(script->scriptDone()) << script->problems().toStdString();
}

TEST_F(DiarySheetsTest, JobSheetTitleTurnsControlAndHighCharactersIntoSpaces)
{
    store::Record r(&app::diaryTable());
    r.setNum(app::DIA::Date, monday);
    r.setText(app::DIA::CustomerName, QStringLiteral("M\u00fcller\r\nand Sons"));
    r.setText(app::DIA::Reference, QStringLiteral("A\tB"));
    // CR, LF, tab and the non-ASCII ü each become a space. So CR LF gives two spaces in "M ller
    // and Sons".
    EXPECT_EQ(app::jobSheetTitle(r), QStringLiteral("Job Sheet for 02/03/2026 - M ller  and Sons - Ref: A B"));
    r.setNum(app::DIA::Date, 0);
    r.setText(app::DIA::CustomerName, QString(120, QLatin1Char('z')));
    // A zero date prints as nothing, leaving "for  - ". With a 120-character name, the title keeps
    // only its first 100 characters.
    EXPECT_EQ(app::jobSheetTitle(r), (QStringLiteral("Job Sheet for  - ") + QString(120, QLatin1Char('z'))).left(100));
}

TEST_F(DiarySheetsTest, SingleJobFromThePrintChoicePrintsTheHighlightedJobOnly)
{
    addJob(QStringLiteral("Adams"), monday, QStringLiteral("Removal"), storage);
    addJob(QStringLiteral("Brown"), monday, QStringLiteral("Removal"));
    openWindow(monday);
    // Choice 2 highlights Brown, the second row; the Job choice prints only that job.
    window->dayRows().setChoice(2);
    expectSheetSavedAsPdf();
    const std::unique_ptr<QMenu> menu(window->printPopup());
    popupAction(*menu, "PrintJob")->trigger();
    const QString text = pdfText(pdfPath());
    EXPECT_TRUE(text.contains(QStringLiteral("Job Sheet for 02/03/2026 - Brown - Ref:"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Adams")));
}

TEST_F(DiarySheetsTest, WarehouseSheetCancelledRangeCoversTheWeekFromTheDayShown)
{
    addJob(QStringLiteral("Adams"), monday + 6, QStringLiteral("Removal"), storage);
    addJob(QStringLiteral("Brown"), monday + 7, QStringLiteral("Removal"), storage);
    addJob(QStringLiteral("Clark"), monday + 1, QStringLiteral("Removal"));
    addJob(QStringLiteral("Early"), monday - 1, QStringLiteral("Removal"), storage);
    openWindow(monday);
    // The range window proposes Monday to Monday + 6, a week from the day shown. Cancelling drops
    // the changed start and keeps that week.
    script->expectDialog(QStringLiteral("SelectDateRange"), [this](QDialog& d) {
        auto& range = static_cast<app::SelectDateRange&>(d);
        EXPECT_EQ(range.fromDate(), monday);
        EXPECT_EQ(range.toDate(), monday + 6);
        range.startEdit()->setDate(QDate(2026, 1, 1));  // changed, then cancelled
        range.button(QStringLiteral("Cancel"))->click();
        return d.result();
    });
    expectSheetSavedAsPdf();
    reportsAction("PrintWarehouseMenu")->trigger();

    const QString text = pdfText(pdfPath());
    EXPECT_TRUE(text.contains(QStringLiteral("Warehouse Sheet for Mon 02/03/2026 - Sun 08/03/2026")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Adams")));
    // Brown falls on Monday + 7, one day past the week's end.
    EXPECT_FALSE(text.contains(QStringLiteral("Brown")));  // a day after the week
    EXPECT_FALSE(text.contains(QStringLiteral("Clark")));  // not in storage
    EXPECT_FALSE(text.contains(QStringLiteral("Early")));
}

TEST_F(DiarySheetsTest, WarehouseSheetForAWeekWithoutStorageSaysNoRecordsAndShowsNoPreview)
{
    addJob(QStringLiteral("Clark"), monday + 1, QStringLiteral("Removal"));
    openWindow(monday);
    script->expectDialog(QStringLiteral("SelectDateRange"), [](QDialog& d) {
        // OK accepts the proposed week. Clark is in it but not in storage, so the progress window
        // runs to its end without finding a record.
        d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return d.result();
    });
    script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& d) {
        dynamic_cast<report::ProgressWindow&>(d).runToEnd();
        return d.result();
    });
    script->expectMessage(QStringLiteral("No Records"), ButtonOk);
    const std::unique_ptr<QMenu> menu(window->printPopup());
    popupAction(*menu, "PrintWarehouse")->trigger();
    EXPECT_TRUE(script->scriptDone());

    // An empty day has nothing to read at all: the message comes before any progress window.
    script->expectMessage(QStringLiteral("No Records"), ButtonOk);
    // Twenty days on, the day has no jobs. "No Records" must come without any progress window
    // having been scripted.
    window->setDate(monday + 20);
    reportsAction("PrintDayMenu")->trigger();
}

TEST_F(DiarySheetsTest, CancelInTheProgressWindowPrintsNothingAndItsPlaceIsKeptUnderTheSheetsName)
{
    addJob(QStringLiteral("Adams"), monday, QStringLiteral("Removal"));
    openWindow(monday);
    int placedX = -1;
    script->expectDialog(QStringLiteral("ProgressWindow"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Report DIARY"));
        auto& progress = dynamic_cast<report::ProgressWindow&>(d);
        EXPECT_EQ(progress.cancelButton()->toolTip(), QStringLiteral("Cancel Report"));
        // The window is moved before Cancel. normalGeometry records where it was placed, to
        // compare with the XPos saved under "DaySheet".
        progress.move(123, 45);
        placedX = progress.normalGeometry().x();
        progress.cancelButton()->click();
        return d.result();
    });
    reportsAction("PrintDayMenu")->trigger();  // no preview is scripted: none may open
    EXPECT_TRUE(script->scriptDone());
    EXPECT_EQ(ui::programSettings().read(QStringLiteral("DaySheet"), QStringLiteral("XPos")), QString::number(placedX));
    // An x above 100 shows that the move to 123 took effect.
    EXPECT_GT(placedX, 100);
}

TEST_F(DiarySheetsTest, DateRangeWindowProposesAMonthAndKeepsTheEndAfterTheStart)
{
    using R = app::SelectDateRange;
    auto day = [](int y, int m, int d) { return store::dayNumber(QDate(y, m, d)); };
    // The day after the same day of the month before; a month of 0 is December, a day past
    // the month's end runs on.
    EXPECT_EQ(R::initialRange(0, 0, day(2026, 3, 15)), std::pair(day(2026, 2, 16), day(2026, 3, 15)));
    // The start is the day after the same date a month earlier. For 10 Jan the month before is
    // month 0, read as December 2025, so the start is 11 Dec 2025.
    EXPECT_EQ(R::initialRange(0, day(2026, 1, 10), 1), std::pair(day(2025, 12, 11), day(2026, 1, 10)));
    // For 31 Mar the start would be 32 Feb 2026. February has 28 days, so the date runs on to 4
    // Mar.
    EXPECT_EQ(R::initialRange(0, day(2026, 3, 31), 1), std::pair(day(2026, 3, 4), day(2026, 3, 31)));
    // A non-zero start is kept as given, together with the given end.
    EXPECT_EQ(R::initialRange(day(2026, 1, 2), day(2026, 1, 5), 1), std::pair(day(2026, 1, 2), day(2026, 1, 5)));

    R range(day(2026, 3, 2), day(2026, 3, 8), false);
    range.startEdit()->setDate(QDate(2026, 3, 20));
    // Finishing an edit with the start after the end moves the end up to the start, 20 Mar here.
    emit range.startEdit()->editingFinished();
    EXPECT_EQ(range.toDate(), day(2026, 3, 20));
}

}  // namespace
