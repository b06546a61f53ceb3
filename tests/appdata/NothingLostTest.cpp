// Nothing is lost when a station dies or the data folder is busy: a job-day archived by a station
// killed at any point of the two-file commit, or at random moments of adding and archiving, is in
// exactly one of DIARY and ARCHIVE afterwards, every file passes the engine's integrity check,
// and four stations booking at full speed on one folder all get their bookings.
#include "CrashingVfs.h"
#include "DiaryFixture.h"
#include "store/Session.h"
#include "store/SqlNames.h"
#include "store/StationFile.h"
#include "tables/ArchiveTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <map>

using namespace hal;
using namespace hal::app;
using namespace hal::store;
using namespace hal::test;

HAL_TEST_CHILD(archiveWithCrash)
{
    installCrashingVfs();
    ChildStation station;
    if (!station.ok || !station.fetch(args.value(0).toInt()))
        return 2;
    armCrash(args.value(1).toInt());
    const bool archived = station.archive();
    armCrash(0);
    tell(QStringLiteral("steps: ") + crashSteps());
    return archived ? 0 : 3;
}

HAL_TEST_CHILD(addAndArchive)
{
    ChildStation station;
    if (!station.ok)
        return 2;
    say("ready");
    for (int round = 0;; ++round) {
        const int id = station.book(QStringLiteral("Storm %1").arg(round));
        if (id == 0)
            return 3;
        tell(QStringLiteral("added %1").arg(id));
        // Archive the oldest job-day while a few are left, so the highest number (the next
        // one's base) is never archived and no number is given twice.
        data::FILEMANAGER& m = station.data->access(diaryTable());
        if (round % 2 == 0 && m.table().records() > 3) {
            m.rec().clear();
            if (m.setOrder(DIA::ByDiaryID) != Level::Benign || m.next() != Level::Benign)
                return 4;
            const int oldest = int(m.rec().num(DIA::DiaryID));
            if (!station.archive())
                return 5;
            tell(QStringLiteral("archived %1").arg(oldest));
        }
    }
}

HAL_TEST_CHILD(bookMany)
{
    ChildStation station;
    if (!station.ok)
        return 2;
    say("ready");
    waitForParent();
    const int count = args.value(1).toInt();
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        if (station.book(QStringLiteral("%1 #%2").arg(args.value(0)).arg(i)) == 0)
            ++failed;
    }
    for (const auto& shown : station.script->shown())
        tell(QStringLiteral("message: %1: %2").arg(shown.message.title, shown.message.text));
    tell(QStringLiteral("failed %1").arg(failed));
    return failed == 0 ? 0 : 3;
}

namespace {

class NothingLost : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        // The files exist before the stations start, as in a data folder in use.
        for (const TableDef* def : {&driverTable(), &truckTable(), &archiveTable(), &diaryTable()})
            open(*def);
    }

    // A job-day field's value (DIA:DiaryID unless told) -> how often it is in DIARY and in
    // ARCHIVE, read as another station would.
    std::map<QString, std::pair<int, int>> whereabouts(int field = DIA::DiaryID)
    {
        std::map<QString, std::pair<int, int>> out;
        {
            Table diary(diaryTable());
            EXPECT_EQ(diary.open(), Ok) << diary.errorText().toStdString();
            diary.setOrder(DIA::ByDiaryID);
            int rc;
            while ((rc = diary.next()) == Ok)
                ++out[diary.rec().asText(field)].first;
            EXPECT_EQ(rc, NoRecord) << diary.errorText().toStdString();
        }
        Table archive(archiveTable());
        EXPECT_EQ(archive.open(), Ok) << archive.errorText().toStdString();
        archive.setOrder(ARC::ByArchiveID);
        int rc;
        while ((rc = archive.next()) == Ok)
            ++out[archive.rec().asText(ARC::fromDiary(field))].second;
        EXPECT_EQ(rc, NoRecord) << archive.errorText().toStdString();
        return out;
    }

    // The engine's own check of a stored file: "ok" when sound.
    QString integrity(const TableDef& def)
    {
        Session& session = Session::current();
        QByteArray schema;
        const Status attached = session.attach(locateTable(def.openName).file, def.owner.toUtf8(), false, schema);
        if (!attached.ok())
            return attached.text;
        QStringList lines;
        {
            Statement st(session.db(), "PRAGMA " + schema + ".integrity_check");
            while (st.valid() && sqlite3_step(st.get()) == SQLITE_ROW)
                lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        }
        session.release(schema);
        return lines.join(QLatin1Char('\n'));
    }

    void expectSoundFiles()
    {
        // A database server keeps its tables in storage of its own, which it checks itself.
        if (storeOnServer())
            return;
        for (const TableDef* def : {&diaryTable(), &archiveTable(), &driverTable(), &truckTable()})
            EXPECT_EQ(integrity(*def), "ok") << def->name.toStdString();
    }

    QStringList stationFiles() const
    {
        QStringList files = QDir(folder.dataPath()).entryList(QDir::Files);
        files.removeIf([](const QString& name) { return !StationFile::isStationFile(name); });
        return files;
    }
};

// How many kills the storm takes: a short run in the test suite, a long one on request.
int killsWanted()
{
    const int wanted = qEnvironmentVariableIntValue("HAL_KILL_STORM_KILLS");
    return wanted > 0 ? wanted : 50;
}

}  // namespace

TEST_F(NothingLost, AStationKilledAtAnyStepOfTheArchivingCommitLeavesTheJobDayInExactlyOneTable)
{
    if (storeOnServer())
        GTEST_SKIP() << "the kills are injected into the file engine's writes; the server commits on its own side";
    QStringList outcomes;
    bool superJournalSeen = false;
    int step = 1;
    for (;; ++step) {
        ASSERT_LT(step, 400) << "the commit never finished";
        // Numbers of archived job-days are given again, so each is told apart by its customer.
        const QString customer = QStringLiteral("Torn %1").arg(step);
        const int id = addJobDay(customer, 80100, {}, {});
        auto child = startChild("archiveWithCrash", {QString::number(id), QString::number(step)});
        ASSERT_TRUE(child->waitForFinished(60000));
        const QString said = QString::fromUtf8(child->readAllStandardOutput()).trimmed();
        const bool killed = child->exitStatus() == QProcess::CrashExit;
        if (!killed) {
            ASSERT_EQ(child->exitCode(), 0) << said.toStdString();
        }
        superJournalSeen = superJournalSeen || said.contains(QLatin1String(".stn-mj"));

        // Another station finds the hot journals and settles the commit one way or the other.
        const auto where = whereabouts(DIA::CustomerName);
        const auto it = where.find(customer);
        const std::pair<int, int> found = it == where.end() ? std::pair<int, int>{0, 0} : it->second;
        EXPECT_EQ(found.first + found.second, 1) << "step " << step << ": " << said.toStdString();
        expectSoundFiles();
        if (!killed) {
            EXPECT_EQ(found.second, 1) << "a finished archive is in ARCHIVE";
            break;
        }
        outcomes << QStringLiteral("%1 -> %2")
                        .arg(said.section(QLatin1String("dying before "), 1).trimmed(),
                             found.first ? QStringLiteral("kept in DIARY") : QStringLiteral("in ARCHIVE"));
    }
    // The commit spans both files through a super-journal, and was cut at each of its steps.
    EXPECT_TRUE(superJournalSeen);
    EXPECT_GE(step, 6);
    std::printf("torn-commit injections (%d):\n  %s\n", step - 1, qPrintable(outcomes.join(QLatin1String("\n  "))));
    // The killed stations' files were cleared by the stations after them.
    EXPECT_EQ(stationFiles().size(), 1) << stationFiles().join(' ').toStdString();
}

TEST_F(NothingLost, AStationKilledAtRandomWhileAddingAndArchivingLosesNoCommittedJobDay)
{
    const int kills = killsWanted();
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    std::map<int, bool> committed;  // DiaryID -> archived
    for (int kill = 0; kill < kills; ++kill) {
        auto child = startChild("addAndArchive");
        ASSERT_TRUE(waitForLine(*child, "ready", 60000));
        QThread::msleep(random.bounded(10, 300));
        ::kill(pid_t(child->processId()), SIGKILL);
        ASSERT_TRUE(child->waitForFinished(20000));
        for (const QByteArray& line : child->readAllStandardOutput().split('\n')) {
            if (line.startsWith("added "))
                committed[line.mid(6).toInt()] = false;
            else if (line.startsWith("archived "))
                committed[line.mid(9).toInt()] = true;
        }
        const auto where = whereabouts();
        for (const auto& [id, places] : where)
            ASSERT_LE(places.first + places.second, 1)
                << "job-day " << id.toStdString() << " twice after kill " << kill;
        for (const auto& [id, archived] : committed) {
            const auto it = where.find(QString::number(id));
            ASSERT_TRUE(it != where.end()) << "job-day " << id << " lost after kill " << kill;
            if (archived) {
                ASSERT_EQ(it->second.second, 1) << "archived job-day " << id << " not in ARCHIVE";
            }
        }
        expectSoundFiles();
        if (HasFatalFailure())
            return;
    }
    std::printf("kill storm: %d kills, %zu committed job-days checked\n", kills, committed.size());
    EXPECT_GT(committed.size(), size_t(kills / 2));
}

TEST_F(NothingLost, FourStationsBookingAtFullSpeedAllGetTheirBookings)
{
    constexpr int kStations = 4;
    const int kEach = qEnvironmentVariableIntValue("HAL_STORM_BOOKINGS") > 0
                          ? qEnvironmentVariableIntValue("HAL_STORM_BOOKINGS")
                          : 1000;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int s = 0; s < kStations; ++s) {
        stations.push_back(startChild("bookMany", {QStringLiteral("S%1").arg(s), QString::number(kEach)}));
        ASSERT_TRUE(waitForLine(*stations.back(), "ready", 60000));
    }
    QElapsedTimer timer;
    timer.start();
    for (auto& s : stations)
        s->closeWriteChannel();
    for (auto& s : stations) {
        ASSERT_TRUE(s->waitForFinished(300000));
        EXPECT_EQ(s->exitCode(), 0) << s->readAllStandardOutput().toStdString();
    }
    const double seconds = double(timer.elapsed()) / 1000.0;

    std::set<QString> customers;
    std::set<int> ids;
    Table diary(diaryTable());
    ASSERT_EQ(diary.open(), Ok);
    diary.setOrder(DIA::ByDiaryID);
    while (diary.next() == Ok) {
        ids.insert(int(diary.rec().num(DIA::DiaryID)));
        customers.insert(diary.rec().text(DIA::CustomerName));
    }
    EXPECT_EQ(ids.size(), size_t(kStations * kEach));
    EXPECT_EQ(customers.size(), size_t(kStations * kEach));
    EXPECT_EQ(diary.records(), kStations * kEach);
    std::printf("storm: %d stations x %d bookings in %.1f s: %.0f bookings/s\n", kStations, kEach, seconds,
                kStations * kEach / seconds);
}

TEST_F(NothingLost, DeletingAJobDayAnotherStationDeletedMeanwhileSaysSo)
{
    for (const bool relations : {false, true}) {
        SCOPED_TRACE(relations ? "relation manager" : "table manager");
        const QString customer = relations ? QStringLiteral("Gone B") : QStringLiteral("Gone A");
        const int id = addJobDay(customer, 80100, {}, {});
        data::FILEMANAGER& d = access(diaryTable());
        d.rec().clear();
        d.rec().setNum(DIA::DiaryID, id);
        ASSERT_EQ(d.fetch(DIA::ByDiaryID), Level::Benign);
        auto child = startChild("archiveWithCrash", {QString::number(id), QStringLiteral("0")});
        ASSERT_TRUE(child->waitForFinished(60000));
        ASSERT_EQ(child->exitCode(), 0);
        script->expectMessage("Record Was Not Updated", ButtonOk);
        EXPECT_EQ(relations ? relate(diaryTable()).deleteRecord(false) : d.deleteRecord(false), Level::Notify);
        EXPECT_EQ(script->shown().back().message.text, "This record was changed by another station.");
        const auto where = whereabouts(DIA::CustomerName);
        EXPECT_EQ(where.at(customer), std::make_pair(0, 1));  // archived once, by the other station
    }
}
