// The archive as the main window offers it: "&Archive Jobs..." takes the day's job out of the
// day list, and the archive area opens "Archived Jobs", whose Restore brings it back to the day.
#include "../diary/SessionFixture.h"
#include "archive/BrowseARCHIVE.h"
#include "archive/EndDateWindow.h"
#include "diary/BrowseDIARY.h"
#include "report/RecordProcess.h"
#include "store/DayNumbers.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

using namespace hal;
using namespace hal::test;

namespace {

const int kThursday = store::dayNumber(QDate(2026, 3, 5));

class ArchiveMenu : public MainWindowTest {};

TEST_F(ArchiveMenu, ArchiveJobsEmptiesTheDayAndArchivedJobsRestoresIt)
{
    // The job-day is booked before login; with no security file, first-user setup runs ahead of
    // the login.
    addJobDay(QStringLiteral("Adams"), kThursday, {}, {});
    ASSERT_TRUE(app::securityFileMissing());
    expectFirstUser();
    expectLogin(QStringLiteral("FAY"), QStringLiteral("FAY"));
    window = std::make_unique<app::BrowseDIARY>(*data);
    // Program exit is replaced with a no-op.
    window->endProgram = [] {};
    ASSERT_TRUE(window->openWindow());
    window->show();
    window->setDate(kThursday);
    // The day list starts with the single Thursday job.
    ASSERT_EQ(window->dayRows().rows().size(), 1u);

    script->expectDialog(QStringLiteral("BulkArchive"), [this](QDialog& d) {
        auto& w = dynamic_cast<app::EndDateWindow&>(d);
        // An end date one day after Thursday puts the Thursday job before the cut-off, so it is
        // archived.
        w.setToDate(kThursday + 1);
        // These expectations are queued inside the handler, before OK is clicked, because OK
        // brings up the confirmation, the progress window and the result message in that order.
        script->expectMessage(QStringLiteral("Archive Jobs"), ButtonYes);
        script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& p) {
            dynamic_cast<report::ProgressWindow&>(p).runToEnd();
            return p.result();
        });
        script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
        w.okButton()->click();
        return d.result();
    });
    QAction* archiveJobs = window->action(QStringLiteral("ArchiveJobs"));
    ASSERT_NE(archiveJobs, nullptr);
    EXPECT_EQ(archiveJobs->text(), QStringLiteral("&Archive Jobs..."));
    archiveJobs->trigger();
    EXPECT_TRUE(window->dayRows().rows().empty());

    script->expectDialog(QStringLiteral("BrowseARCHIVE"), [this](QDialog& d) {
        auto& list = dynamic_cast<app::BrowseARCHIVE&>(d);
        EXPECT_EQ(list.list().rows().size(), 1u);
        // The only archived row is choice 1; it is restored and then the list is closed.
        list.list().setChoice(1);
        script->expectMessage(QStringLiteral("Confirm Restore"), ButtonYes);
        list.restoreButton()->click();
        list.closeButton()->click();
        return d.result();
    });
    QAction* archived = window->action(QStringLiteral("ArchivedJobs"));
    ASSERT_NE(archived, nullptr);
    // The action is in the data menu, but the test opens the list through the ArchiveArea button.
    EXPECT_TRUE(window->dataMenu()->actions().contains(archived));
    window->findChild<QPushButton*>(QStringLiteral("ArchiveArea"))->click();
    // After the restore the Thursday job is back in the day list.
    EXPECT_EQ(window->dayRows().rows().size(), 1u);
}

}  // namespace
