// A backup of an office whose tables live on a database server holds the server's dump, and
// restoring it brings the server's tables back as they were, all or nothing. Needs the test
// database server (the suite's run against it); skipped otherwise.
#include "ServerData.h"
#include "TestSupport.h"
#include "store/Table.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace hal;
using namespace hal::backup;
using namespace hal::store;
using namespace hal::test;

namespace {

TableDef jobsDef()
{
    TableDef d;
    d.name = QStringLiteral("JOBS");
    d.prefix = QStringLiteral("JOB");
    d.openName = QStringLiteral("DATA\\Jobs.hdb\\!JOBS");
    d.fields = {longField("JOB:ID"), textField("JOB:Customer", 30)};
    d.keys = {{"JOB:ByID", {{0, false}}, true, false, true, false}};
    return d;
}

QStringList customers()
{
    Table t(jobsDef());
    QStringList out;
    if (t.open() != Ok)
        return {QStringLiteral("cannot open: ") + t.errorText()};
    t.setOrder(0);
    while (t.next() == Ok)
        out << t.rec().text(1);
    return out;
}

void add(Table& t, int id, const QString& customer)
{
    t.rec().setNum(0, id);
    t.rec().setText(1, customer);
    ASSERT_EQ(t.add(), Ok) << t.errorText().toStdString();
}

class ServerBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!storeOnServer())
            GTEST_SKIP() << "needs the test database server";
        Table t(jobsDef());
        ASSERT_EQ(t.create(), Ok);
        ASSERT_EQ(t.open(), Ok);
        add(t, 1, "Ash");
        add(t, 2, "Birch");
    }
    TempProgramFolder folder;
};

TEST_F(ServerBackup, TheDumpTravelsInTheArchiveAndARestoreBringsTheTablesBack)
{
    const QString staging = folder.file("staging");
    ASSERT_TRUE(QDir().mkpath(staging));
    StagingResult staged;
    ASSERT_TRUE(stageServerDump(staging, staged).ok()) << staged.failed.join('\n').toStdString();
    ASSERT_EQ(staged.files.size(), 1u);
    EXPECT_EQ(staged.files[0].archiveName, "DATA/server.dump");
    ASSERT_GT(QFileInfo(staged.files[0].source).size(), 0);

    // Work after the backup: a new job, a changed one.
    {
        Table t(jobsDef());
        ASSERT_EQ(t.open(), Ok);
        add(t, 3, "Cedar");
        t.rec().setNum(0, 1);
        ASSERT_EQ(t.fetch(0), Ok);
        t.rec().setText(1, "Ash changed");
        ASSERT_EQ(t.put(), Ok);
    }
    ASSERT_EQ(customers(), (QStringList{"Ash changed", "Birch", "Cedar"}));

    // The archive's entries land in the data folder; the restore takes the dump from there.
    const QString restored = folder.file("DATA/server.dump");
    ASSERT_TRUE(QFile::copy(staged.files[0].source, restored));
    const Status s = restoreServerDump(folder.dataPath());
    ASSERT_TRUE(s.ok()) << s.text.toStdString();
    EXPECT_EQ(customers(), (QStringList{"Ash", "Birch"}));
    EXPECT_FALSE(QFile::exists(restored));
    // The restored table works as before, its numbering included.
    Table t(jobsDef());
    ASSERT_EQ(t.open(), Ok);
    add(t, 3, "Cedar again");
    EXPECT_EQ(t.records(), 3);
}

TEST_F(ServerBackup, ADamagedDumpChangesNothingOnTheServer)
{
    QFile dump(folder.file("DATA/server.dump"));
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write("PGDMP not really a dump");
    dump.close();
    const Status s = restoreServerDump(folder.dataPath());
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.text.contains("pg_restore")) << s.text.toStdString();
    EXPECT_EQ(customers(), (QStringList{"Ash", "Birch"}));
}

}  // namespace
