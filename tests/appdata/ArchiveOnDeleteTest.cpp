// A job-day deleted through the relation manager of DIARY or an alias is found in ARCHIVE with
// every field, the same ARC:DiaryID and the deleting user's login.
#include "DiaryFixture.h"
#include "EngineRefusal.h"
#include "store/ServerStore.h"

#include <QElapsedTimer>
#include <QThread>

using namespace hal;
using namespace hal::app;
using namespace hal::store;
using namespace hal::test;

// Holds ARCHIVE's write lock until the parent lets go, or for the given milliseconds.
HAL_TEST_CHILD(lockArchive)
{
    Station station;
    data::FILEMANAGER& m = station.data->access(archiveTable());
    if (m.open() != Level::Benign || Table::begin({&m.table()}, 2) != Ok)
        return 1;
    say("locked");
    if (args.isEmpty())
        waitForParent();
    else
        QThread::msleep(args.first().toInt());
    Table::rollback();
    return 0;
}

namespace {

class ArchiveOnDelete : public DiaryTest {
protected:
    int jobId = 0;

    void SetUp() override
    {
        DiaryTest::SetUp();
        // The tables a job-day relates to exist already, as they do in a data folder in use.
        open(driverTable());
        open(truckTable());
        jobId = addJobDay("Mrs Archer", 80100, {"AB12 CDE", "CD34"}, {"Bob", "Al"});
        data::FILEMANAGER& d = open(diaryTable());
        Record& r = d.rec();
        r.setText(DIA::BlockID, "{5A3C1E0B-0000-4000-8000-000000000001}");
        r.setText(DIA::LoadingAddress, "1 High St\r\nYork");
        r.setNum(DIA::Volume, 750);
        r.setNum(DIA::Storage, 1);
        r.setNum(DIA::checkbox(7), 1);
        r.setNum(DIA::DepotTime, 7 * TimePerHour + 1);
        r.setNum(DIA::CrewNumber, 3);
        r.setText(DIA::UserCreated, "Jane");
        r.setNum(DIA::DateLastAmended, 80090);
        r.setText(DIA::UserLastAmended, "Joe");
        ASSERT_EQ(d.update(), Level::Benign);
        addJobDay("Mr Keep", 80100, {}, {});
    }

    // Positions DIARY (or an alias) on the job-day.
    void fetchJob(data::FILEMANAGER& m, int id)
    {
        m.rec().clear();
        m.rec().setNum(DIA::DiaryID, id);
        ASSERT_EQ(m.fetch(DIA::ByDiaryID), Level::Benign);
    }

    std::vector<Record> archived()
    {
        std::vector<Record> out;
        Table t(archiveTable());
        EXPECT_EQ(t.open(), Ok);
        t.setOrder(ARC::ByArchiveID);
        // A record read through a table points at the table's own copy of the description,
        // which goes with the table; the copies kept here point at the lasting one.
        while (t.next() == Ok) {
            Record read = t.rec();
            out.emplace_back(&archiveTable());
            out.back().swapValues(read);
        }
        return out;
    }
};

TEST_F(ArchiveOnDelete, TheDeletedJobDayIsArchivedWithEveryFieldAndTheUsersLogin)
{
    data::FILEMANAGER& d = open(diaryTable());
    fetchJob(d, jobId);
    const Record stored = d.rec();
    const DayAndTime before = stampNow();
    script->expectMessage("Confirm Delete", ButtonYes);
    ASSERT_EQ(relate(diaryTable()).deleteRecord(true), Level::Benign);
    const DayAndTime after = stampNow();

    const auto copies = archived();
    ASSERT_EQ(copies.size(), 1u);
    const Record& a = copies[0];
    EXPECT_EQ(a.num(ARC::ArchiveID), 1);
    EXPECT_EQ(a.num(ARC::DiaryID), jobId);
    for (int f = 0; f < DIA::FieldCount; ++f)
        EXPECT_EQ(a.asText(ARC::fromDiary(f)), stored.asText(f)) << diaryTable().fields[size_t(f)].name.toStdString();
    EXPECT_EQ(a.text(ARC::UserArchived), "jsmith");
    EXPECT_GE(a.num(ARC::DateArchived), before.day);
    EXPECT_LE(a.num(ARC::DateArchived), after.day);
    if (before.day == after.day) {
        EXPECT_GE(a.num(ARC::TimeArchived), before.time);
        EXPECT_LE(a.num(ARC::TimeArchived), after.time);
    }
    d.rec().setNum(DIA::DiaryID, jobId);
    EXPECT_EQ(d.fetch(DIA::ByDiaryID), Level::Notify);  // gone from the diary
}

TEST_F(ArchiveOnDelete, DeletingThroughAnAliasArchivesToo)
{
    data::FILEMANAGER& alias = open(aliasDiaryTable());
    fetchJob(alias, jobId);
    setCurrentUser(std::make_shared<FixedUser>("mbrown", "Mary Brown"));
    ASSERT_EQ(relate(aliasDiaryTable()).deleteRecord(), Level::Benign);
    const auto copies = archived();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].num(ARC::DiaryID), jobId);
    EXPECT_EQ(copies[0].text(ARC::CustomerName), "Mrs Archer");
    EXPECT_EQ(copies[0].text(ARC::UserArchived), "mbrown");
}

TEST_F(ArchiveOnDelete, ADeleteThatDoesNotHappenArchivesNothing)
{
    data::FILEMANAGER& d = open(diaryTable());
    fetchJob(d, jobId);
    script->expectMessage("Confirm Delete", ButtonNo);
    EXPECT_EQ(relate(diaryTable()).deleteRecord(true), Level::Cancel);
    EXPECT_TRUE(archived().empty());
    fetchJob(d, jobId);
}

// A job-day whose archive copy cannot be written is not deleted: it would be lost from both
// tables. The user is told why, and the delete can be made again once the archive takes it.
TEST_F(ArchiveOnDelete, AnArchiveCopyThatCannotBeWrittenKeepsTheJobDayInTheDiary)
{
    if (store::serverInUse())
        GTEST_SKIP() << "the refusal is made in the file engine";
    data::FILEMANAGER& d = open(diaryTable());
    fetchJob(d, jobId);
    {
        const EngineRefusal refusal(open(archiveTable()).table(), "INSERT");
        ASSERT_TRUE(refusal.ok());
        script->expectMessage("Record Insert Error", ButtonOk);
        EXPECT_EQ(relate(diaryTable()).deleteRecord(), Level::Notify);
        EXPECT_TRUE(script->problems().isEmpty()) << script->problems().toStdString();
        fetchJob(d, jobId);
        EXPECT_EQ(d.rec().text(DIA::CustomerName), "Mrs Archer");
        EXPECT_TRUE(archived().empty());
    }
    EXPECT_EQ(relate(diaryTable()).deleteRecord(), Level::Benign);
    d.rec().setNum(DIA::DiaryID, jobId);
    EXPECT_EQ(d.fetch(DIA::ByDiaryID), Level::Notify);
    ASSERT_EQ(archived().size(), 1u);
    EXPECT_EQ(archived()[0].text(ARC::CustomerName), "Mrs Archer");
}

// A station busy with ARCHIVE must not make the copy fail and the job-day vanish from both
// tables: the delete waits for it, and past the time-out is refused with nothing changed.
TEST_F(ArchiveOnDelete, AStationHoldingTheArchiveRefusesTheDeleteAndNothingIsLost)
{
    auto child = startChild("lockArchive");
    ASSERT_TRUE(waitForLine(*child, "locked"));
    data::FILEMANAGER& d = open(diaryTable());
    fetchJob(d, jobId);
    script->expectMessage("Transaction cancelled", ButtonOk);
    EXPECT_NE(relate(diaryTable()).deleteRecord(), Level::Benign);
    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10000));
    d.rec().setNum(DIA::DiaryID, jobId);
    EXPECT_EQ(d.fetch(DIA::ByDiaryID), Level::Benign);
    EXPECT_TRUE(archived().empty());
}

TEST_F(ArchiveOnDelete, AStationHoldingTheArchiveBrieflyDelaysTheDeleteWhichThenArchives)
{
    auto child = startChild("lockArchive", {QStringLiteral("600")});
    ASSERT_TRUE(waitForLine(*child, "locked"));
    data::FILEMANAGER& d = open(diaryTable());
    fetchJob(d, jobId);
    EXPECT_EQ(relate(diaryTable()).deleteRecord(), Level::Benign);
    ASSERT_TRUE(child->waitForFinished(10000));
    d.rec().setNum(DIA::DiaryID, jobId);
    EXPECT_EQ(d.fetch(DIA::ByDiaryID), Level::Notify);
    const std::vector<Record> copies = archived();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].num(ARC::DiaryID), jobId);
}

}  // namespace
