// The main diary window against the raw engine on the same data folder, in the same run.
//
//   bench_diary [job-days=1000000] [folder=<temporary>] [repeats of (3)=1]
//
// (1) Start-up: from the program's managers to the main window shown, with a scripted login.
// (2) Changing the day: save the note typed on the previous day, load (or create) the day's
//     DAYNOTE, build the day tally, fill the first page of the day list and of the absence
//     list; against the same statements written by hand (one UPDATE, one SELECT and, for a new
//     day, one INSERT on DAYNOTE; the tally's two reads; the two first pages).
#include "BenchSupport.h"
#include "data/CurrentUser.h"
#include "data/DiaryData.h"
#include "data/TestJobs.h"
#include "diary/BrowseDIARY.h"
#include "errors/ScriptedPresenter.h"
#include "qelvix.h"
#include "qelvix_host.h"
#include "startup/Globals.h"
#include "startup/SecuritySetup.h"
#include "tables/Tables.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace hal;
using namespace hal::store;
namespace DIA = hal::app::DIA;
namespace ABS = hal::app::ABS;

namespace {

using hal::bench::kDays;
using hal::bench::kFirstDate;
using hal::bench::RawDb;
using hal::bench::touchRow;

// The day list's three types, a tenth of the jobs in storage, 50 trucks and 60 drivers.
app::TestJobPlan benchPlan()
{
    app::TestJobPlan plan;
    plan.firstDate = kFirstDate;
    plan.days = kDays;
    plan.types = {QStringLiteral("Removal"), QStringLiteral("Pack Up"), QStringLiteral("Box Run")};
    for (int n = 10; n < 60; ++n)
        plan.trucks << QStringLiteral("YX%1 ABC").arg(n);
    for (int n = 0; n < 60; ++n)
        plan.drivers << QStringLiteral("Driver %1").arg(n);
    plan.storageOneIn = 10;
    return plan;
}

void report(const char* what, double ours, double raw, int rounds)
{
    std::printf("%-58s window %8.2f ms   raw %8.2f ms   ratio %.2f   (per day change, %d changes)\n", what,
                ours / rounds, raw / rounds, raw > 0 ? ours / raw : 0.0, rounds);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    QDir(folder).mkpath(QStringLiteral("DATA"));
    QDir::setCurrent(folder);
    // Never the user's own settings.
    qputenv("HALLORANT_MACHINE_SETTINGS", QDir(folder).filePath(QStringLiteral("machine.ini")).toUtf8());
    qputenv("HALLORANT_WINDOWS_DIR", QDir(folder).filePath(QStringLiteral("windows")).toUtf8());
    app::applyTableOwner();

    auto scripted = std::make_unique<ScriptedPresenter>();
    ScriptedPresenter* script = scripted.get();
    setPresenter(std::move(scripted));
    QElapsedTimer timer;

    // The data: job-days streamed in, absences spread over the same days.
    {
        app::DiaryData data(nullptr);
        data::FILEMANAGER& diary = data.access(app::diaryTable());
        data::FILEMANAGER& absence = data.access(app::absenceTable());
        if (diary.open() != Level::Benign || absence.open() != Level::Benign) {
            std::fprintf(stderr, "cannot open the tables: %s\n", qPrintable(script->problems()));
            return 1;
        }
        Table& t = diary.table();
        const qint64 have = t.records();
        if (have < total) {
            if (have > 0) {
                std::fprintf(stderr, "%s holds %lld job-days; give an empty folder\n", qPrintable(folder), have);
                return 1;
            }
            QRandomGenerator rng(11);
            const app::TestJobPlan plan = benchPlan();
            timer.start();
            t.stream();
            for (int id = 1; id <= total; ++id) {
                t.rec().clear();
                app::fillTestJob(t.rec(), rng, plan, id);
                if (t.add() != Ok) {
                    std::fprintf(stderr, "add failed: %s\n", qPrintable(t.errorText()));
                    return 1;
                }
                if (id % 50000 == 0) {
                    t.flush();
                    t.stream();
                }
            }
            t.flush();
            Table& a = absence.table();
            a.stream();
            for (int i = 0; i < 3000; ++i) {
                a.rec().clear();
                const int from = kFirstDate + rng.bounded(kDays);
                a.rec().setText(ABS::Driver, QStringLiteral("Driver %1").arg(rng.bounded(60)));
                a.rec().setNum(ABS::FromDate, from);
                a.rec().setNum(ABS::ToDate, from + rng.bounded(14));
                a.rec().setText(ABS::Reason, rng.bounded(2) ? QStringLiteral("HOLIDAY") : QStringLiteral("SICKNESS"));
                a.add();
            }
            a.flush();
            std::printf("built %d job-days in %.1f s\n", total, timer.elapsed() / 1000.0);
        }
        std::printf("DIARY: %lld job-days, %.0f MB\n", t.records(),
                    QFileInfo(QDir(folder).filePath(QStringLiteral("DATA/Diary.hdb"))).size() / 1048576.0);
        diary.close();
        absence.close();
    }

    // A security file with one Supervisor, as a first start leaves it.
    qelvix_SetCommandLine("");
    app::setUpSecurity();
    qelvix_SetPresenter(script);
    if (app::securityFileMissing()) {
        ds_CreSec();
        ds_InsertFirstUser(app::kLoginApplication, "Bench", "Mark", "BENCH", 0);
    }
    auto login = [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(QStringLiteral("BENCH"));
        d.findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("BENCH"));
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return d.result();
    };

    // (1) Start-up to the shown main window.
    script->expectDialog(QStringLiteral("User Login"), login);
    timer.start();
    app::DiaryData& data = app::diaryData();
    app::bindGlobalVariables();
    auto window = std::make_unique<app::BrowseDIARY>(data);
    if (!window->openWindow()) {
        std::fprintf(stderr, "the window did not open: %s\n", qPrintable(script->problems()));
        return 1;
    }
    window->resize(1280, 860);
    window->show();
    QApplication::processEvents();
    const double startup = timer.nsecsElapsed() / 1e6;
    window->refreshLists();  // pages sized for the window as shown
    std::printf("(1) start-up to the shown main window (scripted login)       %8.1f ms\n", startup);
    std::printf("    page sizes: day list %d rows, absence list %d rows\n", window->dayRows().lastItems,
                window->absenceRows().lastItems);

    // (2) Changing the day. Each side gets its own dates (new days create their DAYNOTE on
    // both sides), then revisits them (the records exist).
    QRandomGenerator rng(29);
    const int rounds = 200;
    std::vector<int> oursDates, rawDates;
    {
        std::vector<bool> taken(kDays, false);
        auto draw = [&] {
            for (;;) {
                const int d = rng.bounded(kDays);
                if (!taken[size_t(d)]) {
                    taken[size_t(d)] = true;
                    return kFirstDate + d;
                }
            }
        };
        for (int i = 0; i < rounds; ++i) {
            oursDates.push_back(draw());
            rawDates.push_back(draw());
        }
    }
    const int dayPage = window->dayRows().lastItems;
    const int absPage = window->absenceRows().lastItems;

    RawDb raw(QDir(folder).filePath(QStringLiteral("DATA/Diary.hdb")), app::diaryTable().owner.toUtf8());
    raw.attach(QDir(folder).filePath(QStringLiteral("DATA/DayNote.hdb")), "dn", app::dayNoteTable().owner.toUtf8());
    raw.attach(QDir(folder).filePath(QStringLiteral("DATA/Absence.hdb")), "ab", app::absenceTable().owner.toUtf8());
    sqlite3_stmt* saveNote = raw.prepare("UPDATE dn.DAYNOTE SET NOTE = ?1, FULLYBOOKED = 0 WHERE DATE = ?2");
    sqlite3_stmt* loadNote = raw.prepare("SELECT * FROM dn.DAYNOTE WHERE DATE = ?1");
    sqlite3_stmt* addNote = raw.prepare("INSERT INTO dn.DAYNOTE (DATE, FULLYBOOKED, NOTE) VALUES (?1, 0, '')");
    sqlite3_stmt* tallyJobs = raw.prepare("SELECT DIARYID, DATE, DRIVER1, TRUCKREGNO1, DRIVER2, TRUCKREGNO2, DRIVER3, TRUCKREGNO3"
                                          " FROM DIARY WHERE DATE = ?1 ORDER BY DATE, DEPOTTIME, rowid");
    sqlite3_stmt* tallyAbsences = raw.prepare("SELECT DRIVER, FROMDATE, TODATE FROM ab.ABSENCE WHERE TODATE >= ?1"
                                              " ORDER BY TODATE, rowid");
    sqlite3_stmt* dayList = raw.prepare("SELECT * FROM DIARY WHERE DATE = ?1 ORDER BY DATE, TYPE COLLATE NOCASE,"
                                        " CUSTOMERNAME COLLATE NOCASE, rowid LIMIT ?2");
    sqlite3_stmt* absList = raw.prepare("SELECT * FROM ab.ABSENCE WHERE TODATE BETWEEN ?1 AND 2994626 AND FROMDATE <= ?1"
                                        " ORDER BY TODATE, rowid LIMIT ?2");
    quint64 sink = 0;
    auto readAll = [&](sqlite3_stmt* st) {
        while (sqlite3_step(st) == SQLITE_ROW)
            sink += touchRow(st);
        sqlite3_reset(st);
    };
    // What showing a day reads once its note is loaded: the tally and the first page of both lists.
    auto rawDayReads = [&](int day) {
        sqlite3_bind_int(tallyJobs, 1, day);
        readAll(tallyJobs);
        sqlite3_bind_int(tallyAbsences, 1, day);
        while (sqlite3_step(tallyAbsences) == SQLITE_ROW) {
            if (sqlite3_column_int(tallyAbsences, 1) <= day)
                sink += touchRow(tallyAbsences);
        }
        sqlite3_reset(tallyAbsences);
        sqlite3_bind_int(dayList, 1, day);
        sqlite3_bind_int(dayList, 2, dayPage);
        readAll(dayList);
        sqlite3_bind_int(absList, 1, day);
        sqlite3_bind_int(absList, 2, absPage);
        readAll(absList);
    };
    auto rawChange = [&](int previous, int day, int n) {
        const QByteArray note = QByteArray("note ") + QByteArray::number(n);
        sqlite3_bind_text(saveNote, 1, note.constData(), int(note.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(saveNote, 2, previous);
        sqlite3_step(saveNote);
        sqlite3_reset(saveNote);
        sqlite3_bind_int(loadNote, 1, day);
        if (sqlite3_step(loadNote) == SQLITE_ROW) {
            sink += touchRow(loadNote);
            sqlite3_reset(loadNote);
        } else {
            sqlite3_reset(loadNote);
            sqlite3_bind_int(addNote, 1, day);
            sqlite3_step(addNote);
            sqlite3_reset(addNote);
        }
        rawDayReads(day);
    };

    for (int pass = 0; pass < 2; ++pass) {
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            window->noteBox()->setPlainText(QStringLiteral("note %1 %2").arg(pass).arg(i));
            window->setDate(oursDates[size_t(i)]);
        }
        const double ours = timer.nsecsElapsed() / 1e6;
        timer.start();
        int previous = rawDates.back();
        for (int i = 0; i < rounds; ++i) {
            rawChange(previous, rawDates[size_t(i)], pass * rounds + i);
            previous = rawDates[size_t(i)];
        }
        const double rawMs = timer.nsecsElapsed() / 1e6;
        report(pass == 0 ? "(2) change of day, new days (DAYNOTE created)" : "(2) change of day, days seen before",
               ours, rawMs, rounds);
    }
    // The reads alone: the same days again without a note to save.
    {
        const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
        for (int r = 1; r < repeats; ++r) {  // for profiling
            for (int i = 0; i < rounds; ++i)
                window->setDate(oursDates[size_t(i)]);
        }
        timer.start();
        for (int i = 0; i < rounds; ++i)
            window->setDate(oursDates[size_t(i)]);
        const double ours = timer.nsecsElapsed() / 1e6;
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            const int day = rawDates[size_t(i)];
            sqlite3_bind_int(loadNote, 1, day);
            readAll(loadNote);
            rawDayReads(day);
        }
        const double rawMs = timer.nsecsElapsed() / 1e6;
        report("(3) change of day, note unchanged (reads only)", ours, rawMs, rounds);
        // The record store reads whole rows; the same tally with whole rows on the raw side too.
        sqlite3_stmt* wholeJobs = raw.prepare("SELECT * FROM DIARY WHERE DATE = ?1 ORDER BY DATE, DEPOTTIME, rowid");
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            sqlite3_bind_int(wholeJobs, 1, rawDates[size_t(i)]);
            readAll(wholeJobs);
        }
        const double wholeMs = timer.nsecsElapsed() / 1e6;
        sqlite3_finalize(wholeJobs);
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            sqlite3_bind_int(tallyJobs, 1, rawDates[size_t(i)]);
            readAll(tallyJobs);
        }
        const double slotsMs = timer.nsecsElapsed() / 1e6;
        std::printf("    raw tally read of one date's job-days: 8 columns %.2f ms, whole rows %.2f ms\n", slotsMs / rounds,
                    wholeMs / rounds);
    }
    // Where the reads go.
    {
        app::ClashChecks tally(data);
        timer.start();
        for (int i = 0; i < rounds; ++i)
            tally.build(oursDates[size_t(i)]);
        const double build = timer.nsecsElapsed() / 1e6;
        data::FILEMANAGER& notes = data.access(app::dayNoteTable());
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            notes.rec().clear();
            notes.rec().setNum(app::DAY::Date, oursDates[size_t(i)]);
            notes.fetch(app::DAY::ByDate);
        }
        const double fetch = timer.nsecsElapsed() / 1e6;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            window->refreshLists();
        const double lists = timer.nsecsElapsed() / 1e6;
        std::printf("    per change: tally %.2f ms, DAYNOTE fetch %.2f ms, both lists %.2f ms\n", build / rounds,
                    fetch / rounds, lists / rounds);
    }
    std::printf("    rows on the last day: %zu job-days listed, %zu absences; tally %zu drivers, %zu trucks\n",
                window->dayRows().rows().size(), window->absenceRows().rows().size(),
                window->clashChecks().drivers().size(), window->clashChecks().trucks().size());
    for (sqlite3_stmt* st : {saveNote, loadNote, addNote, tallyJobs, tallyAbsences, dayList, absList})
        sqlite3_finalize(st);

    script->expectMessage(QString(), ButtonYes);
    script->expectMessage(QStringLiteral("Backup"), ButtonNo);
    window->close();
    window.reset();
    ds_CloseTables();
    if (!script->problems().isEmpty())
        std::printf("(unexpected: %s)\n", qPrintable(script->problems()));
    return sink == 42 ? 3 : 0;
}
