// The record store against the raw engine on the same DIARY file, in the same run.
//
//   bench_store [job-days=1000000] [folder=<temporary>]
//
// Prints one line per measurement: our time, the raw time and the ratio. The raw side reads
// every column of every row it returns, as the store must to fill its record buffer.
#include "store/Session.h"
#include "store/Table.h"
#include "tables/DiaryTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace hal;
using namespace hal::store;
namespace DIA = hal::app::DIA;

namespace {

constexpr int kFirstDate = 80000;
constexpr int kDays = 3000;  // about eight years of diary
const char* const kTypes[] = {"Removal", "Pack Up", "Box Run", "Storage Run", "Shuttle"};
const char* const kSurnames[] = {"Smith", "Jones", "Taylor", "brown", "Williams", "Wilson", "Johnson", "Davies",
                                 "Robinson", "Wright", "Thompson", "evans", "Walker", "White", "Roberts", "Green"};
const char* const kTowns[] = {"Leeds", "York", "Harrogate", "Wakefield", "Bradford", "Hull", "Selby", "Ripon"};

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
    r.setText(DIA::Type, QString::fromLatin1(kTypes[rng.bounded(5)]));
    r.setNum(DIA::Date, kFirstDate + rng.bounded(kDays));
    const QString surname = QString::fromLatin1(kSurnames[rng.bounded(16)]);
    r.setText(DIA::CustomerName, QStringLiteral("%1, %2 %3").arg(surname).arg(QChar('A' + rng.bounded(26))).arg(rng.bounded(1000)));
    r.setText(DIA::CustomerHomeNo, QStringLiteral("01%1 %2").arg(rng.bounded(1000, 9999)).arg(rng.bounded(100000, 999999)));
    r.setText(DIA::CustomerEmail, surname.toLower() + QStringLiteral("@example.org"));
    const QString town = QString::fromLatin1(kTowns[rng.bounded(8)]);
    r.setText(DIA::LoadingAddress, QStringLiteral("%1 Station Road\r\n%2\r\nYO%3 %4AB").arg(rng.bounded(200)).arg(town).arg(rng.bounded(30)).arg(rng.bounded(9)));
    r.setText(DIA::UnloadingAddress, QStringLiteral("%1 Church Lane\r\n%2").arg(rng.bounded(200)).arg(QString::fromLatin1(kTowns[rng.bounded(8)])));
    r.setNum(DIA::Volume, rng.bounded(100, 2000));
    r.setText(DIA::Reference, QStringLiteral("Q%1").arg(id));
    r.setText(DIA::Status, rng.bounded(3) ? QStringLiteral("Confirmed") : QStringLiteral("Provisional - call back"));
    if (rng.bounded(4) == 0)
        r.setText(DIA::SpecialInstruction, QStringLiteral("Piano on first floor; parking permit needed. Customer to leave keys with neighbour at %1.").arg(rng.bounded(100)));
    for (int n = 1; n <= 20; ++n)
        r.setNum(DIA::checkbox(n), rng.bounded(2));
    r.setNum(DIA::DepotTime, 2700001 + 90000 * rng.bounded(8));
    r.setNum(DIA::SiteTime, 3240001 + 90000 * rng.bounded(8));
    r.setText(DIA::TruckRegNo1, QStringLiteral("YX%1 ABC").arg(rng.bounded(10, 40)));
    r.setText(DIA::Driver1, QStringLiteral("Driver %1").arg(rng.bounded(30)));
    if (rng.bounded(3) == 0)
        r.setText(DIA::Driver2, QStringLiteral("Driver %1").arg(rng.bounded(30)));
    r.setNum(DIA::CrewNumber, rng.bounded(1, 5));
    r.setText(DIA::CrewNames, QStringLiteral("Tom, Dick, Harry"));
    r.setNum(DIA::DateCreated, kFirstDate + rng.bounded(kDays));
    r.setNum(DIA::TimeCreated, rng.bounded(1, 8640000));
    r.setText(DIA::UserCreated, QStringLiteral("office"));
}

// ---- the raw side -------------------------------------------------------------------------

struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const QString& file, const QByteArray& key)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, key.constData(), int(key.size()));
        sqlite3_exec(db, "PRAGMA cipher_page_size = 4096; PRAGMA cache_size = -16384; PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    }
    ~Raw() { sqlite3_close_v2(db); }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw prepare failed: %s\n%s\n", sqlite3_errmsg(db), sql);
            std::exit(2);
        }
        return st;
    }
};

// Reads every column of the current row the way a program must to use it.
quint64 touchRow(sqlite3_stmt* st, int columns)
{
    quint64 sum = 0;
    for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
            const unsigned char* text = sqlite3_column_text(st, c);
            const int n = sqlite3_column_bytes(st, c);
            std::string copy(reinterpret_cast<const char*>(text), size_t(n));
            sum += copy.size();
        } else {
            sum += quint64(sqlite3_column_int64(st, c));
        }
    }
    return sum;
}

quint64 touchRecord(const Record& r)
{
    quint64 sum = 0;
    for (int f = 0; f < r.size(); ++f)
        sum += r.def()->fields[f].isText() ? quint64(r.utf8(f).size()) : quint64(r.num(f));
    return sum;
}

QByteArray columnList()
{
    QByteArray cols;
    for (const FieldDef& f : app::diaryTable().fields)
        cols += (cols.isEmpty() ? "" : ", ") + f.bareName().toUpper().toUtf8();
    return cols;
}

void report(const char* what, double ours, double raw)
{
    std::printf("%-58s store %9.1f ms   raw %9.1f ms   ratio %.2f\n", what, ours, raw, raw > 0 ? ours / raw : 0.0);
    std::fflush(stdout);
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
    const QString file = QDir(folder).filePath(QStringLiteral("DATA/Diary.hdb"));
    const QByteArray cols = columnList();
    const int ncols = int(def.fields.size());
    QRandomGenerator rng(7);
    QElapsedTimer timer;

    Table diary(def);
    bool fresh = false;
    if (diary.open() != Ok) {
        if (diary.create() != Ok || diary.open() != Ok) {
            std::fprintf(stderr, "cannot create the diary: %s\n", qPrintable(diary.errorText()));
            return 1;
        }
        fresh = true;
    }
    qint64 have = diary.records();
    int nextId = int(have) + 1;
    if (have < total) {
        timer.start();
        diary.stream();
        for (; nextId <= total; ++nextId) {
            fillJob(diary.rec(), rng, nextId);
            if (diary.add() != Ok) {
                std::fprintf(stderr, "add failed: %s\n", qPrintable(diary.errorText()));
                return 1;
            }
            if (nextId % 50000 == 0) {  // keep the journal bounded
                diary.flush();
                diary.stream();
            }
        }
        diary.flush();
        std::printf("built %d job-days in %.1f s%s\n", total, timer.elapsed() / 1000.0, fresh ? "" : " (topped up)");
    }
    std::printf("DIARY: %lld job-days, %.0f MB\n", diary.records(), QFileInfo(file).size() / 1048576.0);

    Raw raw(file, def.owner.toUtf8());
    std::vector<int> dates;
    for (int i = 0; i < 200; ++i)
        dates.push_back(kFirstDate + rng.bounded(kDays));

    // (a) every job-day of one date, in DIA:ByDateTime order.
    {
        quint64 sumOurs = 0, sumRaw = 0;
        // Warm both caches alike.
        for (int round = 0; round < 2; ++round) {
            timer.start();
            for (int d : dates) {
                diary.rec().clear();
                diary.rec().setNum(DIA::Date, d);
                diary.setOrder(DIA::ByDateTime);
                diary.setRange(1);
                while (diary.next() == Ok)
                    sumOurs += touchRecord(diary.rec());
            }
            const double ours = timer.nsecsElapsed() / 1e6;
            const QByteArray sql = "SELECT " + cols + " FROM DIARY WHERE DATE = ? ORDER BY DATE, DEPOTTIME, rowid";
            sqlite3_stmt* st = raw.prepare(sql.constData());
            timer.start();
            for (int d : dates) {
                sqlite3_bind_int(st, 1, d);
                while (sqlite3_step(st) == SQLITE_ROW)
                    sumRaw += touchRow(st, ncols);
                sqlite3_reset(st);
            }
            const double rawMs = timer.nsecsElapsed() / 1e6;
            sqlite3_finalize(st);
            if (round == 1)
                report("(a) all job-days of a date, 200 dates, DIA:ByDateTime", ours, rawMs);
        }
        if (sumOurs != sumRaw)
            std::printf("   (checksums differ: %llu vs %llu)\n", sumOurs, sumRaw);
    }

    // (b) a page of 20 in DIA:ByDateTypeCusName from a key value.
    {
        const QByteArray sql = "SELECT " + cols
                               + " FROM DIARY WHERE (DATE, TYPE COLLATE NOCASE, CUSTOMERNAME COLLATE NOCASE) >= (?, ?, ?)"
                                 " ORDER BY DATE, TYPE COLLATE NOCASE, CUSTOMERNAME COLLATE NOCASE, rowid LIMIT 20";
        sqlite3_stmt* st = raw.prepare(sql.constData());
        quint64 sumOurs = 0, sumRaw = 0;
        for (int round = 0; round < 2; ++round) {
            QRandomGenerator pick(11);
            timer.start();
            for (int i = 0; i < 2000; ++i) {
                diary.rec().clear();
                diary.rec().setNum(DIA::Date, kFirstDate + pick.bounded(kDays));
                diary.rec().setText(DIA::Type, QString::fromLatin1(kTypes[pick.bounded(5)]));
                diary.rec().setText(DIA::CustomerName, QString::fromLatin1(kSurnames[pick.bounded(16)]));
                diary.setOrderFrom(DIA::ByDateTypeCusName);
                for (int n = 0; n < 20 && diary.next() == Ok; ++n)
                    sumOurs += touchRecord(diary.rec());
            }
            const double ours = timer.nsecsElapsed() / 1e6;
            QRandomGenerator again(11);
            timer.start();
            for (int i = 0; i < 2000; ++i) {
                sqlite3_bind_int(st, 1, kFirstDate + again.bounded(kDays));
                const QByteArray type = kTypes[again.bounded(5)];
                const QByteArray name = kSurnames[again.bounded(16)];
                sqlite3_bind_text(st, 2, type.constData(), int(type.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                while (sqlite3_step(st) == SQLITE_ROW)
                    sumRaw += touchRow(st, ncols);
                sqlite3_reset(st);
            }
            const double rawMs = timer.nsecsElapsed() / 1e6;
            if (round == 1)
                report("(b) 2000 pages of 20 from a key value, DIA:ByDateTypeCusName", ours, rawMs);
        }
        sqlite3_finalize(st);
        if (sumOurs != sumRaw)
            std::printf("   (checksums differ: %llu vs %llu)\n", sumOurs, sumRaw);
    }

    // (d) 100,000 records in key order, and memory while reading the whole table.
    {
        diary.send(QStringLiteral("QUICKSCAN=on"));
        quint64 sumOurs = 0, sumRaw = 0;
        double ours = 0, rawMs = 0;
        for (int round = 0; round < 2; ++round) {
            diary.rec().clear();
            diary.rec().setNum(DIA::Date, kFirstDate + kDays / 3);
            diary.setOrderFrom(DIA::ByDateTime);
            timer.start();
            sumOurs = 0;
            for (int n = 0; n < 100000 && diary.next() == Ok; ++n)
                sumOurs += touchRecord(diary.rec());
            ours = timer.nsecsElapsed() / 1e6;
            const QByteArray sql = "SELECT " + cols + " FROM DIARY WHERE (DATE, DEPOTTIME) >= (?, 0) ORDER BY DATE, DEPOTTIME, rowid";
            sqlite3_stmt* st = raw.prepare(sql.constData());
            sqlite3_bind_int(st, 1, kFirstDate + kDays / 3);
            timer.start();
            sumRaw = 0;
            for (int n = 0; n < 100000 && sqlite3_step(st) == SQLITE_ROW; ++n)
                sumRaw += touchRow(st, ncols);
            rawMs = timer.nsecsElapsed() / 1e6;
            sqlite3_finalize(st);
        }
        report("(d) 100,000 records in DIA:ByDateTime order", ours, rawMs);
        if (sumOurs != sumRaw)
            std::printf("   (checksums differ: %llu vs %llu)\n", sumOurs, sumRaw);

        const long before = residentKb();
        long peak = before;
        qint64 count = 0;
        diary.setOrder(DIA::ByDateTypeCusName);
        while (diary.next() == Ok) {
            if (++count % 50000 == 0)
                peak = std::max(peak, residentKb());
        }
        std::printf("whole table in DIA:ByDateTypeCusName order: %lld records, resident memory %ld kB before, peak %ld kB\n",
                    count, before, peak);
    }

    // (c) 100,000 adds in streaming mode, then as many raw inserts in one transaction.
    {
        timer.start();
        diary.stream();
        for (int n = 0; n < 100000; ++n, ++nextId) {
            fillJob(diary.rec(), rng, nextId);
            diary.add();
        }
        diary.flush();
        const double ours = timer.nsecsElapsed() / 1e6;
        diary.close();

        QByteArray sql = "INSERT INTO DIARY (" + cols + ") VALUES (";
        for (int c = 0; c < ncols; ++c)
            sql += c ? ", ?" : "?";
        sql += ")";
        sqlite3_stmt* st = raw.prepare(sql.constData());
        Record r(&def);
        timer.start();
        sqlite3_exec(raw.db, "BEGIN", nullptr, nullptr, nullptr);
        for (int n = 0; n < 100000; ++n, ++nextId) {
            fillJob(r, rng, nextId);
            for (int c = 0; c < ncols; ++c) {
                if (def.fields[c].isText())
                    sqlite3_bind_text(st, c + 1, r.utf8(c).constData(), int(r.utf8(c).size()), SQLITE_STATIC);
                else
                    sqlite3_bind_int64(st, c + 1, r.num(c));
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        const double rawMs = timer.nsecsElapsed() / 1e6;
        sqlite3_finalize(st);
        report("(c) 100,000 adds, streaming vs one raw transaction", ours, rawMs);
    }
    return 0;
}
