/*
 * Times the program's main window against a raw-engine rendering of the same day view (a
 * RawDayView from `run.makeRaw()`) on one data folder, and checks that both show the same. The
 * data is built first: job-days and absences, built only into an empty diary. Then come the
 * security file, a scripted login and the window. The window's page sizes and shown date seed the
 * raw side, which must be set up only after the window has been shown and its lists refreshed.
 * Three measurements follow: start-up, 200 changes of day with a note to save (new days, then the
 * same days again), and the changes as reads only, with a per-part breakdown.
 */
#include "DayViewBench.h"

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
#include <algorithm>
#include <numeric>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <cstdio>

namespace hal::bench {

using namespace hal::store;
namespace ABS = hal::app::ABS;

namespace {

// The day list's three types, a tenth of the jobs in storage, 50 trucks and 60 drivers.
app::TestJobPlan benchPlan()
{
    app::TestJobPlan plan;
    plan.firstDate = kFirstDate;
    plan.days = kDays;
    plan.types = {QStringLiteral("Removal"), QStringLiteral("Pack Up"), QStringLiteral("Box Run")};
    // n runs from 10 to 59, so the registrations are YX10 ABC to YX59 ABC: 50 trucks, all with
    // two-digit numbers.
    for (int n = 10; n < 60; ++n)
        plan.trucks << QStringLiteral("YX%1 ABC").arg(n);
    for (int n = 0; n < 60; ++n)
        plan.drivers << QStringLiteral("Driver %1").arg(n);
    plan.storageOneIn = 10;
    return plan;
}

// Each side's time for every change of day, in milliseconds.
struct ChangeTimes {
    std::vector<double> ours, raw;
};

// Takes `v` by value because nth_element reorders it. The index is q * size, capped at the last
// element: with 200 values q = 0.5 picks the 101st smallest, q = 0.95 the 191st, and q = 1.0 is
// capped from 200 to 199, the slowest. An empty vector gives 0.
double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    const size_t at = std::min(v.size() - 1, size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(at), v.end());
    return v[at];
}

// The ratio of the totals is the figure; the median and the slow tail show whether a few slow
// changes (the machine's, or ours) decide it.
void report(const char* what, const ChangeTimes& t)
{
    const double ours = std::accumulate(t.ours.begin(), t.ours.end(), 0.0);
    const double raw = std::accumulate(t.raw.begin(), t.raw.end(), 0.0);
    // Both sides push one time per change of day in changeBoth, so the two vectors are the same
    // length and one count divides both totals.
    const int rounds = int(t.ours.size());
    std::printf("%-58s window %8.2f ms   raw %8.2f ms   ratio %.2f   (per day change, %d changes)\n", what,
                ours / rounds, raw / rounds, raw > 0 ? ours / raw : 0.0, rounds);
    const double oursMedian = quantile(t.ours, 0.5), rawMedian = quantile(t.raw, 0.5);
    std::printf("    median %.2f / %.2f ms (ratio %.2f), 95th percentile %.2f / %.2f ms, slowest %.2f / %.2f ms\n",
                oursMedian, rawMedian, rawMedian > 0 ? oursMedian / rawMedian : 0.0, quantile(t.ours, 0.95),
                quantile(t.raw, 0.95), quantile(t.ours, 1.0), quantile(t.raw, 1.0));
    // Flushed after each report so that results appear at once even when stdout is a pipe.
    std::fflush(stdout);
}

// The job-days streamed in, absences spread over the same days. False (with a message) when
// the diary cannot be opened or holds another number of job-days.
bool ensureData(const DayViewRun& run, ScriptedPresenter* script)
{
    // A data layer of its own, and both tables are closed before returning, so nothing is left
    // open when the window later opens the tables through the program's own data.
    app::DiaryData data(nullptr);
    data::FILEMANAGER& diary = data.access(app::diaryTable());
    data::FILEMANAGER& absence = data.access(app::absenceTable());
    if (diary.open() != Level::Benign || absence.open() != Level::Benign) {
        std::fprintf(stderr, "cannot open the tables: %s\n", qPrintable(script->problems()));
        return false;
    }
    Table& t = diary.table();
    const qint64 have = t.records();
    // Only an empty diary is filled. One holding fewer than `run.total` is refused; one holding as
    // many or more is used as it stands.
    if (have < run.total) {
        if (have > 0) {
            std::fprintf(stderr,
                         "the diary holds %lld job-days, fewer than %d; give an empty one or one built for %d\n", have,
                         run.total, run.total);
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        // Seed 11 makes every build of an empty folder produce the same job-days and absences.
        QRandomGenerator rng(11);
        const app::TestJobPlan plan = benchPlan();
        t.stream();
        for (int id = 1; id <= run.total; ++id) {
            t.rec().clear();
            app::fillTestJob(t.rec(), rng, plan, id);
            if (t.add() != Ok) {
                std::fprintf(stderr, "add failed: %s\n", qPrintable(t.errorText()));
                return false;
            }
            // Every 50,000 adds the streamed writes are flushed and a new stream begun. The last,
            // partial batch is flushed, with its result checked, after the loop.
            if (id % 50000 == 0) {
                t.flush();
                t.stream();
            }
        }
        if (t.flush() != Ok) {
            std::fprintf(stderr, "writing the job-days failed: %s\n", qPrintable(t.errorText()));
            return false;
        }
        Table& a = absence.table();
        a.stream();
        // 3000 absences drawn from the same generator after the job-days, named Driver 0 to Driver
        // 59 like the plan's drivers. Each lasts from its start date to 0–13 days after it.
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
        std::printf("built %d job-days in %.1f s\n", run.total, timer.elapsed() / 1000.0);
    }
    // Used only to report the file's size, when the file is there.
    const QFileInfo file(QDir(run.folder).filePath(QStringLiteral("DATA/Diary.hdb")));
    if (file.exists())
        std::printf("DIARY: %lld job-days, %.0f MB\n", t.records(), file.size() / 1048576.0);
    else
        std::printf("DIARY: %lld job-days\n", t.records());
    diary.close();
    absence.close();
    return true;
}

}  // namespace

// Drops trailing spaces only, so "Driver 3   " and "Driver 3" tally under one name; leading spaces
// are kept.
QByteArray tallyName(const char* text, int bytes)
{
    QByteArray name(text, bytes);
    while (name.endsWith(' '))
        name.chop(1);
    return name;
}

void RawDayView::clearTally()
{
    drivers.clear();
    trucks.clear();
}

// An empty driver or truck is not counted. A named driver adds one to its count and is marked
// booked, while a truck only counts.
void RawDayView::countSlots(const QByteArray& driver, const QByteArray& truck)
{
    if (!driver.isEmpty()) {
        Tally& t = drivers[driver];
        ++t.count;
        t.booked = true;
    }
    if (!truck.isEmpty())
        ++trucks[truck];
}

// An absence starting after `day` is ignored. Otherwise it adds to the same count as the driver's
// job slots, so a driver both booked and absent has both flags and the sum of both counts.
void RawDayView::countAbsence(const QByteArray& driver, int fromDate, int day)
{
    if (fromDate > day || driver.isEmpty())
        return;
    Tally& t = drivers[driver];
    ++t.count;
    t.absent = true;
}

int runDayView(const DayViewRun& run)
{
    // Set before anything else runs, so the window's saved layout lives in the benchmark's folder.
    qputenv("HALLORANT_WINDOWS_DIR", QDir(run.folder).filePath(QStringLiteral("windows")).toUtf8());
    ScriptedPresenter* script = installScriptedPresenter();
    if (!ensureData(run, script))
        return 1;

    // A security file with one Supervisor, as a first start leaves it.
    qelvix_SetCommandLine("");
    app::setUpSecurity();
    qelvix_SetPresenter(script);
    // The first user is created only when no security file exists, so a kept folder reuses the one
    // made before.
    if (app::securityFileMissing()) {
        ds_CreSec();
        ds_InsertFirstUser(app::kLoginApplication, "Bench", "Mark", "BENCH", 0);
    }
    // Fills the login dialog's fields and presses OK, returning the dialog's result to the
    // scripted presenter.
    auto login = [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(QStringLiteral("BENCH"));
        d.findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("BENCH"));
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return d.result();
    };

    // (1) Start-up to the shown main window.
    QElapsedTimer timer;
    // Expected before the timer starts, so the scripted login falls inside the start-up time.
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
    // Processing the pending events lets the window finish showing before the time is read.
    QApplication::processEvents();
    const double startup = timer.nsecsElapsed() / 1e6;
    // After the timing, so that the page sizes printed, and later copied to the raw side, are
    // those of the window as resized and shown.
    window->refreshLists();  // pages sized for the window as shown
    std::printf("(1) start-up to the shown main window (scripted login)       %8.1f ms\n", startup);
    std::printf("    page sizes: day list %d rows, absence list %d rows\n", window->dayRows().lastItems,
                window->absenceRows().lastItems);

    // (2) Changing the day. Both sides visit the same new days (each creates the DAYNOTE in its
    // own table), then revisit them (the records exist).
    QRandomGenerator rng(29);
    const int rounds = 200;
    std::vector<int> dates;
    {
        // Distinct days only, so the first pass visits 200 days never shown before. The loop needs
        // `rounds` no larger than kDays.
        std::vector<bool> taken(kDays, false);
        while (int(dates.size()) < rounds) {
            const int d = rng.bounded(kDays);
            if (!taken[size_t(d)]) {
                taken[size_t(d)] = true;
                dates.push_back(kFirstDate + d);
            }
        }
    }
    // Every day's job-days and absences are read once before either side is timed, so that
    // neither meets a day's rows cold (from disk, or outside the engine's cache) and pays for
    // both: the reads of the tally and of both lists, leaving the notes alone.
    {
        // Builds the tally and refreshes both lists for every day, without changing days through
        // the window, so no DAYNOTE is created. The shown date is put back afterwards.
        app::ClashChecks warm(data);
        const int shown = app::globals().date;
        for (int day : dates) {
            warm.build(day);
            app::globals().date = day;
            window->refreshLists();
        }
        app::globals().date = shown;
        window->refreshLists();
    }
    // The raw side reads pages of the window's sizes and starts on the date the window shows, so
    // the two compare row for row.
    std::unique_ptr<RawDayView> raw = run.makeRaw();
    raw->dayPage = window->dayRows().lastItems;
    raw->absencePage = window->absenceRows().lastItems;
    raw->start(app::globals().date);

    // Appends any messages the presenter collected to the reason before ending the benchmark.
    auto fault = [&](const QString& why) {
        fail(script->problems().isEmpty() ? why : why + QLatin1Char('\n') + script->problems());
    };
    // Both sides must show the same: the note, the tally, and the rows of both lists.
    auto compareShown = [&](int day) {
        const QString where = QStringLiteral("on day %1: ").arg(day);
        if (app::globals().date != day || raw->shown != day)
            fault(where + QStringLiteral("the window shows day %1").arg(app::globals().date));
        if (window->noteBox()->toPlainText().toUtf8() != raw->stored)
            fault(where
                  + QStringLiteral("the window shows the note \"%1\", the raw side \"%2\"")
                        .arg(window->noteBox()->toPlainText(), QString::fromUtf8(raw->stored)));
        const app::ClashChecks& tally = window->clashChecks();
        // Equal sizes, with every window entry found on the raw side with the same count and
        // flags, make the tallies match.
        bool same = tally.drivers().size() == raw->drivers.size() && tally.trucks().size() == raw->trucks.size();
        for (const app::DriverTally& d : tally.drivers()) {
            const auto it = raw->drivers.find(d.driver);
            same = same && it != raw->drivers.end() && it->second.count == d.count && it->second.absent == d.isAbsent
                   && it->second.booked == d.isBooked;
        }
        for (const app::TruckTally& t : tally.trucks()) {
            const auto it = raw->trucks.find(t.truckRegNo);
            same = same && it != raw->trucks.end() && it->second == t.count;
        }
        if (!same)
            fault(where
                  + QStringLiteral("the tallies differ: the window %1 drivers and %2 trucks, the raw side %3 and %4")
                        .arg(tally.drivers().size())
                        .arg(tally.trucks().size())
                        .arg(raw->drivers.size())
                        .arg(raw->trucks.size()));
        // Contents are hashed as 0, so only the listed record positions and their order are
        // compared.
        auto positions = [](const ui::PagedList& list) {
            Digest d;
            for (const ui::ListRow& row : list.rows())
                d.add(row.position, 0);
            return d;
        };
        requireSame(qPrintable(where + QStringLiteral("day list")), positions(window->dayRows()), raw->dayRows);
        requireSame(qPrintable(where + QStringLiteral("absence list")), positions(window->absenceRows()),
                    raw->absenceRows);
    };

    // Both sides change to the i-th day, taking turns to go first.
    auto changeBoth = [&](int i, ChangeTimes& times) {
        const int day = dates[size_t(i)];
        for (int turn = 0; turn < 2; ++turn) {
            // On an even i our side goes first, on an odd i the raw side, so neither always meets
            // the day first.
            const bool oursNow = (turn == 0) == (i % 2 == 0);
            timer.start();
            if (oursNow)
                window->setDate(day);
            else
                raw->change(day);
            (oursNow ? times.ours : times.raw).push_back(timer.nsecsElapsed() / 1e6);
        }
        // Untimed, and only after both sides have changed.
        compareShown(day);
    };
    for (int pass = 0; pass < 2; ++pass) {
        ChangeTimes times;
        for (int i = 0; i < rounds; ++i) {
            // A note unique to the pass and day, so every change has a changed note to save. The
            // first pass creates each DAYNOTE; the second rewrites the ones already there.
            const QString note = QStringLiteral("note %1 %2").arg(pass).arg(i);
            window->noteBox()->setPlainText(note);
            raw->typed = note.toUtf8();
            changeBoth(i, times);
        }
        report(pass == 0 ? "(2) change of day, new days (DAYNOTE created)" : "(2) change of day, days seen before",
               times);
    }
    requireSame("DAYNOTE after the changes of day", raw->programNotes(), raw->rawNotes());

    // (3) The reads alone: the same days again without a note to save (the note typed on the
    // last day is saved by the first change of both sides).
    {
        // With `run.repeats` of 1 there is no untimed sweep; each extra repeat adds one full sweep
        // before the timed one.
        for (int r = 1; r < run.repeats; ++r) {
            ChangeTimes warming;
            for (int i = 0; i < rounds; ++i)
                changeBoth(i, warming);
        }
        ChangeTimes times;
        for (int i = 0; i < rounds; ++i)
            changeBoth(i, times);
        report("(3) change of day, note unchanged (reads only)", times);
        requireSame("DAYNOTE after reading", raw->programNotes(), raw->rawNotes());
        raw->explain(dates);
    }
    // Where the window's reads go.
    {
        // Each part timed alone. The lists are refreshed 200 times for the day shown last, not
        // once for each day.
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
    // The raw side is torn down before the window closes.
    raw.reset();

    // Answers for the two messages that closing the window is expected to raise, in order: Yes,
    // then No to the one titled Backup.
    script->expectMessage(QString(), ButtonYes);
    script->expectMessage(QStringLiteral("Backup"), ButtonNo);
    window->close();
    window.reset();
    ds_CloseTables();
    // Any message the presenter did not expect fails the benchmark, even after every comparison
    // has passed.
    if (!script->problems().isEmpty())
        fail(QStringLiteral("unexpected messages: %1").arg(script->problems()));
    return 0;
}

}  // namespace hal::bench
