// The bulk archive against the raw engine on the same files, in the same run.
//
//   bench_archive [job-days=1000000] [folder=<temporary>] [archived=job-days/10] [rounds=2]
//
// Ours: the bulk archive process (its progress window run to the end) archives every job-day
// dated before the date that leaves `archived` of the oldest behind it: each job-day deleted
// through the diary's delete-with-relations operation, which copies it to ARCHIVE, a thousand
// to a commit. Raw: the same job-days in the same order, a thousand at a time, each batch one
// transaction over both files: INSERT ... SELECT into ARCHIVE, then DELETE from DIARY. Both
// sides must leave the same ARCHIVE (every job-day field and archive number) and the same
// DIARY; between runs the job-days go back into the diary untimed, so each side starts from
// the same rows. The sides take turns going first.
//
// Meanwhile another station (this program started again as a child) books a job-day every
// 20 ms through the data layer, and reports the longest a booking took: the wait another
// workstation sees while the archive runs.
#include "BenchSupport.h"
#include "archive/BulkArchiveProcess.h"
#include "data/CurrentUser.h"
#include "data/DiaryData.h"
#include "errors/ScriptedPresenter.h"
#include "report/RecordProcess.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstring>

using namespace hal;
using namespace hal::bench;
namespace DIA = hal::app::DIA;
namespace ARC = hal::app::ARC;

namespace {

const char* const kStopFile = "DATA/bench-stop-booking";

// The other station: books until the stop file appears, then prints its longest booking.
int bookingStation()
{
    installScriptedPresenter();
    app::setCurrentUser(std::make_shared<app::FixedUser>(QStringLiteral("station"), QStringLiteral("Station")));
    app::DiaryData data(nullptr);
    data::FILEMANAGER& diary = data.access(app::diaryTable());
    if (diary.open() != Level::Benign)
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    qint64 longest = 0;
    int booked = 0, failed = 0;
    const int future = 2900000;  // far past the diary's dates, so no archive reaches it
    while (!QFileInfo::exists(QString::fromLatin1(kStopFile))) {
        QElapsedTimer timer;
        timer.start();
        // Saved in one step, numbered as it is added: a booking primed first would sit in the
        // diary as a blank, undated job-day until saved, which the raw side (knowing nothing of
        // bookings in progress) would archive from under it.
        diary.rec().clear();
        diary.rec().setText(DIA::CustomerName, QStringLiteral("Station booking %1").arg(booked));
        diary.rec().setNum(DIA::Date, future);
        const bool ok = diary.insert() == Level::Benign;
        longest = std::max(longest, timer.elapsed());
        ok ? ++booked : ++failed;
        QThread::msleep(20);
    }
    std::printf("booked %d failed %d longest %lld ms\n", booked, failed, qlonglong(longest));
    std::fflush(stdout);
    return failed == 0 ? 0 : 3;
}

class Station {
public:
    explicit Station(const QString& folder)
    {
        QFile::remove(QString::fromLatin1(kStopFile));
        m_child.setWorkingDirectory(folder);
        m_child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--station")});
        if (!m_child.waitForStarted(20000) || !m_child.waitForReadyRead(60000))
            fail(QStringLiteral("the booking station did not start: %1")
                     .arg(QString::fromUtf8(m_child.readAllStandardError())));
    }
    // Stops it and returns what it said.
    QString stop()
    {
        QFile stop(QString::fromLatin1(kStopFile));
        stop.open(QIODevice::WriteOnly);
        stop.close();
        m_child.waitForFinished(120000);
        const QString said = QString::fromUtf8(m_child.readAllStandardOutput()).section('\n', 1).trimmed();
        if (m_child.exitCode() != 0)
            fail(QStringLiteral("the booking station failed: %1 %2")
                     .arg(said, QString::fromUtf8(m_child.readAllStandardError())));
        return said;
    }

private:
    QProcess m_child;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--station") == 0) {
        QTemporaryDir unused;
        const char* args[] = {argv[0], "0", "."};
        useFolder(3, const_cast<char**>(args), unused);
        return bookingStation();
    }
    const int total = argc > 1 ? std::max(5000, std::atoi(argv[1])) : 1000000;
    QTemporaryDir temp;
    const QString folder = useFolder(argc, argv, temp);
    const int wanted = argc > 3 ? std::atoi(argv[3]) : total / 10;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 2;

    ScriptedPresenter* script = installScriptedPresenter();
    app::setCurrentUser(std::make_shared<app::FixedUser>(QStringLiteral("bench"), QStringLiteral("Bench")));
    QRandomGenerator rng(42);
    {
        store::Table diary(app::diaryTable());
        if (ensureDiary(diary, total, rng) < 0)
            return 1;
    }
    app::DiaryData data(nullptr);
    for (const store::TableDef* def : {&app::archiveTable(), &app::driverTable(), &app::truckTable()}) {
        if (data.access(*def).open() != Level::Benign)
            fail(QStringLiteral("cannot open %1: %2").arg(def->name, script->problems()));
    }
    RawDb raw(dataFile(app::diaryTable()), app::diaryTable().owner.toUtf8());
    raw.attach(dataFile(app::archiveTable()), "arc", app::archiveTable().owner.toUtf8());
    const QByteArray diaryCols = diaryColumns();
    const QByteArray archiveJobCols = [] {
        QByteArray cols;
        for (int f = ARC::DiaryID; f <= ARC::UserLastAmended; ++f)
            cols += (cols.isEmpty() ? "" : ", ") + app::archiveTable().fields[size_t(f)].bareName().toUpper().toUtf8();
        return cols;
    }();
    // Untimed: the archived job-days back into the diary, in archive order, so the next side
    // starts from the same rows.
    auto putBack = [&] {
        raw.exec("BEGIN; INSERT INTO DIARY (" + diaryCols + ") SELECT " + archiveJobCols
                 + " FROM arc.ARCHIVE ORDER BY ARCHIVEID; DELETE FROM arc.ARCHIVE; COMMIT");
    };
    // A run stopped part-way leaves its archived job-days behind; anything else archived there
    // is somebody's data, which this bench will not move.
    if (const int left = countRows(raw, "SELECT count(*) FROM arc.ARCHIVE WHERE ?1 = ?1", QStringLiteral("x"))) {
        if (countRows(raw, "SELECT count(*) FROM arc.ARCHIVE WHERE USERARCHIVED <> ?1", QStringLiteral("bench")) != 0)
            fail(QStringLiteral("%1 holds archived job-days already; give bench_archive a folder of its own")
                     .arg(folder));
        std::printf("putting back the %d job-days a stopped run left archived\n", left);
        putBack();
    }

    // The end date that leaves about `wanted` job-days before it.
    int toDate = 0;
    {
        sqlite3_stmt* st = raw.prepare(
            "SELECT DATE FROM DIARY INDEXED BY DIARY_BYDATETIME ORDER BY DATE, DEPOTTIME LIMIT 1 OFFSET ?1");
        sqlite3_bind_int(st, 1, wanted);
        if (sqlite3_step(st) == SQLITE_ROW)
            toDate = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    const int slice =
        countRows(raw, "SELECT count(*) FROM DIARY WHERE DATE < CAST(?1 AS INTEGER)", QString::number(toDate));
    const qint64 diaryRows =
        sqlite3_int64(countRows(raw, "SELECT count(*) FROM DIARY WHERE ?1 = ?1", QStringLiteral("x")));
    std::printf("DIARY: %lld job-days, %.0f MB; archiving the %d dated before day %d\n", qlonglong(diaryRows),
                QFileInfo(dataFile(app::diaryTable())).size() / 1048576.0, slice, toDate);

    // What an archive left: ARCHIVE's numbers and job-day fields in archive order, and DIARY's
    // job-day numbers.
    auto archivedRows = [&] {
        Digest d;
        sqlite3_stmt* st =
            raw.prepare("SELECT ARCHIVEID, ARCHIVEID, " + archiveJobCols + " FROM arc.ARCHIVE ORDER BY ARCHIVEID");
        readRows(st, sqlite3_column_count(st) - 1, d);
        sqlite3_finalize(st);
        sqlite3_stmt* left = raw.prepare("SELECT DIARYID, DIARYID FROM DIARY WHERE DATE < ?1 ORDER BY DIARYID");
        sqlite3_bind_int(left, 1, 2000000);
        readRows(left, 1, d);
        sqlite3_finalize(left);
        return d;
    };
    auto ours = [&] {
        script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& d) {
            dynamic_cast<report::ProgressWindow&>(d).runToEnd();
            return d.result();
        });
        script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
        const int archived = app::BulkArchiveProcess(data, toDate).run();
        if (archived != slice || !script->problems().isEmpty())
            fail(
                QStringLiteral("the bulk archive moved %1 of %2: %3").arg(archived).arg(slice).arg(script->problems()));
        return archivedRows();
    };
    // The same by hand: the next thousand in key order, copied with their numbers and stamps,
    // then deleted, one transaction over both files per thousand.
    raw.exec("CREATE TEMP TABLE batch (n INTEGER PRIMARY KEY, rid INTEGER)");
    sqlite3_stmt* pick = raw.prepare("INSERT INTO batch (rid) SELECT rowid FROM DIARY INDEXED BY DIARY_BYDATETIME "
                                     "WHERE DATE < ?1 ORDER BY DATE, DEPOTTIME LIMIT 1000");
    sqlite3_stmt* copy = raw.prepare("INSERT INTO arc.ARCHIVE (ARCHIVEID, " + archiveJobCols
                                     + ", DATEARCHIVED, TIMEARCHIVED, USERARCHIVED) SELECT ?1 + b.n, "
                                     + QByteArray(diaryCols).replace("DIARYID", "d.DIARYID")
                                     + ", ?2, ?3, ?4 FROM batch b JOIN DIARY d ON d.rowid = b.rid ORDER BY b.n");
    auto rawArchive = [&] {
        int base = 0;
        for (;;) {
            raw.exec("BEGIN; DELETE FROM arc.ARCHIVE WHERE 0; DELETE FROM DIARY WHERE 0; DELETE FROM batch");
            sqlite3_bind_int(pick, 1, toDate);
            if (sqlite3_step(pick) != SQLITE_DONE)
                fail(QStringLiteral("raw: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw.db()))));
            sqlite3_reset(pick);
            const int n = int(sqlite3_changes(raw.db()));
            if (n == 0) {
                raw.exec("COMMIT");
                break;
            }
            const store::DayAndTime now = store::stampNow();
            sqlite3_bind_int(copy, 1, base);
            sqlite3_bind_int(copy, 2, now.day);
            sqlite3_bind_int(copy, 3, now.time);
            sqlite3_bind_text(copy, 4, "bench", 5, SQLITE_STATIC);
            if (sqlite3_step(copy) != SQLITE_DONE)
                fail(QStringLiteral("raw: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw.db()))));
            sqlite3_reset(copy);
            raw.exec("DELETE FROM DIARY WHERE rowid IN (SELECT rid FROM batch); COMMIT");
            base += n;
        }
        return archivedRows();
    };

    // A small untimed run of each side warms both alike and proves them equal.
    Timing t;
    Digest expected;
    QString oursWait, rawWait;
    for (int round = 0; round <= rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (round % 2 == 0);
            Station station(folder);
            QElapsedTimer timer;
            timer.start();
            const Digest got = oursNow ? ours() : rawArchive();
            const double ms = timer.nsecsElapsed() / 1e6;
            const QString said = station.stop();
            if (round == 0 && turn == 0)
                expected = got;
            requireSame("bulk archive", got, expected);
            if (round > 0) {
                (oursNow ? t.ours : t.raw) += ms;
                (oursNow ? oursWait : rawWait) += said + QStringLiteral("; ");
            }
            std::printf("  round %d %s: %.0f ms (other station: %s)\n", round, oursNow ? "bulk archive" : "raw", ms,
                        qPrintable(said));
            std::fflush(stdout);
            putBack();
        }
    }
    t.ours /= rounds;
    t.raw /= rounds;
    const QByteArray what = QStringLiteral("bulk archive of %1 of %2 job-days").arg(slice).arg(diaryRows).toUtf8();
    bench::report(what.constData(), "process", t);
    std::printf("other station while archiving: %s\nother station during raw:       %s\n", qPrintable(oursWait),
                qPrintable(rawWait));
    sqlite3_finalize(pick);
    sqlite3_finalize(copy);
    return t.ours <= 2 * t.raw ? 0 : 1;
}
