// The diary's relation rules on its real tables: renaming a truck or driver reaches the first
// truck or driver of the job-days and the driver's absences and nothing else; deleting a driver
// deletes the absences unless the driver is first driver somewhere; transactions that cannot
// be framed or deletes that fail.
#include "DiaryFixture.h"

using namespace hal;
using namespace hal::app;
using namespace hal::store;
using namespace hal::test;

// Child that holds a write transaction on the table named by args[0] until the parent closes its
// input, then rolls back. It exits with 1 if the table cannot be found or opened, and 2 if begin
// fails.
HAL_TEST_CHILD(lockFile)
{
    // Holds a write transaction on the table named by args[0] until the parent lets go.
    Station station;
    data::FILEMANAGER* m = station.data->findAccess(args.value(0));
    if (!m || m->open() != Level::Benign)
        return 1;
    if (Table::begin({&m->table()}, 2) != Ok)
        return 2;
    say("locked");
    waitForParent();
    Table::rollback();
    return 0;
}

// Child that fetches the driver named by args[0] and holds that record until the parent closes its
// input. Exit codes 1 and 2 report a failed open, or a failed fetch or hold.
HAL_TEST_CHILD(holdDriver)
{
    Station station;
    data::FILEMANAGER& m = station.data->access(driverTable());
    if (m.open() != Level::Benign)
        return 1;
    m.rec().setText(DRI::Driver, args.value(0));
    if (m.fetch(DRI::ByDriver) != Level::Benign || m.table().hold() != Ok)
        return 2;
    say("held");
    waitForParent();
    return 0;
}

namespace {

// Every test starts from two trucks, three drivers, three job-days and four absences. Upper- and
// lower-case spellings of one truck and one driver appear in different slots, so the tests can
// check matching that ignores case.
class RelationRules : public DiaryTest {
protected:
    // The field order fixes each rows() line as
    // customer|truck1|truck2|truck3|driver1|driver2|driver3.
    const QStringList jobFields = {"DIA:CustomerName", "DIA:TruckRegNo1", "DIA:TruckRegNo2", "DIA:TruckRegNo3",
                                   "DIA:Driver1", "DIA:Driver2", "DIA:Driver3"};

    void SetUp() override
    {
        DiaryTest::SetUp();
        // addTruck returns insert's result as an int, and 0 is taken as success.
        for (const char* t : {"AB12 CDE", "XY99 ZZZ"})
            ASSERT_EQ(addTruck(t), 0);
        for (const char* d : {"Bob", "Al", "Cy"})
            ASSERT_EQ(addDriver(d), 0);
        addJobDay("first", 80000, {"AB12 CDE", "XY99 ZZZ"}, {"Bob", "Al", "Cy"});
        // Here "AB12 CDE" appears only in slots 2 and 3, and "Bob" only in slots 2 and 3, so
        // renames must leave this job-day alone.
        addJobDay("second", 80001, {"XY99 ZZZ", "AB12 CDE", "ab12 cde"}, {"Cy", "Bob", "Bob"});
        addJobDay("third", 80002, {"ab12 cde"}, {"bob"});
        ASSERT_EQ(addAbsence("Bob", 80010, 80012), 0);
        // A second absence for the same driver, spelled in capitals.
        ASSERT_EQ(addAbsence("BOB", 80020, 80020), 0);
        ASSERT_EQ(addAbsence("Al", 80030, 80031), 0);
        ASSERT_EQ(addAbsence("Cy", 80040, 80041), 0);
    }

    QStringList jobs() { return rows(diaryTable(), DIA::ByDiaryID, jobFields); }
    QStringList absences() { return rows(absenceTable(), ABS::ByFromDate, {"ABS:Driver", "ABS:FromDate"}); }
    QStringList drivers() { return rows(driverTable(), DRI::ByDriver, {"DRI:Driver"}); }
    QStringList trucks() { return rows(truckTable(), TRU::ByTruckRegNo, {"TRU:TruckRegNo"}); }

    // Fills the buffer and fetches by key 0. "Driver" is resolved through the manager's own def,
    // so the helper also works on the alias tables. Its ASSERT only leaves the helper, not the
    // test.
    void fetchDriver(data::FILEMANAGER& m, const QString& name)
    {
        m.rec().clear();
        m.rec().setText(m.def().fieldIndex(QStringLiteral("Driver")), name);
        ASSERT_EQ(m.fetch(0), Level::Benign);
    }
};

TEST_F(RelationRules, RenamingATruckRewritesTheFirstTruckOfItsJobDaysOnly)
{
    data::FILEMANAGER& t = open(truckTable());
    t.rec().clear();
    t.rec().setText(TRU::TruckRegNo, "AB12 CDE");
    ASSERT_EQ(t.fetch(TRU::ByTruckRegNo), Level::Benign);
    t.rec().setText(TRU::TruckRegNo, "NEW 1");
    // The update goes through the relation manager, so the new registration is carried into every
    // job-day whose first truck matches the old key.
    ASSERT_EQ(relate(truckTable()).update(), Level::Benign);
    EXPECT_EQ(trucks(), QStringList({"NEW 1", "XY99 ZZZ"}));
    // The key ignores case, so "ab12 cde" named the same truck; slots 2 and 3 are copies.
    EXPECT_EQ(jobs(), QStringList({"first|NEW 1|XY99 ZZZ||Bob|Al|Cy", "second|XY99 ZZZ|AB12 CDE|ab12 cde|Cy|Bob|Bob",
                                   "third|NEW 1|||bob||"}));
    EXPECT_EQ(absences().size(), 4);
}

// A window on job-day 1 is fetched before the rename, so it later sees its stored record as
// changed.
TEST_F(RelationRules, RenamingADriverRewritesFirstDriversAndAbsences)
{
    // A window holding a job-day the rename reaches sees it as changed by another station.
    data::FILEMANAGER& job = open(diaryTable());
    job.rec().clear();
    job.rec().setNum(DIA::DiaryID, 1);
    ASSERT_EQ(job.fetch(DIA::ByDiaryID), Level::Benign);
    // Through an alias, which carries its base table's relations.
    data::FILEMANAGER& d = open(aliasDriver2Table());
    fetchDriver(d, "Bob");
    d.rec().setText(DRI::Driver, "Robert");
    ASSERT_EQ(relate(aliasDriver2Table()).update(), Level::Benign);
    EXPECT_EQ(drivers(), QStringList({"Al", "Cy", "Robert"}));
    EXPECT_EQ(jobs(), QStringList({"first|AB12 CDE|XY99 ZZZ||Robert|Al|Cy",
                                   "second|XY99 ZZZ|AB12 CDE|ab12 cde|Cy|Bob|Bob", "third|ab12 cde|||Robert||"}));
    // Absences are listed in ABS:ByFromDate order, and both "Bob" and "BOB" follow the rename.
    EXPECT_EQ(absences(), QStringList({"Robert|80010", "Robert|80020", "Al|80030", "Cy|80040"}));
    job.rec().setText(DIA::CustomerName, "first, changed");
    script->expectMessage("Record Was Not Updated", ButtonOk);
    // The update is refused with Notify and a scripted message, and the window's edited values
    // stay in its buffer.
    EXPECT_EQ(job.update(), Level::Notify);
    EXPECT_EQ(job.rec().text(DIA::CustomerName), "first, changed");  // the window keeps its own values

    // A driver named only in the second or third slot is renamed without touching a job-day.
    data::FILEMANAGER& base = open(driverTable());
    // Al is only the second driver of the first job-day, so only Al's absence changes.
    fetchDriver(base, "Al");
    base.rec().setText(DRI::Driver, "Alan");
    ASSERT_EQ(relate(driverTable()).update(), Level::Benign);
    EXPECT_EQ(jobs()[0], "first|AB12 CDE|XY99 ZZZ||Robert|Al|Cy");
    EXPECT_EQ(absences()[2], "Alan|80030");
}

TEST_F(RelationRules, ADriverWhoDrivesFirstCannotBeDeleted)
{
    // Snapshots are taken first, so the refused delete can be shown to leave all three tables
    // exactly as they were.
    const QStringList before[] = {drivers(), jobs(), absences()};
    data::FILEMANAGER& d = open(driverTable());
    fetchDriver(d, "Bob");
    script->expectMessage("Confirm Delete", ButtonYes).expectMessage("Referential Integrity Delete Error", ButtonOk);
    // Passing true makes deleteRecord ask "Confirm Delete" first. Bob is first driver of job-days,
    // so the DIARY relation then refuses the delete.
    EXPECT_EQ(relate(driverTable()).deleteRecord(true), Level::Notify);
    EXPECT_EQ(script->shown().back().message.text,
              "This record is referenced from the file DIARY. This record cannot be deleted while these references exist.");
    // The absences went first inside the transaction; the refusal brought them back.
    EXPECT_EQ(drivers(), before[0]);
    EXPECT_EQ(jobs(), before[1]);
    EXPECT_EQ(absences(), before[2]);
    // After the refusal, no transaction is left open.
    EXPECT_FALSE(Table::inTransaction());

    // The same for a truck.
    data::FILEMANAGER& t = open(truckTable());
    t.rec().clear();
    t.rec().setText(TRU::TruckRegNo, "XY99 ZZZ");
    ASSERT_EQ(t.fetch(TRU::ByTruckRegNo), Level::Benign);
    script->expectMessage("Referential Integrity Delete Error", ButtonOk);
    // With no argument, no confirmation is asked, so only the refusal is scripted. XY99 ZZZ is the
    // first truck of "second".
    EXPECT_EQ(relate(truckTable()).deleteRecord(), Level::Notify);
    EXPECT_EQ(trucks().size(), 2);
}

TEST_F(RelationRules, DeletingADriverDeletesTheAbsencesButNotJobDaysNamingThemSecond)
{
    data::FILEMANAGER& d = open(driverTable());
    fetchDriver(d, "Al");
    const QStringList jobsBefore = jobs();
    // Al is first driver nowhere, so the delete goes through, and job-days naming Al in slot 2 or
    // 3 stay as they were.
    ASSERT_EQ(relate(driverTable()).deleteRecord(), Level::Benign);
    EXPECT_EQ(drivers(), QStringList({"Bob", "Cy"}));
    EXPECT_EQ(absences(), QStringList({"Bob|80010", "BOB|80020", "Cy|80040"}));
    EXPECT_EQ(jobs(), jobsBefore);
    // A driver asked about and kept.
    fetchDriver(d, "Cy");
    script->expectMessage("Confirm Delete", ButtonNo);
    // Answering No cancels the delete, and the cancel reports Level::Cancel.
    EXPECT_EQ(relate(driverTable()).deleteRecord(true), Level::Cancel);
    EXPECT_EQ(drivers().size(), 2);
}

TEST_F(RelationRules, AChangeThatCannotBeFramedIsCancelled)
{
    // The child's open transaction on ABSENCE blocks any transaction spanning DRIVER and ABSENCE.
    auto child = startChild("lockFile", {"ABSENCE"});
    ASSERT_TRUE(waitForLine(*child, "locked"));
    data::FILEMANAGER& d = open(driverTable());
    fetchDriver(d, "Cy");
    d.rec().setText(DRI::Driver, "Cyril");
    script->expectMessage("Transaction cancelled", ButtonOk);
    // The rename must frame DRIVER with ABSENCE, and it fails to. The change is cancelled with
    // Notify and the driver keeps its name.
    EXPECT_EQ(relate(driverTable()).update(), Level::Notify);
    const QString text = script->shown().back().message.text;
    EXPECT_TRUE(text.startsWith("Error: (")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(") attempting to frame the transaction on DRIVER.")) << text.toStdString();
    EXPECT_EQ(drivers(), QStringList({"Al", "Bob", "Cy"}));

    fetchDriver(d, "Al");
    script->expectMessage("Confirm Delete", ButtonYes).expectMessage("Transaction cancelled", ButtonOk);
    // The delete is confirmed, but framing fails, so none of the four absences are removed.
    EXPECT_EQ(relate(driverTable()).deleteRecord(true), Level::Notify);
    EXPECT_EQ(absences().size(), 4);

    // Closing the child's input lets it roll back and end. After that, the same rename frames and
    // succeeds.
    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10000));
    fetchDriver(d, "Cy");
    d.rec().setText(DRI::Driver, "Cyril");
    EXPECT_EQ(relate(driverTable()).update(), Level::Benign);
    // Cy's absence has the latest FromDate, so it is the last row.
    EXPECT_EQ(absences().last(), "Cyril|80040");
}

TEST_F(RelationRules, AFailedDeleteIsOfferedAgainAndLeavesEverythingInPlace)
{
    auto child = startChild("holdDriver", {"Al"});
    ASSERT_TRUE(waitForLine(*child, "held"));
    data::FILEMANAGER& d = open(driverTable());
    fetchDriver(d, "Al");
    // The held record makes the delete fail. The first answer, Yes, retries; the second, No, gives
    // up, and the result is Notify.
    script->expectMessage("Record Delete Error", ButtonYes).expectMessage("Record Delete Error", ButtonNo);
    EXPECT_EQ(relate(driverTable()).deleteRecord(), Level::Notify);
    EXPECT_EQ(script->shown().back().message.text,
              "An error was experienced deleting this record. Do you want to try to delete it again?");
    EXPECT_EQ(drivers(), QStringList({"Al", "Bob", "Cy"}));
    EXPECT_EQ(absences().size(), 4);  // the cascade was undone each time

    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10000));
    // The message count is recorded so the retry after the child exits can be shown to raise no
    // message at all.
    const size_t shown = script->shown().size();
    // d still holds Al from the earlier fetch, so this delete acts on Al.
    EXPECT_EQ(relate(driverTable()).deleteRecord(), Level::Benign);
    EXPECT_EQ(script->shown().size(), shown);
    EXPECT_EQ(drivers(), QStringList({"Bob", "Cy"}));
    EXPECT_EQ(absences().size(), 3);
}

}  // namespace
