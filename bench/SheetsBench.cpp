// The crews' sheets against the raw engine on the same data folder, in the same run.
//
//   bench_sheets [job-days=1000000] [folder=<temporary>]
//
// The diary holds about 60 job-days a day (so 1,000,000 job-days cover some 45 years), one job in
// eight in storage.
// (1) The day sheet of a busy day, from the call to its preview showing the first page: the
//     progress window runs on its own timer as it does for a user until page 1 is laid out, the
//     preview opens on it and draws it while the record process goes on with the rest. The raw
//     side reads the same job-days with one hand-written query, lays out the same bands with the
//     same code and opens the same preview as soon as its page 1 is closed, then reads on.
// (2) The warehouse sheet over a year (the storage jobs among some 22,000 job-days), the same
//     way; the raw query asks the engine for the storage jobs only.
// Both sides then make every page, which must be the same pages (every text but the "Printed:"
// stamp). Each side's peak resident memory above what the process held before it, over the
// whole report, is printed too, and how many pages the preview had when it first showed.
#include "BenchSupport.h"
#include "data/CurrentUser.h"
#include "data/DiaryData.h"
#include "data/TestJobs.h"
#include "diary/ClashChecks.h"
#include "errors/ScriptedPresenter.h"
#include "report/RecordProcess.h"
#include "report/ReportPreview.h"
#include "reports/DaySheet.h"
#include "reports/DiarySheetRun.h"
#include "reports/SelectDateRange.h"
#include "reports/WarehouseSheet.h"
#include "startup/Globals.h"
#include "store/FieldBinding.h"
#include "tables/Tables.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

using namespace hal;
namespace DIA = hal::app::DIA;

namespace {

using hal::bench::Digest;
using hal::bench::fail;
using hal::bench::kFirstDate;

// Started as a side begins; read when its first page has been drawn.
QElapsedTimer g_clock;
double g_firstPageMs = 0;
int g_pagesAtFirstShow = 0;

constexpr int kPerDay = 60;
const QSize kPreviewSize(1280, 900);

// The process's peak resident size, in kB, since the last resetPeak().
long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// What a side produced: every text of every page in order, but the time the report was printed.
Digest digestOf(const report::Pages& pages)
{
    Digest d;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const QString& text : pages[p].texts())
            if (!text.startsWith(QStringLiteral("Printed: ")))
                d.add(qint64(p), std::hash<std::string>{}(text.toStdString()));
    return d;
}

// Opens the preview on `pages` and draws it as a user sees it first: page 1. The time to here is
// what each side is measured by.
void showFirstPage(report::ReportPreview& preview)
{
    preview.setMaximize(false);
    preview.resize(kPreviewSize);
    preview.show();
    (void)preview.grab();
    g_firstPageMs = g_clock.nsecsElapsed() / 1e6;
    g_pagesAtFirstShow = preview.pageCount();
}

// Our side's preview: drawn as it opens, then waited on (as Print or Save As would) for the rest
// of the pages, which are digested; left without printing.
void expectPreview(ScriptedPresenter* script, Digest& got, int& pages)
{
    script->expectDialog(QStringLiteral("ReportPreview"), [&got, &pages](QDialog& d) {
        auto& preview = dynamic_cast<report::ReportPreview&>(d);
        showFirstPage(preview);
        if (!preview.finishPages())
            fail(QStringLiteral("the report's pages were not all made"));
        got = digestOf(preview.pages());
        pages = preview.pageCount();
        d.reject();
        return d.result();
    });
}
void expectProgress(ScriptedPresenter* script)
{
    // As a user has it: the window's own timer drives the process.
    script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& d) { return d.exec(); });
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? std::max(10000, std::atoi(argv[1])) : 1000000;
    QTemporaryDir temp;
    const QString folder = hal::bench::useFolder(argc, argv, temp);
    qputenv("HALLORANT_WINDOWS_DIR", QDir(folder).filePath(QStringLiteral("windows")).toUtf8());
    ScriptedPresenter* script = hal::bench::installScriptedPresenter();
    app::setCurrentUser(std::make_shared<app::FixedUser>(QStringLiteral("bench"), QStringLiteral("Bench Mark")));

    app::TestJobPlan plan;
    plan.firstDate = kFirstDate;
    plan.days = std::max(1, total / kPerDay);
    for (int n = 10; n < 60; ++n)
        plan.trucks << QStringLiteral("YX%1 ABC").arg(n);
    for (int n = 0; n < 60; ++n)
        plan.drivers << QStringLiteral("Driver %1").arg(n);
    plan.storageOneIn = 8;

    app::DiaryData& data = app::diaryData();
    app::bindGlobalVariables();
    data::FILEMANAGER& diary = data.access(app::diaryTable());
    if (diary.open() != Level::Benign)
        fail(QStringLiteral("cannot open the diary: ") + script->problems());
    {
        store::Table& t = diary.table();
        const qint64 have = t.records();
        if (have > 0 && have != total)
            fail(QStringLiteral("%1 holds %2 job-days, not %3; give an empty folder or one built for %3")
                     .arg(folder)
                     .arg(have)
                     .arg(total));
        if (have == 0) {
            QElapsedTimer timer;
            timer.start();
            QRandomGenerator rng(17);
            t.stream();
            for (int id = 1; id <= total; ++id) {
                t.rec().clear();
                app::fillTestJob(t.rec(), rng, plan, id);
                if (t.add() != store::Ok)
                    fail(QStringLiteral("add failed: ") + t.errorText());
                if (id % 50000 == 0) {
                    t.flush();
                    t.stream();
                }
            }
            if (t.flush() != store::Ok)
                fail(QStringLiteral("writing the job-days failed: ") + t.errorText());
            std::printf("built %d job-days in %.1f s\n", total, timer.elapsed() / 1000.0);
        }
        std::printf("DIARY: %lld job-days over %d days, %.0f MB\n", t.records(), plan.days,
                    QFileInfo(QDir(folder).filePath(QStringLiteral("DATA/Diary.hdb"))).size() / 1048576.0);
    }
    // OPTIONS as a first start leaves it: the tick-box captions come from there.
    {
        data::FILEMANAGER& options = data.access(app::optionsTable());
        options.open();
        options.setOrder(-1);
        if (options.next() != Level::Benign) {
            options.rec().clear();
            app::setOptionsDefaults(options.rec(), app::globals().version);
            options.insert();
        }
        options.close();
    }

    hal::bench::RawDb raw(hal::bench::dataFile(app::diaryTable()), app::diaryTable().owner.toUtf8());
    const QByteArray columns = hal::bench::diaryColumns();
    const QByteArray order = " ORDER BY DATE, TYPE COLLATE NOCASE, CUSTOMERNAME COLLATE NOCASE, rowid";
    sqlite3_stmt* dayJobs = raw.prepare("SELECT rowid, " + columns + " FROM DIARY WHERE DATE = ?1" + order);
    sqlite3_stmt* storageJobs =
        raw.prepare("SELECT rowid, " + columns + " FROM DIARY WHERE DATE BETWEEN ?1 AND ?2 AND STORAGE <> 0" + order);
    raw.showPlan("SELECT rowid, " + columns + " FROM DIARY WHERE DATE BETWEEN 1 AND 2 AND STORAGE <> 0" + order);

    // The raw side: the rows of `st` laid out with the sheet's own bands, the preview opened on
    // page 1 as soon as it is closed and given the later pages as they close.
    auto rawSheet = [&](sqlite3_stmt* st, const report::ReportLayout& layout,
                        const std::function<std::vector<report::Band>(const store::Record&)>& detail) {
        report::ReportBuilder builder(layout);
        builder.begin();
        std::unique_ptr<report::ReportPreview> preview;
        store::Record rec(&app::diaryTable());
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            store::readRecord(st, 1, rec);
            for (const report::Band& band : detail(rec))
                builder.print(band);
            if (builder.closedPages() > 0) {
                if (preview) {
                    preview->appendPages(builder.takeClosedPages());
                } else {
                    preview = std::make_unique<report::ReportPreview>(builder.takeClosedPages());
                    showFirstPage(*preview);
                }
            }
        }
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("raw read failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw.db()))));
        sqlite3_reset(st);
        if (preview) {
            preview->appendPages(builder.finish());
        } else {
            preview = std::make_unique<report::ReportPreview>(builder.finish());
            showFirstPage(*preview);
        }
        return digestOf(preview->pages());
    };

    // A side's run, once, with its peak memory above where it started.
    auto peakOf = [](const std::function<void()>& run) {
        // Memory freed by earlier runs goes back to the system first, so that what the run
        // itself takes shows.
        malloc_trim(0);
        const long before = hal::bench::residentKb();
        resetPeak();
        run();
        return (peakKb() - before) / 1024.0;
    };

    // Each side once untimed (which warms both alike), then in turns, each round starting with
    // the other; every run must give the pages the first run of ours gave.
    auto compare = [&](const char* what, int jobs, int& pages, const std::function<Digest()>& ours,
                       const std::function<Digest()>& rawSide) {
        const int rounds = 4;
        const Digest expected = ours();
        hal::bench::requireSame(what, expected, rawSide());
        hal::bench::Timing t;
        int shownFirst[2] = {0, 0};  // pages in the preview as it first showed: ours, raw
        for (int round = 0; round < rounds; ++round)
            for (int turn = 0; turn < 2; ++turn) {
                const bool oursNow = (turn == 0) == (round % 2 == 0);
                g_firstPageMs = -1;
                g_clock.start();
                const Digest got = oursNow ? ours() : rawSide();
                if (g_firstPageMs < 0)
                    fail(QStringLiteral("%1: no first page was shown").arg(QString::fromLatin1(what)));
                (oursNow ? t.ours : t.raw) += g_firstPageMs;
                shownFirst[oursNow ? 0 : 1] = g_pagesAtFirstShow;
                hal::bench::requireSame(what, expected, got);
            }
        // A report of many pages that only showed once all were made has not been timed to its
        // first page at all.
        if (pages > 20 && shownFirst[0] == pages)
            fail(QStringLiteral("%1: the preview waited for all %2 pages").arg(QString::fromLatin1(what)).arg(pages));
        t.ours /= rounds;
        t.raw /= rounds;
        hal::bench::report(what, "sheet", t);
        const double oursMb = peakOf([&] { ours(); });
        const double rawMb = peakOf([&] { rawSide(); });
        std::printf(
            "    %d job-days printed on %d pages; the preview opened with %d (sheet), %d (raw); peak memory above "
            "the start: sheet %.1f MB, raw %.1f MB\n",
            jobs, pages, shownFirst[0], shownFirst[1], oursMb, rawMb);
        std::fflush(stdout);
    };

    // (1) The day sheet of the busiest of a few days in the middle of the diary.
    {
        int day = 0, jobs = -1;
        for (int d = kFirstDate + plan.days / 2; d < kFirstDate + plan.days / 2 + 7; ++d) {
            sqlite3_bind_int(dayJobs, 1, d);
            int n = 0;
            while (sqlite3_step(dayJobs) == SQLITE_ROW)
                ++n;
            sqlite3_reset(dayJobs);
            if (n > jobs) {
                jobs = n;
                day = d;
            }
        }
        app::Globals& g = app::globals();
        g.date = day;
        g.type = QStringLiteral("All");
        app::ClashChecks tally(data);
        tally.build(day);
        const QStringList captions = app::tickCaptions(data, false);
        const QString title = app::daySheetTitle(day, g.type, g, false);
        int pages = 0;
        auto ours = [&] {
            Digest d;
            expectProgress(script);
            expectPreview(script, d, pages);
            if (app::printDaySheet(data, tally, false) != ui::Response::Completed || !script->scriptDone())
                fail(QStringLiteral("the day sheet did not complete: ") + script->problems());
            return d;
        };
        auto rawSide = [&] {
            sqlite3_bind_int(dayJobs, 1, day);
            return rawSheet(dayJobs, app::daySheetLayout(title),
                            [&](const store::Record& r) { return app::daySheetDetail(r, captions); });
        };
        compare("(1) day sheet of a busy day, to its first page shown", jobs, pages, ours, rawSide);
    }

    // (2) The warehouse sheet over a year.
    {
        const int from = kFirstDate + plan.days / 2;
        const int to = from + 364;
        const QString title = app::warehouseSheetTitle(from, to);
        int pages = 0, jobs = 0;
        sqlite3_bind_int(storageJobs, 1, from);
        sqlite3_bind_int(storageJobs, 2, to);
        while (sqlite3_step(storageJobs) == SQLITE_ROW)
            ++jobs;
        sqlite3_reset(storageJobs);
        auto ours = [&] {
            Digest d;
            script->expectDialog(QStringLiteral("SelectDateRange"), [&](QDialog& dlg) {
                auto& range = static_cast<app::SelectDateRange&>(dlg);
                range.startEdit()->setDate(store::dateOfDay(from));
                range.endEdit()->setDate(store::dateOfDay(to));
                range.button(QStringLiteral("OK"))->click();
                return dlg.result();
            });
            expectProgress(script);
            expectPreview(script, d, pages);
            if (app::printWarehouseSheet(data) != ui::Response::Completed || !script->scriptDone())
                fail(QStringLiteral("the warehouse sheet did not complete: ") + script->problems());
            return d;
        };
        auto rawSide = [&] {
            sqlite3_bind_int(storageJobs, 1, from);
            sqlite3_bind_int(storageJobs, 2, to);
            return rawSheet(storageJobs, app::warehouseSheetLayout(title),
                            [](const store::Record& r) { return app::warehouseSheetDetail(r); });
        };
        compare("(2) warehouse sheet over a year, to its first page shown", jobs, pages, ours, rawSide);
    }
    diary.close();
    return 0;
}
