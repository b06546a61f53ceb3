#pragma once
// What every benchmark over the job-day diary shares: the synthetic job-days, the raw engine on
// the same file, reading rows the way a program must to use them, and timing both sides alike
// with their results compared.
#include "store/Record.h"
#include "store/Table.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <limits>
#include <sqlite3.h>
#include <vector>

class QTemporaryDir;

namespace hal {
class ScriptedPresenter;
namespace data {
class FILEMANAGER;
}
}  // namespace hal

namespace hal::bench {

constexpr int kFirstDate = 80000;
constexpr int kDays = 3000;  // about eight years of diary
inline const char* const kTypes[] = {"Removal", "Pack Up", "Box Run", "Storage Run", "Shuttle"};
inline const char* const kSurnames[] = {"Smith",   "Jones",  "Taylor",   "brown",  "Williams", "Wilson",
                                        "Johnson", "Davies", "Robinson", "Wright", "Thompson", "evans",
                                        "Walker",  "White",  "Roberts",  "Green"};

// One job-day with realistic field sizes: dates spread over kDays, five types, mixed-case names,
// multi-line addresses, a special instruction on one job in four.
void fillJob(store::Record& r, QRandomGenerator& rng, int id);

// The data folder from the command line (argv[2]) or `temp`, made current with its DATA folder.
// The machine settings are read from the folder unless HALLORANT_MACHINE_SETTINGS says
// otherwise, and the tables take the owner password they give: every benchmark keys its files
// as the program does, so one kept folder serves them all.
QString useFolder(int argc, char** argv, const QTemporaryDir& temp);

// A scripted presenter for the data layer. A fatal store error ends the program: the benchmark
// then prints the messages shown before it exits, instead of leaving only an exit status.
ScriptedPresenter* installScriptedPresenter();

// Opens the DIARY in the current folder, creating it and adding synthetic job-days until it
// holds `total`. Returns the number of job-days it holds, or -1 (with a message).
qint64 ensureDiary(store::Table& diary, int total, QRandomGenerator& rng);

// The diary of the rename benchmarks, built through the data layer when `diary` is empty:
// `total` job-days with `person` as driver 1 of one in every (total / cascade rows), 10,000 at
// most, plus `person` in DRIVER with five absences. False (with a message) when it cannot be
// built or the folder holds another diary.
bool ensureRenameDiary(data::FILEMANAGER& diary, data::FILEMANAGER& driver, data::FILEMANAGER& absence, int total,
                       const QString& person, const QString& folder);

class RawDb;

// The single number a counting query with one text parameter returns; -1 when it returns none.
int countRows(RawDb& raw, const QByteArray& sql, const QString& name);

// A table's data file in the current folder, and the table's name inside it.
QString dataFile(const store::TableDef& def);
QByteArray sqlName(const store::TableDef& def);

// A table's stored column names in field order, comma-separated: its fields, without the
// store's own bookkeeping.
QByteArray columnsOf(const store::TableDef& def);
QByteArray diaryColumns();

// Reads every column, copying text as a program would, and returns a hash of the values. An
// empty text and a missing value hash alike, as the record buffer holds both as empty.
quint64 touchRow(sqlite3_stmt* st, int firstColumn, int columns);
inline quint64 touchRow(sqlite3_stmt* st, int columns) { return touchRow(st, 0, columns); }
inline quint64 touchRow(sqlite3_stmt* st) { return touchRow(st, 0, sqlite3_column_count(st)); }
// The same hash over a record buffer.
quint64 touchRecord(const store::Record& r);
// The hash of the values so far, `h`, with the next column's value added.
quint64 hashText(quint64 h, const char* text, size_t bytes);
quint64 hashNumber(quint64 h, qint64 value);

// What one side returned, in order: how many rows, and a hash over their row ids and contents.
struct Digest {
    qint64 rows = 0;
    quint64 hash = 0;
    void add(qint64 rowid, quint64 contents);
    bool operator==(const Digest&) const = default;
};

// Exits with a message unless both sides returned the same rows in the same order.
void requireSame(const char* what, const Digest& ours, const Digest& raw);
// Prints why the benchmark cannot go on, and ends it.
[[noreturn]] void fail(const QString& why);

// Steps `st` to its end, or to `limit` rows, adding each row to `d`: its row id from column 0,
// then `columns` values. Resets `st`; an engine failure ends the benchmark.
void readRows(sqlite3_stmt* st, int columns, Digest& d, qint64 limit = std::numeric_limits<qint64>::max());
// Reads on in the table's order the same way, the row id being the record's position.
void readRecords(store::Table& t, Digest& d, qint64 limit = std::numeric_limits<qint64>::max());

// The store's side of the read benchmarks, the same whichever engine is under the table:
// (a) every job-day of each date in DIA:ByDateTime order; (b) 2000 pages of 20 from random
// DIA:ByDateTypeCusName values (the raw side draws the same values with the same seed);
// (d) `count` job-days in DIA:ByDateTime order from `from`.
Digest readJobDaysOfDates(store::Table& diary, const std::vector<int>& dates);
Digest readPagesFromKeyValues(store::Table& diary);
Digest readInKeyOrder(store::Table& diary, int from, qint64 count);

long residentKb();

// The raw engine on a data file, opened, keyed and tuned as the record store opens its files.
// Exits with the engine's message when the file cannot be opened or read with the key.
class RawDb {
public:
    RawDb(const QString& file, const QByteArray& key, bool readOnly = false);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    sqlite3* db() const { return m_db; }
    // Attaches another data file under `schema`, keyed with its own owner password and tuned alike.
    void attach(const QString& file, const char* schema, const QByteArray& key);
    // Prepares or ends the benchmark with the engine's message.
    sqlite3_stmt* prepare(const QByteArray& sql);
    // Runs statements that return no rows, or ends the benchmark with the engine's message.
    void exec(const QByteArray& sql);
    // Prints how the engine runs `sql`, indented under the line it belongs to.
    void showPlan(const QByteArray& sql);

private:
    void tune(const QByteArray& schema);

    sqlite3* m_db = nullptr;
};

// Mean times of one measurement, in milliseconds; the processor time of the benchmark's own
// thread alongside, where measured (the engine's or server's work elsewhere is not in it).
struct Timing {
    double ours = 0;
    double raw = 0;
    double oursCpu = 0;
    double rawCpu = 0;
};

// Runs each side once untimed, which warms both alike, then at least `rounds` times more (more
// for short runs), changing which side goes first each round. Every run of each side must return
// what the other returned.
Timing measure(const char* what, const std::function<Digest()>& ours, const std::function<Digest()>& raw,
               int rounds = 4);

void report(const char* what, const char* ours, const Timing& t);

// One side of an add measurement. `prepare(round)` makes the round's fresh target, untimed;
// `start`, `add(n)` for each n in turn and `finish` are timed.
struct AddSide {
    std::function<void(int round)> prepare;
    std::function<void()> start;
    std::function<void(int n)> add;
    std::function<void()> finish;
};

// `rounds` rounds of `count` adds on each side, both sides' writes open at once: within a round
// the two take turns a chunk of adds at a time, changing which goes first, so that other work on
// a busy machine slows both alike instead of whichever side it happens to fall on. `check(round)`
// runs after each round, untimed. Returns the mean time of a round.
Timing measureAdds(int rounds, int count, const AddSide& ours, const AddSide& raw,
                   const std::function<void(int round)>& check);

}  // namespace hal::bench
