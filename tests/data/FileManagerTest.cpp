// The table manager: usage counting per thread, the open algorithm, fetch, prime, insert,
// update with watch, delete with ask, auto-numbering, saved buffers.
#include "DataFixture.h"
#include "errors/StandardMessages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <atomic>
#include <thread>

using namespace hal;
using namespace hal::data;
using namespace hal::store;
using namespace hal::test;

// The access mode is read with base 0, so it may be given in decimal or hex. The child announces
// "open" and then keeps the table open until the parent closes its input.
HAL_TEST_CHILD(itemsOpen)
{
    const TableDef def = itemsDef();
    Table t(def);
    if (t.open(args.value(0).toInt(nullptr, 0)) != Ok)
        return 1;
    say("open");
    waitForParent();
    return 0;
}

// This changes a record's name from another process, so the parent's fetched copy becomes out of
// date. The exit codes 1 to 3 tell which step failed.
HAL_TEST_CHILD(itemsRename)
{
    const TableDef def = itemsDef();
    Table t(def);
    if (t.open() != Ok)
        return 1;
    t.rec().setNum(ITM::ID, args.value(0).toInt());
    if (t.fetch(ITM::ByID) != Ok)
        return 2;
    t.rec().setText(ITM::Name, args.value(1));
    return t.put() == Ok ? 0 : 3;
}

// The child holds the record and says "held". It keeps the hold until the parent closes its input.
HAL_TEST_CHILD(itemsHold)
{
    const TableDef def = itemsDef();
    Table t(def);
    if (t.open() != Ok)
        return 1;
    t.rec().setNum(ITM::ID, args.value(0).toInt());
    if (t.fetch(ITM::ByID) != Ok || t.hold() != Ok)
        return 2;
    say("held");
    waitForParent();
    return 0;
}

namespace {

class FileManagerTest : public DataTest {
protected:
    TableDef def = itemsDef();

    // Every test starts from a newly created, empty ITEMS file.
    void SetUp() override
    {
        DataTest::SetUp();
        Table t(def);
        ASSERT_EQ(t.create(), Ok);
    }

    // count opens its own Table, so it reports what is stored, not what any manager's buffer
    // holds.
    int count()
    {
        Table t(def);
        EXPECT_EQ(t.open(), Ok);
        return int(t.records());
    }
};

TEST_F(FileManagerTest, UsageIsCountedPerThread)
{
    FILEMANAGER& m = manager(def);
    ASSERT_EQ(m.open(), Level::Benign);
    ASSERT_EQ(m.open(), Level::Benign);
    EXPECT_EQ(m.usage(), 2);
    EXPECT_TRUE(m.table().isOpen());

    // Another thread has its own count, buffer and handle: it never opened the table.
    int otherUsage = -1;
    Level otherUse = Level::Benign;
    script->expectMessage("File Usage Error", ButtonOk);
    std::atomic<bool> done{false};
    // The other thread shares the manager but has its own usage count. It sees 0, so use() is a
    // fatal usage error there.
    std::thread other([&] {
        otherUsage = m.usage();
        otherUse = m.use();
        done = true;
    });
    // Messages of other threads are shown on this one.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    other.join();
    EXPECT_EQ(otherUsage, 0);
    EXPECT_EQ(otherUse, Level::Fatal);
    ASSERT_EQ(script->shown().size(), 1u);
    EXPECT_EQ(script->shown()[0].message.title, "File Usage Error");
    EXPECT_TRUE(script->shown()[0].message.text.contains("Attempt to use file (ITEMS) before it was opened"));
    EXPECT_EQ(exitCodes.size(), 1u);
    EXPECT_EQ(m.usage(), 2);  // untouched here

    // Each close lowers the count. The table is shut only when the count reaches zero.
    EXPECT_EQ(m.close(), Level::Benign);
    EXPECT_TRUE(m.table().isOpen());
    EXPECT_EQ(m.close(), Level::Benign);
    EXPECT_FALSE(m.table().isOpen());
    EXPECT_EQ(m.usage(), 0);
    EXPECT_EQ(m.close(), Level::Benign);  // one close too many does no harm
    EXPECT_EQ(m.usage(), 0);
}

TEST_F(FileManagerTest, UseBeforeOpenIsReportedAndDoesNothing)
{
    script->expectMessage("File Usage Error", ButtonOk);
    FILEMANAGER& m = manager(def);
    m.rec().setNum(ITM::ID, 1);
    // Using a manager that was never opened is fatal. The terminate handler records one exit, and
    // nothing is written.
    EXPECT_EQ(m.insert(), Level::Fatal);
    EXPECT_EQ(exitCodes, std::vector<int>{kFatalExitCode});
    EXPECT_EQ(m.lastError(), msg::UsedBeforeOpen);
    EXPECT_EQ(count(), 0);
}

TEST_F(FileManagerTest, LazyOpenWaitsForTheFirstUse)
{
    FILEMANAGER& m = manager(def);
    // With lazy open, open only counts the use. The real open happens at the first fetch.
    m.setLazyOpen(true);
    ASSERT_EQ(m.open(), Level::Benign);
    EXPECT_FALSE(m.isOpened());
    EXPECT_FALSE(m.table().isOpen());
    m.rec().setNum(ITM::ID, 5);
    EXPECT_EQ(m.fetch(ITM::ByID), Level::Notify);  // silently not found, but now really open
    EXPECT_TRUE(m.isOpened());
    EXPECT_EQ(m.close(), Level::Benign);
    EXPECT_FALSE(m.table().isOpen());
}

TEST_F(FileManagerTest, AMissingFileIsCreatedOnlyWhenAllowed)
{
    // SetUp never made Other.hdb. The default open creates it, and a plain Table can open it
    // afterwards.
    const TableDef missing = itemsDef(QStringLiteral("DATA\\Other.hdb\\!ITEMS"));
    FILEMANAGER& creating = manager(missing);
    ASSERT_EQ(creating.open(), Level::Benign);
    // The file on disk is checked only when the store is not on a server.
    if (!storeOnServer()) {
        EXPECT_TRUE(QFileInfo::exists(folder.file("DATA/Other.hdb")));
    }
    creating.close();
    Table made(missing);
    EXPECT_EQ(made.open(), Ok);
    made.close();

    const TableDef absent = itemsDef(QStringLiteral("DATA\\Absent.hdb\\!ITEMS"));
    FILEMANAGER& strict = manager(absent);
    // With creation turned off, the missing file is a fatal File Not Found. Usage stays 0 and no
    // file is made.
    strict.setCreate(false);
    script->expectMessage("File Access Error", ButtonOk);
    EXPECT_EQ(strict.open(), Level::Fatal);
    EXPECT_EQ(exitCodes, std::vector<int>{kFatalExitCode});
    ASSERT_EQ(script->shown().size(), 1u);
    EXPECT_TRUE(script->shown()[0].message.text.startsWith("File ITEMS could not be opened.  Error: File Not Found (2)"))
        << script->shown()[0].message.text.toStdString();
    EXPECT_TRUE(script->shown()[0].message.text.endsWith("Press OK to end this application"));
    EXPECT_EQ(strict.usage(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.file("DATA/Absent.hdb")));
}

TEST_F(FileManagerTest, WriteAccessRefusedFallsBackToReadOnly)
{
    // The child opens with OpenDenyWrite, so this open cannot get write access.
    auto child = startChild("itemsOpen", {QString::number(OpenDenyWrite)});
    ASSERT_TRUE(waitForLine(*child, "open"));
    FILEMANAGER& m = manager(def);
    script->expectMessage("Access Denied", ButtonOk);
    ASSERT_EQ(m.open(), Level::Benign);
    // After one "Access Denied" notice, the manager settles for ShareDenyNone read-only. Reads
    // work; an insert is reported at Notify, not Fatal.
    EXPECT_EQ(m.accessInForce(), int(ShareDenyNone));
    ASSERT_EQ(script->shown().size(), 1u);
    EXPECT_EQ(script->shown()[0].message.text, "Could not get write access to ITEMS so trying read-only.");
    // Reading works; writing is reported.
    setItem(m.rec(), 1, "A", "n", "t", 1);
    script->expectMessage("Record Insert Error", ButtonOk);
    EXPECT_EQ(m.insert(), Level::Notify);
    m.close();
    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10000));
}

TEST_F(FileManagerTest, AnOpenRefusedEvenReadOnlyIsFatal)
{
    // The child's exclusive open refuses even read-only access. The fallback is tried, then a
    // fatal File Access Error follows.
    auto child = startChild("itemsOpen", {QString::number(OpenExclusive)});
    ASSERT_TRUE(waitForLine(*child, "open"));
    FILEMANAGER& m = manager(def);
    m.setLockRecover(1);
    script->expectMessage("Access Denied", ButtonOk).expectMessage("File Access Error", ButtonOk);
    EXPECT_EQ(m.open(), Level::Fatal);
    EXPECT_EQ(exitCodes, std::vector<int>{kFatalExitCode});
    EXPECT_EQ(m.usage(), 0);
    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10000));
    // With the other station gone, the table opens normally.
    EXPECT_EQ(m.open(), Level::Benign);
    EXPECT_EQ(m.accessInForce(), OpenShared);
}

// A manager whose file reports a damaged key the first `damagedOpens` times it is opened.
class DamagedItems : public FILEMANAGER {
public:
    // damagedOpens is how many opens fail with BadKey before the real open is used. repairWorks
    // decides whether repairKeys calls the real rebuild or returns EngineError.
    DamagedItems(const TableDef& def, ErrorManager* errors, int damagedOpens, bool repairWorks)
        : FILEMANAGER(def, errors), m_damaged(damagedOpens), m_repairWorks(repairWorks)
    {
    }
    int opens = 0;
    int repairs = 0;

protected:
    int openFile(Table& table, int access, QString& failureText) override
    {
        ++opens;
        // The counter is decremented on every call, so it also goes below zero once the damaged
        // opens are used up. The comparison still sends those calls on to the real open.
        if (m_damaged-- > 0) {
            failureText = QStringLiteral("index ITEMS_BYCODE is damaged");
            return BadKey;
        }
        return FILEMANAGER::openFile(table, access, failureText);
    }
    int repairKeys(Table& table, int access) override
    {
        ++repairs;
        return m_repairWorks ? FILEMANAGER::repairKeys(table, access) : EngineError;
    }

private:
    int m_damaged;
    bool m_repairWorks;
};

// There are three cases. In the first, the repair works after one damaged open, so there are two
// opens and one repair. In the second, open(false) does not repair and returns Notify with usage
// 0. In the third, the repair fails, giving a second message and a fatal end.
TEST_F(FileManagerTest, ADamagedKeyIsReportedAndRebuiltWhenAllowed)
{
    {
        DamagedItems m(def, errors.get(), 1, true);
        script->expectMessage("Invalid Key", ButtonOk);
        EXPECT_EQ(m.open(), Level::Benign);
        EXPECT_EQ(m.repairs, 1);
        EXPECT_EQ(m.opens, 2);
        EXPECT_EQ(script->shown().back().message.text, "ITEMS key file is invalid. Key must be rebuilt.");
        m.close();
    }
    {
        DamagedItems m(def, errors.get(), 1, true);
        script->expectMessage("Invalid Key", ButtonOk);
        EXPECT_EQ(m.open(false), Level::Notify);
        EXPECT_EQ(m.repairs, 0);
        EXPECT_EQ(m.usage(), 0);
    }
    {
        DamagedItems m(def, errors.get(), 1, false);
        script->expectMessage("Invalid Key", ButtonOk).expectMessage("Key was not built", ButtonOk);
        EXPECT_EQ(m.open(), Level::Fatal);
        EXPECT_EQ(exitCodes, std::vector<int>{kFatalExitCode});
    }
}

TEST_F(FileManagerTest, FetchIsSilent)
{
    FILEMANAGER& m = manager(def);
    ASSERT_EQ(m.open(), Level::Benign);
    setItem(m.rec(), 0, "A1", "Anna", "York", 10);
    ASSERT_EQ(m.insert(), Level::Benign);
    const qint64 id = m.rec().num(ITM::ID);
    m.rec().clear();
    // Lower-case "a1" finds "A1" through the case-insensitive ByCode key, without any message.
    m.rec().setText(ITM::Code, "a1");
    EXPECT_EQ(m.fetch(ITM::ByCode), Level::Benign);
    EXPECT_EQ(m.rec().num(ITM::ID), id);
    m.rec().setText(ITM::Code, "zz");
    EXPECT_EQ(m.fetch(ITM::ByCode), Level::Notify);
    // After the missed fetch, reget still returns Benign. No message was shown anywhere in this
    // test.
    EXPECT_EQ(m.reget(), Level::Benign);
    EXPECT_TRUE(script->shown().empty());
}

TEST_F(FileManagerTest, PrimeTakesTheNumberAtOnceAndInsertCompletesThatRecord)
{
    FILEMANAGER& m = manager(def);
    bool primed = false;
    m.setPrimer([&](Record& r) {
        primed = true;
        r.setNum(ITM::Day, 4);
    });
    ASSERT_EQ(m.open(), Level::Benign);
    setItem(m.rec(), 0, "X", "kept", "", 0);
    // prime(true) keeps the buffer's contents, while the plain prime() below clears them. Both run
    // the primer and take the next number.
    ASSERT_EQ(m.prime(true), Level::Benign);
    EXPECT_TRUE(primed);
    EXPECT_EQ(m.rec().num(ITM::ID), 1);
    EXPECT_EQ(m.rec().text(ITM::Name), "kept");  // the buffer was kept
    EXPECT_EQ(m.rec().num(ITM::Day), 4);
    EXPECT_TRUE(m.autoIncDone());
    // Priming stores a record at once. The number is therefore taken before insert, and count is
    // already 1.
    EXPECT_EQ(count(), 1);  // the number is taken by a record added at once

    // Another record numbered meanwhile gets the next number.
    FILEMANAGER& other = manager(def);
    ASSERT_EQ(other.open(), Level::Benign);
    ASSERT_EQ(other.prime(), Level::Benign);
    EXPECT_EQ(other.rec().num(ITM::ID), 2);
    EXPECT_EQ(other.rec().text(ITM::Name), "");  // cleared
    other.rec().setText(ITM::Code, "Y");

    m.rec().setText(ITM::Name, "completed");
    // Inserting the primed record completes record 1 and does not add another. autoIncDone goes
    // false, and the two primed numbers leave count at 2.
    ASSERT_EQ(m.insert(), Level::Benign);
    EXPECT_FALSE(m.autoIncDone());
    ASSERT_EQ(other.insert(), Level::Benign);
    EXPECT_EQ(count(), 2);
    m.rec().setNum(ITM::ID, 1);
    ASSERT_EQ(m.fetch(ITM::ByID), Level::Benign);
    EXPECT_EQ(m.rec().text(ITM::Name), "completed");

    // A primed record that is not wanted after all is taken back.
    ASSERT_EQ(m.prime(), Level::Benign);
    EXPECT_EQ(m.rec().num(ITM::ID), 3);
    EXPECT_EQ(count(), 3);
    // cancelAutoInc removes the reserved record 3, so count drops back to 2. The plain insert that
    // follows gets 3 again.
    EXPECT_EQ(m.cancelAutoInc(), Level::Benign);
    EXPECT_EQ(count(), 2);
    // An insert without priming numbers the record itself.
    setItem(m.rec(), 0, "Z", "direct", "", 0);
    ASSERT_EQ(m.insert(), Level::Benign);
    EXPECT_EQ(m.rec().num(ITM::ID), 3);
    // Closing with a numbered record still waiting for its insert takes it back.
    ASSERT_EQ(m.prime(), Level::Benign);
    EXPECT_EQ(count(), 4);
    // Closing with a primed record still waiting for its insert removes that record, taking count
    // from 4 to 3.
    m.close();
    EXPECT_EQ(count(), 3);
}

TEST_F(FileManagerTest, DuplicatesAndNumberingFailuresAreReported)
{
    FILEMANAGER& m = manager(def);
    ASSERT_EQ(m.open(), Level::Benign);
    setItem(m.rec(), 0, "SAME", "first", "", 0);
    ASSERT_EQ(m.insert(), Level::Benign);

    // A record that duplicates another unique key can never be numbered: after three tries
    // the user is asked, Yes tries three more times.
    setItem(m.rec(), 0, "same", "second", "", 0);
    script->expectMessage("Auto Increment Error", ButtonYes).expectMessage("Auto Increment Error", ButtonNo);
    EXPECT_EQ(m.insert(), Level::Cancel);
    ASSERT_EQ(script->shown().size(), 2u);
    EXPECT_EQ(script->shown()[0].message.text,
              "Attempts to automatically number this record have failed.\nFile: ITEMS\nKey: ITM:ByID\n"
              "Error: Creates Duplicate Key (40).\nTry Again?");
    EXPECT_EQ(count(), 1);

    // Without auto-numbering, a duplicate is message 15.
    TableDef plain = def;
    // With automatic numbering off, id 9 is used as given, and the clash is reported straight
    // away. The error context names ByCode as the key that clashed.
    plain.keys[ITM::ByID].autoNumber = false;
    FILEMANAGER& p = manager(plain);
    ASSERT_EQ(p.open(), Level::Benign);
    setItem(p.rec(), 9, "Same", "third", "", 0);
    script->expectMessage("Creates Duplicate", ButtonOk);
    EXPECT_EQ(p.insert(), Level::Notify);
    EXPECT_EQ(p.lastError(), msg::DuplicateKey);
    EXPECT_EQ(errors->context().key, "ITM:ByCode");
    EXPECT_EQ(count(), 1);
}

TEST_F(FileManagerTest, AnUpdateOfARecordChangedElsewhereIsReportedAndWatchedAgain)
{
    FILEMANAGER& m = manager(def);
    ASSERT_EQ(m.open(), Level::Benign);
    setItem(m.rec(), 0, "A", "original", "", 0);
    ASSERT_EQ(m.insert(), Level::Benign);
    const int id = int(m.rec().num(ITM::ID));

    // Each pass fetches again first, so the manager watches the current version before the child
    // changes it.
    for (bool redisplay : {false, true}) {
        SCOPED_TRACE(redisplay ? "redisplay" : "keep");
        ASSERT_EQ(m.fetch(ITM::ByID), Level::Benign);
        auto child = startChild("itemsRename", {QString::number(id), "theirs"});
        ASSERT_TRUE(child->waitForFinished(20000));
        ASSERT_EQ(child->exitCode(), 0);
        m.rec().setText(ITM::Name, "mine");
        script->expectMessage("Record Was Not Updated", ButtonOk);
        // The update finds the record changed elsewhere. With redisplay, the buffer takes the
        // other station's values; without it, "mine" is kept.
        EXPECT_EQ(m.update(redisplay), Level::Notify);
        const QString text = script->shown().back().message.text;
        EXPECT_EQ(text.startsWith("This record was changed by another station. Those changes"), redisplay) << text.toStdString();
        EXPECT_EQ(m.rec().text(ITM::Name), redisplay ? "theirs" : "mine");
        // Watched again: saving now goes through.
        m.rec().setText(ITM::Name, "mine at last");
        // After the refusal the record is watched again, so this second update is saved.
        EXPECT_EQ(m.update(redisplay), Level::Benign);
    }
    // Any other failure is message 28.
    setItem(m.rec(), 0, "B", "another", "", 0);
    ASSERT_EQ(m.insert(), Level::Benign);
    // Code "a" clashes with the first record's "A" on ByCode. The update fails with the duplicate
    // error quoted in the message.
    m.rec().setText(ITM::Code, "a");
    script->expectMessage("Record was not updated", ButtonOk);
    EXPECT_EQ(m.update(), Level::Notify);
    EXPECT_TRUE(script->shown().back().message.text.contains("(Creates Duplicate Key (40))"));
}

TEST_F(FileManagerTest, DeleteAsksFirstWhenTold)
{
    FILEMANAGER& m = manager(def);
    ASSERT_EQ(m.open(), Level::Benign);
    setItem(m.rec(), 0, "A", "n", "", 0);
    ASSERT_EQ(m.insert(), Level::Benign);
    script->expectMessage("Confirm Delete", ButtonNo);
    // A No to the confirmation returns Cancel and leaves the record stored.
    EXPECT_EQ(m.deleteRecord(true), Level::Cancel);
    EXPECT_EQ(count(), 1);
    script->expectMessage("Confirm Delete", ButtonYes);
    EXPECT_EQ(m.deleteRecord(true), Level::Benign);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(script->shown()[0].message.text, "Are you sure you want to delete the highlighted record?");
    // A record another station holds cannot be deleted.
    setItem(m.rec(), 0, "B", "n", "", 0);
    ASSERT_EQ(m.insert(), Level::Benign);
    // The child holds the new record, so a delete without asking fails at Notify. Once the child
    // has finished, the same delete succeeds.
    auto child = startChild("itemsHold", {QString::number(m.rec().num(ITM::ID))});
    ASSERT_TRUE(waitForLine(*child, "held"));
    script->expectMessage("Record was not deleted", ButtonOk);
    EXPECT_EQ(m.deleteRecord(false), Level::Notify);
    EXPECT_EQ(script->shown().back().message.text,
              "An error (Record Is Held By Another Station (32)) was experienced when deleting a record from the "
              "ITEMS file.");
    EXPECT_EQ(count(), 1);
    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10000));
    EXPECT_EQ(m.deleteRecord(false), Level::Benign);
    EXPECT_EQ(count(), 0);
}

// saveBuffer returns a number. restoreBuffer puts that buffer back and frees it along with any
// saved after it, so restoring a freed number does nothing. Passing false frees the buffer without
// putting it back, which is why "five" stays.
TEST_F(FileManagerTest, SavedBuffersComeBackByNumber)
{
    FILEMANAGER& m = manager(def);
    setItem(m.rec(), 1, "one", "", "", 0);
    const int first = m.saveBuffer();
    setItem(m.rec(), 2, "two", "", "", 0);
    const int second = m.saveBuffer();
    setItem(m.rec(), 3, "three", "", "", 0);
    m.restoreBuffer(second);
    EXPECT_EQ(m.rec().text(ITM::Code), "two");
    m.restoreBuffer(second);  // already given back: nothing happens
    EXPECT_EQ(m.rec().text(ITM::Code), "two");
    const int third = m.saveBuffer();
    setItem(m.rec(), 4, "four", "", "", 0);
    m.restoreBuffer(first);  // drops the later one too
    EXPECT_EQ(m.rec().text(ITM::Code), "one");
    m.restoreBuffer(third);
    EXPECT_EQ(m.rec().text(ITM::Code), "one");
    const int dropped = m.saveBuffer();
    setItem(m.rec(), 5, "five", "", "", 0);
    m.restoreBuffer(dropped, false);
    EXPECT_EQ(m.rec().text(ITM::Code), "five");
}

}  // namespace
