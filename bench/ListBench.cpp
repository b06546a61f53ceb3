// A list page of 20 visible rows over the job-day diary, against the raw keyset query for the
// same rows.
//
//   bench_list [job-days=1000000] [folder=<temporary>]
//
// Opens the list at the top, presses Page Down 1,000 times, drags the thumb to the end, and
// prints the time per page for the list and for the raw engine, and the resident memory at
// intervals (it must not grow with the pages read).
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
#include <fstream>
#include <sqlite3.h>
#include <string>

using namespace hal;
using namespace hal::store;
namespace DIA = hal::app::DIA;

using namespace hal::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    QDir(folder).mkpath(QStringLiteral("DATA"));
    QDir::setCurrent(folder);

    Table diary(benchDiaryDef());
    QRandomGenerator rng(7);
    if (ensureDiary(diary, total, rng) < 0)
        return 1;
    QElapsedTimer timer;
    std::printf("DIARY: %lld job-days\n", diary.records());

    constexpr int kPages = 1000;
    constexpr int kRows = 20;
    ui::TableListSource source(diary);
    ui::PagedList list(source);
    list.lastItems = kRows;
    list.displayFields = {DIA::Date, DIA::CustomerName, DIA::Type, DIA::TruckRegNo1, DIA::Driver1};
    list.setOrder({QStringLiteral("By Date"), DIA::ByDateTime, 0, QString(), {}});

    // The raw engine: the same 1,000 pages by keyset, every column of every row read.
    RawDb raw(QDir(folder).filePath(QStringLiteral("DATA/Diary.hdb")), diary.def().owner.toUtf8(), true);
    const QByteArray cols = diaryColumns();
    const int ncols = int(diary.def().fields.size());
    sqlite3_stmt* stFirst = raw.prepare("SELECT " + cols + ", rowid FROM DIARY ORDER BY DATE, DEPOTTIME, rowid LIMIT 20");
    sqlite3_stmt* stNext = raw.prepare("SELECT " + cols
                                       + ", rowid FROM DIARY WHERE (DATE, DEPOTTIME, rowid) > (?, ?, ?) ORDER BY DATE, "
                                         "DEPOTTIME, rowid LIMIT 20");
    const int dateCol = DIA::Date, timeCol = DIA::DepotTime;
    quint64 sum = 0;
    qint64 lastDate = 0, lastTime = 0, lastRow = 0;
    auto readPage = [&](sqlite3_stmt* st) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += touchRow(st, ncols);
            lastDate = sqlite3_column_int64(st, dateCol);
            lastTime = sqlite3_column_int64(st, timeCol);
            lastRow = sqlite3_column_int64(st, ncols);
        }
        sqlite3_reset(st);
    };
    auto rawPages = [&] {
        sum = 0;
        readPage(stFirst);
        for (int i = 1; i <= kPages; ++i) {
            sqlite3_bind_int64(stNext, 1, lastDate);
            sqlite3_bind_int64(stNext, 2, lastTime);
            sqlite3_bind_int64(stNext, 3, lastRow);
            readPage(stNext);
        }
    };
    // Once untimed, so that both sides find the same pages in the system's file cache.
    rawPages();


    // The list: open at the top, then Page Down.
    const long memStart = residentKb();
    long memPeak = memStart;
    std::vector<long> memAt;
    timer.start();
    list.resetFromList();
    const double openMs = timer.nsecsElapsed() / 1e6;
    timer.start();
    for (int i = 1; i <= kPages; ++i) {
        list.pageDown();
        if (i % 100 == 0) {
            memAt.push_back(residentKb());
            memPeak = std::max(memPeak, memAt.back());
        }
    }
    const double listMs = timer.nsecsElapsed() / 1e6;
    const QString lastShown = list.rows().back().values.value(1);
    timer.start();
    list.thumb(100);
    const double thumbMs = timer.nsecsElapsed() / 1e6;

    timer.start();
    rawPages();
    const double rawMs = timer.nsecsElapsed() / 1e6;
    sqlite3_finalize(stFirst);
    sqlite3_finalize(stNext);

    std::printf("open at the top:            %8.2f ms\n", openMs);
    std::printf("page down x%d: list %8.1f ms (%.3f ms a page)   raw keyset %8.1f ms (%.3f ms a page)   ratio %.2f\n", kPages,
                listMs, listMs / kPages, rawMs, rawMs / kPages, rawMs > 0 ? listMs / rawMs : 0.0);
    std::printf("thumb to the end:           %8.2f ms\n", thumbMs);
    std::printf("rows read by the list: %lld (%.1f a page)\n", list.reads, double(list.reads) / (kPages + 2));
    std::printf("resident memory: start %ld KB, peak %ld KB; every 100 pages:", memStart, memPeak);
    for (long m : memAt)
        std::printf(" %ld", m);
    std::printf("\nlast customer shown after paging: %s (checksum %llu)\n", qPrintable(lastShown), static_cast<unsigned long long>(sum));
    return 0;
}
