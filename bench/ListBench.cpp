// A list page of 20 visible rows over the job-day diary, against the raw keyset query for the
// same rows.
//
//   bench_list [job-days=1000000] [folder=<temporary>]
//
// Opens the list at the top, presses Page Down 1,000 times, drags the thumb to the end, and
// prints the time per page for the list and for the raw engine, and the resident memory at
// intervals (it must not grow with the pages read).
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

namespace {

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

void fillJob(Record& r, QRandomGenerator& rng, int id)
{
    r.clear();
    r.setNum(DIA::DiaryID, id);
    r.setText(DIA::BlockID, QStringLiteral("{%1-0000-4000-8000-%2}").arg(id, 8, 16, QLatin1Char('0')).arg(id, 12, 10, QLatin1Char('0')));
    r.setText(DIA::Type, QStringLiteral("Removal"));
    r.setNum(DIA::Date, 80000 + rng.bounded(3000));
    r.setText(DIA::CustomerName, QStringLiteral("Customer %1").arg(rng.bounded(100000)));
    r.setText(DIA::LoadingAddress, QStringLiteral("%1 Station Road\r\nYork").arg(rng.bounded(200)));
    r.setNum(DIA::Volume, rng.bounded(100, 2000));
    r.setNum(DIA::DepotTime, 2700001 + 90000 * rng.bounded(8));
    r.setText(DIA::TruckRegNo1, QStringLiteral("YX%1 ABC").arg(rng.bounded(10, 40)));
    r.setText(DIA::Driver1, QStringLiteral("Driver %1").arg(rng.bounded(30)));
}

QByteArray columnList()
{
    QByteArray cols;
    for (const FieldDef& f : app::diaryTable().fields)
        cols += (cols.isEmpty() ? "" : ", ") + f.bareName().toUpper().toUtf8();
    return cols;
}

quint64 touchRow(sqlite3_stmt* st, int columns)
{
    quint64 sum = 0;
    for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_TEXT)
            sum += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), size_t(sqlite3_column_bytes(st, c))).size();
        else
            sum += quint64(sqlite3_column_int64(st, c));
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    QDir(folder).mkpath(QStringLiteral("DATA"));
    QDir::setCurrent(folder);

    TableDef def = app::diaryTable();
    def.owner = QStringLiteral("bench-owner");
    Table diary(def);
    if (diary.open() != Ok && (diary.create() != Ok || diary.open() != Ok)) {
        std::fprintf(stderr, "cannot create the diary: %s\n", qPrintable(diary.errorText()));
        return 1;
    }
    QElapsedTimer timer;
    if (diary.records() < total) {
        QRandomGenerator rng(7);
        timer.start();
        diary.stream();
        for (int id = int(diary.records()) + 1; id <= total; ++id) {
            fillJob(diary.rec(), rng, id);
            if (diary.add() != Ok) {
                std::fprintf(stderr, "add failed: %s\n", qPrintable(diary.errorText()));
                return 1;
            }
            if (id % 50000 == 0) {
                diary.flush();
                diary.stream();
            }
        }
        diary.flush();
        std::printf("built %d job-days in %.1f s\n", total, timer.elapsed() / 1000.0);
    }
    std::printf("DIARY: %lld job-days\n", diary.records());

    constexpr int kPages = 1000;
    constexpr int kRows = 20;
    ui::TableListSource source(diary);
    ui::PagedList list(source);
    list.lastItems = kRows;
    list.displayFields = {DIA::Date, DIA::CustomerName, DIA::Type, DIA::TruckRegNo1, DIA::Driver1};
    list.setOrder({QStringLiteral("By Date"), DIA::ByDateTime, 0, QString(), {}});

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

    // The raw engine: the same 1,000 pages by keyset, every column of every row read.
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(QStringLiteral("DATA/Diary.hdb"))).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray key = def.owner.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db, "PRAGMA cipher_page_size = 4096; PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    const QByteArray cols = columnList();
    const int ncols = int(def.fields.size());
    const QByteArray first = "SELECT " + cols + ", rowid FROM DIARY ORDER BY DATE, DEPOTTIME, rowid LIMIT 20";
    const QByteArray next = "SELECT " + cols + ", rowid FROM DIARY WHERE (DATE, DEPOTTIME, rowid) > (?, ?, ?) ORDER BY DATE, DEPOTTIME, rowid LIMIT 20";
    sqlite3_stmt* stFirst = nullptr;
    sqlite3_stmt* stNext = nullptr;
    if (sqlite3_prepare_v2(db, first.constData(), -1, &stFirst, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, next.constData(), -1, &stNext, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw prepare failed: %s\n", sqlite3_errmsg(db));
        return 2;
    }
    const int dateCol = DIA::Date, timeCol = DIA::DepotTime;
    quint64 sum = 0;
    timer.start();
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
    readPage(stFirst);
    for (int i = 1; i <= kPages; ++i) {
        sqlite3_bind_int64(stNext, 1, lastDate);
        sqlite3_bind_int64(stNext, 2, lastTime);
        sqlite3_bind_int64(stNext, 3, lastRow);
        readPage(stNext);
    }
    const double rawMs = timer.nsecsElapsed() / 1e6;
    sqlite3_finalize(stFirst);
    sqlite3_finalize(stNext);
    sqlite3_close_v2(db);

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
