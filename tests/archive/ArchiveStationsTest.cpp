// The archive with other stations on the same data folder: a station dying at any step of a
// restore's commit leaves the job wholly restored or wholly archived; a station booking jobs
// while a bulk archive runs loses none and every job-day ends in exactly one of DIARY and
// ARCHIVE; and a job-day it had read before the archive took it cannot be written back.
#include "../appdata/CrashingVfs.h"
#include "ArchiveFixture.h"
#include "archive/ArchiveRestore.h"
#include "archive/BulkArchiveProcess.h"
#include "errors/StandardMessages.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <map>

using namespace hal;
using namespace hal::app;
using namespace hal::store;
using namespace hal::test;

namespace {

QString blockOf(int n) { return QStringLiteral("{7EA70000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')); }

const char* const kStopFile = "DATA/stop-booking";

}  // namespace

HAL_TEST_CHILD(restoreWithCrash)
{
    installCrashingVfs();
    ChildStation station;
    if (!station.ok)
        return 2;
    armCrash(args.value(1).toInt());
    const RestoreOutcome out = restoreArchivedJob(*station.data, args.value(0));
    armCrash(0);
    tell(QStringLiteral("steps: ") + crashSteps());
    return out.restored == 3 ? 0 : 3;
}

// Books job-days, alternately before and after today, until the parent leaves the stop file;
// then tries to write back a job-day it read before it started.
HAL_TEST_CHILD(bookDuringArchive)
{
    ChildStation station;
    if (!station.ok)
        return 2;
    data::FILEMANAGER& diary = station.data->access(diaryTable());
    // The job-day another user has open in a form: read through a handle of its own, which
    // keeps its place while the bookings below go through the diary's.
    data::FILEMANAGER& form = station.data->access(aliasDiaryTable());
    if (form.open() != Level::Benign)
        return 4;
    form.rec().clear();
    form.rec().setNum(DIA::DiaryID, args.value(0).toInt());
    if (form.fetch(DIA::ByDiaryID) != Level::Benign)
        return 4;
    say("ready");
    qint64 longest = 0;
    int failed = 0;
    for (int i = 0; !QFileInfo::exists(QString::fromLatin1(kStopFile)); ++i) {
        QElapsedTimer timer;
        timer.start();
        bool booked = diary.prime() == Level::Benign;
        const QString customer = QStringLiteral("Booked %1").arg(i);
        if (booked) {
            diary.rec().setText(DIA::CustomerName, customer);
            diary.rec().setNum(DIA::Date, store::today() + (i % 2 ? 10 : -10));
            booked = diary.insert() == Level::Benign;
        }
        longest = std::max(longest, timer.elapsed());
        if (booked)
            tell(QStringLiteral("booked ") + customer);
        else
            ++failed;
    }
    // Saving the job-day read before the archive took it.
    form.rec().setText(DIA::Status, QStringLiteral("Amended after the archive"));
    const Level saved = station.data->relate(aliasDiaryTable()).update(true);
    form.close();
    const auto& shown = station.script->shown();
    tell(QStringLiteral("stale save: %1 %2")
             .arg(int(saved))
             .arg(shown.empty() ? QString() : shown.back().message.title));
    for (size_t m = 0; m + 1 < shown.size(); ++m)
        tell(QStringLiteral("message: %1: %2").arg(shown[m].message.title, shown[m].message.text));
    tell(QStringLiteral("longest booking: %1 ms").arg(longest));
    tell(QStringLiteral("failed %1").arg(failed));
    return failed == 0 ? 0 : 3;
}

namespace {

using ArchiveStations = ArchiveTest;

TEST_F(ArchiveStations, AStationKilledAtAnyStepOfARestoreLeavesTheJobWholeInOneTable)
{
    int step = 1;
    for (;; ++step) {
        ASSERT_LT(step, 600) << "the restore never finished";
        const QString block = blockOf(step);
        for (int day = 0; day < 3; ++day)
            archiveDay(addDay(QStringLiteral("Torn %1 day %2").arg(step).arg(day), 80100 + day, block));
        auto child = startChild("restoreWithCrash", {block, QString::number(step)});
        ASSERT_TRUE(child->waitForFinished(60000));
        const QString said = QString::fromUtf8(child->readAllStandardOutput()).trimmed();
        const bool killed = child->exitStatus() == QProcess::CrashExit;
        if (!killed) {
            ASSERT_EQ(child->exitCode(), 0) << said.toStdString();
        }

        // This station finds what the dead one left and settles it one way or the other.
        const QString mine = QStringLiteral("Torn %1 ").arg(step);
        const int inDiaryNow = int(inDiary().filter(mine).size());
        const int inArchiveNow = int(inArchive().filter(mine).size());
        EXPECT_EQ(inDiaryNow + inArchiveNow, 3) << "step " << step;
        EXPECT_TRUE(inDiaryNow == 0 || inDiaryNow == 3)
            << "step " << step << ": " << inDiaryNow << " of 3 days restored";
        if (!killed) {
            EXPECT_EQ(inDiaryNow, 3);
            break;
        }
        if (HasFailure())
            return;
    }
    EXPECT_GE(step, 6) << "the commit was cut at each of its steps";
    std::printf("restore cut at %d steps of its commit\n", step - 1);
}

TEST_F(ArchiveStations, AStationBookingDuringABulkArchiveLosesNothingAndCannotWriteBackAnArchivedJobDay)
{
    const int existing = 2 * BulkArchiveProcess::kFlushEvery + 500;
    addManyDays(existing, today() - 1);
    auto child = startChild("bookDuringArchive", {QStringLiteral("7")});
    ASSERT_TRUE(waitForLine(*child, "ready", 60000));

    expectProgressToEnd();
    script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
    const int archived = BulkArchiveProcess(*data, today()).run();
    QFile stop(QString::fromLatin1(kStopFile));
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    ASSERT_TRUE(child->waitForFinished(120000));
    const QString said = QString::fromUtf8(child->readAllStandardOutput());
    EXPECT_EQ(child->exitCode(), 0) << said.toStdString();

    QStringList booked;
    for (const QString& line : said.split('\n'))
        if (line.startsWith(QLatin1String("booked ")))
            booked << line.mid(7);
    // Every job-day in exactly one table: the ones there before, and every one booked meanwhile.
    std::map<QString, std::pair<int, int>> where;
    for (const QString& c : inDiary())
        ++where[c].first;
    for (const QString& c : inArchive())
        ++where[c].second;
    for (int i = 1; i <= existing; ++i) {
        const auto& w = where[QStringLiteral("Bulk %1").arg(i)];
        ASSERT_EQ(w, std::make_pair(0, 1)) << "Bulk " << i;
    }
    for (const QString& c : booked)
        ASSERT_EQ(where[c].first + where[c].second, 1) << c.toStdString();
    EXPECT_EQ(int(where.size()), existing + int(booked.size()));
    EXPECT_GE(archived, existing);
    EXPECT_GT(booked.size(), 0);
    // The job-day read before it was archived: the save is refused as changed by another station.
    EXPECT_TRUE(said.contains(QStringLiteral("stale save: %1 Record Was Not Updated").arg(int(Level::Notify))))
        << said.toStdString();
    EXPECT_FALSE(inDiary({"DIA:Status"}).contains(QStringLiteral("Amended after the archive")));
    std::printf("%lld job-days booked by the other station during the archive; %s\n", qlonglong(booked.size()),
                qPrintable(said.section(QLatin1String("longest booking: "), 1).section('\n', 0, 0)));
}

}  // namespace
