// The main diary window on a database server against raw libpq statements on the same
// tables, in the same run: the day view of bench_diary, the store chosen as a larger office
// chooses it.
//
//   bench_server_diary CONNINFO [job-days=1000000] [repeats of (3)=1]
//
// CONNINFO reaches an empty database (scripts/bench-server.sh makes one on a throwaway server
// on a local socket) or one this benchmark filled before with as many job-days. The security
// library keeps its tables in a temporary data folder, as it does in an office on a server.
// The raw side sends the statements bench_diary's raw side sends, prepared, with the server's
// own forms (lower() for the case-insensitive order, the row id column), and converts every
// value it reads as a program must; it writes its notes to a copy of DAYNOTE taken when the
// window has started.
#include "BenchSupport.h"
#include "DayViewBench.h"
#include "RawServer.h"
#include "store/ServerStore.h"
#include "store/Sql.h"
#include "store/SqlNames.h"
#include "tables/Tables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

using namespace hal;
using namespace hal::bench;
using namespace hal::store;

namespace {

QByteArray tableOf(const TableDef& def) { return quoteIdent(serverTableName(def.openName)); }

class RawServerDay final : public RawDayView {
public:
    explicit RawServerDay(const QByteArray& conninfo)
        : m_raw(conninfo), m_diary(tableOf(app::diaryTable())), m_absence(tableOf(app::absenceTable())),
          m_dayNotes(tableOf(app::dayNoteTable())), m_rawDayNotes(quoteIdent(QStringLiteral("RAW DAYNOTE")))
    {
        const QByteArray rowid(kServerRowid);
        m_raw.exec("DROP TABLE IF EXISTS " + m_rawDayNotes + "; CREATE TABLE " + m_rawDayNotes + " (LIKE " + m_dayNotes
                   + " INCLUDING ALL); INSERT INTO " + m_rawDayNotes + " SELECT * FROM " + m_dayNotes);
        // The copy numbers its new rows on from the copied ones.
        PQclear(m_raw.query("SELECT setval(pg_get_serial_sequence('" + m_rawDayNotes
                            + "', 'HALROW_'), "
                              "(SELECT coalesce(max("
                            + rowid + "), 0) + 1 FROM " + m_rawDayNotes + "), false)"));
        m_raw.exec("ANALYZE " + m_rawDayNotes + "; ANALYZE " + m_diary + "; ANALYZE " + m_absence);
        m_raw.prepare("save_note",
                      "UPDATE " + m_rawDayNotes
                          + " SET \"NOTE\" = $1, \"FULLYBOOKED\" = 0, \"HALVERSION_\" = \"HALVERSION_\" + 1"
                            " WHERE \"DATE\" = $2");
        m_raw.prepare("load_note", "SELECT * FROM " + m_rawDayNotes + " WHERE \"DATE\" = $1");
        m_raw.prepare("add_note",
                      "INSERT INTO " + m_rawDayNotes + " (\"DATE\", \"FULLYBOOKED\", \"NOTE\") VALUES ($1, 0, '')");
        m_raw.prepare("tally_jobs", "SELECT \"DIARYID\", \"DATE\", \"DRIVER1\", \"TRUCKREGNO1\", \"DRIVER2\", "
                                    "\"TRUCKREGNO2\", \"DRIVER3\", \"TRUCKREGNO3\" FROM "
                                        + m_diary + " WHERE \"DATE\" = $1 ORDER BY \"DATE\", \"DEPOTTIME\", " + rowid);
        m_raw.prepare("tally_absences", "SELECT \"DRIVER\", \"FROMDATE\", \"TODATE\" FROM " + m_absence
                                            + " WHERE \"TODATE\" >= $1 ORDER BY \"TODATE\", " + rowid);
    }
    ~RawServerDay() override { m_raw.exec("DROP TABLE IF EXISTS " + m_rawDayNotes); }

    void start(int day) override
    {
        // The pages' sizes are known now; written into the text, as a page's size is fixed.
        const QByteArray rowid(kServerRowid);
        m_raw.prepare("day_list", "SELECT " + rowid + ", * FROM " + m_diary
                                      + " WHERE \"DATE\" = $1 ORDER BY \"DATE\", lower(\"TYPE\"), "
                                        "lower(\"CUSTOMERNAME\"), "
                                      + rowid + " LIMIT " + QByteArray::number(dayPage));
        m_raw.prepare("absence_list", "SELECT " + rowid + ", * FROM " + m_absence
                                          + " WHERE \"TODATE\" BETWEEN $1 AND 2994626 AND \"FROMDATE\" <= $1"
                                            " ORDER BY \"TODATE\", "
                                          + rowid + " LIMIT " + QByteArray::number(absencePage));
        PGresult* r = m_raw.run("load_note", {QByteArray::number(day)});
        const int note = PQfnumber(r, "\"NOTE\"");
        if (note < 0 || PQntuples(r) != 1)
            fail(QStringLiteral("the raw copy has no note for the day shown at start-up"));
        stored = typed = QByteArray(PQgetvalue(r, 0, note), PQgetlength(r, 0, note));
        PQclear(r);
        shown = day;
    }

    void change(int day) override
    {
        const QByteArray date = QByteArray::number(day);
        if (typed != stored)
            PQclear(m_raw.run("save_note", {typed, QByteArray::number(shown)}));
        PGresult* r = m_raw.run("load_note", {date});
        if (PQntuples(r) > 0) {
            m_sink += touchRow(r, 0, 0);
            const int note = PQfnumber(r, "\"NOTE\"");
            stored = QByteArray(PQgetvalue(r, 0, note), PQgetlength(r, 0, note));
        } else {
            PQclear(m_raw.run("add_note", {date}));
            stored.clear();
        }
        PQclear(r);
        typed = stored;
        shown = day;

        tally(day);
        lists(day);
    }

    Digest programNotes() override { return notesOf(m_dayNotes); }
    Digest rawNotes() override { return notesOf(m_rawDayNotes); }

    void explain(const std::vector<int>& dates) override
    {
        QElapsedTimer timer;
        timer.start();
        for (int day : dates)
            tally(day);
        const double tallyMs = timer.nsecsElapsed() / 1e6;
        timer.start();
        for (int day : dates)
            lists(day);
        const double listsMs = timer.nsecsElapsed() / 1e6;
        std::printf("    raw per change: tally %.2f ms, both lists %.2f ms\n", tallyMs / double(dates.size()),
                    listsMs / double(dates.size()));
        std::printf("    raw plans (first date):\n");
        for (const char* statement : {"tally_jobs", "tally_absences", "day_list", "absence_list"}) {
            std::printf("    %s\n", statement);
            m_raw.showPlan(statement, QByteArray::number(dates.front()));
        }
        std::printf("    (%llx)\n", static_cast<unsigned long long>(m_sink));
    }

private:
    void tally(int day)
    {
        const QByteArray date = QByteArray::number(day);
        clearTally();
        PGresult* r = m_raw.run("tally_jobs", {date});
        for (int row = 0; row < PQntuples(r); ++row) {
            for (int pair = 0; pair < 3; ++pair)
                countSlots(nameAt(r, row, 2 + 2 * pair), nameAt(r, row, 3 + 2 * pair));
        }
        PQclear(r);
        r = m_raw.run("tally_absences", {date});
        for (int row = 0; row < PQntuples(r); ++row)
            countAbsence(nameAt(r, row, 0), std::atoi(PQgetvalue(r, row, 1)), day);
        PQclear(r);
    }

    void lists(int day)
    {
        const QByteArray date = QByteArray::number(day);
        readList(m_raw.run("day_list", {date}), dayRows);
        readList(m_raw.run("absence_list", {date}), absenceRows);
    }

    static QByteArray nameAt(const PGresult* r, int row, int column)
    {
        return tallyName(PQgetvalue(r, row, column), PQgetlength(r, row, column));
    }

    // The lists show rows, not all their contents: both sides are compared on the rows shown.
    void readList(PGresult* r, Digest& d)
    {
        d = {};
        for (int row = 0; row < PQntuples(r); ++row) {
            m_sink += touchRow(r, row, 1);
            d.add(std::strtoll(PQgetvalue(r, row, 0), nullptr, 10), 0);
        }
        PQclear(r);
    }

    Digest notesOf(const QByteArray& table)
    {
        PGresult* r =
            m_raw.query("SELECT \"DATE\", \"DATE\", \"FULLYBOOKED\", \"NOTE\" FROM " + table + " ORDER BY \"DATE\"");
        Digest d;
        for (int row = 0; row < PQntuples(r); ++row)
            d.add(std::strtoll(PQgetvalue(r, row, 0), nullptr, 10), touchRow(r, row, 1));
        PQclear(r);
        return d;
    }

    RawServer m_raw;
    const QByteArray m_diary;
    const QByteArray m_absence;
    const QByteArray m_dayNotes;
    const QByteArray m_rawDayNotes;
    quint64 m_sink = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        fail(QStringLiteral("usage: bench_server_diary CONNINFO [job-days] [repeats]"));
    const QByteArray conninfo = argv[1];
    QTemporaryDir temp;
    char* noFolder[] = {argv[0]};
    DayViewRun run;
    run.total = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 1000000;
    run.folder = useFolder(1, noFolder, temp);
    run.repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    useServer(conninfo);
    run.makeRaw = [&] { return std::make_unique<RawServerDay>(conninfo); };
    return runDayView(run);
}
