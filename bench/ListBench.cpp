// A list page of 20 visible rows over the job-day diary, against the raw keyset query for the
// same rows.
//
//   bench_list [job-days=1000000] [folder=<temporary>]
//
// Opens the list at the top, presses Page Down 1,000 times (fewer on a small diary), drags the thumb to the end, and
// prints the time per page for the list and for the raw engine, and the resident memory at
// intervals (it must not grow with the pages read). Both sides run alternately after one
// untimed run each, and every page must show the same rows.
#include "BenchSupport.h"
#include "store/Table.h"
#include "tables/DiaryTable.h"
#include "ui/PagedList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace hal;
using namespace hal::store;
namespace DIA = hal::app::DIA;

using namespace hal::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir temp;
    useFolder(argc, argv, temp);

    Table diary(app::diaryTable());
    QRandomGenerator rng(7);
    if (ensureDiary(diary, total, rng) < 0)
        return 1;
    std::printf("DIARY: %lld job-days\n", diary.records());

    // Paging stops a page short of the end, where the list keeps showing the last page.
    const int kPages = int(std::min<qint64>(1000, diary.records() / 20 - 1));
    if (kPages < 1)
        fail(QStringLiteral("bench_list needs at least 40 job-days"));
    constexpr int kRows = 20;
    ui::TableListSource source(diary);
    ui::PagedList list(source);
    list.lastItems = kRows;
    list.displayFields = {DIA::Date, DIA::CustomerName, DIA::Type, DIA::TruckRegNo1, DIA::Driver1};
    list.setOrder({QStringLiteral("By Date"), DIA::ByDateTime, 0, QString(), {}});

    // The raw engine: the same 1,000 pages by keyset, every column of every row read.
    RawDb raw(dataFile(diary.def()), diary.def().owner.toUtf8());
    const QByteArray cols = diaryColumns();
    const int ncols = int(diary.def().fields.size());
    const QByteArray nextSql =
        "SELECT rowid, " + cols
        + " FROM DIARY WHERE (DATE, DEPOTTIME, rowid) > (?, ?, ?) ORDER BY DATE, DEPOTTIME, rowid LIMIT 20";
    sqlite3_stmt* stFirst =
        raw.prepare("SELECT rowid, " + cols + " FROM DIARY ORDER BY DATE, DEPOTTIME, rowid LIMIT 20");
    sqlite3_stmt* stNext = raw.prepare(nextSql);
    const int dateCol = 1 + DIA::Date, timeCol = 1 + DIA::DepotTime;
    quint64 sum = 0;
    qint64 lastDate = 0, lastTime = 0, lastRow = 0;
    // The list shows rows, not their contents: both sides are compared on the rows of each page.
    auto readPage = [&](sqlite3_stmt* st, Digest& d) {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            sum += touchRow(st, 1, ncols);
            lastRow = sqlite3_column_int64(st, 0);
            lastDate = sqlite3_column_int64(st, dateCol);
            lastTime = sqlite3_column_int64(st, timeCol);
            d.add(lastRow, 0);
        }
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("raw page failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw.db()))));
        sqlite3_reset(st);
    };
    auto rawPages = [&] {
        Digest d;
        sum = 0;
        readPage(stFirst, d);
        for (int i = 1; i <= kPages; ++i) {
            sqlite3_bind_int64(stNext, 1, lastDate);
            sqlite3_bind_int64(stNext, 2, lastTime);
            sqlite3_bind_int64(stNext, 3, lastRow);
            readPage(stNext, d);
        }
        return d;
    };

    // The list: open at the top, then Page Down.
    long memStart = 0, memPeak = 0;
    int listRuns = 0;
    std::vector<long> memAt;
    double openMs = 0;
    QElapsedTimer timer;
    auto listPages = [&] {
        Digest d;
        auto addPage = [&] {
            for (const ui::ListRow& row : list.rows())
                d.add(row.position, 0);
        };
        memAt.clear();
        memStart = memPeak = residentKb();
        ++listRuns;
        if (list.rows().empty()) {  // the first run opens the list; the others go back to the top
            timer.start();
            list.resetFromList();
            openMs = timer.nsecsElapsed() / 1e6;
        } else {
            list.top();
        }
        addPage();
        for (int i = 1; i <= kPages; ++i) {
            list.pageDown();
            addPage();
            if (i % 100 == 0) {
                memAt.push_back(residentKb());
                memPeak = std::max(memPeak, memAt.back());
            }
        }
        return d;
    };
    const Timing t = measure("page down", listPages, rawPages, 3);
    const QString lastShown = list.rows().back().values.value(1);
    const qint64 pagingReads = list.reads;
    timer.start();
    list.thumb(100);
    const double thumbMs = timer.nsecsElapsed() / 1e6;
    sqlite3_finalize(stFirst);
    sqlite3_finalize(stNext);

    std::printf("open at the top:            %8.2f ms\n", openMs);
    std::printf("page down x%d: list %8.1f ms (%.3f ms a page)   raw keyset %8.1f ms (%.3f ms a page)   ratio %.2f\n",
                kPages, t.ours, t.ours / kPages, t.raw, t.raw / kPages, t.raw > 0 ? t.ours / t.raw : 0.0);
    raw.showPlan(nextSql);
    std::printf("thumb to the end:           %8.2f ms\n", thumbMs);
    std::printf("rows read by the list: %.1f a page\n", double(pagingReads) / (listRuns * (kPages + 1)));
    std::printf("resident memory in the last run: start %ld KB, peak %ld KB; every 100 pages:", memStart, memPeak);
    for (long m : memAt)
        std::printf(" %ld", m);
    std::printf("\nlast customer shown after paging: %s (checksum %llu)\n", qPrintable(lastShown), static_cast<unsigned long long>(sum));
    return 0;
}
