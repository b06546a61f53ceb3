// A backup of an office whose tables live on a database server holds the server's dump, and
// restoring it brings the server's tables back as they were, all or nothing. Needs the test
// database server (the suite's run against it); skipped otherwise.
#include "BackupFixture.h"
#include "DiaryInUse.h"
#include "ServerData.h"
#include "TestSupport.h"
#include "platform/MachineSettings.h"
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

// The diary's activity list: each workstation's last login and logout.
enum Activity { ActID, ActWorkstation, ActUser, ActLoginDate, ActLoginTime, ActLogoutDate, ActLogoutTime };
TableDef activityDef()
{
    TableDef d;
    d.name = QStringLiteral("ACTIVITY");
    d.prefix = QStringLiteral("ACT");
    d.openName = diaryActivityTable;
    d.fields = {longField("ACT:ActivityID"), textField("ACT:UserGUID", 50), textField("ACT:UserName", 20),
                dateField("ACT:LoginDate"),  timeField("ACT:LoginTime"),    dateField("ACT:LogoutDate"),
                timeField("ACT:LogoutTime")};
    d.keys = {{"ACT:ByActivityID", {{ActID, false}}, true, false, true, true},
              {"ACT:ByUserGUID", {{ActWorkstation, false}}, true, false, false, false}};
    return d;
}

class ServerRestore : public hal::backup::test::RestoreFixture {
protected:
    void SetUp() override
    {
        RestoreFixture::SetUp();
        if (!storeOnServer())
            GTEST_SKIP() << "needs the test database server";
        ASSERT_TRUE(platform::MachineSettings::write(QStringLiteral("UserGUID"), QStringLiteral("{THIS-ONE}")));
    }

    // A workstation's activity as the diary records it at login and logout.
    void setActivity(const QString& workstation, int loginDay, int loginTime, int logoutDay, int logoutTime)
    {
        Table t(activityDef());
        if (t.open() == NoFile) {
            ASSERT_EQ(t.create(), Ok) << t.errorText().toStdString();
            ASSERT_EQ(t.open(), Ok) << t.errorText().toStdString();
        }
        t.rec().clear();
        t.rec().setText(ActWorkstation, workstation);
        const bool known = t.fetch(ActWorkstation) == Ok;
        if (!known) {
            t.rec().clear();
            t.rec().setNum(ActID, qint64(t.records()) + 1);
            t.rec().setText(ActWorkstation, workstation);
        }
        t.rec().setNum(ActLoginDate, loginDay);
        t.rec().setNum(ActLoginTime, loginTime);
        t.rec().setNum(ActLogoutDate, logoutDay);
        t.rec().setNum(ActLogoutTime, logoutTime);
        ASSERT_EQ(known ? t.put() : t.add(), Ok) << t.errorText().toStdString();
    }
};

TEST_F(ServerRestore, ARestoreIsAskedAboutWhileAnotherWorkstationIsLoggedIn)
{
    writeDiaryCustomer(QStringLiteral("Backed up"));
    auto window = openWindow();
    pressBackupData(*window);
    ASSERT_TRUE(window->backupMade());

    const struct {
        const char* workstation;
        int loginDay, loginTime, logoutDay, logoutTime;
        bool asked;
    } cases[] = {
        {"{THIS-ONE}", 80000, 500, 79999, 900, false},  // this workstation's own login does not count
        {"{OTHER}", 80000, 500, 80000, 400, true},      // logged in after its last logout
        {"{OTHER}", 80000, 500, 79000, 900, true},      // an earlier day's logout
        {"{OTHER}", 80000, 500, 80000, 600, false},     // logged out since
        {"{THIRD}", 80001, 100, 0, 0, true},            // never logged out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2/%3 - %4/%5")
                         .arg(c.workstation)
                         .arg(c.loginDay)
                         .arg(c.loginTime)
                         .arg(c.logoutDay)
                         .arg(c.logoutTime)
                         .toStdString());
        setActivity(QString::fromLatin1(c.workstation), c.loginDay, c.loginTime, c.logoutDay, c.logoutTime);
        writeDiaryCustomer(QStringLiteral("Changed since"));
        EXPECT_EQ(otherWorkstationLoggedIn(), c.asked);
        const Answers answers =
            c.asked ? Answers{{QStringLiteral("Restore Data"), ButtonYes}, {QStringLiteral("Files in use"), ButtonNo}}
                    : Answers{{QStringLiteral("Restore Data"), ButtonYes}, {QStringLiteral("Data Restored"), ButtonOk}};
        throughRestoreWindow(*window, answers, [](RestoreWindow& restore) { pressRestoreData(restore); });
        EXPECT_EQ(readDiaryCustomer(), c.asked ? "Changed since" : "Backed up");
        EXPECT_TRUE(script().problems().isEmpty()) << script().problems().toStdString();
        if (c.asked)  // the next case starts from everyone else logged out
            setActivity(QString::fromLatin1(c.workstation), c.loginDay, c.loginTime, c.loginDay + 1, 0);
    }

    // With everyone logged out, a program that has the job table open is still asked about.
    auto other = hal::test::startChild(QStringLiteral("holdDiary"));
    ASSERT_TRUE(hal::test::waitForLine(*other, QStringLiteral("holding")));
    EXPECT_FALSE(otherWorkstationLoggedIn());
    writeDiaryCustomer(QStringLiteral("Changed since"));
    throughRestoreWindow(*window,
                         {{QStringLiteral("Restore Data"), ButtonYes}, {QStringLiteral("Files in use"), ButtonNo}},
                         [](RestoreWindow& restore) { pressRestoreData(restore); });
    EXPECT_EQ(readDiaryCustomer(), "Changed since");
    other->write("\n");
    other->closeWriteChannel();
    EXPECT_TRUE(other->waitForFinished(20000));
}

}  // namespace
