// Several workstations on one data folder, played by child processes of this test binary.
#include "StoreFixture.h"
#include "store/Sql.h"
#include "store/SqlNames.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <libpq-fe.h>

using namespace hal;
using namespace hal::store;
using namespace hal::test;

// Opens the people table in the mode given as the first argument, parsed with base 0 so a hex form
// like "0x12" also works, reports "open" and keeps the table open while waiting for the parent;
// exit 1 means the open failed.
HAL_TEST_CHILD(openTable)
{
    TableDef def = peopleDef();
    Table t(def);
    if (t.open(args.value(0).toInt(nullptr, 0)) != Ok)
        return 1;
    say("open");
    waitForParent();
    return 0;
}

// Adds 200 people with IDs counting up from the argument, so children started at 1000 and 5000
// never collide on ID; the first failed add prints its error text and exits 2.
HAL_TEST_CHILD(addMany)
{
    TableDef def = peopleDef();
    Table t(def);
    if (t.open() != Ok)
        return 1;
    const int from = args.value(0).toInt();
    for (int i = 0; i < 200; ++i) {
        if (addPerson(t, from + i, "Racer", "Town", i) != Ok) {
            std::fprintf(stderr, "add failed: %s\n", qPrintable(t.errorText()));
            return 2;
        }
    }
    return 0;
}

// Fetches the record whose ID is the first argument, then erases it for "delete" or renames it
// otherwise; exit codes 1 to 4 tell which step failed.
HAL_TEST_CHILD(changeRecord)
{
    TableDef def = peopleDef();
    Table t(def);
    if (t.open() != Ok)
        return 1;
    t.rec().setNum(ID, args.value(0).toInt());
    if (t.fetch(ByID) != Ok)
        return 2;
    if (args.value(1) == "delete")
        return t.erase() == Ok ? 0 : 3;
    t.rec().setText(Name, "Changed elsewhere");
    return t.put() == Ok ? 0 : 4;
}

// Keeps a hold on record 1 while waiting, so the parent can try to change a record held by another
// process.
HAL_TEST_CHILD(holdRecord)
{
    TableDef def = peopleDef();
    Table t(def);
    if (t.open() != Ok)
        return 1;
    t.rec().setNum(ID, 1);
    if (t.fetch(ByID) != Ok || t.hold() != Ok)
        return 2;
    say("held");
    waitForParent();
    return 0;
}

// Begins a transaction, adds ID 999 without committing and waits, so the parent meets a table
// locked by an unfinished transaction.
HAL_TEST_CHILD(openTransaction)
{
    TableDef def = peopleDef();
    Table t(def);
    if (t.open() != Ok || Table::begin({&t}, 2) != Ok)
        return 1;
    if (addPerson(t, 999, "Uncommitted", "", 0) != Ok)
        return 2;
    say("begun");
    waitForParent();
    return 0;
}

// Another station's tool removes the table (and, with "again", makes it anew with one record):
// the file goes from the data folder, or the table is dropped on the server.
HAL_TEST_CHILD(replaceTable)
{
    TableDef def = peopleDef();
    // On the server the drop goes through a libpq connection of its own, built from
    // HALLORANT_STORE_SERVER, not through the store; a failed drop exits 1.
    if (storeOnServer()) {
        PGconn* conn = PQconnectdb(qgetenv("HALLORANT_STORE_SERVER").constData());
        PGresult* r = PQexec(conn, "DROP TABLE " + quoteIdent(serverTableName(def.openName)));
        const bool dropped = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        PQfinish(conn);
        if (!dropped)
            return 1;
    } else if (!QFile::remove(locateTable(def.openName).file)) {
        return 1;
    }
    // Without "again" the table stays gone; with it, a new table gets the single record ID 9,
    // "Newcomer".
    if (args.value(0) != "again")
        return 0;
    Table t(def);
    if (t.create() != Ok || t.open() != Ok)
        return 2;
    return addPerson(t, 9, "Newcomer", "Leeds", 2) == Ok ? 0 : 3;
}

namespace {

// Each test starts with a fresh program folder and a people table holding one record, ID 1,
// "Original".
class Workstations : public ::testing::Test {
protected:
    TempProgramFolder folder;
    TableDef def = peopleDef();

    void SetUp() override
    {
        Table t(def);
        createAndOpen(t);
        ASSERT_EQ(addPerson(t, 1, "Original", "York", 1), Ok);
    }
};

TEST_F(Workstations, OpenModesAreEnforcedAcrossProcesses)
{
    // Each case opens the table in the child with childMode, then tries ourMode here and expects
    // the listed result.
    const struct {
        int childMode;
        int ourMode;
        int expected;
    } cases[] = {
        {OpenShared, OpenExclusive, AccessDenied},  // exclusive while another has it open
        {OpenExclusive, OpenShared, AccessDenied},  // shared while another has it exclusively
        {OpenExclusive, AccessRead | ShareDenyNone, AccessDenied},
        {OpenDenyWrite, OpenShared, AccessDenied},  // others may only read
        {OpenDenyWrite, AccessRead | ShareDenyNone, Ok},
        {OpenShared, OpenShared, Ok},
    };
    for (const auto& c : cases) {
        // Both modes are shown in hex so a failure names its case.
        SCOPED_TRACE(QStringLiteral("child 0x%1, we 0x%2").arg(c.childMode, 0, 16).arg(c.ourMode, 0, 16).toStdString());
        auto child = startChild("openTable", {QString::number(c.childMode)});
        ASSERT_TRUE(waitForLine(*child, "open"));
        Table t(def);
        EXPECT_EQ(t.open(c.ourMode), c.expected);
        // While the child still has the table open, an exclusive probe must fail whatever our own
        // open returned.
        EXPECT_EQ(probeExclusive(def.openName), AccessDenied);
        t.close();
        // Closing the child's input lets it finish; the next case waits up to 10 seconds for that.
        child->closeWriteChannel();
        ASSERT_TRUE(child->waitForFinished(10000));
    }
    // With every child finished, nothing has the table open, so an exclusive open now succeeds.
    EXPECT_EQ(probeExclusive(def.openName), Ok);
    Table t(def);
    EXPECT_EQ(t.open(OpenExclusive), Ok);
}

TEST_F(Workstations, ConcurrentAddsLoseNothing)
{
    auto a = startChild("addMany", {"1000"});
    auto b = startChild("addMany", {"5000"});
    ASSERT_TRUE(a->waitForFinished(60000));
    ASSERT_TRUE(b->waitForFinished(60000));
    EXPECT_EQ(a->exitCode(), 0);
    EXPECT_EQ(b->exitCode(), 0);
    Table t(def);
    ASSERT_EQ(t.open(), Ok);
    // One record from SetUp plus 200 from each child gives 401.
    EXPECT_EQ(t.records(), 401);
}

TEST_F(Workstations, AStalePutOrEraseFailsWithRecordChanged)
{
    // Four rounds: put or erase, each after the other station either changed or deleted record 1.
    for (const bool erase : {false, true}) {
        for (const char* what : {"change", "delete"}) {
            SCOPED_TRACE(std::string(erase ? "erase after " : "put after ") + what);
            Table t(def);
            ASSERT_EQ(t.open(), Ok);
            t.rec().setNum(ID, 1);
            // A delete in an earlier round removed record 1, so it is added again and every round
            // starts with it present.
            if (t.fetch(ByID) != Ok) {
                ASSERT_EQ(addPerson(t, 1, "Original", "York", 1), Ok);
            }
            auto child = startChild("changeRecord", {"1", what});
            ASSERT_TRUE(child->waitForFinished(20000));
            ASSERT_EQ(child->exitCode(), 0);
            t.rec().setText(Name, "Mine");
            // The copy in memory was read before the child's change, so both put and erase are
            // refused with RecordChanged.
            EXPECT_EQ(erase ? t.erase() : t.put(), RecordChanged);
            if (QByteArray(what) == "change") {
                // reget reads the record afresh: after a change it shows the child's name, after a
                // delete it gives NoRecord.
                ASSERT_EQ(t.reget(), Ok);
                EXPECT_EQ(t.rec().text(Name), "Changed elsewhere");
                t.rec().setText(Name, "Mine after all");
                EXPECT_EQ(erase ? t.erase() : t.put(), Ok);  // once re-read, the change goes through
            } else {
                EXPECT_EQ(t.reget(), NoRecord);
            }
        }
    }
}

TEST_F(Workstations, AHoldBlocksOthersUntilItsHolderDies)
{
    auto child = startChild("holdRecord");
    ASSERT_TRUE(waitForLine(*child, "held"));
    Table t(def);
    ASSERT_EQ(t.open(), Ok);
    t.rec().setNum(ID, 1);
    ASSERT_EQ(t.fetch(ByID), Ok);
    // While the child lives, both hold and put on the held record give RecordHeld.
    EXPECT_EQ(t.hold(), RecordHeld);
    t.rec().setText(Name, "blocked");
    EXPECT_EQ(t.put(), RecordHeld);

    ::kill(pid_t(child->processId()), SIGKILL);
    ASSERT_TRUE(child->waitForFinished(10000));
    // The killed child never released its hold; after "Recover=10" is sent to the store, hold and
    // put go through.
    EXPECT_EQ(t.send("Recover=10"), Ok);
    EXPECT_EQ(t.hold(), Ok);
    EXPECT_EQ(t.put(), Ok);
    t.release();
}

TEST_F(Workstations, ABeginThatCannotLockInTimeFailsAndAKilledWriterLeavesNothing)
{
    auto child = startChild("openTransaction");
    ASSERT_TRUE(waitForLine(*child, "begun"));
    Table t(def);
    ASSERT_EQ(t.open(), Ok);
    QElapsedTimer timer;
    timer.start();
    // The child's open transaction holds the lock, so this begin must fail, and it must give up
    // within 8 seconds.
    EXPECT_NE(Table::begin({&t}, 1), Ok);
    EXPECT_LT(timer.elapsed(), 8000);
    // A failed begin leaves no transaction active but does leave an error text.
    EXPECT_FALSE(Table::inTransaction());
    EXPECT_FALSE(Table::lastTransactionError().isEmpty());

    ::kill(pid_t(child->processId()), SIGKILL);
    ASSERT_TRUE(child->waitForFinished(10000));
    EXPECT_EQ(t.records(), 1);  // the killed station's uncommitted add is rolled back
    // With the child gone, a transaction of this process begins, adds and commits, bringing the
    // count to 2.
    ASSERT_EQ(Table::begin({&t}, 2), Ok);
    ASSERT_EQ(addPerson(t, 2, "after", "", 0), Ok);
    ASSERT_EQ(Table::commit(), Ok);
    EXPECT_EQ(t.records(), 2);
}

TEST_F(Workstations, ATableRemovedOrMadeAgainElsewhereRefusesChangesFromHandlesStillOpen)
{
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "made again" : "removed");
        Table t(def);
        createAndOpen(t);
        t.rec().setNum(ID, 1);
        // createAndOpen has just made the table again after the last round's child removed it, so
        // record 1 may be missing and is added again.
        if (t.fetch(ByID) != Ok) {
            ASSERT_EQ(addPerson(t, 1, "Original", "York", 1), Ok);
        }
        auto child = startChild("replaceTable", {again ? "again" : "remove"});
        ASSERT_TRUE(child->waitForFinished(20000));
        ASSERT_EQ(child->exitCode(), 0);

        // The record read before is not the new table's record in its place.
        t.rec().setText(Name, "Mine");
        EXPECT_EQ(t.put(), AccessDenied) << t.errorText().toStdString();
        // On the server the error text also names the PEOPLE table as removed or replaced.
        if (storeOnServer()) {
            EXPECT_TRUE(t.errorText().contains("PEOPLE was removed or replaced")) << t.errorText().toStdString();
        }
        EXPECT_EQ(t.erase(), AccessDenied) << t.errorText().toStdString();
        // Nor does an add go into a table made again in its place.
        EXPECT_EQ(addPerson(t, 2, "Late", "York", 1), AccessDenied) << t.errorText().toStdString();
        t.close();

        Table later(def);
        // When the table was only removed, a fresh open finds none; when it was made again, it
        // holds just the child's record ID 9.
        if (!again) {
            EXPECT_EQ(later.open(), NoFile);
            continue;
        }
        ASSERT_EQ(later.open(), Ok) << later.errorText().toStdString();
        later.setOrder(ByID);
        ASSERT_EQ(later.next(), Ok);
        EXPECT_EQ(later.rec().text(Name), "Newcomer");
        EXPECT_EQ(later.next(), NoRecord);
    }
}

}  // namespace
