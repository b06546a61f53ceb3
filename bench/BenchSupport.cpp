#include "BenchSupport.h"

#include "data/TestJobs.h"
#include "tables/DiaryTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace hal::bench {

namespace DIA = hal::app::DIA;

void fillJob(store::Record& r, QRandomGenerator& rng, int id)
{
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
    r.clear();
    app::fillTestJob(r, rng, plan, id);
}

store::TableDef benchDiaryDef()
{
    store::TableDef def = app::diaryTable();
    def.owner = QStringLiteral("bench-owner");
    return def;
}

qint64 ensureDiary(store::Table& diary, int total, QRandomGenerator& rng)
{
    if (diary.open() != store::Ok && (diary.create() != store::Ok || diary.open() != store::Ok)) {
        std::fprintf(stderr, "cannot create the diary: %s\n", qPrintable(diary.errorText()));
        return -1;
    }
    qint64 have = diary.records();
    if (have >= total)
        return have;
    QElapsedTimer timer;
    timer.start();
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
    diary.flush();
    std::printf("built %d job-days in %.1f s\n", total, timer.elapsed() / 1000.0);
    return diary.records();
}

QByteArray diaryColumns()
{
    QByteArray cols;
    for (const store::FieldDef& f : app::diaryTable().fields)
        cols += (cols.isEmpty() ? "" : ", ") + f.bareName().toUpper().toUtf8();
    return cols;
}

quint64 touchRow(sqlite3_stmt* st, int columns)
{
    quint64 sum = 0;
    for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
            const std::string copy(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                   size_t(sqlite3_column_bytes(st, c)));
            sum += copy.size();
        } else {
            sum += quint64(sqlite3_column_int64(st, c));
        }
    }
    return sum;
}

quint64 touchRecord(const store::Record& r)
{
    quint64 sum = 0;
    for (int f = 0; f < r.size(); ++f)
        sum += r.def()->fields[size_t(f)].isText() ? quint64(r.utf8(f).size()) : quint64(r.num(f));
    return sum;
}

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

RawDb::RawDb(const QString& file, const QByteArray& key, bool readOnly)
{
    sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE,
                    nullptr);
    sqlite3_key(m_db, key.constData(), int(key.size()));
    sqlite3_exec(m_db, "PRAGMA cipher_page_size = 4096; PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    if (!readOnly)
        sqlite3_exec(m_db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(m_db, 10000);
}

RawDb::~RawDb() { sqlite3_close_v2(m_db); }

sqlite3_stmt* RawDb::prepare(const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw prepare failed: %s\n%s\n", sqlite3_errmsg(m_db), sql.constData());
        std::exit(2);
    }
    return st;
}

void RawDb::attach(const QString& file, const char* schema, const QByteArray& key)
{
    sqlite3_stmt* st = prepare("ATTACH DATABASE ?1 AS " + QByteArray(schema) + " KEY ?2");
    const QByteArray f = QFile::encodeName(file);
    sqlite3_bind_text(st, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "attach failed: %s\n", sqlite3_errmsg(m_db));
        std::exit(2);
    }
    sqlite3_finalize(st);
}

void report(const char* what, const char* ours, double oursMs, double rawMs)
{
    std::printf("%-62s %s %9.1f ms   raw %9.1f ms   ratio %.2f\n", what, ours, oursMs, rawMs,
                rawMs > 0 ? oursMs / rawMs : 0.0);
    std::fflush(stdout);
}

}  // namespace hal::bench
