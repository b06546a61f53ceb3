// What only the database-server backend has: its setting, its connection, its SQL, moving an
// office's tables onto it and back. The tests that need a server skip without one.
#include "store/ServerStore.h"

#include "StoreFixture.h"
#include "platform/MachineSettings.h"
#include "store/PgSession.h"
#include "store/TableCopy.h"
#include "store/Transaction.h"

#include <QFileInfo>
#include <libpq-fe.h>

using namespace hal;
using namespace hal::store;
using namespace hal::test;

namespace {

TEST(ServerSetting, TurnsIntoAConnectionWithoutAPasswordInTheSettingAndTlsForARemoteHost)
{
    TempProgramFolder folder;
    const struct {
        const char* setting;
        int code;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {"", Ok, {}, {"host"}},
        {"postgresql://db.example.org/office", Ok, {"host='db.example.org'", "sslmode='verify-full'"}, {}},
        {"postgresql://db.example.org/office?sslmode=require", Ok, {"sslmode='require'"}, {"verify-full"}},
        {"postgresql://localhost/office", Ok, {"dbname='office'"}, {"sslmode"}},
        {"postgresql:///office?host=/run/postgresql", Ok, {"host='/run/postgresql'"}, {"sslmode"}},
        {"host=10.1.1.5 dbname=office", Ok, {"sslmode='verify-full'", "connect_timeout='10'"}, {}},
        {"postgresql://clerk:hunter2@db.example.org/office", StoreFailure, {}, {}},
        {"host=db password=hunter2", StoreFailure, {}, {}},
        {"postgresql://db.example.org:notaport/x?bad", StoreFailure, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        QByteArray conninfo = "left over";
        const Status s = serverFromSetting(QString::fromUtf8(c.setting), conninfo);
        EXPECT_EQ(s.code, c.code) << s.text.toStdString();
        if (c.code != Ok) {
            EXPECT_FALSE(s.text.isEmpty());
            EXPECT_FALSE(s.text.contains("hunter2"));
            continue;
        }
        EXPECT_EQ(conninfo.isEmpty(), QByteArray(c.setting).isEmpty());
        for (const char* p : c.present)
            EXPECT_TRUE(conninfo.contains(p)) << conninfo.toStdString();
        for (const char* a : c.absent)
            EXPECT_FALSE(conninfo.contains(a)) << conninfo.toStdString();
    }
    // The password comes from the machine settings, quoted so that no character of it can
    // change the rest of the connection string.
    ASSERT_TRUE(platform::MachineSettings::write("DatabasePassword", "it's a \\ secret"));
    QByteArray conninfo;
    ASSERT_TRUE(serverFromSetting("postgresql://localhost/office", conninfo).ok());
    PQconninfoOption* parsed = PQconninfoParse(conninfo.constData(), nullptr);
    ASSERT_NE(parsed, nullptr);
    QByteArray password;
    for (PQconninfoOption* o = parsed; o->keyword; ++o) {
        if (QByteArray(o->keyword) == "password" && o->val)
            password = o->val;
    }
    PQconninfoFree(parsed);
    EXPECT_EQ(password, "it's a \\ secret");
}

TEST(ServerSql, PlaceholdersAreNumberedOutsideQuotesOnly)
{
    EXPECT_EQ(serverPlaceholders("SELECT \"A?\" FROM t WHERE a = ? AND b = '?' AND (c, d) > (lower(?), ?)"),
              QByteArray("SELECT \"A?\" FROM t WHERE a = $1 AND b = '?' AND (c, d) > (lower($2), $3)"));
}

class ServerOnly : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!storeOnServer())
            GTEST_SKIP() << "needs the test database server";
    }
    TempProgramFolder folder;
};

TEST_F(ServerOnly, AKilledConnectionIsReportedClearlyAndTheTableOpensAgain)
{
    Table t(peopleDef());
    createAndOpen(t);
    ASSERT_EQ(addPerson(t, 1, "Ann", "York", 1), Ok);
    // The server ends this thread's connection, as a restart or a network fault would.
    PgParams none;
    Status failure;
    PgSession::current().run("SELECT pg_terminate_backend(pg_backend_pid())", none, failure);
    EXPECT_EQ(t.records(), -1);
    EXPECT_EQ(t.error(), EngineError);
    EXPECT_TRUE(t.errorText().contains("lost", Qt::CaseInsensitive)) << t.errorText().toStdString();
    // The table lost its locks with the connection: it refuses work until opened again.
    EXPECT_NE(t.setOrder(ByID), Ok);
    t.close();
    ASSERT_EQ(t.open(), Ok);
    EXPECT_EQ(t.records(), 1);
}

TEST_F(ServerOnly, TablesAreMovedToTheServerAndBackWithCountsAndChecksums)
{
    const std::vector<TableDef> defs = {peopleDef(QStringLiteral("DATA\\Move.hdb\\!PEOPLE")),
                                        peopleDef(QStringLiteral("DATA\\Move.hdb\\!OTHERS")),
                                        peopleDef(QStringLiteral("DATA\\Never.hdb"))};
    {
        Table people(defs[0], Backend::DataFolder), others(defs[1], Backend::DataFolder);
        createAndOpen(people);
        createAndOpen(others);
        ASSERT_EQ(people.stream(), Ok);
        for (int i = 1; i <= 300; ++i)
            ASSERT_EQ(addPerson(people, i, QStringLiteral("N%1").arg(i % 17), "Town", 40000 + i, -i / 8.0,
                                i % 5 ? QString() : QStringLiteral("memo\nwith lines")),
                      Ok);
        ASSERT_EQ(addPerson(others, 1, "Ünïcode Ærø", "", 0, -0.05), Ok);
    }
    const CopyOutcome up = copyTables(defs, Backend::DataFolder, Backend::Server);
    ASSERT_TRUE(up.ok()) << up.text.toStdString();
    ASSERT_EQ(up.tables.size(), 3u);
    EXPECT_EQ(up.tables[0].rows, 300);
    EXPECT_EQ(up.tables[1].rows, 1);
    EXPECT_TRUE(up.tables[2].missing);
    {
        Table onServer(defs[1], Backend::Server);
        ASSERT_EQ(onServer.open(), Ok);
        ASSERT_EQ(onServer.next(), Ok);
        EXPECT_EQ(onServer.rec().text(Name), "Ünïcode Ærø");
        EXPECT_DOUBLE_EQ(onServer.rec().decimal(Score), -0.05);
    }
    // A second copy onto the same tables is refused before anything is written.
    const CopyOutcome again = copyTables(defs, Backend::DataFolder, Backend::Server);
    EXPECT_EQ(again.code, AccessDenied);
    EXPECT_TRUE(again.tables.empty());

    // Back into an empty folder: the same records in the same order.
    const QByteArray first = serverConninfo();
    TempProgramFolder elsewhere;
    useServer(first);  // the first folder's schema
    const CopyOutcome down = copyTables(defs, Backend::Server, Backend::DataFolder);
    ASSERT_TRUE(down.ok()) << down.text.toStdString();
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(down.tables[i].rows, up.tables[i].rows);
        EXPECT_EQ(down.tables[i].checksum, up.tables[i].checksum);
    }
    EXPECT_TRUE(QFileInfo::exists(elsewhere.file("DATA/Move.hdb")));
}

}  // namespace

namespace {

// quilsave keeps its backup list in the data folder while the office's tables are on the
// server: a transaction over such a table belongs to the data folder's connection.
TEST_F(ServerOnly, ATransactionOverADataFolderTableStaysInTheDataFolder)
{
    Table local(peopleDef(), Backend::DataFolder);
    ASSERT_EQ(local.create(), Ok) << local.errorText().toStdString();
    ASSERT_EQ(local.open(), Ok) << local.errorText().toStdString();
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "committed" : "rolled back");
        Transaction transaction({&local}, 2);
        ASSERT_TRUE(transaction.ok()) << transaction.status().text.toStdString();
        ASSERT_EQ(addPerson(local, 1, "Ann", "York", 1), Ok) << local.errorText().toStdString();
        if (keep) {
            ASSERT_TRUE(transaction.commit().ok());
        } else {
            transaction.rollback();
        }
        EXPECT_EQ(local.records(), keep ? 1 : 0);
    }
    EXPECT_TRUE(QFileInfo::exists(folder.file("DATA/Test.hdb")));
}

}  // namespace
