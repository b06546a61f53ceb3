/*
 * Shared helpers for benchmarks that set the program's data layer against the raw SQLCipher engine
 * on the same files. useFolder must come first: it makes the work folder current and applies the
 * table owner before any table opens. ensureDiary and ensureRenameDiary build seeded job-days.
 * Both sides fold what they read into a Digest, rows in order with column values in field order,
 * so requireSame can compare them. measure and measureAdds time the sides in turns, and RawDb
 * wraps one keyed connection. Any failure prints a message and exits the process instead of
 * returning.
 */
#include "BenchSupport.h"

#include "data/FILEMANAGER.h"
#include "data/TestJobs.h"
#include "errors/ErrorManager.h"
#include "errors/ScriptedPresenter.h"
#include "platform/Paths.h"
#include "tables/AbsenceTable.h"
#include "tables/DiaryTable.h"
#include "tables/DriverTable.h"
#include "tables/TableOwner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

namespace hal::bench {

namespace DIA = hal::app::DIA;

void fillJob(store::Record& r, QRandomGenerator& rng, int id)
{
    // Built once, on the first call, and shared by every later call: 30 trucks from "YX10 ABC" to
    // "YX39 ABC", 30 drivers from "Driver 0" to "Driver 29", and creation stamps set.
    static const app::TestJobPlan plan = [] {
        app::TestJobPlan p;
        p.firstDate = kFirstDate;
        p.days = kDays;
        p.types.clear();
        for (const char* type : kTypes)
            p.types << QString::fromLatin1(type);
        for (int n = 10; n < 40; ++n)
            p.trucks << QStringLiteral("YX%1 ABC").arg(n);
        for (int n = 0; n < 30; ++n)
            p.drivers << QStringLiteral("Driver %1").arg(n);
        p.stampCreated = true;
        return p;
    }();
    // Cleared first so that no field of the previous job-day carries into this one.
    r.clear();
    app::fillTestJob(r, rng, plan, id);
}

QString useFolder(int argc, char** argv, const QTemporaryDir& temp)
{
    // The folder is argv[2] when given, otherwise the temporary one. Making it current lets
    // relative paths such as "DATA/..." land inside it.
    const QString folder = argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : temp.path();
    QDir(folder).mkpath(QStringLiteral("DATA"));
    QDir::setCurrent(folder);
    // Never the user's own settings.
    if (qEnvironmentVariableIsEmpty("HALLORANT_MACHINE_SETTINGS"))
        qputenv("HALLORANT_MACHINE_SETTINGS", QDir(folder).filePath(QStringLiteral("machine.ini")).toUtf8());
    app::applyTableOwner();
    return folder;
}

ScriptedPresenter* installScriptedPresenter()
{
    // The raw pointer is taken before ownership moves to setPresenter, so that the handler and the
    // caller can still read what was shown.
    auto scripted = std::make_unique<ScriptedPresenter>();
    ScriptedPresenter* script = scripted.get();
    setPresenter(std::move(scripted));
    // On termination the handler lists every message shown and any script problems, then exits
    // with the program's own status.
    setTerminateHandler([script](int exitCode) {
        std::fprintf(stderr, "the program ended the benchmark (status %d) after these messages:\n", exitCode);
        for (const ScriptedPresenter::Shown& s : script->shown())
            std::fprintf(stderr, "  %s: %s\n", qPrintable(s.message.title), qPrintable(s.message.text));
        if (!script->problems().isEmpty())
            std::fprintf(stderr, "  %s\n", qPrintable(script->problems()));
        std::fflush(stderr);
        std::exit(exitCode);
    });
    return script;
}

qint64 ensureDiary(store::Table& diary, int total, QRandomGenerator& rng)
{
    // Creates the table only when opening fails, then opens it again; -1 means neither worked.
    if (diary.open() != store::Ok && (diary.create() != store::Ok || diary.open() != store::Ok)) {
        std::fprintf(stderr, "cannot open or create the diary: %s\n", qPrintable(diary.errorText()));
        return -1;
    }
    qint64 have = diary.records();
    // Only tops up. With 300000 job-days present and a total of 1000000, it adds ids 300001 to
    // 1000000 and flushes at 350000, 400000 and so on.
    if (have >= total)
        return have;
    QElapsedTimer timer;
    timer.start();
    // Adds are streamed until a flush; the final flush is checked, but the periodic ones are not.
    diary.stream();
    for (int id = int(have) + 1; id <= total; ++id) {
        fillJob(diary.rec(), rng, id);
        if (diary.add() != store::Ok) {
            std::fprintf(stderr, "add failed: %s\n", qPrintable(diary.errorText()));
            return -1;
        }
        if (id % 50000 == 0) {  // keep the journal bounded
            diary.flush();
            diary.stream();
        }
    }
    if (diary.flush() != store::Ok) {
        std::fprintf(stderr, "writing the job-days failed: %s\n", qPrintable(diary.errorText()));
        return -1;
    }
    std::printf("built %d job-days in %.1f s\n", total, timer.elapsed() / 1000.0);
    return diary.records();
}

// The file part of the table's resolved path.
QString dataFile(const store::TableDef& def) { return platform::toTablePath(def.openName).file; }

QByteArray sqlName(const store::TableDef& def)
{
    const QString table = platform::toTablePath(def.openName).table;
    // Falls back to the definition's name when the path names no table, upper-cased to match the
    // engine's names.
    return (table.isEmpty() ? def.name : table).toUpper().toUtf8();
}

// Upper-case bare field names in field order. A raw SELECT of these columns yields values in the
// same order touchRecord hashes them.
QByteArray columnsOf(const store::TableDef& def)
{
    QByteArray cols;
    for (const store::FieldDef& f : def.fields)
        cols += (cols.isEmpty() ? "" : ", ") + f.bareName().toUpper().toUtf8();
    return cols;
}

QByteArray diaryColumns() { return columnsOf(app::diaryTable()); }

namespace {

// Spreads every bit of `x` over the result; 0 stays 0, so that a missing value and an empty one
// hash alike.
quint64 mix(quint64 x)
{
    // Each xor-shift step and each multiply by an odd constant can be undone modulo 2^64, so
    // different inputs never mix to the same value.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// std::hash varies between standard libraries, so digests compare only within one run.
quint64 textHash(const char* p, size_t n) { return n ? std::hash<std::string_view>{}(std::string_view(p, n)) : 0; }

// Order matters: the same values in other columns hash differently.
quint64 addColumn(quint64 h, quint64 value) { return (h ^ value) * 0x100000001b3ULL; }

}  // namespace

quint64 hashText(quint64 h, const char* text, size_t bytes) { return addColumn(h, textHash(text, bytes)); }
quint64 hashNumber(quint64 h, qint64 value) { return addColumn(h, mix(quint64(value))); }

// Hashes the columns from firstColumn on. Any non-text column, NULL included, is read as a 64-bit
// integer, so NULL hashes like 0 and a real loses its fraction.
quint64 touchRow(sqlite3_stmt* st, int firstColumn, int columns)
{
    quint64 h = 0;
    for (int c = firstColumn; c < firstColumn + columns; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
            const std::string copy(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                   size_t(sqlite3_column_bytes(st, c)));
            h = hashText(h, copy.data(), copy.size());
        } else {
            h = hashNumber(h, sqlite3_column_int64(st, c));
        }
    }
    return h;
}

// The data-layer counterpart of touchRow: text fields as their UTF-8 bytes, every other field as
// its number, so the same values give the same hash.
quint64 touchRecord(const store::Record& r)
{
    quint64 h = 0;
    for (int f = 0; f < r.size(); ++f) {
        if (r.def()->fields[size_t(f)].isText()) {
            const QByteArray& t = r.utf8(f);
            h = hashText(h, t.constData(), size_t(t.size()));
        } else {
            h = hashNumber(h, r.num(f));
        }
    }
    return h;
}

void Digest::add(qint64 rowid, quint64 contents)
{
    ++rows;
    // Folds in the row count and the row's position as well as its contents, so the same rows in
    // another order give another digest.
    hash = mix(hash * 31 + mix(quint64(rowid)) + contents);
}

void requireSame(const char* what, const Digest& ours, const Digest& raw)
{
    if (ours == raw)
        return;
    std::fprintf(
        stderr,
        "%s: the two sides disagree: the program returned %lld rows (digest %016llx), the raw engine %lld (%016llx)\n",
        what, static_cast<long long>(ours.rows), static_cast<unsigned long long>(ours.hash),
        static_cast<long long>(raw.rows), static_cast<unsigned long long>(raw.hash));
    // Exits with status 1 after printing both row counts and digests.
    std::exit(1);
}

void fail(const QString& why)
{
    // Flushes stdout first so that output already printed appears before the error.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(1);
}

// Column 0 is the row's id, and the next `columns` columns are hashed. Stops at the limit or the
// end, and resets the statement so it can be stepped again with the same bindings.
void readRows(sqlite3_stmt* st, int columns, Digest& d, qint64 limit)
{
    int rc = SQLITE_DONE;
    for (qint64 n = 0; n < limit && (rc = sqlite3_step(st)) == SQLITE_ROW; ++n)
        d.add(sqlite3_column_int64(st, 0), touchRow(st, 1, columns));
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(QStringLiteral("raw read failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st)))));
    sqlite3_reset(st);
}

void readRecords(store::Table& t, Digest& d, qint64 limit)
{
    int rc = store::Ok;
    // NoRecord is the normal end of the walk; any other code ends the program.
    for (qint64 n = 0; n < limit && (rc = t.next()) == store::Ok; ++n)
        d.add(t.position(), touchRecord(t.rec()));
    if (rc != store::Ok && rc != store::NoRecord)
        fail(QStringLiteral("reading %1 failed: %2").arg(t.def().name, t.errorText()));
}

// For each date in the given order, reads that date's job-days in ByDateTime order into one
// digest.
Digest readJobDaysOfDates(store::Table& diary, const std::vector<int>& dates)
{
    Digest d;
    for (int day : dates) {
        diary.rec().clear();
        diary.rec().setNum(app::DIA::Date, day);
        diary.setOrder(app::DIA::ByDateTime);
        diary.setRange(1);
        readRecords(diary, d);
    }
    return d;
}

Digest readPagesFromKeyValues(store::Table& diary)
{
    Digest d;
    // Seed 11 gives each call the same 2000 starting points, so every run reads the same pages.
    QRandomGenerator pick(11);
    for (int i = 0; i < 2000; ++i) {
        diary.rec().clear();
        // Each start is a random date in range, one of 5 types and one of 16 surnames; up to 20
        // job-days are read from each.
        diary.rec().setNum(app::DIA::Date, kFirstDate + pick.bounded(kDays));
        diary.rec().setText(app::DIA::Type, QString::fromLatin1(kTypes[pick.bounded(5)]));
        diary.rec().setText(app::DIA::CustomerName, QString::fromLatin1(kSurnames[pick.bounded(16)]));
        diary.setOrderFrom(app::DIA::ByDateTypeCusName);
        readRecords(diary, d, 20);
    }
    return d;
}

// Up to `count` job-days in ByDateTime order, starting from date `from`.
Digest readInKeyOrder(store::Table& diary, int from, qint64 count)
{
    Digest d;
    diary.rec().clear();
    diary.rec().setNum(app::DIA::Date, from);
    diary.setOrderFrom(app::DIA::ByDateTime);
    readRecords(diary, d, count);
    return d;
}

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    // The second field of statm is resident pages, counted here as 4 KB each: 2500 pages give
    // 10000 kB. If the file cannot be read, the result is 0.
    return resident * 4;
}

RawDb::RawDb(const QString& file, const QByteArray& key, bool readOnly)
{
    // The store's connection is used by one thread only and opened without the engine's mutex.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    // Any failure while opening, keying or reading ends the process with status 2.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw: cannot open %s: %s\n", qPrintable(file), sqlite3_errmsg(m_db));
        std::exit(2);
    }
    // Waits up to 5 s for locks that other connections hold before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    if (sqlite3_key(m_db, key.constData(), int(key.size())) != SQLITE_OK) {
        std::fprintf(stderr, "raw: cannot key %s: %s\n", qPrintable(file), sqlite3_errmsg(m_db));
        std::exit(2);
    }
    exec("PRAGMA cipher_page_size = 4096; PRAGMA cipher_default_page_size = 4096");
    // Reading the schema proves the key, as the store does before it tunes the file.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw: cannot read %s with the tables' owner password: %s\n", qPrintable(file),
                     sqlite3_errmsg(m_db));
        std::exit(2);
    }
    tune("main");
}

RawDb::~RawDb() { sqlite3_close_v2(m_db); }

void RawDb::tune(const QByteArray& schema)
{
    // Rollback journal, full syncs and a cache of 16384 KiB (a negative size counts KiB) for the
    // given schema.
    exec("PRAGMA " + schema + ".journal_mode = DELETE; PRAGMA " + schema + ".synchronous = FULL; PRAGMA " + schema
         + ".cache_size = -16384");
}

sqlite3_stmt* RawDb::prepare(const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw prepare failed: %s\n%s\n", sqlite3_errmsg(m_db), sql.constData());
        std::exit(2);
    }
    return st;
}

void RawDb::exec(const QByteArray& sql)
{
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw statement failed: %s\n%s\n", sqlite3_errmsg(m_db), sql.constData());
        std::exit(2);
    }
}

void RawDb::showPlan(const QByteArray& sql)
{
    // Prints the engine's plan for the statement; column 3 of each plan row is its text.
    sqlite3_stmt* st = prepare("EXPLAIN QUERY PLAN " + sql);
    // A list of every column says nothing about the plan.
    QByteArray shown = sql;
    const qsizetype from = shown.indexOf(" FROM ");
    // A SELECT whose FROM starts after position 60 is shown with its column list shortened.
    if (shown.startsWith("SELECT ") && from > 60)
        shown = "SELECT <columns>" + shown.mid(from);
    std::printf("    raw query: %s\n", shown.constData());
    while (sqlite3_step(st) == SQLITE_ROW)
        std::printf("      plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
}

void RawDb::attach(const QString& file, const char* schema, const QByteArray& key)
{
    sqlite3_stmt* st = prepare("ATTACH DATABASE ?1 AS " + QByteArray(schema) + " KEY ?2");
    const QByteArray f = QFile::encodeName(file);
    // File and key are bound as parameters and copied by the engine.
    sqlite3_bind_text(st, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "raw: cannot attach %s: %s\n", qPrintable(file), sqlite3_errmsg(m_db));
        std::exit(2);
    }
    sqlite3_finalize(st);
    // Reading the attached schema proves its key before it is tuned like the main one.
    exec("SELECT count(*) FROM " + QByteArray(schema) + ".sqlite_master");
    tune(schema);
}

Timing measure(const char* what, const std::function<Digest()>& ours, const std::function<Digest()>& raw, int rounds)
{
    // One untimed run of each side warms both and proves their results equal before any timing.
    const Digest expected = ours();
    requireSame(what, expected, raw());
    Timing t;
    QElapsedTimer timer;
    // Short measurements get more rounds: on a busy machine a few runs of some milliseconds say
    // little.
    int round = 0;
    // Beyond `rounds`, runs continue while the summed time stays under 4000 ms, up to 50 rounds.
    // With rounds 3 and 10 ms a side, that is 50 rounds in all. The averages divide by the rounds
    // actually run.
    for (; round < rounds || (round < 50 && t.ours + t.raw < 4000); ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (round % 2 == 0);
            timer.start();
            const Digest got = oursNow ? ours() : raw();
            const double ms = timer.nsecsElapsed() / 1e6;
            (oursNow ? t.ours : t.raw) += ms;
            if (oursNow)
                requireSame(what, got, expected);
            else
                requireSame(what, expected, got);
        }
    }
    t.ours /= round;
    t.raw /= round;
    return t;
}

namespace {
double threadCpuMs()
{
    timespec ts{};
    // CPU time of the calling thread only, in milliseconds.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
}  // namespace

Timing measureAdds(int rounds, int count, const AddSide& ours, const AddSide& raw,
                   const std::function<void(int round)>& check)
{
    // Small enough that a burst of other work spans chunks of both sides, large enough that
    // the timer's own cost stays out of sight.
    constexpr int kChunk = 1000;
    Timing t;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        ours.prepare(round);
        raw.prepare(round);
        // Counts every step, start and finish included, so the side that goes first changes on
        // each step and between rounds.
        int chunk = 0;
        auto timed = [&](bool oursNow, const std::function<void()>& work) {
            const double cpu = threadCpuMs();
            timer.start();
            work();
            (oursNow ? t.ours : t.raw) += timer.nsecsElapsed() / 1e6;
            (oursNow ? t.oursCpu : t.rawCpu) += threadCpuMs() - cpu;
        };
        // Each step runs on both sides, the side going first changing every step.
        auto both = [&](const std::function<void(const AddSide&)>& step) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool oursNow = (turn == 0) == ((chunk + round) % 2 == 0);
                const AddSide& side = oursNow ? ours : raw;
                timed(oursNow, [&] { step(side); });
            }
            ++chunk;
        };
        both([](const AddSide& s) { s.start(); });
        // A count of 2500 gives the chunks 0-1000, 1000-2000 and 2000-2500.
        for (int from = 0; from < count; from += kChunk) {
            const int to = std::min(count, from + kChunk);
            both([&](const AddSide& s) {
                for (int n = from; n < to; ++n)
                    s.add(n);
            });
        }
        both([](const AddSide& s) { s.finish(); });
        // Runs after both sides finish and is not timed.
        check(round);
    }
    t.ours /= rounds;
    t.raw /= rounds;
    t.oursCpu /= rounds;
    t.rawCpu /= rounds;
    return t;
}

void report(const char* what, const char* ours, const Timing& t)
{
    // The ratio prints as 0 when the raw side took no measurable time.
    std::printf("%-62s %s %9.1f ms   raw %9.1f ms   ratio %.2f\n", what, ours, t.ours, t.raw,
                t.raw > 0 ? t.ours / t.raw : 0.0);
    std::fflush(stdout);
}

bool ensureRenameDiary(data::FILEMANAGER& diary, data::FILEMANAGER& driver, data::FILEMANAGER& absence, int total,
                       const QString& person, const QString& folder)
{
    // With 1000000 job-days, 10000 of them get `person` as Driver1, one id in every 100: 100, 200
    // and so on up to 1000000.
    const int cascadeRows = std::min(10000, total / 10);
    const int stride = total / cascadeRows;
    QRandomGenerator rng(7);
    QElapsedTimer timer;
    store::Table& t = diary.table();
    const qint64 have = t.records();
    if (have >= total)
        return true;
    // Builds only in an empty diary; a partly built one is refused rather than topped up.
    if (have > 0) {
        std::fprintf(stderr, "%s holds %lld job-days, fewer than %d; give an empty folder or one built for %d\n",
                     qPrintable(folder), have, total, total);
        return false;
    }
    timer.start();
    t.stream();
    for (int id = 1; id <= total; ++id) {
        fillJob(t.rec(), rng, id);
        if (id % stride == 0 && id / stride <= cascadeRows)
            t.rec().setText(app::DIA::Driver1, person);
        if (t.add() != store::Ok) {
            std::fprintf(stderr, "add failed: %s\n", qPrintable(t.errorText()));
            return false;
        }
        if (id % 50000 == 0) {  // keep the journal bounded
            t.flush();
            t.stream();
        }
    }
    t.flush();
    // One driver record and five three-day absences, 10 days apart from kFirstDate, all for
    // `person`.
    driver.rec().clear();
    driver.rec().setText(app::DRI::Driver, person);
    driver.insert();
    for (int i = 0; i < 5; ++i) {
        absence.rec().clear();
        absence.rec().setText(app::ABS::Driver, person);
        absence.rec().setNum(app::ABS::FromDate, kFirstDate + 10 * i);
        absence.rec().setNum(app::ABS::ToDate, kFirstDate + 10 * i + 2);
        absence.insert();
    }
    std::printf("built %d job-days in %.1f s\n", total, timer.elapsed() / 1000.0);
    return true;
}

int countRows(RawDb& raw, const QByteArray& sql, const QString& name)
{
    sqlite3_stmt* st = raw.prepare(sql);
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    // The first column of the first row, or -1 when the statement yields no row. The name is bound
    // to ?1.
    const int count = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return count;
}

}  // namespace hal::bench
