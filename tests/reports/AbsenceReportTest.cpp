// The absence report: its range window, the absences it lists, and its own thread, which leaves
// the main window in use while the report is read and previewed.
#include "reports/AbsenceReport.h"

#include "SheetsFixture.h"
#include "reports/SelectDateRange.h"
#include "reports/SheetLayout.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <semaphore>

using namespace hal;
using namespace hal::test;

namespace {

class AbsenceReportTest : public SheetsTest {
protected:
    // Turns a day of March 2026 into a day number; day(10) is Tuesday 10 Mar 2026, as the title
    // below confirms.
    int day(int d) const { return store::dayNumber(QDate(2026, 3, d)); }

    // The range window answered with `driver` (empty: cleared) and the given dates.
    void expectRange(const QString& driver, int from, int to)
    {
        // The window named "SelectDriverDateRange" is taken to be a SelectDateRange. The answer
        // returned is the dialog's own result after the OK click.
        script->expectDialog(QStringLiteral("SelectDriverDateRange"), [=](QDialog& d) {
            auto& range = static_cast<app::SelectDateRange&>(d);
            if (driver.isEmpty())
                range.button(QStringLiteral("ClearDriver"))->click();
            else
                range.driverBox()->setCurrentText(driver);
            range.startEdit()->setDate(store::dateOfDay(from));
            range.endEdit()->setDate(store::dateOfDay(to));
            range.button(QStringLiteral("OK"))->click();
            return d.result();
        });
    }
    // Waits (running this thread's events) until the report has a preview or is over.
    static bool waitForPreview(app::AbsenceReport& report)
    {
        // qWaitFor runs this thread's events while polling and stops early once the report is
        // over. The result is true only if a preview exists, so a report that ended without one
        // gives false.
        return QTest::qWaitFor([&] { return report.preview() || report.over(); }, 20000) && report.preview();
    }
    QString saveAndClose(app::AbsenceReport& report)
    {
        // The preview's save window is answered with the fixture's PDF path, and closing the
        // preview must end the report.
        script->expectSaveFile(pdfPath());
        report.preview()->saveAs();
        report.preview()->close();
        EXPECT_TRUE(report.over());
        return pdfText(pdfPath());
    }
};

TEST_F(AbsenceReportTest, ListsEveryAbsenceOverlappingTheRangeGroupedByDriver)
{
    addDriver(QStringLiteral("Sam"));
    addDriver(QStringLiteral("Ann"));
    // Absences touching the range at either end count as overlapping: Sam's ends on day 10 and one
    // of Ann's starts on day 20. Zed's two absences end before or start after the range, so
    // neither may appear.
    addAbsence(QStringLiteral("Sam"), day(1), day(10));   // ends on the first day of the range
    addAbsence(QStringLiteral("Ann"), day(20), day(25));  // starts on its last day
    addAbsence(QStringLiteral("Ann"), day(12), day(13));
    addAbsence(QStringLiteral("Zed"), day(1), day(9));    // over before the range
    addAbsence(QStringLiteral("Zed"), day(21), day(22));  // after it
    openWindow(monday);

    app::AbsenceReport report(*data);
    // An empty driver clears the driver box, so every driver's absences are listed.
    expectRange(QString(), day(10), day(20));
    ASSERT_TRUE(report.start(window.get()));
    ASSERT_TRUE(waitForPreview(report)) << script->problems().toStdString();
    EXPECT_EQ(report.title(), QStringLiteral("Absences for Tuesday 10 Mar 2026 - Friday 20 Mar 2026"));
    const QString text = saveAndClose(report);
    EXPECT_TRUE(text.contains(report.title())) << text.toStdString();
    // Sam appears on exactly one line, his single row; the title names no driver.
    EXPECT_EQ(linesWith(text, QStringLiteral("Sam")).size(), 1);
    const QStringList ann = linesWith(text, QStringLiteral("Ann"));
    ASSERT_EQ(ann.size(), 2);
    EXPECT_TRUE(ann[0].contains(app::systemShortDate(day(12))));
    EXPECT_FALSE(text.contains(QStringLiteral("Zed")));
    // Ann's absences, in date order, before Sam's.
    EXPECT_LT(text.indexOf(QStringLiteral("Ann")), text.indexOf(QStringLiteral("Sam")));

    // One driver, and All Dates: every one of Zed's absences and nobody else's.
    app::AbsenceReport zed(*data);
    script->expectDialog(QStringLiteral("SelectDriverDateRange"), [](QDialog& d) {
        auto& range = static_cast<app::SelectDateRange&>(d);
        // Only Sam and Ann were added as drivers, so the box holds two names. Zed has absences but
        // no driver entry, so the box is made editable to type his name.
        EXPECT_EQ(range.driverBox()->count(), 2);  // the people in DRIVER
        range.driverBox()->setEditable(true);
        range.driverBox()->setEditText(QStringLiteral("Zed"));
        // All Dates widens the range to 1 Jan 2000 through 31 Dec 2099, as the title below shows.
        range.button(QStringLiteral("AllDates"))->click();
        range.button(QStringLiteral("OK"))->click();
        return d.result();
    });
    ASSERT_TRUE(zed.start(window.get()));
    ASSERT_TRUE(waitForPreview(zed));
    EXPECT_EQ(zed.title(), QStringLiteral("Absences for Zed for Saturday 1 Jan 2000 - Thursday 31 Dec 2099"));
    const QString all = saveAndClose(zed);
    // Zed's name appears on both absence rows and on the title line, giving three lines.
    EXPECT_EQ(linesWith(all, QStringLiteral("Zed")).size(), 3);  // two rows and the title
    EXPECT_FALSE(all.contains(QStringLiteral("Sam")));
}

TEST_F(AbsenceReportTest, TitleCarriesOneDateWhenTheRangeIsOneDay)
{
    // When the start and end days are equal, the title carries one date. A driver name adds "for
    // <name>" ahead of the dates.
    EXPECT_EQ(app::absenceReportTitle(QString(), day(2), day(2)), QStringLiteral("Absences for Monday 2 Mar 2026"));
    EXPECT_EQ(app::absenceReportTitle(QStringLiteral("Sam"), day(2), day(3)),
              QStringLiteral("Absences for Sam for Monday 2 Mar 2026 - Tuesday 3 Mar 2026"));
}

TEST_F(AbsenceReportTest, CancelledRangeReadsNothingAndNothingMatchingSaysNoRecords)
{
    addAbsence(QStringLiteral("Sam"), day(1), day(2));
    openWindow(monday);
    app::AbsenceReport cancelled(*data);
    script->expectDialog(QStringLiteral("SelectDriverDateRange"), [](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
        return d.result();
    });
    // Cancel in the range window makes start() return false and ends the report at once, with no
    // progress window.
    EXPECT_FALSE(cancelled.start(window.get()));
    EXPECT_TRUE(cancelled.over());
    EXPECT_EQ(cancelled.progressWindow(), nullptr);

    app::AbsenceReport empty(*data);
    expectRange(QString(), day(10), day(20));
    // Sam's only absence lies outside days 10-20, so start() still succeeds. The read then finds
    // nothing, "No Records" is answered, and no preview appears.
    script->expectMessage(QStringLiteral("No Records"), ButtonOk);
    ASSERT_TRUE(empty.start(window.get()));
    EXPECT_FALSE(waitForPreview(empty));
    EXPECT_TRUE(empty.over());
}

TEST_F(AbsenceReportTest, MainWindowStaysInUseWhileTheReportReadsOnItsOwnThread)
{
    addDriver(QStringLiteral("Sam"));
    addAbsence(QStringLiteral("Sam"), day(1), day(10));
    addJob(QStringLiteral("Tuesday job"), monday + 1, QStringLiteral("Removal"));
    openWindow(monday);

    app::AbsenceReport report(*data);
    // The two semaphores pass control between threads. beforeRecord signals entered, then blocks
    // on release for up to 10 seconds, holding the report mid-read while the test works the main
    // window.
    std::binary_semaphore entered(0), release(0);
    QThread* readBy = nullptr;
    report.beforeRecord = [&] {
        readBy = QThread::currentThread();
        entered.release();
        release.try_acquire_for(std::chrono::seconds(10));
    };
    expectRange(QString(), day(1), day(31));
    ASSERT_TRUE(report.start(window.get()));
    // The report is held in the middle of reading, its progress window up.
    ASSERT_TRUE(entered.try_acquire_for(std::chrono::seconds(10)));
    // The record hook ran on a thread other than the test's, so reading happens off the main
    // thread.
    EXPECT_NE(readBy, QThread::currentThread());
    ASSERT_NE(report.progressWindow(), nullptr);
    EXPECT_TRUE(report.progressWindow()->isVisible());
    EXPECT_TRUE(report.reading());

    // Meanwhile the main window takes events and reads its tables.
    bool timerRan = false;
    // A zero-delay timer on the main window fires only if that thread's event loop is free, which
    // shows the window is not blocked.
    QTimer::singleShot(0, window.get(), [&] { timerRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 5000));
    window->button(QStringLiteral("NextDay"))->click();
    EXPECT_EQ(window->date(), monday + 1);
    // Moving to the next day reloads the window's rows while the report is still reading; the
    // Tuesday job is the only row.
    ASSERT_EQ(window->dayRows().rows().size(), 1u);
    EXPECT_TRUE(report.reading());

    // Releasing the hook lets the read finish. The progress window then goes away and the preview
    // takes its place.
    release.release();
    ASSERT_TRUE(waitForPreview(report)) << script->problems().toStdString();
    EXPECT_EQ(report.progressWindow(), nullptr);
    // The preview does not hold the main window either.
    window->button(QStringLiteral("PreviousDay"))->click();
    EXPECT_EQ(window->date(), monday);
    const QString text = saveAndClose(report);
    EXPECT_TRUE(text.contains(QStringLiteral("Sam")));
}

TEST_F(AbsenceReportTest, CancelInItsProgressWindowShowsNoPreview)
{
    addAbsence(QStringLiteral("Sam"), day(1), day(10));
    openWindow(monday);
    app::AbsenceReport report(*data);
    std::binary_semaphore entered(0), release(0);
    report.beforeRecord = [&] {
        entered.release();
        release.try_acquire_for(std::chrono::seconds(10));
    };
    expectRange(QString(), day(1), day(31));
    ASSERT_TRUE(report.start(window.get()));
    ASSERT_TRUE(entered.try_acquire_for(std::chrono::seconds(10)));
    // Cancel is clicked while the reading thread is held; release then lets that thread see the
    // cancel, so the report ends with no preview.
    report.progressWindow()->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    release.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return report.over(); }, 10000));
    EXPECT_EQ(report.preview(), nullptr);
}

}  // namespace
