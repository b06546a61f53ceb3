// The record store against the raw engine on the same DIARY file, in the same run.
//
//   bench_store [job-days=1000000] [folder=<temporary>]
//
// Prints one line per measurement: our time, the raw time and the ratio. The raw side reads
// every column of every row it returns, as the store must to fill its record buffer.
#include "BenchSupport.h"
#include "store/Table.h"
#include "tables/DiaryTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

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

    const TableDef def = benchDiaryDef();
    const QString file = QDir(folder).filePath(QStringLiteral("DATA/Diary.hdb"));
    const QByteArray cols = diaryColumns();
    const int ncols = int(def.fields.size());
    QRandomGenerator rng(7);
    QElapsedTimer timer;

    Table diary(def);
    if (ensureDiary(diary, total, rng) < 0)
        return 1;
    int nextId = int(diary.records()) + 1;
    std::printf("DIARY: %lld job-days, %.0f MB\n", diary.records(), QFileInfo(file).size() / 1048576.0);

    RawDb raw(file, def.owner.toUtf8());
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
            sqlite3_stmt* st = raw.prepare(sql);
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
                report("(a) all job-days of a date, 200 dates, DIA:ByDateTime", "store", ours, rawMs);
        }
        if (sumOurs != sumRaw)
            std::printf("   (checksums differ: %llu vs %llu)\n", sumOurs, sumRaw);
    }

    // (b) a page of 20 in DIA:ByDateTypeCusName from a key value.
    {
        const QByteArray sql = "SELECT " + cols
                               + " FROM DIARY WHERE (DATE, TYPE COLLATE NOCASE, CUSTOMERNAME COLLATE NOCASE) >= (?, ?, ?)"
                                 " ORDER BY DATE, TYPE COLLATE NOCASE, CUSTOMERNAME COLLATE NOCASE, rowid LIMIT 20";
        sqlite3_stmt* st = raw.prepare(sql);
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
                report("(b) 2000 pages of 20 from a key value, DIA:ByDateTypeCusName", "store", ours, rawMs);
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
            sqlite3_stmt* st = raw.prepare(sql);
            sqlite3_bind_int(st, 1, kFirstDate + kDays / 3);
            timer.start();
            sumRaw = 0;
            for (int n = 0; n < 100000 && sqlite3_step(st) == SQLITE_ROW; ++n)
                sumRaw += touchRow(st, ncols);
            rawMs = timer.nsecsElapsed() / 1e6;
            sqlite3_finalize(st);
        }
        report("(d) 100,000 records in DIA:ByDateTime order", "store", ours, rawMs);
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
        sqlite3_stmt* st = raw.prepare(sql);
        Record r(&def);
        timer.start();
        sqlite3_exec(raw.db(), "BEGIN", nullptr, nullptr, nullptr);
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
        sqlite3_exec(raw.db(), "COMMIT", nullptr, nullptr, nullptr);
        const double rawMs = timer.nsecsElapsed() / 1e6;
        sqlite3_finalize(st);
        report("(c) 100,000 adds, streaming vs one raw transaction", "store", ours, rawMs);
    }
    return 0;
}
