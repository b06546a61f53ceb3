// The bulk processes of the archive through their windows: what moves (by job date, undated
// job-days included, today staying), the questions and "Finished!" counts, No Records, Cancel
// part-way, and the bulk delete choosing by job date rather than archiving date.
#include "../appdata/EngineRefusal.h"
#include "ArchiveFixture.h"
#include "archive/BulkArchiveProcess.h"
#include "archive/EndDateWindow.h"
#include "store/ServerStore.h"

#include <QDateEdit>
#include <QLabel>

using namespace hal;
using namespace hal::test;
using app::EndDateWindow;

namespace {

// A clock on which every batch takes long enough that each tick handles one job-day.
class SlowClock : public report::Clock {
public:
    // Each call moves the time on by 60 and returns the new value, so two readings in a row always
    // differ by 60. m_t is mutable because the Clock interface reads the time through a const
    // method.
    qint64 now() const override { return m_t += 60; }

private:
    mutable qint64 m_t = 0;
};

using BulkArchive = ArchiveTest;

// Of the five job-days, three fall before the end date of today, counting the undated one. So
// "Finished!" reports 3, and only Today and Next Week stay in the diary.
TEST_F(BulkArchive, EndDateTodayMovesEverythingBeforeItAndUndatedJobDaysAndKeepsToday)
{
    addDay("Long Ago", today() - 400);
    addDay("Yesterday", today() - 1, {}, store::timeNumber(9, 0));
    // The archive order checked below puts this undated job-day ahead of both dated ones.
    addDay("Undated", store::NoDate);
    addDay("Today", today());
    addDay("Next Week", today() + 7);

    QString question;
    int defaultDay = 0;
    script->expectDialog(QStringLiteral("BulkArchive"), [&](QDialog& d) {
        auto& w = dynamic_cast<EndDateWindow&>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Bulk Archive"));
        // The window's default end date is captured before it is overwritten, and checked after
        // the run to be five years back.
        defaultDay = w.toDate();
        w.setToDate(today());
        // No returns to the window; Yes runs the archive and closes it.
        script->expectMessage(QStringLiteral("Archive Jobs"), ButtonNo);
        w.okButton()->click();
        // After No the window is still visible, so the user can pick another date. The question
        // text is taken from here for the check after the run.
        EXPECT_TRUE(w.isVisible());
        question = lastText();
        script->expectMessage(QStringLiteral("Archive Jobs"), ButtonYes);
        expectProgressToEnd();
        script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
        w.okButton()->click();
        EXPECT_FALSE(w.isVisible());
        // Returning the dialog's own result is what lets bulkArchive report Accepted below.
        return d.result();
    });
    EXPECT_EQ(app::bulkArchive(*data, nullptr), QDialog::Accepted);

    EXPECT_EQ(defaultDay, store::dayNumber(QDate::currentDate().addYears(-5)));
    // The date uses the C locale with "dd MMM yyyy", so the month abbreviation does not depend on
    // the machine's language.
    EXPECT_EQ(question, QStringLiteral("Are you sure you want to archive all jobs before ")
                            + QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd MMM yyyy")) + " ?");
    EXPECT_EQ(lastText(), QStringLiteral("Finished!\n\n3 jobs have been archived."));
    EXPECT_EQ(script->shown().back().message.icon, MessageIcon::Information);
    EXPECT_EQ(inDiary(), QStringList({"Today", "Next Week"}));
    // In date and depot-time order, each stamped with who archived it.
    EXPECT_EQ(inArchive({"ARC:CustomerName", "ARC:UserArchived", "ARC:UserCreated"}),
              QStringList({"Undated|jsmith|Creator", "Long Ago|jsmith|Creator", "Yesterday|jsmith|Creator"}));
    EXPECT_GE(beeps, 3);  // before each question and before "Finished!"
}

// A booking being filled in takes its number with a blank, undated job-day at once; the
// archive must leave that one to the booking, which is then saved as any other.
TEST_F(BulkArchive, ABookingBeingFilledInIsLeftToItAndSavedAfterwards)
{
    addDay("Long Ago", today() - 400);
    data::FILEMANAGER& booking = access(app::diaryTable());
    // prime() gives the new booking its DiaryID straight away. That number is kept so the test can
    // check that the later insert keeps it.
    ASSERT_EQ(booking.prime(), Level::Benign);
    const qint64 number = booking.rec().num(app::DIA::DiaryID);

    expectProgressToEnd();
    script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
    // Only Long Ago counts. The booking's blank, undated job-day is left in place, even though
    // undated job-days are otherwise archived.
    EXPECT_EQ(app::BulkArchiveProcess(*data, today()).run(), 1);
    EXPECT_EQ(lastText(), QStringLiteral("Finished!\n\n1 jobs have been archived."));
    EXPECT_EQ(inArchive(), QStringList({"Long Ago"}));

    booking.rec().setText(app::DIA::CustomerName, QStringLiteral("Being Booked"));
    booking.rec().setNum(app::DIA::Date, today() - 3);
    // The insert must succeed and keep the number primed earlier; the archive run in between must
    // not have taken or reused it.
    ASSERT_EQ(booking.insert(), Level::Benign);
    EXPECT_EQ(booking.rec().num(app::DIA::DiaryID), number);
    EXPECT_EQ(inDiary(), QStringList({"Being Booked"}));
    EXPECT_TRUE(script->problems().isEmpty()) << script->problems().toStdString();

    // Saved, it is an ordinary job-day again that the next archive takes.
    expectProgressToEnd();
    script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
    // The saved booking is dated three days back, so this second run takes exactly that one
    // job-day.
    EXPECT_EQ(app::BulkArchiveProcess(*data, today()).run(), 1);
    EXPECT_EQ(inArchive(), QStringList({"Long Ago", "Being Booked"}));
    EXPECT_TRUE(inDiary().isEmpty());
}

TEST_F(BulkArchive, NothingBeforeTheDateShowsNoRecordsThenFinishedWithNone)
{
    addDay("Today", today());
    // "No Records" comes first and the "Finished!" count of 0 follows it, so the answers are
    // queued in that order.
    script->expectMessage(QStringLiteral("No Records"), ButtonOk);
    script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
    EXPECT_EQ(app::BulkArchiveProcess(*data, today()).run(), 0);
    EXPECT_EQ(lastText(), QStringLiteral("Finished!\n\n0 jobs have been archived."));
    EXPECT_EQ(inDiary(), QStringList({"Today"}));
    EXPECT_TRUE(inArchive().isEmpty());
}

TEST_F(BulkArchive, CancelAfterSomeJobDaysReportsThemAndLeavesThemArchived)
{
    for (int i = 0; i < 20; ++i)
        addDay(QStringLiteral("Job %1").arg(i, 2, 10, QLatin1Char('0')), today() - 100 + i);
    // With the slow clock each tick archives one job-day, so five ticks before Cancel give exactly
    // 5 archived and 15 left.
    SlowClock clock;
    script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& d) {
        auto& w = dynamic_cast<report::ProgressWindow&>(d);
        EXPECT_EQ(w.userString()->text(), QStringLiteral("Archiving..."));
        for (int i = 0; i < 5; ++i)
            w.process().tick();
        w.cancelButton()->click();
        return d.result();
    });
    script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
    const int archived = app::BulkArchiveProcess(*data, today(), clock).run();

    EXPECT_EQ(archived, 5);
    EXPECT_EQ(lastText(), QStringLiteral("Finished!\n\n5 jobs have been archived."));
    EXPECT_EQ(inArchive(), QStringList({"Job 00", "Job 01", "Job 02", "Job 03", "Job 04"}));
    EXPECT_EQ(inDiary().size(), 15);
    // Cancelling part-way must still close the batch's transaction.
    EXPECT_FALSE(store::Table::inTransaction());
}

TEST_F(BulkArchive, MoreJobDaysThanOneBatchAllMoveAndNoBatchIsLeftOpen)
{
    // kFlushEvery + 150 is one full batch plus 150 more, so the run flushes at least once and then
    // ends on a partial batch.
    const int total = app::BulkArchiveProcess::kFlushEvery + 150;
    addManyDays(total, today() - 1);
    addDay("Stays", today());
    expectProgressToEnd();
    script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
    EXPECT_EQ(app::BulkArchiveProcess(*data, today()).run(), total);
    EXPECT_EQ(inDiary(), QStringList({"Stays"}));
    EXPECT_EQ(inArchive().size(), total);
    EXPECT_FALSE(store::Table::inTransaction());
    // Another station can change both tables at once.
    store::Table other(app::archiveTable());
    ASSERT_EQ(other.open(), store::Ok);
    ASSERT_EQ(store::Table::begin({&other}, 0), store::Ok);
    EXPECT_EQ(store::Table::rollback(), store::Ok);
}

TEST_F(BulkArchive, AFailingJobDayStaysInTheDiaryReportedOnceAndTheBatchBeforeItIsArchived)
{
    // EngineRefusal hooks the file engine, which the server store does not use.
    if (store::serverInUse())
        GTEST_SKIP() << "the refusal is made in the file engine";
    const struct {
        const char* where;
        int failing;  // the job-day refused, by date order (and number)
    } cases[] = {{"first of the batch", 1}, {"middle of the batch", 12}, {"last one", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Both tables are emptied on each pass, so one case's job-days never show up in the next
        // case.
        for (const store::TableDef* def : {&app::diaryTable(), &app::archiveTable()})
            ASSERT_EQ(access(*def).table().emptyTable(), store::Ok);
        for (int i = 1; i <= 30; ++i)
            addDay(QStringLiteral("Job %1").arg(i, 2, 10, QLatin1Char('0')), today() - 100 + i);
        // As a damaged page would refuse it.
        const EngineRefusal refusal(access(app::diaryTable()).table(), "DELETE",
                                    "old.DIARYID = " + QByteArray::number(c.failing));
        ASSERT_TRUE(refusal.ok());
        expectProgressToEnd();
        // Answering No at the delete error stops the run.
        script->expectMessage(QStringLiteral("Record Delete Error"), ButtonNo);
        script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
        const int archived = app::BulkArchiveProcess(*data, today()).run();

        QStringList before, after;
        for (int i = 1; i <= 30; ++i)
            (i < c.failing ? before : after) << QStringLiteral("Job %1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(archived, c.failing - 1);
        EXPECT_EQ(inArchive(), before);
        EXPECT_EQ(inDiary(), after);
        EXPECT_EQ(lastText(), QStringLiteral("Finished!\n\n%1 jobs have been archived.").arg(c.failing - 1));
        EXPECT_TRUE(script->problems().isEmpty()) << script->problems().toStdString();
        EXPECT_FALSE(store::Transaction::running());
    }
}

TEST_F(BulkArchive, BulkDeleteGoesByTheJobDateNotTheDayItWasArchived)
{
    const int elevenYearsAgo = store::dayNumber(QDate::currentDate().addYears(-11));
    const int nineYearsAgo = store::dayNumber(QDate::currentDate().addYears(-9));
    // The job eleven years old is archived today, so its archive date is recent but its job date
    // falls before the ten-year default.
    archiveDay(addDay("Old job, archived today", elevenYearsAgo));
    archiveDay(addDay("Newer job, archived long ago", nineYearsAgo));
    {
        // Archived twenty years ago.
        data::FILEMANAGER& a = access(app::archiveTable());
        a.rec().clear();
        a.setOrder(app::ARC::ByArchiveID);
        ASSERT_EQ(a.next(), Level::Benign);
        ASSERT_EQ(a.next(), Level::Benign);
        a.rec().setNum(app::ARC::DateArchived, today() - 20 * 365);
        ASSERT_EQ(a.update(), Level::Benign);
    }
    QString question;
    int defaultDay = 0;
    script->expectDialog(QStringLiteral("BulkDeleteArchive"), [&](QDialog& d) {
        auto& w = dynamic_cast<EndDateWindow&>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Delete Archive"));
        defaultDay = w.toDate();
        script->expectMessage(QStringLiteral("Delete Archive"), ButtonYes);
        expectProgressToEnd();
        script->expectMessage(QStringLiteral("Delete Archive"), ButtonOk);
        w.okButton()->click();
        // front() is the first message shown in this dialog, which is the confirmation question.
        question = script->shown().front().message.text;
        return d.result();
    });
    // The 11-year job is deleted despite its recent archive date. The 9-year job stays despite its
    // 20-year-old archive date. This shows the choice goes by job date.
    EXPECT_EQ(app::bulkDeleteArchive(*data, nullptr), QDialog::Accepted);

    EXPECT_EQ(defaultDay, store::dayNumber(QDate::currentDate().addYears(-10)));
    EXPECT_EQ(question, QStringLiteral("Are you sure you want to PERMANENTLY DELETE all archives before ")
                            + EndDateWindow::longDateText(defaultDay) + QStringLiteral(" ?\n\nTHIS CANNOT BE UNDONE!"));
    EXPECT_EQ(lastText(), QStringLiteral("Finished!\n\n1 archived jobs have been deleted."));
    EXPECT_EQ(inArchive(), QStringList({"Newer job, archived long ago"}));
}

TEST(EndDates, TheQuestionsDateAndTheDefaultsYearsBefore)
{
    const struct {
        QDate day;
        int years;
        QDate expected;
        const char* text;
    } cases[] = {
        {QDate(2026, 12, 13), 5, QDate(2021, 12, 13), "13 Dec 2021"},
        {QDate(2024, 2, 29), 5, QDate(2019, 2, 28), "28 Feb 2019"},  // no 29 February that year
        {QDate(2026, 1, 2), 10, QDate(2016, 1, 2), "02 Jan 2016"},
    };
    for (const auto& c : cases) {
        // yearsBefore works on day numbers, so each case converts the date to a day number and
        // back again.
        const int before = EndDateWindow::yearsBefore(store::dayNumber(c.day), c.years);
        EXPECT_EQ(store::dateOfDay(before), c.expected) << c.text;
        EXPECT_EQ(EndDateWindow::longDateText(before), QString::fromLatin1(c.text));
    }
}

}  // namespace
