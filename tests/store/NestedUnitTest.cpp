// A unit of work nested in a running stream or transaction: undone alone, kept for the outer
// commit, and the locks of a table joining a stream taken as it joins; a scan that deletes
// what it reads goes on through the rest of its order.
#include "StoreFixture.h"
#include "store/Transaction.h"

#include <QStringList>
#include <thread>

using namespace hal;
using namespace hal::store;
using namespace hal::test;

namespace {

QStringList names(const TableDef& def)
{
    Table t(def);
    EXPECT_EQ(t.open(), Ok);
    t.setOrder(ByID);
    QStringList out;
    while (t.next() == Ok)
        out << t.rec().text(Name);
    return out;
}

TEST(NestedUnits, AreUndoneAloneOrKeptForTheOuterCommit)
{
    TempProgramFolder folder;
    const TableDef def = peopleDef();
    for (const bool inStream : {true, false}) {
        SCOPED_TRACE(inStream ? "in a stream" : "in a transaction");
        Table t(def);
        createAndOpen(t);
        ASSERT_EQ(t.emptyTable(), Ok);
        if (inStream)
            ASSERT_EQ(t.stream(), Ok);
        else
            ASSERT_EQ(Table::begin({&t}, 2), Ok);
        ASSERT_EQ(addPerson(t, 1, "Before", "York", 1), Ok);
        {
            Transaction unit({&t}, 2, Transaction::IfRunning::Nest);
            ASSERT_TRUE(unit.ok());
            ASSERT_EQ(addPerson(t, 2, "Undone", "York", 1), Ok);
        }  // left without commit: undone
        {
            Transaction unit({&t}, 2, Transaction::IfRunning::Nest);
            ASSERT_EQ(addPerson(t, 3, "Kept", "York", 1), Ok);
            ASSERT_TRUE(unit.commit().ok());
        }
        ASSERT_EQ(addPerson(t, 4, "After", "York", 1), Ok);
        // Nothing is visible to another connection until the outer work commits.
        QStringList seen;
        std::thread([&] { seen = names(def); }).join();
        EXPECT_TRUE(seen.isEmpty()) << seen.join(' ').toStdString();
        ASSERT_EQ(inStream ? t.flush() : Table::commit(), Ok);
        EXPECT_EQ(names(def), QStringList({"Before", "Kept", "After"}));
        EXPECT_FALSE(Table::inTransaction());
    }
}

TEST(NestedUnits, ATableJoiningAStreamHoldsItsLockFromThen)
{
    TempProgramFolder folder;
    Table first(peopleDef(QStringLiteral("DATA\\One.hdb\\!PEOPLE")));
    Table second(peopleDef(QStringLiteral("DATA\\Two.hdb\\!PEOPLE")));
    createAndOpen(first);
    createAndOpen(second);
    ASSERT_EQ(first.stream(), Ok);
    ASSERT_EQ(second.stream(), Ok);
    // Another connection (as another station would) cannot begin a change of the second file.
    int othersBegin = Ok;
    std::thread([&] {
        Table other(peopleDef(QStringLiteral("DATA\\Two.hdb\\!PEOPLE")));
        EXPECT_EQ(other.open(), Ok);
        othersBegin = Table::begin({&other}, 0);
        if (othersBegin == Ok)
            Table::rollback();
        other.close();
    }).join();
    EXPECT_NE(othersBegin, Ok);
    EXPECT_EQ(second.flush(), Ok);
    EXPECT_EQ(first.flush(), Ok);
}

TEST(NestedUnits, AScanThatDeletesWhatItReadsReachesEveryRecord)
{
    TempProgramFolder folder;
    Table t(peopleDef());
    createAndOpen(t);
    ASSERT_EQ(t.stream(), Ok);
    for (int i = 1; i <= 300; ++i)
        ASSERT_EQ(addPerson(t, i, QStringLiteral("P%1").arg(i), "Town", 1000 - i), Ok);
    ASSERT_EQ(t.flush(), Ok);
    ASSERT_EQ(t.send(QStringLiteral("QUICKSCAN=on")), Ok);
    ASSERT_EQ(t.setOrder(ByBornDesc), Ok);
    int deleted = 0;
    while (t.next() == Ok) {
        // Every other one goes; the order goes on past it.
        if (t.rec().num(ID) % 2 == 0) {
            ASSERT_EQ(t.erase(), Ok);
            ++deleted;
        }
    }
    EXPECT_EQ(deleted, 150);
    EXPECT_EQ(t.records(), 150);
}

}  // namespace
