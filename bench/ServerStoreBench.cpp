// The record store on a database server against raw libpq statements on the same DIARY table,
// in the same run.
//
//   bench_server_store CONNINFO [job-days=200000]
//
// CONNINFO reaches an empty database of the server (scripts/bench-server.sh starts a throwaway
// one on a local socket and passes it). Both sides send the same queries as prepared
// statements in the server's text form and read every column of every row they return,
// converting it as a program must; they run alternately after one untimed run each and must
// return the same rows in the same order. The adds go to two fresh tables of the DIARY's
// layout, one for each side, the two taking turns a thousand adds at a time.
#include "BenchSupport.h"
#include "RawServer.h"
#include "store/PgTable.h"
#include "store/ServerStore.h"
#include "store/SqlNames.h"
#include "store/Table.h"
#include "tables/DiaryTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <vector>

using namespace hal;
using namespace hal::store;
using namespace hal::bench;
namespace DIA = hal::app::DIA;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        fail(QStringLiteral("usage: bench_server_store CONNINFO [job-days]"));
    const QByteArray conninfo = argv[1];
    const int total = argc > 2 ? std::atoi(argv[2]) : 200000;
    QTemporaryDir temp;
    char* noFolder[] = {argv[0]};
    useFolder(1, noFolder, temp);
    useServer(conninfo);

    const TableDef& def = app::diaryTable();
    for (const FieldDef& f : def.fields) {
        if (f.type == FieldType::Decimal)
            fail(QStringLiteral("the raw side reads no decimals, but %1 is one").arg(f.name));
    }
    const QByteArray table = quoteIdent(serverTableName(def.openName));
    const QByteArray cols = quotedColumns(def);
    const QByteArray rowid(kServerRowid);
    QRandomGenerator rng(7);

    Table diary(def);
    if (ensureDiary(diary, total, rng) < 0)
        return 1;
    RawServer raw(conninfo);
    raw.exec("ANALYZE " + table);
    std::printf("DIARY on the server: %lld job-days\n", diary.records());
    Record rawRecord(&def);

    QRandomGenerator dayPick(13);
    std::vector<int> dates;
    for (int i = 0; i < 200; ++i)
        dates.push_back(kFirstDate + dayPick.bounded(kDays));

    // (a) every job-day of one date, in DIA:ByDateTime order.
    {
        const QByteArray sql = "SELECT " + rowid + ", " + cols + " FROM " + table + " WHERE \"DATE\" = $1 ORDER BY "
                               + "\"DATE\", \"DEPOTTIME\", " + rowid;
        raw.prepare("a", sql);
        const Timing t = measure(
            "(a)",
            [&] { return readJobDaysOfDates(diary, dates); },
            [&] {
                Digest d;
                for (int day : dates)
                    readRows(raw.run("a", {QByteArray::number(day)}), def, rawRecord, d);
                return d;
            });
        report("(a) all job-days of a date, 200 dates, DIA:ByDateTime", "store", t);
        raw.showPlan("a", QByteArray::number(dates.front()));
    }

    // (b) a page of 20 in DIA:ByDateTypeCusName from a key value.
    {
        const QByteArray sql =
            "SELECT " + rowid + ", " + cols + " FROM " + table
            + " WHERE (\"DATE\", lower(\"TYPE\"), lower(\"CUSTOMERNAME\")) >= ($1, lower($2 COLLATE \"C\"),"
              " lower($3 COLLATE \"C\")) ORDER BY \"DATE\", lower(\"TYPE\"), lower(\"CUSTOMERNAME\"), "
            + rowid + " LIMIT 20";
        raw.prepare("b", sql);
        const Timing t = measure(
            "(b)",
            [&] { return readPagesFromKeyValues(diary); },
            [&] {
                Digest d;
                QRandomGenerator pick(11);
                for (int i = 0; i < 2000; ++i) {
                    const QByteArray day = QByteArray::number(kFirstDate + pick.bounded(kDays));
                    const QByteArray type = kTypes[pick.bounded(5)];
                    const QByteArray name = kSurnames[pick.bounded(16)];
                    readRows(raw.run("b", {day, type, name}), def, rawRecord, d);
                }
                return d;
            });
        report("(b) 2000 pages of 20 from a key value, DIA:ByDateTypeCusName", "store", t);
        raw.showPlan("b", QByteArray::number(kFirstDate) + ", 'Removal', 'Smith'");
    }

    // (d) 100,000 records in key order from a date: the raw side in one query.
    {
        diary.send(QStringLiteral("QUICKSCAN=on"));
        const int from = kFirstDate + kDays / 3;
        const QByteArray sql = "SELECT " + rowid + ", " + cols + " FROM " + table
                               + " WHERE (\"DATE\", \"DEPOTTIME\") >= ($1, 0) ORDER BY \"DATE\", \"DEPOTTIME\", "
                               + rowid + " LIMIT 100000";
        raw.prepare("d", sql);
        const Timing t = measure(
            "(d)",
            [&] { return readInKeyOrder(diary, from, 100000); },
            [&] {
                Digest d;
                readRows(raw.run("d", {QByteArray::number(from)}), def, rawRecord, d);
                return d;
            });
        report("(d) 100,000 records in DIA:ByDateTime order", "store", t);
        raw.showPlan("d", QByteArray::number(from));
    }

    // (c) 100,000 adds in streaming mode against as many raw prepared inserts in one
    // transaction, each side into a fresh table of the DIARY's layout and keys.
    {
        diary.close();
        constexpr int kAdds = 100000;
        const int firstId = int(raw.number("SELECT max(\"DIARYID\") FROM " + table)) + 1;
        TableDef oursDef = def;
        oursDef.openName = QStringLiteral("ADDS\\Ours.hdb\\!DIARY");
        const QByteArray oursTable = quoteIdent(serverTableName(oursDef.openName));
        const QByteArray rawTable = quoteIdent(QStringLiteral("RAW ADDS"));
        QByteArray insert = "INSERT INTO " + rawTable + " (" + cols + ") VALUES (";
        for (int c = 0; c < int(def.fields.size()); ++c)
            insert += (c ? ", $" : "$") + QByteArray::number(c + 1);
        insert += ")";
        std::unique_ptr<Table> ours;
        QRandomGenerator oursJobs;
        AddSide oursSide{[&](int) {
                             raw.exec("DROP TABLE IF EXISTS " + oursTable);
                             ours = std::make_unique<Table>(oursDef);
                             if (ours->create() != Ok || ours->open() != Ok)
                                 fail(QStringLiteral("cannot make the table for our adds: %1").arg(ours->errorText()));
                             oursJobs = QRandomGenerator(99);
                         },
                         [&] { ours->stream(); },
                         [&](int n) {
                             fillJob(ours->rec(), oursJobs, firstId + n);
                             if (ours->add() != Ok)
                                 fail(QStringLiteral("add failed: %1").arg(ours->errorText()));
                         },
                         [&] {
                             if (ours->flush() != Ok)
                                 fail(QStringLiteral("flush failed: %1").arg(ours->errorText()));
                         }};
        // The raw side on a connection of its own, so that both sides' transactions are open at
        // once as the adds take turns.
        RawServer rawAdder(conninfo);
        Record r(&def);
        QRandomGenerator rawJobs;
        std::vector<QByteArray> values(def.fields.size());
        QByteArray statement;
        AddSide rawSide{[&](int round) {
                            rawAdder.exec("DROP TABLE IF EXISTS " + rawTable);
                            rawAdder.exec("CREATE TABLE " + rawTable + " (LIKE " + table + " INCLUDING ALL)");
                            statement = "c" + QByteArray::number(round);
                            rawAdder.prepare(statement.constData(), insert);
                            rawJobs = QRandomGenerator(99);
                        },
                        [&] { rawAdder.exec("BEGIN"); },
                        [&](int n) {
                            fillJob(r, rawJobs, firstId + n);
                            for (int c = 0; c < int(def.fields.size()); ++c)
                                values[size_t(c)] =
                                    def.fields[size_t(c)].isText() ? r.utf8(c) : QByteArray::number(r.num(c));
                            PQclear(rawAdder.run(statement.constData(), values));
                        },
                        [&] { rawAdder.exec("COMMIT"); }};
        constexpr int kRounds = 2;
        const Timing t = measureAdds(kRounds, kAdds, oursSide, rawSide, [&](int) {
            // Both tables must now hold the same job-days in the same order.
            const QByteArray check = "SELECT " + rowid + ", " + cols + " FROM %1 ORDER BY " + rowid;
            Digest oursDigest, rawDigest;
            readRows(raw.query(QByteArray(check).replace("%1", oursTable)), def, rawRecord, oursDigest);
            readRows(raw.query(QByteArray(check).replace("%1", rawTable)), def, rawRecord, rawDigest);
            if (oursDigest.rows != kAdds)
                fail(QStringLiteral("our table holds %1 job-days after the adds, not %2")
                         .arg(oursDigest.rows)
                         .arg(kAdds));
            requireSame("(c) the added job-days", oursDigest, rawDigest);
            ours->close();
            ours.reset();
        });
        raw.exec("DROP TABLE IF EXISTS " + oursTable + "; DROP TABLE IF EXISTS " + rawTable);
        report("(c) 100,000 adds, streaming vs one raw transaction", "store", t);
        std::printf("    this program's own processor time per add: store %.1f us, raw %.1f us\n",
                    t.oursCpu * 1000 / kAdds, t.rawCpu * 1000 / kAdds);
    }
    return 0;
}
