// The diary's managers: relations registered from both sides, auto-numbered keys, priming,
// usage counted per table and alias, and two stations numbering job-days at the same time.
#include "DiaryFixture.h"

#include <set>

using namespace hal;
using namespace hal::app;
using namespace hal::data;
using namespace hal::store;
using namespace hal::test;

// Child body for two stations numbering job-days at once: args[0] is the customer prefix and
// args[1] the count. It exits with 1 if DIARY will not open, 2 if priming fails, 3 if an insert
// fails, 4 if the scripted presenter recorded problems, and 0 otherwise.
HAL_TEST_CHILD(addJobDays)
{
    Station station;
    FILEMANAGER& d = station.data->access(diaryTable());
    if (d.open() != Level::Benign)
        return 1;
    say("ready");
    // Start together: the parent closes our input when both are ready.
    waitForParent();
    // toInt gives 0 for a missing or non-numeric argument, and then the loop adds nothing.
    const int count = args.value(1).toInt();
    for (int i = 0; i < count; ++i) {
        // Priming each round draws a fresh DiaryID and clears the buffer, so the name and date
        // below must be set after it.
        if (d.prime() != Level::Benign)
            return 2;
        // Names such as "A 0" or "B 119" are unique across both stations, so the parent can tell
        // whether any record lost its own values.
        d.rec().setText(DIA::CustomerName, QStringLiteral("%1 %2").arg(args.value(0)).arg(i));
        // The date cycles through seven values; for example, i = 9 gives 80002.
        d.rec().setNum(DIA::Date, 80000 + i % 7);
        if (d.insert() != Level::Benign)
            return 3;
    }
    d.close();
    return station.script->problems().isEmpty() ? 0 : 4;
}

namespace {

using DiaryManagers = DiaryTest;

TEST_F(DiaryManagers, RelationsAreRegisteredFromBothSides)
{
    // Renders each relation as "FILE update/delete key", with both modes cast to int and the key
    // named from the other file's key list, for example "DIARY 3/2 DIA:ByDriverDateTime".
    auto summary = [&](const TableDef& def) {
        QStringList out;
        for (const Relation& r : relate(def).relations()) {
            out << QStringLiteral("%1 %2/%3 %4")
                       .arg(r.file->def().name)
                       .arg(int(r.updateMode))
                       .arg(int(r.deleteMode))
                       .arg(r.file->def().keys[size_t(r.hisKey)].name);
        }
        return out;
    };
    EXPECT_EQ(summary(driverTable()), QStringList({"ABSENCE 3/3 ABS:ByDriverFromDate", "DIARY 3/2 DIA:ByDriverDateTime"}));
    EXPECT_EQ(summary(aliasDriver3Table()), summary(driverTable()));
    EXPECT_EQ(summary(truckTable()), QStringList({"DIARY 3/2 DIA:ByTruckDateTime"}));
    EXPECT_EQ(summary(absenceTable()), QStringList({"DRIVER 0/0 DRI:ByDriver"}));
    EXPECT_EQ(summary(diaryTable()), QStringList({"DRIVER 0/0 DRI:ByDriver", "TRUCK 0/0 TRU:ByTruckRegNo"}));
    EXPECT_EQ(summary(aliasDiary2Table()), summary(diaryTable()));
    // Tables outside every relation still get a relation manager, found by name, with an empty
    // list.
    for (const char* none : {"ARCHIVE", "DAYNOTE", "ADDRESSBK", "OPTIONS", "ACTIVITY"})
        EXPECT_TRUE(data->findRelate(QString::fromLatin1(none))->relations().empty()) << none;
    // Every stored table's relation manager uses logout with a timeout of 2 and wraps the very
    // FILEMANAGER that access() returns. Only the six listed tables auto-number, and all are
    // opened shared.
    for (const StoredTable& t : storedTables()) {
        RELATIONMANAGER& rm = relate(*t.def);
        EXPECT_TRUE(rm.useLogout()) << t.def->name.toStdString();
        EXPECT_EQ(rm.logoutTimeout(), 2);
        EXPECT_EQ(&rm.file(), &access(*t.def));
        const bool numbered = QStringList({"DIARY", "ALIAS_DIARY", "ALIAS_DIARY_2", "ARCHIVE", "ADDRESSBK", "ACTIVITY"})
                                  .contains(t.def->name);
        EXPECT_EQ(access(*t.def).hasAutoInc(), numbered) << t.def->name.toStdString();
        EXPECT_EQ(access(*t.def).openMode(), OpenShared);
    }
}

TEST_F(DiaryManagers, PrimingGivesEachTableItsStartingValues)
{
    // Date and UserCreated are filled before priming to show that priming wipes them back to
    // starting values.
    FILEMANAGER& d = open(diaryTable());
    const DayAndTime before = stampNow();
    d.rec().setNum(DIA::Date, 81234);
    d.rec().setText(DIA::UserCreated, "someone");
    ASSERT_EQ(d.prime(), Level::Benign);
    EXPECT_EQ(d.rec().num(DIA::DiaryID), 1);
    EXPECT_EQ(d.rec().num(DIA::Date), 0);
    EXPECT_EQ(d.rec().text(DIA::UserCreated), "");
    EXPECT_GE(d.rec().num(DIA::DateCreated), before.day);
    EXPECT_GT(d.rec().num(DIA::TimeCreated), 0);
    // The alias numbers in the same table.
    FILEMANAGER& alias = open(aliasDiaryTable());
    ASSERT_EQ(alias.prime(), Level::Benign);
    // The alias shares the table's counter: d's prime already took 1 without inserting, so the
    // alias gets 2.
    EXPECT_EQ(alias.rec().num(DIA::DiaryID), 2);
    // Both reserved numbers are handed back, since neither buffer is inserted.
    EXPECT_EQ(d.cancelAutoInc(), Level::Benign);
    EXPECT_EQ(alias.cancelAutoInc(), Level::Benign);

    FILEMANAGER& a = open(archiveTable());
    ASSERT_EQ(a.prime(), Level::Benign);
    EXPECT_EQ(a.rec().num(ARC::ArchiveID), 1);
    EXPECT_GE(a.rec().num(ARC::DateCreated), before.day);
    // In both tables field 0 is the auto-numbered key: the first prime gives 1, an insert keeps
    // it, and the next prime gives 2.
    for (const TableDef* def : {&addressBookTable(), &activityTable()}) {
        FILEMANAGER& m = open(*def);
        ASSERT_EQ(m.prime(), Level::Benign);
        EXPECT_EQ(m.rec().num(0), 1) << def->name.toStdString();
        // The other unique keys (ADR:SortOrder, ACT:UserGUID) must not clash with the next one.
        if (def == &activityTable())
            m.rec().setText(ACT::UserGUID, "{GUID}");
        else
            m.rec().setNum(ADR::SortOrder, 7);
        ASSERT_EQ(m.insert(), Level::Benign);
        ASSERT_EQ(m.prime(), Level::Benign);
        EXPECT_EQ(m.rec().num(0), 2) << def->name.toStdString();
        EXPECT_EQ(m.cancelAutoInc(), Level::Benign);
    }
}

TEST_F(DiaryManagers, UsageIsCountedPerTableAndAlias)
{
    FILEMANAGER& d = access(diaryTable());
    FILEMANAGER& alias = access(aliasDiaryTable());
    ASSERT_EQ(d.open(), Level::Benign);
    // Opening twice through the same manager counts 2 uses; the alias keeps a separate count.
    ASSERT_EQ(d.open(), Level::Benign);
    ASSERT_EQ(alias.open(), Level::Benign);
    EXPECT_EQ(d.usage(), 2);
    EXPECT_EQ(alias.usage(), 1);
    // Each has its own buffer and position.
    addJobDay("one", 80000, {}, {});
    // addJobDay calls open() on the same DIARY manager, so after two calls d.usage() has gone from
    // 2 to 4. Its buffer is left holding "two".
    addJobDay("two", 80001, {}, {});
    alias.rec().setNum(DIA::DiaryID, 1);
    // The alias fetches into its own buffer, and d's buffer is untouched by this.
    ASSERT_EQ(alias.fetch(DIA::ByDiaryID), Level::Benign);
    EXPECT_EQ(alias.rec().text(DIA::CustomerName), "one");
    EXPECT_EQ(d.rec().text(DIA::CustomerName), "two");

    // The alias's count drops from 1 to 0, which closes its table.
    alias.close();
    EXPECT_FALSE(alias.table().isOpen());
    d.close();
    EXPECT_TRUE(d.table().isOpen());
    // Two closes bring d's count from 4 to 2, so the table stays open. TearDown closes the two
    // uses that addJobDay listed in `opened`.
    d.close();
    EXPECT_TRUE(d.table().isOpen());  // the fixture's own open from addJobDay is still counted
    EXPECT_EQ(d.usage(), 2);
}

TEST_F(DiaryManagers, TwoStationsAddingAtOnceGetDifferentNumbers)
{
    constexpr int perStation = 120;
    {
        // Opened here and kept open until TearDown, so the table exists before either child
        // starts.
        FILEMANAGER& d = open(diaryTable());  // creates the file before the stations race
        EXPECT_EQ(d.usage(), 1);
    }
    auto a = startChild("addJobDays", {"A", QString::number(perStation)});
    auto b = startChild("addJobDays", {"B", QString::number(perStation)});
    ASSERT_TRUE(waitForLine(*a, "ready"));
    ASSERT_TRUE(waitForLine(*b, "ready"));
    // Closing each child's input releases its waitForParent, so both start adding at about the
    // same moment.
    a->closeWriteChannel();
    b->closeWriteChannel();
    ASSERT_TRUE(a->waitForFinished(120000));
    ASSERT_TRUE(b->waitForFinished(120000));
    EXPECT_EQ(a->exitCode(), 0);
    EXPECT_EQ(b->exitCode(), 0);

    const QStringList all = rows(diaryTable(), DIA::ByDiaryID, {"DIA:DiaryID", "DIA:CustomerName"});
    ASSERT_EQ(all.size(), 2 * perStation);
    std::set<int> ids;
    std::set<QString> names;
    for (const QString& row : all) {
        ids.insert(row.section('|', 0, 0).toInt());
        // section('|', 1) takes everything after the first bar, which is the whole customer name.
        names.insert(row.section('|', 1));
    }
    EXPECT_EQ(ids.size(), size_t(2 * perStation));
    EXPECT_EQ(*ids.begin(), 1);
    // 240 distinct ids running from 1 to 240 leave no gap.
    EXPECT_EQ(*ids.rbegin(), 2 * perStation);  // no number lost
    EXPECT_EQ(names.size(), size_t(2 * perStation));  // every completed record kept its own number
}

}  // namespace

namespace {

TEST_F(DiaryManagers, TheMemoryAndTextTablesHaveManagersToo)
{
    // The week grid: private to this thread, gone when closed.
    FILEMANAGER& week = access(weekViewTable());
    ASSERT_EQ(week.open(), Level::Benign);
    week.rec().clear();
    week.rec().setText(WKV::cellField(1, WKV::PartA), "Mon");
    ASSERT_EQ(week.insert(), Level::Benign);
    week.table().setOrder(-1);
    ASSERT_EQ(week.next(), Level::Benign);
    EXPECT_EQ(week.rec().text(WKV::cellField(1, WKV::PartA)), "Mon");
    week.close();
    // The week grid keeps nothing across a close, so reopening it finds 0 records.
    ASSERT_EQ(week.open(), Level::Benign);
    EXPECT_EQ(week.table().records(), 0);
    week.close();

    // The export file takes its name at run time.
    FILEMANAGER& xdiary = access(exportDiaryTable());
    // The name is set before open, because the file takes its name only at run time.
    xdiary.table().setName(folder.file("out.csv"));
    ASSERT_EQ(xdiary.open(), Level::Benign);
    xdiary.rec().clear();
    xdiary.rec().setText(0, "Removal");
    ASSERT_EQ(xdiary.insert(), Level::Benign);
    xdiary.close();
    EXPECT_TRUE(QFile::exists(folder.file("out.csv")));

    // A line file that is not there is not made.
    FILEMANAGER& lines = access(textFileTable());
    lines.table().setName(folder.file("ver2dl.txt"));
    // The expected message is scripted before open so the presenter can answer it with Ok. open
    // then reports Fatal and creates no file.
    script->expectMessage("File Access Error", ButtonOk);
    EXPECT_EQ(lines.open(), Level::Fatal);
    EXPECT_FALSE(QFile::exists(folder.file("ver2dl.txt")));
}

}  // namespace
