// A stored table kept in an older layout, rebuilt in the program's: fields found by their own or
// an earlier name, values converted by the new field types, new fields with their starting
// values, and a rebuild that fails part-way leaving the old table exactly as it was.
#include "StoreFixture.h"
#include "store/StoredLayout.h"

using namespace hal;
using namespace hal::store;
using namespace hal::test;

namespace {

const QString kOpenName = QStringLiteral("DATA\\Crew.hdb\\!CREW");

// The older layout: a telephone under its old name, a whole-number rate.
enum Old { oID, oName, oTel, oRate };
TableDef oldCrew()
{
    TableDef d;
    d.name = QStringLiteral("CREW");
    d.prefix = QStringLiteral("CRW");
    d.openName = kOpenName;
    d.owner = QStringLiteral("crew!");
    d.fields = {longField("CRW:ID"), textField("CRW:Name", 30), textField("CRW:Tel", 12), longField("CRW:Rate")};
    d.keys = {{"CRW:ByID", {{oID, false}}, true, false, true, false}};
    return d;
}

// The program's layout: the name narrower, the telephone renamed, the rate with pence, a new
// field, and keys over the new layout (`uniqueName` makes the name a unique key).
enum New { nID, nName, nPhone, nRate, nGrade };
TableDef newCrew(bool uniqueName = false)
{
    TableDef d = oldCrew();
    d.fields = {longField("CRW:ID"), textField("CRW:Name", 6), textField("CRW:Phone", 12),
                decimalField("CRW:Rate", 7, 2), byteField("CRW:Grade")};
    d.keys = {{"CRW:ByID", {{nID, false}}, true, false, true, false},
              {"CRW:ByName", {{nName, false}}, uniqueName, false, false, false}};
    return d;
}

std::vector<FieldSource> planFor(const std::vector<StoredColumn>& stored)
{
    auto column = [&](const char* name) {
        for (int i = 0; i < int(stored.size()); ++i) {
            if (stored[size_t(i)].name == QLatin1String(name))
                return i;
        }
        return -1;
    };
    std::vector<FieldSource> sources(5);
    sources[nID].column = column("ID");
    sources[nName].column = column("NAME");
    sources[nPhone].column = column("TEL");
    sources[nRate].column = column("RATE");
    sources[nGrade].startValue = QStringLiteral("3");
    return sources;
}

class LayoutRebuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        Table t(oldCrew());
        ASSERT_EQ(t.create(), Ok) << t.errorText().toStdString();
        ASSERT_EQ(t.open(), Ok);
        const struct {
            int id;
            const char* name;
            const char* tel;
            int rate;
        } crew[] = {{4, "Bartholomew", "01904 1", 12}, {7, "Al", "01904 2", 9}, {9, "AL", "", 0}};
        for (const auto& c : crew) {
            t.rec().clear();
            t.rec().setNum(oID, c.id);
            t.rec().setText(oName, c.name);
            t.rec().setText(oTel, c.tel);
            t.rec().setNum(oRate, c.rate);
            ASSERT_EQ(t.add(), Ok) << t.errorText().toStdString();
        }
    }

    static QStringList storedColumns()
    {
        std::vector<StoredColumn> columns;
        QString error;
        EXPECT_EQ(readStoredColumns(kOpenName, oldCrew().owner, columns, error), Ok) << error.toStdString();
        QStringList names;
        for (const StoredColumn& c : columns)
            names << c.name;
        return names;
    }

    TempProgramFolder folder;
};

TEST_F(LayoutRebuild, EveryRowIsCarriedOverIntoTheNewLayoutAndItsKeys)
{
    const TableDef def = newCrew();
    {
        Table t(def);
        ASSERT_EQ(t.open(), BadLayout);
    }
    const LayoutOutcome out = rebuildStoredTable(def, planFor);
    ASSERT_TRUE(out.ok()) << out.text.toStdString();
    EXPECT_EQ(out.rows, 3);
    EXPECT_EQ(storedColumns(), (QStringList{"ID", "NAME", "PHONE", "RATE", "GRADE"}));

    Table t(def);
    ASSERT_EQ(t.open(), Ok) << t.errorText().toStdString();
    t.setOrder(nID);
    QStringList rows;
    while (t.next() == Ok) {
        const Record& r = t.rec();
        rows << QStringLiteral("%1 %2 [%3] %4 %5")
                    .arg(r.num(nID))
                    .arg(r.text(nName), r.text(nPhone))
                    .arg(r.decimal(nRate), 0, 'f', 2)
                    .arg(r.num(nGrade));
    }
    EXPECT_EQ(rows, (QStringList{"4 Bartho [01904 1] 12.00 3", "7 Al [01904 2] 9.00 3", "9 AL [] 0.00 3"}));
    // The new key is there and folds case; the table takes changes as any other.
    t.setOrder(nName);
    t.rec().clear();
    t.rec().setText(nName, QStringLiteral("al"));
    ASSERT_EQ(t.fetch(nName), Ok);
    EXPECT_EQ(t.rec().num(nID), 7);
    t.rec().setDecimal(nRate, 9.5);
    ASSERT_EQ(t.put(), Ok) << t.errorText().toStdString();
    t.rec().clear();
    t.rec().setNum(nID, 10);
    t.rec().setText(nName, QStringLiteral("New"));
    ASSERT_EQ(t.add(), Ok) << t.errorText().toStdString();
    EXPECT_EQ(t.records(), 4);
}

TEST_F(LayoutRebuild, ARebuildThatFailsPartWayLeavesTheOldTableAsItWas)
{
    // "Al" and "AL" are one value under a unique key that folds case.
    const LayoutOutcome out = rebuildStoredTable(newCrew(true), planFor);
    EXPECT_EQ(out.code, DuplicateKey) << out.text.toStdString();
    EXPECT_EQ(out.rows, 0);
    EXPECT_EQ(storedColumns(), (QStringList{"ID", "NAME", "TEL", "RATE"}));
    Table old(oldCrew());
    ASSERT_EQ(old.open(), Ok) << old.errorText().toStdString();
    EXPECT_EQ(old.records(), 3);
    old.rec().setNum(oID, 4);
    ASSERT_EQ(old.fetch(oID), Ok);
    EXPECT_EQ(old.rec().text(oName), "Bartholomew");
    // Nothing of the failed layout is left behind to trouble the next attempt.
    old.close();
    const LayoutOutcome again = rebuildStoredTable(newCrew(), planFor);
    ASSERT_TRUE(again.ok()) << again.text.toStdString();
    EXPECT_EQ(again.rows, 3);
}

TEST_F(LayoutRebuild, ATableOpenElsewhereOrATransactionRunningRefusesTheRebuild)
{
    {
        Table other(oldCrew());
        ASSERT_EQ(other.open(), Ok);
        const LayoutOutcome out = rebuildStoredTable(newCrew(), planFor);
        EXPECT_EQ(out.code, AccessDenied) << out.text.toStdString();
    }
    {
        Table other(oldCrew());
        ASSERT_EQ(other.open(), Ok);
        ASSERT_EQ(Table::begin({&other}, 2), Ok);
        const LayoutOutcome out = rebuildStoredTable(newCrew(), planFor);
        EXPECT_EQ(out.code, StoreFailure) << out.text.toStdString();
        Table::rollback();
    }
    EXPECT_EQ(storedColumns(), (QStringList{"ID", "NAME", "TEL", "RATE"}));
}

}  // namespace
