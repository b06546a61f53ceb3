// The week view, the job export and the diary list's search against raw statements on the same
// job-day diary, in the same run.
//
//   bench_week [job-days=1000000] [folder=<temporary>]
//
// (1) Building the busiest week of the diary: seven key-range reads of DIARY into the weekday
//     lists and the WeekView work table, against seven raw SELECTs of the same columns whose rows
//     are flattened alike and inserted into an in-memory table of the same layout. Both sides
//     must build the same lists, and the two work tables must hold the same rows.
// (2) Exporting about 100,000 job-days to a CSV file, against the raw C API (one SELECT, stdio)
//     writing the same file. Both files must be equal byte for byte.
// (3) Searching the whole diary in the diary list for a text no job-day holds: the list reads
//     every record in key order and tests it, against one raw SELECT in the same order whose
//     WHERE tests every text column. The time, and the resident memory as the scan goes on,
//     which must stay flat: the list holds a page, never the diary.
#include "BenchSupport.h"
#include "data/DiaryData.h"
#include "diarylist/DatePictures.h"
#include "diarylist/ExportDIARY.h"
#include "diarylist/RecordSearch.h"
#include "errors/ScriptedPresenter.h"
#include "tables/Tables.h"
#include "ui/PagedList.h"
#include "ui/ViewListSource.h"
#include "week/WeekBuilder.h"
#include "week/WeekText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace hal;
using namespace hal::bench;
namespace DIA = hal::app::DIA;

namespace {

// Hashes only the texts of an entry; the caller passes the id to Digest::add beside it, so the two
// sides must match on both the id and all five texts of every entry, in order.
quint64 entryHash(const app::WeekEntry& e) { return qHashMulti(0, e.type, e.lineA, e.lineB, e.lineB2, e.lineC); }

// A NULL column has no text and zero bytes, so it comes back as an empty string, the same as an
// empty text.
QString columnText(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

// Reads the whole file into memory, so the two exports can be compared byte for byte.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return f.readAll();
}

// (1) ----------------------------------------------------------------------------------------

void benchWeek(app::DiaryData& data, RawDb& raw)
{
    // Groups dates into seven-day blocks by integer division, and keeps the block with the most
    // job-days. For example, DATE 15 and DATE 21 both give W = 2, and DATE 22 gives 3. Between
    // blocks with equal counts, SQLite picks one.
    sqlite3_stmt* busiest =
        raw.prepare("SELECT (DATE - 1) / 7 AS W, COUNT(*) FROM DIARY GROUP BY W ORDER BY 2 DESC LIMIT 1");
    if (sqlite3_step(busiest) != SQLITE_ROW)
        fail(QStringLiteral("the diary is empty"));
    // Turns the block number back into its first date: W = 2 gives 2 * 7 + 1 = 15. The seven dates
    // read are then 15 to 21.
    const int monday = int(sqlite3_column_int64(busiest, 0)) * 7 + 1;
    const int jobs = int(sqlite3_column_int64(busiest, 1));
    sqlite3_finalize(busiest);

    app::WeekBuilder builder(data);
    if (!builder.open())
        fail(QStringLiteral("cannot open DIARY and WeekView"));
    // The measured side: builds the week, then digests each day's entries, day by day in list
    // order.
    auto ours = [&] {
        if (!builder.build(monday))
            fail(QStringLiteral("the week could not be built"));
        Digest d;
        for (const auto& list : builder.days())
            for (const app::WeekEntry& e : list)
                d.add(e.id, entryHash(e));
        return d;
    };

    // The raw side: the same columns in the same order, the same texts, an in-memory table.
    const QByteArray daySql = "SELECT DIARYID, TYPE, CUSTOMERNAME, LOADINGADDRESS, UNLOADINGADDRESS, VOLUME, STORAGE, "
                              "TRUCKREGNO1, TRUCKREGNO2, TRUCKREGNO3, CREWNUMBER FROM DIARY WHERE DATE = ?1 "
                              "ORDER BY DEPOTTIME, rowid";
    // Its columns are read by index below: 0 is the id, 1 the type, 2 to 4 the address texts, 5
    // the volume, 6 the storage flag, 7 to 9 the truck numbers and 10 the crew.
    sqlite3_stmt* dayRows = raw.prepare(daySql);
    sqlite3* mem = nullptr;
    sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The table is built as seven groups of six columns, named DAY1_ID, DAY1TYPE, DAY1A ... DAY7C,
    // so 42 columns in all. The INSERT below has the same 42 placeholders. Only the first column
    // of the first day goes without a leading comma.
    QByteArray create = "CREATE TABLE WEEKVIEW (";
    QByteArray insert = "INSERT INTO WEEKVIEW VALUES (";
    for (int n = 1; n <= 7; ++n) {
        for (const char* part : {"_ID INTEGER", "TYPE TEXT", "A TEXT", "B TEXT", "B2 TEXT", "C TEXT"})
            create += (n == 1 && part[0] == '_' ? "" : ", ") + QByteArray("DAY") + QByteArray::number(n) + part;
        insert += n == 1 ? "?, ?, ?, ?, ?, ?" : ", ?, ?, ?, ?, ?, ?";
    }
    create += ")";
    insert += ")";
    sqlite3_exec(mem, create.constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* add = nullptr;
    sqlite3_stmt* empty = nullptr;
    sqlite3_prepare_v2(mem, insert.constData(), -1, &add, nullptr);
    sqlite3_prepare_v2(mem, "DELETE FROM WEEKVIEW", -1, &empty, nullptr);
    // The lists are kept between runs and cleared day by day, as the builder's day lists are read
    // back.
    std::array<std::vector<app::WeekEntry>, 7> days;
    // Empties the work table first, so every timed run starts from an empty table and the final
    // contents come from the last run only.
    auto rawWeek = [&] {
        sqlite3_step(empty);
        sqlite3_reset(empty);
        size_t longest = 0;
        for (int n = 1; n <= 7; ++n) {
            std::vector<app::WeekEntry>& list = days[size_t(n - 1)];
            list.clear();
            // n runs from 1 to 7, so the dates bound are monday to monday + 6.
            sqlite3_bind_int64(dayRows, 1, monday - 1 + n);
            while (sqlite3_step(dayRows) == SQLITE_ROW) {
                app::WeekEntry e;
                e.id = int(sqlite3_column_int64(dayRows, 0));
                e.type = columnText(dayRows, 1);
                e.lineA = app::flattenText(columnText(dayRows, 2));
                e.lineB = app::flattenText(columnText(dayRows, 3));
                e.lineB2 = app::flattenText(columnText(dayRows, 4));
                // Counts the truck number columns that are not empty. A row with two numbers,
                // volume 30, crew 3 and STORAGE 1 gives "Vol: 30, Trucks: 2, Crew: 3 [S]".
                int trucks = 0;
                for (int c = 7; c <= 9; ++c)
                    trucks += sqlite3_column_bytes(dayRows, c) > 0 ? 1 : 0;
                e.lineC = QStringLiteral("Vol: ") + QString::number(sqlite3_column_int64(dayRows, 5))
                          + QStringLiteral(", Trucks: ") + QString::number(trucks) + QStringLiteral(", Crew: ")
                          + QString::number(sqlite3_column_int64(dayRows, 10));
                if (sqlite3_column_int64(dayRows, 6) == 1)
                    e.lineC += QStringLiteral(" [S]");
                list.push_back(std::move(e));
            }
            // Resets the statement so that it can be bound to the next date.
            sqlite3_reset(dayRows);
            longest = std::max(longest, list.size());
        }
        // Writes one work-table row per rank: row r holds the r-th entry of each day. Days with 3,
        // 5 and 0 entries give 5 rows, and a day that has run out fills its six columns with id 0
        // and empty texts.
        for (size_t r = 0; r < longest; ++r) {
            int p = 1;
            for (const auto& list : days) {
                const bool has = r < list.size();
                sqlite3_bind_int64(add, p++, has ? list[r].id : 0);
                for (const QString* s :
                     {&list[r].type, &list[r].lineA, &list[r].lineB, &list[r].lineB2, &list[r].lineC}) {
                    if (!has) {
                        sqlite3_bind_text(add, p++, "", 0, SQLITE_STATIC);
                        continue;
                    }
                    const QByteArray u = s->toUtf8();
                    // The bytes live in u, which is gone when the loop moves on, so SQLite must
                    // copy them.
                    sqlite3_bind_text(add, p++, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                }
            }
            if (sqlite3_step(add) != SQLITE_DONE)
                fail(QStringLiteral("raw insert failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(mem))));
            sqlite3_reset(add);
        }
        // Digested from the lists, just as the measured side is, so measure compares what both
        // sides read. The two work tables are compared separately after timing.
        Digest d;
        for (const auto& list : days)
            for (const app::WeekEntry& e : list)
                d.add(e.id, entryHash(e));
        return d;
    };
    const Timing t = measure("busy week", ours, rawWeek, 10);

    // The two work tables, row by row.
    data::FILEMANAGER& week = data.access(app::weekViewTable());
    week.setOrder(-1);
    sqlite3_stmt* rows = nullptr;
    // The raw rows come back in the order they were inserted. WeekView's rows are matched against
    // them one for one.
    sqlite3_prepare_v2(mem, "SELECT * FROM WEEKVIEW ORDER BY rowid", -1, &rows, nullptr);
    int compared = 0;
    while (week.next() == Level::Benign) {
        if (sqlite3_step(rows) != SQLITE_ROW)
            fail(QStringLiteral("WeekView holds more rows than the raw table"));
        // Compares every field as text, by index. This only holds if the column groups built above
        // follow WeekView's field order exactly.
        for (int c = 0; c < int(week.def().fields.size()); ++c) {
            if (week.rec().asText(c) != columnText(rows, c))
                fail(QStringLiteral("WeekView row %1, field %2 differs")
                         .arg(compared + 1)
                         .arg(week.def().fields[c].name));
        }
        ++compared;
    }
    // Fails if raw rows are left over, or if the rows compared differ from the count the builder
    // reports.
    if (sqlite3_step(rows) == SQLITE_ROW || compared != builder.rows())
        fail(QStringLiteral("WeekView holds fewer rows than the raw table"));
    sqlite3_finalize(rows);
    sqlite3_finalize(add);
    sqlite3_finalize(empty);
    sqlite3_finalize(dayRows);
    sqlite3_close_v2(mem);
    std::printf("(1) the busiest week: %d job-days, %d WeekView rows\n", jobs, compared);
    report("    seven key-range reads and the work table", "week view", t);
    raw.showPlan(daySql);
}

// (2) ----------------------------------------------------------------------------------------

void writeQuoted(std::string& line, const char* text, int size)
{
    // Wraps the text in quotes and doubles each quote inside it, so a"b is written as "a""b". A
    // size of zero writes "".
    line += '"';
    for (int i = 0; i < size; ++i) {
        if (text[i] == '"')
            line += '"';
        line += text[i];
    }
    line += '"';
}

void benchExport(app::DiaryData& data, RawDb& raw, const QString& folder)
{
    // The first 100,000 job-days or so from the 51st day of the diary, whole days.
    const int from = kFirstDate + 50;
    // Advances to, one whole date at a time, until at least 100,000 job-days are taken. The range
    // therefore ends on a day boundary and may overshoot: days of 1,400 stop after 72 days, at
    // 100,800. If the diary ends first, to is its last date with rows.
    int to = from;
    qint64 jobs = 0;
    {
        sqlite3_stmt* perDay =
            raw.prepare("SELECT DATE, COUNT(*) FROM DIARY WHERE DATE >= ?1 GROUP BY DATE ORDER BY DATE");
        sqlite3_bind_int64(perDay, 1, from);
        while (jobs < 100000 && sqlite3_step(perDay) == SQLITE_ROW) {
            to = int(sqlite3_column_int64(perDay, 0));
            jobs += sqlite3_column_int64(perDay, 1);
        }
        sqlite3_finalize(perDay);
    }
    const QString ourFile = QDir(folder).filePath(QStringLiteral("export-ours.csv"));
    const QString rawFile = QDir(folder).filePath(QStringLiteral("export-raw.csv"));
    auto ours = [&] {
        QFile::remove(ourFile);
        app::ExportDIARY job(data);
        Digest d;
        // The digest holds the row count and the file size. The full bytes are compared once
        // timing is over.
        d.rows = job.write(ourFile, from, to, false);
        d.hash = quint64(QFileInfo(ourFile).size());
        return d;
    };

    // The raw side: the exported columns of DIARY in the file's order, the header from OPTIONS.
    const store::TableDef& x = app::exportDiaryTable();
    const store::TableDef& diary = app::diaryTable();
    std::vector<store::FieldType> types;
    QByteArray cols;
    for (const store::FieldDef& f : x.fields) {
        const int i = diary.fieldIndex(f.bareName());
        types.push_back(diary.fields[size_t(i)].type);
        cols += (cols.isEmpty() ? "" : ", ") + f.bareName().toUpper().toUtf8();
    }
    QByteArray captionCols;
    // Builds CHECKBOX_01_LONG to CHECKBOX_20_LONG, read from OPTIONS in the database attached as
    // opt.
    for (int n = 1; n <= 20; ++n)
        captionCols +=
            (n > 1 ? ", " : "") + QByteArray("CHECKBOX_") + QByteArray::number(n).rightJustified(2, '0') + "_LONG";
    sqlite3_stmt* captions = raw.prepare("SELECT " + captionCols + " FROM opt.OPTIONS LIMIT 1");
    const QByteArray exportSql =
        "SELECT " + cols + " FROM DIARY WHERE DATE BETWEEN ?1 AND ?2 ORDER BY DATE, DEPOTTIME, rowid";
    sqlite3_stmt* rows = raw.prepare(exportSql);
    auto rawExport = [&] {
        QFile::remove(rawFile);
        FILE* out = std::fopen(QFile::encodeName(rawFile).constData(), "wb");
        if (!out)
            fail(QStringLiteral("cannot write %1").arg(rawFile));
        // Sets a 64 KiB buffer, so that each line does not become a write of its own.
        std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
        std::string line;
        QStringList names;
        // If OPTIONS has no row, names stays empty and the header is built from an empty list.
        if (sqlite3_step(captions) == SQLITE_ROW) {
            for (int n = 0; n < 20; ++n)
                names << columnText(captions, n);
        }
        sqlite3_reset(captions);
        const QStringList header = app::ExportDIARY::headerFields(names);
        for (int i = 0; i < header.size(); ++i) {
            const QByteArray u = header[i].toUtf8();
            if (i)
                line += ',';
            writeQuoted(line, u.constData(), int(u.size()));
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
        Digest d;
        sqlite3_bind_int64(rows, 1, from);
        sqlite3_bind_int64(rows, 2, to);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            line.clear();
            for (int c = 0; c < int(types.size()); ++c) {
                if (c)
                    line += ',';
                // Every field is quoted. Texts and memos are written as stored, dates and times
                // through the program's own formatters, and everything else as a decimal integer.
                // Every line ends in CR LF.
                switch (types[size_t(c)]) {
                case store::FieldType::Text:
                case store::FieldType::Memo:
                    writeQuoted(line, reinterpret_cast<const char*>(sqlite3_column_text(rows, c)),
                                sqlite3_column_bytes(rows, c));
                    break;
                case store::FieldType::Date:
                case store::FieldType::Time: {
                    const int v = int(sqlite3_column_int64(rows, c));
                    const QByteArray u =
                        (types[size_t(c)] == store::FieldType::Date ? app::dateD06b(v) : app::timeT01b(v)).toLatin1();
                    writeQuoted(line, u.constData(), int(u.size()));
                    break;
                }
                default: {
                    // 24 bytes hold any 64-bit integer with its sign and the terminating zero.
                    char digits[24];
                    const int n = std::snprintf(digits, sizeof digits, "%lld",
                                                static_cast<long long>(sqlite3_column_int64(rows, c)));
                    writeQuoted(line, digits, n);
                    break;
                }
                }
            }
            line += "\r\n";
            std::fwrite(line.data(), 1, line.size(), out);
            ++d.rows;
        }
        sqlite3_reset(rows);
        std::fclose(out);
        d.hash = quint64(QFileInfo(rawFile).size());
        return d;
    };
    const Timing t = measure("export", ours, rawExport, 4);
    // Byte equality checks more than the digest, which only compares sizes and row counts.
    if (fileBytes(ourFile) != fileBytes(rawFile))
        fail(QStringLiteral("the two export files differ"));
    std::printf("(2) export of %lld job-days (%s - %s), %.1f MB\n", jobs, qPrintable(app::dateD06b(from)),
                qPrintable(app::dateD06b(to)), QFileInfo(ourFile).size() / 1048576.0);
    report("    the CSV file", "export", t);
    raw.showPlan(exportSql);
    sqlite3_finalize(rows);
    sqlite3_finalize(captions);
    QFile::remove(ourFile);
    QFile::remove(rawFile);
}

// (3) ----------------------------------------------------------------------------------------

void benchSearch(app::DiaryData& data, RawDb& raw, qint64 total)
{
    // A text no job-day holds, so the list has to test every record before it can give up.
    const QString needle = QStringLiteral("Nobody Lives Here");
    data::FILEMANAGER& diary = data.access(app::diaryTable());
    diary.open();
    ui::ViewListSource source(diary);
    ui::PagedList list(source);
    // 20, as the raw query's LIMIT 20.
    list.lastItems = 20;
    list.setOrder({QStringLiteral("&1) ByDateTime"), DIA::ByDateTime, 0, QString(), {}});
    app::RecordSearch search;
    search.setText(needle);
    qint64 tested = 0;
    std::vector<long> memory;
    // Called for each record the list reads. It counts the record, takes a memory sample every
    // 100,000 records, and accepts the record only if it holds the text.
    list.validateRecord = [&] {
        if (++tested % 100000 == 0)
            memory.push_back(residentKb());
        return search.matches(source.rec()) ? ui::RecordVerdict::Accept : ui::RecordVerdict::Skip;
    };
    const long before = residentKb();
    // Both counters are reset on every run. The check against total therefore applies to each run,
    // and the samples printed are from the last run only.
    auto ours = [&] {
        tested = 0;
        memory.clear();
        list.top();
        if (tested != total)
            fail(QStringLiteral("the search tested %1 job-days of %2").arg(tested).arg(total));
        Digest d;
        for (const ui::ListRow& row : list.rows())
            d.add(row.position, 0);
        return d;
    };

    // Builds one instr test per text field, joined by OR, for example "instr(upper(TYPE), ?1) OR
    // instr(upper(CUSTOMERNAME), ?1)". A nonzero position counts as a match.
    QByteArray where;
    for (const store::FieldDef& f : app::diaryTable().fields) {
        if (f.isText())
            where += (where.isEmpty() ? "" : " OR ") + QByteArray("instr(upper(") + f.bareName().toUpper().toUtf8()
                     + "), ?1)";
    }
    const QByteArray searchSql = "SELECT rowid FROM DIARY WHERE " + where + " ORDER BY DATE, DEPOTTIME, rowid LIMIT 20";
    sqlite3_stmt* st = raw.prepare(searchSql);
    // The needle is bound in upper case against upper(column). The match ignores case only as far
    // as SQLite's upper does, which is for ASCII.
    const QByteArray upper = needle.toUpper().toUtf8();
    sqlite3_bind_text(st, 1, upper.constData(), int(upper.size()), SQLITE_STATIC);
    auto rawSearch = [&] {
        Digest d;
        readRows(st, 0, d);
        return d;
    };
    const Timing t = measure("no-match search", ours, rawSearch, 3);
    std::printf("(3) search of %lld job-days for \"%s\" (no match)\n", total, qPrintable(needle));
    report("    the whole diary, in key order", "list", t);
    std::printf("    resident memory: %ld KB before the first search; every 100,000 job-days of the last:", before);
    for (long m : memory)
        std::printf(" %ld", m);
    std::printf("\n");
    raw.showPlan(searchSql);
    // Closes the list's view before the diary it reads from.
    source.view().close();
    diary.close();
}

}  // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is already set, so the QApplication can start without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The job-day count given is raised to at least 1000.
    const int total = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    QTemporaryDir temp;
    const QString folder = useFolder(argc, argv, temp);
    installScriptedPresenter();

    // Scoped, so that both tables are destroyed before DiaryData and the raw connection open the
    // same files.
    qint64 have = 0;
    {
        store::Table diary(app::diaryTable());
        QRandomGenerator rng(7);
        have = ensureDiary(diary, total, rng);
        if (have < 0)
            return 1;
        store::Table options(app::optionsTable());
        // If OPTIONS does not open, it is created and given one record of defaults. The export
        // header reads its captions from that record.
        if (options.open() != store::Ok) {
            if (options.create() != store::Ok || options.open() != store::Ok)
                fail(QStringLiteral("cannot make OPTIONS: %1").arg(options.errorText()));
            app::setOptionsDefaults(options.rec(), QStringLiteral("4.14"));
            options.add();
        }
    }
    std::printf("DIARY: %lld job-days, %.0f MB\n", have, QFileInfo(dataFile(app::diaryTable())).size() / 1048576.0);

    app::DiaryData data(nullptr);
    RawDb raw(dataFile(app::diaryTable()), app::diaryTable().owner.toUtf8(), true);
    // Attached as opt, the name the export's caption query uses.
    raw.attach(dataFile(app::optionsTable()), "opt", app::optionsTable().owner.toUtf8());
    benchWeek(data, raw);
    benchExport(data, raw, folder);
    // Passes the count ensureDiary returned. The search must test exactly that many job-days.
    benchSearch(data, raw, have);
    return 0;
}
