#pragma once
// What every benchmark over the job-day diary shares: the synthetic job-days, the raw engine on
// the same file, and reading rows the way a program must to use them.
#include "store/Record.h"
#include "store/Table.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <sqlite3.h>

namespace hal::bench {

constexpr int kFirstDate = 80000;
constexpr int kDays = 3000;  // about eight years of diary
inline const char* const kTypes[] = {"Removal", "Pack Up", "Box Run", "Storage Run", "Shuttle"};
inline const char* const kSurnames[] = {"Smith",    "Jones",  "Taylor",  "brown",  "Williams", "Wilson",
                                        "Johnson",  "Davies", "Robinson", "Wright", "Thompson", "evans",
                                        "Walker",   "White",  "Roberts", "Green"};

// One job-day with realistic field sizes: dates spread over kDays, five types, mixed-case names,
// multi-line addresses, a special instruction on one job in four.
void fillJob(store::Record& r, QRandomGenerator& rng, int id);

// The job-day description the benchmarks use: the diary's, with an owner of their own.
store::TableDef benchDiaryDef();

// Opens the benchmark's DIARY in the current folder, creating it and adding synthetic job-days
// until it holds `total`. Returns the number of job-days it holds, or -1 (with a message).
qint64 ensureDiary(store::Table& diary, int total, QRandomGenerator& rng);

// The DIARY's stored column names in field order, comma-separated.
QByteArray diaryColumns();

// Sums over every column, copying text as a program would.
quint64 touchRow(sqlite3_stmt* st, int columns);
inline quint64 touchRow(sqlite3_stmt* st) { return touchRow(st, sqlite3_column_count(st)); }
quint64 touchRecord(const store::Record& r);

long residentKb();

// The raw engine on a data file, keyed and tuned as the store opens it.
class RawDb {
public:
    RawDb(const QString& file, const QByteArray& key, bool readOnly = false);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    sqlite3* db() const { return m_db; }
    // Attaches another data file under `schema`, keyed with its own owner password.
    void attach(const QString& file, const char* schema, const QByteArray& key);
    // Prepares or ends the benchmark with the engine's message.
    sqlite3_stmt* prepare(const QByteArray& sql);

private:
    sqlite3* m_db = nullptr;
};

void report(const char* what, const char* ours, double oursMs, double rawMs);

}  // namespace hal::bench
