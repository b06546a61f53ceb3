// The record store against the raw engine on the same DIARY file, in the same run.
//
//   bench_store [job-days=1000000] [folder=<temporary>]
//
// Prints one line per measurement: our time, the raw time and the ratio. The raw side reads
// every column of every row it returns, as the store must to fill its record buffer; both sides
// run alternately after one untimed run each, and must return the same rows in the same order.
// The adds run on two copies of the DIARY, one for each side, so that the data folder is left
// as it was found.
#include "BenchSupport.h"
#include "store/Table.h"
#include "tables/DiaryTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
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
    const QString folder = useFolder(argc, argv, temp);

    const TableDef& def = app::diaryTable();
    const QString file = dataFile(def);
    const QByteArray owner = def.owner.toUtf8();
    const QByteArray cols = diaryColumns();
    const int ncols = int(def.fields.size());
    QRandomGenerator rng(7);

    Table diary(def);
    if (ensureDiary(diary, total, rng) < 0)
        return 1;
    std::printf("DIARY: %lld job-days, %.0f MB\n", diary.records(), QFileInfo(file).size() / 1048576.0);

    RawDb raw(file, owner);
    // Drawn apart from the data, so that a kept folder is measured on the same dates.
    QRandomGenerator dayPick(13);
    std::vector<int> dates;
    for (int i = 0; i < 200; ++i)
        dates.push_back(kFirstDate + dayPick.bounded(kDays));

    // (a) every job-day of one date, in DIA:ByDateTime order.
    {
        const QByteArray sql = "SELECT rowid, " + cols + " FROM DIARY WHERE DATE = ? ORDER BY DATE, DEPOTTIME, rowid";
        sqlite3_stmt* st = raw.prepare(sql);
        const Timing t = measure(
            "(a)",
            [&] { return readJobDaysOfDates(diary, dates); },
            [&] {
                Digest d;
                for (int day : dates) {
                    sqlite3_bind_int(st, 1, day);
                    readRows(st, ncols, d);
                }
                return d;
            });
        sqlite3_finalize(st);
        report("(a) all job-days of a date, 200 dates, DIA:ByDateTime", "store", t);
        raw.showPlan(sql);
    }

    // (b) a page of 20 in DIA:ByDateTypeCusName from a key value.
    {
        const QByteArray sql =
            "SELECT rowid, " + cols
            + " FROM DIARY WHERE (DATE, TYPE COLLATE NOCASE, CUSTOMERNAME COLLATE NOCASE) >= (?, ?, ?)"
              " ORDER BY DATE, TYPE COLLATE NOCASE, CUSTOMERNAME COLLATE NOCASE, rowid LIMIT 20";
        sqlite3_stmt* st = raw.prepare(sql);
        const Timing t = measure(
            "(b)",
            [&] { return readPagesFromKeyValues(diary); },
            [&] {
                Digest d;
                QRandomGenerator pick(11);
                for (int i = 0; i < 2000; ++i) {
                    sqlite3_bind_int(st, 1, kFirstDate + pick.bounded(kDays));
                    const QByteArray type = kTypes[pick.bounded(5)];
                    const QByteArray name = kSurnames[pick.bounded(16)];
                    sqlite3_bind_text(st, 2, type.constData(), int(type.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_text(st, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                    readRows(st, ncols, d);
                }
                return d;
            });
        sqlite3_finalize(st);
        report("(b) 2000 pages of 20 from a key value, DIA:ByDateTypeCusName", "store", t);
        raw.showPlan(sql);
    }

    // (d) 100,000 records in key order, and memory while reading the whole table.
    {
        diary.send(QStringLiteral("QUICKSCAN=on"));
        const int from = kFirstDate + kDays / 3;
        const QByteArray sql =
            "SELECT rowid, " + cols + " FROM DIARY WHERE (DATE, DEPOTTIME) >= (?, 0) ORDER BY DATE, DEPOTTIME, rowid";
        const Timing t = measure(
            "(d)",
            [&] { return readInKeyOrder(diary, from, 100000); },
            [&] {
                Digest d;
                sqlite3_stmt* st = raw.prepare(sql);
                sqlite3_bind_int(st, 1, from);
                readRows(st, ncols, d, 100000);
                sqlite3_finalize(st);
                return d;
            });
        report("(d) 100,000 records in DIA:ByDateTime order", "store", t);
        raw.showPlan(sql);

        const long before = residentKb();
        long peak = before;
        qint64 count = 0;
        diary.setOrder(DIA::ByDateTypeCusName);
        int rc = Ok;
        while ((rc = diary.next()) == Ok) {
            if (++count % 50000 == 0)
                peak = std::max(peak, residentKb());
        }
        if (rc != NoRecord || count != diary.records())
            fail(QStringLiteral("the whole table read %1 of %2 records: %3")
                     .arg(count)
                     .arg(diary.records())
                     .arg(diary.errorText()));
        std::printf(
            "whole table in DIA:ByDateTypeCusName order: %lld records, resident memory %ld kB before, peak %ld kB\n",
            count, before, peak);
    }

    // (c) 100,000 adds in streaming mode, against as many raw inserts in one transaction. Each
    // side adds the same job-days to its own copy of the DIARY; the two go first in turn.
    {
        const qint64 base = diary.records();
        sqlite3_stmt* top = raw.prepare("SELECT max(DIARYID) FROM DIARY");
        const int firstId = (sqlite3_step(top) == SQLITE_ROW ? sqlite3_column_int(top, 0) : 0) + 1;
        sqlite3_finalize(top);
        diary.close();
        QDir(folder).mkpath(QStringLiteral("ADDS"));
        // Fresh copies each round, under new names: the store may keep a closed file attached.
        auto oursFile = [&](int round) { return QDir(folder).filePath(QStringLiteral("ADDS/Store%1.hdb").arg(round)); };
        auto rawFile = [&](int round) { return QDir(folder).filePath(QStringLiteral("ADDS/Raw%1.hdb").arg(round)); };
        constexpr int kAdds = 100000;

        auto copyFrom = [&](const QString& to) {
            QFile::remove(to);
            if (!QFile::copy(file, to))
                fail(QStringLiteral("cannot copy %1 to %2").arg(file, to));
        };
        std::unique_ptr<Table> copy;
        QRandomGenerator oursJobs;
        AddSide ours{[&](int round) {
                         copyFrom(oursFile(round));
                         TableDef copyDef = def;
                         copyDef.openName = QStringLiteral("ADDS\\Store%1.hdb\\!DIARY").arg(round);
                         copy = std::make_unique<Table>(copyDef);
                         if (copy->open() != Ok)
                             fail(
                                 QStringLiteral("cannot open the copy %1: %2").arg(oursFile(round), copy->errorText()));
                         oursJobs = QRandomGenerator(99);
                     },
                     [&] { copy->stream(); },
                     [&](int n) {
                         fillJob(copy->rec(), oursJobs, firstId + n);
                         if (copy->add() != Ok)
                             fail(QStringLiteral("add failed: %1").arg(copy->errorText()));
                     },
                     [&] {
                         if (copy->flush() != Ok)
                             fail(QStringLiteral("flush failed: %1").arg(copy->errorText()));
                     }};

        std::unique_ptr<RawDb> rawCopy;
        sqlite3_stmt* st = nullptr;
        Record r(&def);
        QRandomGenerator rawJobs;
        QByteArray insert = "INSERT INTO DIARY (" + cols + ") VALUES (";
        for (int c = 0; c < ncols; ++c)
            insert += c ? ", ?" : "?";
        insert += ")";
        AddSide rawSide{
            [&](int round) {
                copyFrom(rawFile(round));
                rawCopy = std::make_unique<RawDb>(rawFile(round), owner);
                st = rawCopy->prepare(insert);
                rawJobs = QRandomGenerator(99);
            },
            [&] { rawCopy->exec("BEGIN"); },
            [&](int n) {
                fillJob(r, rawJobs, firstId + n);
                for (int c = 0; c < ncols; ++c) {
                    if (def.fields[size_t(c)].isText())
                        sqlite3_bind_text(st, c + 1, r.utf8(c).constData(), int(r.utf8(c).size()), SQLITE_STATIC);
                    else
                        sqlite3_bind_int64(st, c + 1, r.num(c));
                }
                if (sqlite3_step(st) != SQLITE_DONE)
                    fail(QStringLiteral("raw insert failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(rawCopy->db()))));
                sqlite3_reset(st);
            },
            [&] { rawCopy->exec("COMMIT"); }};
        constexpr int kRounds = 2;
        const Timing t = measureAdds(kRounds, kAdds, ours, rawSide, [&](int) {
            copy->close();
            copy.reset();
            sqlite3_finalize(st);
            rawCopy.reset();
        });

        // Both copies must now hold the same rows: the old ones and the same new ones.
        auto added = [&](const QString& copyFile) {
            RawDb copy(copyFile, owner, true);
            sqlite3_stmt* count = copy.prepare("SELECT count(*) FROM DIARY");
            const qint64 rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
            sqlite3_finalize(count);
            if (rows != base + kAdds)
                fail(QStringLiteral("%1 holds %2 job-days after the adds, not %3")
                         .arg(copyFile)
                         .arg(rows)
                         .arg(base + kAdds));
            Digest d;
            sqlite3_stmt* st =
                copy.prepare("SELECT rowid, " + cols + " FROM DIARY WHERE DIARYID >= ?1 ORDER BY DIARYID");
            sqlite3_bind_int(st, 1, firstId);
            readRows(st, ncols, d);
            sqlite3_finalize(st);
            return d;
        };
        for (int round = 0; round < kRounds; ++round)
            requireSame("(c) the added job-days", added(oursFile(round)), added(rawFile(round)));
        QDir(QDir(folder).filePath(QStringLiteral("ADDS"))).removeRecursively();
        report("(c) 100,000 adds, streaming vs one raw transaction", "store", t);
    }
    return 0;
}
