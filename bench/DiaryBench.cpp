// The main diary window against the raw engine on the same data folder, in the same run.
//
//   bench_diary [job-days=1000000] [folder=<temporary>] [repeats of (3)=1]
//
// (1) Start-up: from the program's managers to the main window shown, with a scripted login.
// (2) Changing the day: save the note typed on the previous day, load (or create) the day's
//     DAYNOTE, build the day tally, fill the first page of the day list and of the absence
//     list; against the same statements written by hand (one UPDATE, one SELECT and, for a new
//     day, one INSERT on DAYNOTE; the tally's two reads, counted; the two first pages). Both
//     sides visit the same days, taking turns to go first; the raw side writes its notes to a
//     copy of DAYNOTE taken when the window has started. After every change the two tallies,
//     the rows of both lists and the day's note must agree, and so must both DAYNOTE files.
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
#include "ui/PagedList.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace hal;
using namespace hal::store;
namespace DIA = hal::app::DIA;
namespace ABS = hal::app::ABS;

namespace {

using hal::bench::Digest;
using hal::bench::fail;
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
    const QString folder = hal::bench::useFolder(argc, argv, temp);
    qputenv("HALLORANT_WINDOWS_DIR", QDir(folder).filePath(QStringLiteral("windows")).toUtf8());

    ScriptedPresenter* script = hal::bench::installScriptedPresenter();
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
                std::fprintf(stderr,
                             "%s holds %lld job-days, fewer than %d; give an empty folder or one built for %d\n",
                             qPrintable(folder), have, total, total);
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

    // (2) Changing the day. Both sides visit the same new days (each creates the DAYNOTE in its
    // own file), then revisit them (the records exist).
    QRandomGenerator rng(29);
    const int rounds = 200;
    std::vector<int> dates;
    {
        std::vector<bool> taken(kDays, false);
        while (int(dates.size()) < rounds) {
            const int d = rng.bounded(kDays);
            if (!taken[size_t(d)]) {
                taken[size_t(d)] = true;
                dates.push_back(kFirstDate + d);
            }
        }
    }
    const int dayPage = window->dayRows().lastItems;
    const int absPage = window->absenceRows().lastItems;

    const QString dayNotes = hal::bench::dataFile(app::dayNoteTable());
    const QString rawDayNotes = QDir(folder).filePath(QStringLiteral("DATA/DayNote-raw.hdb"));
    QFile::remove(rawDayNotes);
    if (!QFile::copy(dayNotes, rawDayNotes))
        fail(QStringLiteral("cannot copy %1 to %2").arg(dayNotes, rawDayNotes));
    RawDb raw(hal::bench::dataFile(app::diaryTable()), app::diaryTable().owner.toUtf8());
    raw.attach(rawDayNotes, "dn", app::dayNoteTable().owner.toUtf8());
    raw.attach(hal::bench::dataFile(app::absenceTable()), "ab", app::absenceTable().owner.toUtf8());
    sqlite3_stmt* saveNote =
        raw.prepare("UPDATE dn.DAYNOTE SET NOTE = ?1, FULLYBOOKED = 0, HALVERSION_ = HALVERSION_ + 1"
                    " WHERE DATE = ?2");
    sqlite3_stmt* loadNote = raw.prepare("SELECT * FROM dn.DAYNOTE WHERE DATE = ?1");
    int noteColumn = -1;
    for (int c = 0; c < sqlite3_column_count(loadNote); ++c) {
        if (qstricmp(sqlite3_column_name(loadNote, c), "NOTE") == 0)
            noteColumn = c;
    }
    sqlite3_stmt* addNote = raw.prepare("INSERT INTO dn.DAYNOTE (DATE, FULLYBOOKED, NOTE) VALUES (?1, 0, '')");
    sqlite3_stmt* tallyJobs = raw.prepare("SELECT DIARYID, DATE, DRIVER1, TRUCKREGNO1, DRIVER2, TRUCKREGNO2, DRIVER3, TRUCKREGNO3"
                                          " FROM DIARY WHERE DATE = ?1 ORDER BY DATE, DEPOTTIME, rowid");
    sqlite3_stmt* tallyAbsences = raw.prepare("SELECT DRIVER, FROMDATE, TODATE FROM ab.ABSENCE WHERE TODATE >= ?1"
                                              " ORDER BY TODATE, rowid");
    sqlite3_stmt* dayList = raw.prepare("SELECT rowid, * FROM DIARY WHERE DATE = ?1 ORDER BY DATE, TYPE COLLATE NOCASE,"
                                        " CUSTOMERNAME COLLATE NOCASE, rowid LIMIT ?2");
    sqlite3_stmt* absList =
        raw.prepare("SELECT rowid, * FROM ab.ABSENCE WHERE TODATE BETWEEN ?1 AND 2994626 AND FROMDATE <= ?1"
                    " ORDER BY TODATE, rowid LIMIT ?2");
    auto fault = [&](const QString& why) {
        fail(script->problems().isEmpty() ? why : why + QLatin1Char('\n') + script->problems());
    };
    auto stepFailed = [&] { fault(QStringLiteral("raw: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw.db())))); };

    // What the raw side has shown: as the window, the tally and the rows of both lists, and the
    // note as loaded and as typed since.
    struct Tally {
        int count = 0;
        bool absent = false;
        bool booked = false;
    };
    std::map<QByteArray, Tally> rawDrivers;
    std::map<QByteArray, int> rawTrucks;
    Digest rawDayRows, rawAbsRows;
    int rawShown = hal::app::globals().date;
    QByteArray rawStored, rawTyped;
    {
        sqlite3_bind_int(loadNote, 1, rawShown);
        if (noteColumn < 0 || sqlite3_step(loadNote) != SQLITE_ROW)
            fault(QStringLiteral("the raw copy has no note for the day shown at start-up"));
        rawStored = rawTyped = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(loadNote, noteColumn)));
        sqlite3_reset(loadNote);
    }
    // Names as the tally compares them: letter case counts, trailing blanks do not.
    auto nameAt = [](sqlite3_stmt* st, int column) {
        QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                        sqlite3_column_bytes(st, column));
        while (name.endsWith(' '))
            name.chop(1);
        return name;
    };
    // The lists show rows, not all their contents: both sides are compared on the rows shown.
    quint64 sink = 0;
    auto readList = [&](sqlite3_stmt* st, Digest& d) {
        d = {};
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            sink += touchRow(st, 1, sqlite3_column_count(st) - 1);
            d.add(sqlite3_column_int64(st, 0), 0);
        }
        if (rc != SQLITE_DONE)
            stepFailed();
        sqlite3_reset(st);
    };
    // What showing a day reads once its note is loaded: the tally and the first page of both lists.
    auto rawDayReads = [&](int day) {
        rawDrivers.clear();
        rawTrucks.clear();
        int rc;
        sqlite3_bind_int(tallyJobs, 1, day);
        while ((rc = sqlite3_step(tallyJobs)) == SQLITE_ROW) {
            for (int slot = 0; slot < 6; ++slot) {
                const QByteArray name = nameAt(tallyJobs, 2 + slot);
                if (name.isEmpty())
                    continue;
                if (slot % 2 == 0) {
                    Tally& t = rawDrivers[name];
                    ++t.count;
                    t.booked = true;
                } else {
                    ++rawTrucks[name];
                }
            }
        }
        if (rc != SQLITE_DONE)
            stepFailed();
        sqlite3_reset(tallyJobs);
        sqlite3_bind_int(tallyAbsences, 1, day);
        while ((rc = sqlite3_step(tallyAbsences)) == SQLITE_ROW) {
            const QByteArray name = nameAt(tallyAbsences, 0);
            if (sqlite3_column_int(tallyAbsences, 1) <= day && !name.isEmpty()) {
                Tally& t = rawDrivers[name];
                ++t.count;
                t.absent = true;
            }
        }
        if (rc != SQLITE_DONE)
            stepFailed();
        sqlite3_reset(tallyAbsences);
        sqlite3_bind_int(dayList, 1, day);
        sqlite3_bind_int(dayList, 2, dayPage);
        readList(dayList, rawDayRows);
        sqlite3_bind_int(absList, 1, day);
        sqlite3_bind_int(absList, 2, absPage);
        readList(absList, rawAbsRows);
    };
    // As the window: the note typed on the day shown is saved when it differs from the stored one.
    auto rawChange = [&](int day) {
        if (rawTyped != rawStored) {
            sqlite3_bind_text(saveNote, 1, rawTyped.constData(), int(rawTyped.size()), SQLITE_STATIC);
            sqlite3_bind_int(saveNote, 2, rawShown);
            if (sqlite3_step(saveNote) != SQLITE_DONE)
                stepFailed();
            sqlite3_reset(saveNote);
        }
        sqlite3_bind_int(loadNote, 1, day);
        int rc = sqlite3_step(loadNote);
        if (rc == SQLITE_ROW) {
            sink += touchRow(loadNote);
            rawStored = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(loadNote, noteColumn)));
        } else if (rc == SQLITE_DONE) {
            sqlite3_reset(loadNote);
            sqlite3_bind_int(addNote, 1, day);
            if (sqlite3_step(addNote) != SQLITE_DONE)
                stepFailed();
            sqlite3_reset(addNote);
            rawStored.clear();
        } else {
            stepFailed();
        }
        sqlite3_reset(loadNote);
        rawTyped = rawStored;
        rawShown = day;
        rawDayReads(day);
    };
    // Both sides must show the same: the note, the tally, and the rows of both lists.
    auto compareShown = [&](int day) {
        const QString where = QStringLiteral("on day %1: ").arg(day);
        if (hal::app::globals().date != day || rawShown != day)
            fault(where + QStringLiteral("the window shows day %1").arg(hal::app::globals().date));
        if (window->noteBox()->toPlainText().toUtf8() != rawStored)
            fault(where
                  + QStringLiteral("the window shows the note \"%1\", the raw side \"%2\"")
                        .arg(window->noteBox()->toPlainText(), QString::fromUtf8(rawStored)));
        const app::ClashChecks& tally = window->clashChecks();
        bool same = tally.drivers().size() == rawDrivers.size() && tally.trucks().size() == rawTrucks.size();
        for (const app::DriverTally& d : tally.drivers()) {
            const auto it = rawDrivers.find(d.driver);
            same = same && it != rawDrivers.end() && it->second.count == d.count && it->second.absent == d.isAbsent
                   && it->second.booked == d.isBooked;
        }
        for (const app::TruckTally& t : tally.trucks()) {
            const auto it = rawTrucks.find(t.truckRegNo);
            same = same && it != rawTrucks.end() && it->second == t.count;
        }
        if (!same)
            fault(where
                  + QStringLiteral("the tallies differ: the window %1 drivers and %2 trucks, the raw side %3 and %4")
                        .arg(tally.drivers().size())
                        .arg(tally.trucks().size())
                        .arg(rawDrivers.size())
                        .arg(rawTrucks.size()));
        auto positions = [](const ui::PagedList& list) {
            Digest d;
            for (const ui::ListRow& row : list.rows())
                d.add(row.position, 0);
            return d;
        };
        hal::bench::requireSame(qPrintable(where + QStringLiteral("day list")), positions(window->dayRows()),
                                rawDayRows);
        hal::bench::requireSame(qPrintable(where + QStringLiteral("absence list")), positions(window->absenceRows()),
                                rawAbsRows);
    };
    // Both DAYNOTE files must hold the same notes.
    auto notesOf = [&](const QString& file) {
        RawDb notes(file, app::dayNoteTable().owner.toUtf8(), true);
        Digest d;
        sqlite3_stmt* st = notes.prepare("SELECT DATE, DATE, FULLYBOOKED, NOTE FROM DAYNOTE ORDER BY DATE");
        hal::bench::readRows(st, 3, d);
        sqlite3_finalize(st);
        return d;
    };

    // Both sides change to the i-th day, taking turns to go first.
    auto changeBoth = [&](int i, double& ours, double& rawMs) {
        const int day = dates[size_t(i)];
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (i % 2 == 0);
            timer.start();
            if (oursNow)
                window->setDate(day);
            else
                rawChange(day);
            (oursNow ? ours : rawMs) += timer.nsecsElapsed() / 1e6;
        }
        compareShown(day);
    };
    for (int pass = 0; pass < 2; ++pass) {
        double ours = 0, rawMs = 0;
        for (int i = 0; i < rounds; ++i) {
            const QString note = QStringLiteral("note %1 %2").arg(pass).arg(i);
            window->noteBox()->setPlainText(note);
            rawTyped = note.toUtf8();
            changeBoth(i, ours, rawMs);
        }
        report(pass == 0 ? "(2) change of day, new days (DAYNOTE created)" : "(2) change of day, days seen before",
               ours, rawMs, rounds);
    }
    hal::bench::requireSame("DAYNOTE after the changes of day", notesOf(dayNotes), notesOf(rawDayNotes));

    // The reads alone: the same days again without a note to save.
    {
        const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
        // The note typed on the last day is saved by the first change of both sides.
        double ours = 0, rawMs = 0;
        for (int r = 1; r < repeats; ++r) {  // for profiling
            for (int i = 0; i < rounds; ++i)
                changeBoth(i, ours, rawMs);
        }
        ours = rawMs = 0;
        for (int i = 0; i < rounds; ++i)
            changeBoth(i, ours, rawMs);
        report("(3) change of day, note unchanged (reads only)", ours, rawMs, rounds);
        hal::bench::requireSame("DAYNOTE after reading", notesOf(dayNotes), notesOf(rawDayNotes));
        // The record store reads whole rows; the same tally with whole rows on the raw side too.
        auto readAll = [&](sqlite3_stmt* st) {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                sink += touchRow(st);
            if (rc != SQLITE_DONE)
                stepFailed();
            sqlite3_reset(st);
        };
        sqlite3_stmt* wholeJobs = raw.prepare("SELECT * FROM DIARY WHERE DATE = ?1 ORDER BY DATE, DEPOTTIME, rowid");
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            sqlite3_bind_int(wholeJobs, 1, dates[size_t(i)]);
            readAll(wholeJobs);
        }
        const double wholeMs = timer.nsecsElapsed() / 1e6;
        sqlite3_finalize(wholeJobs);
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            sqlite3_bind_int(tallyJobs, 1, dates[size_t(i)]);
            readAll(tallyJobs);
        }
        const double slotsMs = timer.nsecsElapsed() / 1e6;
        std::printf("    raw tally read of one date's job-days: 8 columns %.2f ms, whole rows %.2f ms (%llx)\n",
                    slotsMs / rounds, wholeMs / rounds, static_cast<unsigned long long>(sink));
    }
    // Where the reads go.
    {
        app::ClashChecks tally(data);
        timer.start();
        for (int i = 0; i < rounds; ++i)
            tally.build(dates[size_t(i)]);
        const double build = timer.nsecsElapsed() / 1e6;
        data::FILEMANAGER& notes = data.access(app::dayNoteTable());
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            notes.rec().clear();
            notes.rec().setNum(app::DAY::Date, dates[size_t(i)]);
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
    QFile::remove(rawDayNotes);
    if (!script->problems().isEmpty())
        fail(QStringLiteral("unexpected messages: %1").arg(script->problems()));
    return 0;
}
