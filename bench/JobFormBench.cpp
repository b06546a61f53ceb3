// The job form's saves against the raw engine on the same data folder, in the same run.
//
//   bench_jobform [job-days=1000000] [folder=<temporary>] [rounds=10]
//
// (1) Saving a new 5-day job naming three drivers and three trucks that are busy elsewhere:
//     the day tally of each of the five dates, the clash questions (answered Yes), the other
//     bookings named beneath them, the first day written over the record priming added and
//     four more days added, the job's day list read back. The raw side runs the same reads and
//     writes as hand-written statements (the placeholder row of priming is added untimed on
//     both sides).
// (2) Saving "Whole Job" after changing the volume of day 1 of a 5-day job: the other days
//     read for their names, the five tallies and questions, the day rewritten, the other four
//     read and rewritten, the day list read back.
// (3) Opening the form on a job of a 20-day block (time only).
#include "BenchSupport.h"
#include "data/CurrentUser.h"
#include "data/DiaryData.h"
#include "errors/Presenter.h"
#include "jobform/JobDays.h"
#include "jobform/JobRecord.h"
#include "jobform/SpanDays.h"
#include "jobform/UpdateDIARY.h"
#include "diary/WholeJobQuestion.h"
#include "platform/Shell.h"
#include "startup/Globals.h"
#include "tables/Tables.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <set>
#include <sqlite3.h>

using namespace hal;
using namespace hal::bench;
namespace DIA = hal::app::DIA;
namespace ABS = hal::app::ABS;

namespace {

// Answers every question Yes, gives five days to "Multi-day Job" and "Whole Job" to the
// multi-day update, and counts the questions.
class AnsweringPresenter : public Presenter {
public:
    int questions = 0;
    QStringList unexpected;
    // Answers Yes only to a message whose title contains "clash!", counting it in questions; any
    // other message is recorded in unexpected as "title: text" and answered Cancel, so main fails
    // at the end instead of a save going on unseen.
    int message(const Message& m) override
    {
        if (m.title.contains(QStringLiteral("clash!"))) {
            ++questions;
            return ButtonYes;
        }
        unexpected << m.title + QStringLiteral(": ") + m.text;
        return ButtonCancel;
    }
    // The span dialog of a new multi-day job is given 5 days and accepted, and the whole-job
    // question gets WholeJob; any other dialog is recorded by object name and rejected.
    int exec(QDialog& d) override
    {
        if (auto* span = dynamic_cast<app::SpanDays*>(&d)) {
            span->daysBox()->setValue(5);
            return QDialog::Accepted;
        }
        if (dynamic_cast<app::WholeJobQuestion*>(&d))
            return app::WholeJobQuestion::WholeJob;
        unexpected << d.objectName();
        return QDialog::Rejected;
    }
    // No file or folder is ever chosen: every chooser returns an empty string.
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

// These names are among the 30 "Driver n" staff (n from 0 to 29) and the 30 trucks YX10 to YX39
// that main creates, and the absences are drawn over the same 30 drivers, so the tally can find
// them busy and ask clash questions.
const QStringList kDrivers = {QStringLiteral("Driver 1"), QStringLiteral("Driver 2"), QStringLiteral("Driver 3")};
const QStringList kTrucks = {QStringLiteral("YX11 ABC"), QStringLiteral("YX12 ABC"), QStringLiteral("YX13 ABC")};

// SQLITE_TRANSIENT makes SQLite copy the bytes, so callers may pass a temporary such as the result
// of toUtf8().
void bindText(sqlite3_stmt* st, int i, const QByteArray& text)
{
    sqlite3_bind_text(st, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The raw side of one save: the statements the form's save amounts to, written by hand.
class RawJob {
public:
    // Builds the statements from the table definition in field order. With three fields A, B and
    // C, sets is "A = ?1, B = ?2, C = ?3" and marks "?1, ?2, ?3"; the UPDATE then matches rowid =
    // ?4 AND HALVERSION_ = ?5.
    explicit RawJob(RawDb& raw) : m_raw(raw)
    {
        const QByteArray cols = diaryColumns();
        m_columns = int(app::diaryTable().fields.size());
        QByteArray sets, marks;
        for (const store::FieldDef& f : app::diaryTable().fields) {
            // The field's 0-based position, found by pointer difference, plus one for SQLite's
            // 1-based parameters.
            const int i = int(&f - app::diaryTable().fields.data()) + 1;
            sets += (sets.isEmpty() ? "" : ", ") + f.bareName().toUpper().toUtf8() + " = ?" + QByteArray::number(i);
            marks += (marks.isEmpty() ? "?" : ", ?") + QByteArray::number(i);
        }
        const QByteArray n = QByteArray::number(m_columns);
        // Every column, then rowid and HALVERSION_; read() keeps all m_columns + 2 values, rowid
        // at index m_columns and the version at m_columns + 1.
        m_byId = raw.prepare("SELECT " + cols + ", rowid, HALVERSION_ FROM DIARY WHERE DIARYID = ?1");
        m_names = raw.prepare("SELECT DATE, DRIVER1, DRIVER2, DRIVER3, TRUCKREGNO1, TRUCKREGNO2, TRUCKREGNO3 FROM DIARY"
                              " WHERE DIARYID = ?1");
        // The version in the WHERE clause means a row changed since it was read matches nothing,
        // and rewrite() then reports failure.
        m_update = raw.prepare("UPDATE DIARY SET " + sets + ", HALVERSION_ = HALVERSION_ + 1 WHERE rowid = ?"
                               + QByteArray::number(m_columns + 1) + " AND HALVERSION_ = ?" + QByteArray::number(m_columns + 2));
        // New job-days start at version 1.
        m_insert = raw.prepare("INSERT INTO DIARY (" + cols + ", HALVERSION_) VALUES (" + marks + ", 1)");
        m_maxId = raw.prepare("SELECT MAX(DIARYID) FROM DIARY");
        // Columns 2 to 7 are the three driver-and-truck pairs, so an even index is a driver and an
        // odd one a truck; checkDay relies on that.
        m_tallyJobs = raw.prepare("SELECT DIARYID, DATE, DRIVER1, TRUCKREGNO1, DRIVER2, TRUCKREGNO2, DRIVER3, TRUCKREGNO3"
                                  " FROM DIARY WHERE DATE = ?1 ORDER BY DATE, DEPOTTIME, rowid");
        // Absences ending on or after the date; checkDay keeps only those begun by then.
        m_tallyAbsences = raw.prepare("SELECT DRIVER, FROMDATE, TODATE FROM ab.ABSENCE WHERE TODATE >= ?1 ORDER BY TODATE, rowid");
        m_dayJobs = raw.prepare("SELECT * FROM DIARY WHERE DATE = ?1 ORDER BY DATE, DEPOTTIME, rowid");
        m_dayAbsences = raw.prepare("SELECT * FROM ab.ABSENCE WHERE TODATE >= ?1 ORDER BY TODATE, rowid");
        // The block key ignores case, as the form's view reads it; so its index serves only a
        // comparison without case.
        m_block = raw.prepare("SELECT DIARYID FROM DIARY WHERE BLOCKID = ?1 COLLATE NOCASE"
                              " ORDER BY BLOCKID COLLATE NOCASE, DATE, rowid");
        // On a block with no rows the count is 0 and the NULL minimum and maximum read as 0.
        m_countBlock = raw.prepare("SELECT COUNT(*), MIN(VOLUME), MAX(VOLUME) FROM DIARY WHERE BLOCKID = ?1 COLLATE NOCASE");
    }
    // Values held in m_row are freed only by release(), not here.
    ~RawJob()
    {
        for (sqlite3_stmt* st : {m_byId, m_names, m_update, m_insert, m_maxId, m_tallyJobs, m_tallyAbsences, m_dayJobs,
                                 m_dayAbsences, m_block, m_countBlock})
            sqlite3_finalize(st);
    }

    // The clash questions of one date: the tally, then the names found in it, then (once, when
    // anything is asked) the other bookings of the day. Returns the number of questions.
    int checkDay(int date, int leaveOut, const QList<QByteArray>& drivers, const QList<QByteArray>& trucks)
    {
        // Counts each name over the date's job-days, skipping the one whose DIARYID equals
        // leaveOut so the job-day being saved does not clash with itself.
        std::map<QByteArray, int> driverCount, truckCount;
        sqlite3_bind_int(m_tallyJobs, 1, date);
        while (sqlite3_step(m_tallyJobs) == SQLITE_ROW) {
            if (sqlite3_column_int(m_tallyJobs, 0) == leaveOut)
                continue;
            // Empty names are not counted; names are compared as stored bytes, so case and
            // trailing blanks count here.
            for (int c = 2; c < 8; ++c) {
                const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(m_tallyJobs, c)),
                                      sqlite3_column_bytes(m_tallyJobs, c));
                if (!name.isEmpty())
                    ++(c % 2 == 0 ? driverCount : truckCount)[name];
            }
        }
        sqlite3_reset(m_tallyJobs);
        sqlite3_bind_int(m_tallyAbsences, 1, date);
        while (sqlite3_step(m_tallyAbsences) == SQLITE_ROW) {
            // An absence counts against its driver only when FROMDATE is on or before the date, so
            // with TODATE >= date it covers the date.
            if (sqlite3_column_int(m_tallyAbsences, 1) <= date)
                ++driverCount[QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_tallyAbsences, 0)))];
        }
        sqlite3_reset(m_tallyAbsences);
        // One question per named driver or truck found at least once: three drivers booked
        // elsewhere and one truck give 4.
        int asked = 0;
        for (const QByteArray& d : drivers)
            asked += driverCount.count(d) ? 1 : 0;
        for (const QByteArray& t : trucks)
            asked += truckCount.count(t) ? 1 : 0;
        // The other bookings are read once for the date however many questions there are, and not
        // at all when none is asked.
        if (asked) {
            sqlite3_bind_int(m_dayJobs, 1, date);
            while (sqlite3_step(m_dayJobs) == SQLITE_ROW)
                sink += touchRow(m_dayJobs);
            sqlite3_reset(m_dayJobs);
            sqlite3_bind_int(m_dayAbsences, 1, date);
            while (sqlite3_step(m_dayAbsences) == SQLITE_ROW) {
                if (sqlite3_column_int(m_dayAbsences, 1) <= date)
                    sink += touchRow(m_dayAbsences);
            }
            sqlite3_reset(m_dayAbsences);
        }
        return asked;
    }

    // Reads a job-day whole (as the store reads a record), ready to be written back.
    bool read(int id)
    {
        // On a missing row nothing is held and false is returned. The values are duplicated so
        // they outlive the reset; each read should be paired with release() before the next.
        sqlite3_bind_int(m_byId, 1, id);
        if (sqlite3_step(m_byId) != SQLITE_ROW) {
            sqlite3_reset(m_byId);
            return false;
        }
        // m_columns + 2 takes rowid and HALVERSION_ as well, which rewrite() binds.
        for (int c = 0; c < m_columns + 2; ++c)
            m_row[c] = sqlite3_value_dup(sqlite3_column_value(m_byId, c));
        sink += touchRow(m_byId);
        sqlite3_reset(m_byId);
        return true;
    }
    // Frees the duplicated values and empties the held row.
    void release()
    {
        for (auto& [c, v] : m_row)
            sqlite3_value_free(v);
        m_row.clear();
    }
    // Binds the row read, with `changes` (column index → value) over it.
    void bindRow(sqlite3_stmt* st, const std::map<int, QVariant>& changes)
    {
        for (int c = 0; c < m_columns; ++c) {
            const auto it = changes.find(c);
            if (it == changes.end())
                sqlite3_bind_value(st, c + 1, m_row[c]);
            else if (it->second.typeId() == QMetaType::QString)
                bindText(st, c + 1, it->second.toString().toUtf8());
            else
                sqlite3_bind_int64(st, c + 1, it->second.toLongLong());
        }
    }
    // Writes the held row back by its rowid and version; true only when exactly one row changed.
    bool rewrite(const std::map<int, QVariant>& changes)
    {
        bindRow(m_update, changes);
        sqlite3_bind_value(m_update, m_columns + 1, m_row[m_columns]);
        sqlite3_bind_value(m_update, m_columns + 2, m_row[m_columns + 1]);
        const bool ok = sqlite3_step(m_update) == SQLITE_DONE && sqlite3_changes(m_raw.db()) == 1;
        sqlite3_reset(m_update);
        return ok;
    }
    // Inserts a copy of the held row with the changes over it, so a row must be read first. The
    // new DIARYID is one above the highest: 1000000 gives 1000001; on an empty table MAX is NULL,
    // read as 0, giving 1.
    bool add(const std::map<int, QVariant>& changes)
    {
        sqlite3_step(m_maxId);
        const qint64 id = sqlite3_column_int64(m_maxId, 0) + 1;
        sqlite3_reset(m_maxId);
        std::map<int, QVariant> withId = changes;
        withId[DIA::DiaryID] = id;
        bindRow(m_insert, withId);
        const bool ok = sqlite3_step(m_insert) == SQLITE_DONE;
        sqlite3_reset(m_insert);
        return ok;
    }
    // Ids of the block in date order, then rowid; a placeholder with date 0 comes first.
    std::vector<int> block(const QByteArray& blockId)
    {
        std::vector<int> ids;
        bindText(m_block, 1, blockId);
        while (sqlite3_step(m_block) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(m_block, 0));
        sqlite3_reset(m_block);
        return ids;
    }
    // Count, lowest and highest volume of a block.
    std::array<qint64, 3> blockSummary(const QByteArray& blockId)
    {
        bindText(m_countBlock, 1, blockId);
        sqlite3_step(m_countBlock);
        const std::array<qint64, 3> out{sqlite3_column_int64(m_countBlock, 0), sqlite3_column_int64(m_countBlock, 1),
                                        sqlite3_column_int64(m_countBlock, 2)};
        sqlite3_reset(m_countBlock);
        return out;
    }
    // A job-day's date and names.
    void names(int id, int& date, QList<QByteArray>& drivers, QList<QByteArray>& trucks)
    {
        sqlite3_bind_int(m_names, 1, id);
        drivers.clear();
        trucks.clear();
        if (sqlite3_step(m_names) == SQLITE_ROW) {
            date = sqlite3_column_int(m_names, 0);
            for (int c = 1; c <= 6; ++c)
                (c <= 3 ? drivers : trucks) << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_names, c)));
        }
        sqlite3_reset(m_names);
    }

    // Sum of touchRow() over every row read; main reads it when it returns.
    quint64 sink = 0;

private:
    RawDb& m_raw;
    int m_columns = 0;
    std::map<int, sqlite3_value*> m_row;
    sqlite3_stmt* m_byId;
    sqlite3_stmt* m_names;
    sqlite3_stmt* m_update;
    sqlite3_stmt* m_insert;
    sqlite3_stmt* m_maxId;
    sqlite3_stmt* m_tallyJobs;
    sqlite3_stmt* m_tallyAbsences;
    sqlite3_stmt* m_dayJobs;
    sqlite3_stmt* m_dayAbsences;
    sqlite3_stmt* m_block;
    sqlite3_stmt* m_countBlock;
};

// Totals are divided by rounds, and the ratio is form over raw, 0 when raw is 0: 120 ms against 40
// ms over 10 rounds prints 12.00, 4.00 and 3.00.
void report(const char* what, double ours, double raw, int rounds)
{
    std::printf("%-58s form %8.2f ms   raw %8.2f ms   ratio %.2f   (per save, %d saves)\n", what, ours / rounds,
                raw / rounds, raw > 0 ? ours / raw : 0.0, rounds);
    std::fflush(stdout);
}

// Returns 1 so main can return fail(...) as its exit status.
int fail(const char* why)
{
    std::fprintf(stderr, "bench_jobform: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen windows unless a platform is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 1000 job-days; a non-numeric argument reads as 0 and so gives 1000.
    const int total = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    // At least one round; a bad argument gives 1.
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    QDir(folder).mkpath(QStringLiteral("DATA"));
    QDir::setCurrent(folder);
    // Machine settings and the windows directory are kept inside the data folder.
    qputenv("HALLORANT_MACHINE_SETTINGS", QDir(folder).filePath(QStringLiteral("machine.ini")).toUtf8());
    qputenv("HALLORANT_WINDOWS_DIR", QDir(folder).filePath(QStringLiteral("windows")).toUtf8());
    app::applyTableOwner();
    // The raw pointer keeps access to the presenter's counts after ownership passes to
    // setPresenter.
    auto answering = std::make_unique<AnsweringPresenter>();
    AnsweringPresenter* answers = answering.get();
    setPresenter(std::move(answering));
    platform::Launcher quiet;
    // A silent beep, so saves never sound.
    quiet.beep = [] {};
    platform::setLauncher(quiet);

    // The data: the shared synthetic diary, absences over the same days, the fleet and staff
    // the job names come from, a first start's options.
    {
        store::Table diary(app::diaryTable());
        // A fixed seed, so the same folder gets the same diary and absences.
        QRandomGenerator rng(7);
        if (ensureDiary(diary, total, rng) < 0)
            return 1;
        auto fill = [](const store::TableDef& def, const std::function<void(store::Table&)>& add) {
            store::Table t(def);
            // Opens the table, creating it first when it cannot be opened; rows are added only to
            // an empty table, so a rerun on a kept folder keeps its data.
            if (t.open() != store::Ok && (t.create() != store::Ok || t.open() != store::Ok))
                return false;
            if (t.records() == 0)
                add(t);
            return true;
        };
        const bool ok =
            fill(app::absenceTable(),
                 [&](store::Table& a) {
                     // 3000 absences for drivers 0 to 29, each starting on a random diary day and
                     // lasting 0 to 13 days more.
                     for (int i = 0; i < 3000; ++i) {
                         a.rec().clear();
                         const int from = kFirstDate + rng.bounded(kDays);
                         a.rec().setText(ABS::Driver, QStringLiteral("Driver %1").arg(rng.bounded(30)));
                         a.rec().setNum(ABS::FromDate, from);
                         a.rec().setNum(ABS::ToDate, from + rng.bounded(14));
                         a.rec().setText(ABS::Reason, QStringLiteral("HOLIDAY"));
                         a.add();
                     }
                 })
            && fill(app::truckTable(),
                    [](store::Table& t) {
                        // Trucks YX10 to YX39, which include kTrucks.
                        for (int n = 10; n < 40; ++n) {
                            t.rec().clear();
                            t.rec().setText(app::TRU::TruckRegNo, QStringLiteral("YX%1 ABC").arg(n));
                            t.add();
                        }
                    })
            && fill(app::driverTable(),
                    [](store::Table& t) {
                        for (int n = 0; n < 30; ++n) {
                            t.rec().clear();
                            t.rec().setText(app::DRI::Driver, QStringLiteral("Driver %1").arg(n));
                            t.add();
                        }
                    })
            && fill(app::optionsTable(), [](store::Table& t) {
                   app::setOptionsDefaults(t.rec(), QStringLiteral("4.14"));
                   t.add();
               });
        if (!ok)
            return fail("cannot prepare the tables");
        std::printf("DIARY: %lld job-days\n", diary.records());
    }

    app::DiaryData data(nullptr);
    app::setCurrentUser(std::make_shared<app::FixedUser>(QStringLiteral("bench"), QStringLiteral("Bench Mark")));
    // The day view's type and colours the forms read, set before any form opens.
    app::globals().type = QStringLiteral("All");
    for (int i = 0; i < app::OPT::ColourCount; ++i)
        app::globals().colours[size_t(i)] = app::OPT::defaultColours[size_t(i)];
    data::FILEMANAGER& diary = data.access(app::diaryTable());
    if (diary.open() != Level::Benign)
        return fail("cannot open DIARY through the data layer");

    // The raw connection on the same files, with ABSENCE attached as "ab", the schema the RawJob
    // statements name.
    RawDb raw(QDir(folder).filePath(QStringLiteral("DATA/Diary.hdb")), app::diaryTable().owner.toUtf8());
    raw.attach(QDir(folder).filePath(QStringLiteral("DATA/Absence.hdb")), "ab", app::absenceTable().owner.toUtf8());
    RawJob rawJob(raw);
    QList<QByteArray> driverNames, truckNames;
    for (const QString& n : kDrivers)
        driverNames << n.toUtf8();
    for (const QString& n : kTrucks)
        truckNames << n.toUtf8();

    // Each side books on its own Mondays, spread over the diary.
    QRandomGenerator rng(31);
    std::vector<int> oursDates, rawDates;
    std::set<int> taken;
    while (int(oursDates.size() + rawDates.size()) < 2 * rounds) {
        // A day at least a week inside each end of the diary, moved back to its Monday: if
        // weekdayOfDay gives 3, it moves back 2 days. Repeated Mondays are skipped, and each new
        // one goes to the side with fewer, the form first, until each has rounds dates.
        int d = kFirstDate + 7 + rng.bounded(kDays - 14);
        d -= store::weekdayOfDay(d) - 1;  // the Monday of that week
        if (!taken.insert(d).second)
            continue;
        (oursDates.size() <= rawDates.size() ? oursDates : rawDates).push_back(d);
    }

    // (1) A new 5-day job.
    QElapsedTimer timer;
    double oursMs = 0, rawMs = 0;
    int oursQuestions = 0, rawQuestions = 0;
    std::vector<QString> oursBlocks;
    std::vector<QByteArray> rawBlocks;
    for (int i = 0; i < rounds; ++i) {
        // The form takes its first date from the globals.
        app::globals().date = oursDates[size_t(i)];
        ui::globalRequest() = ui::Request::Insert;
        app::UpdateDIARY form(data, false);
        if (!form.initialise())
            return fail("the form did not open for a new job");
        form.control<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Bench %1").arg(i));
        const char* driverLists[] = {"DRI:DRIVER", "DIA:DRIVER2", "DIA:DRIVER3"};
        const char* truckLists[] = {"TRU:TRUCKREGNO", "DIA:TRUCKREGNO2", "DIA:TRUCKREGNO3"};
        for (int n = 0; n < 3; ++n) {
            form.control<QComboBox>(driverLists[n])->setCurrentText(kDrivers[n]);
            form.control<QComboBox>(truckLists[n])->setCurrentText(kTrucks[n]);
        }
        const int before = answers->questions;
        timer.start();
        form.control<QPushButton>("SAVE")->click();  // Apply: the save without closing the window
        oursMs += timer.nsecsElapsed() / 1e6;
        oursQuestions += answers->questions - before;
        if (form.response() != ui::Response::Completed)
            return fail("the new job was not stored");
        // The block of the stored job, read from the manager's record after the save.
        oursBlocks.push_back(diary.rec().text(DIA::BlockID));

        // The raw side: the primed placeholder (untimed, as the form's opening adds it), then
        // the save.
        const QByteArray block = app::newBlockId().toUtf8();
        rawBlocks.push_back(block);
        // The five dates of the raw job, starting from the raw side's own Monday.
        const std::vector<int> dates = app::jobDates(rawDates[size_t(i)], {5, false, false});
        // Job-day 1 is the template: the placeholder copies its columns, with a new block and date
        // 0.
        if (!rawJob.read(1))
            return fail("raw: job-day 1 is missing");
        std::map<int, QVariant> job = {{DIA::BlockID, QString::fromUtf8(block)}, {DIA::Date, 0}};
        if (!rawJob.add(job))
            return fail("raw: the placeholder was not added");
        rawJob.release();
        // The placeholder is the only row of the new block so far.
        const int placeholder = rawJob.block(block).front();
        job[DIA::Date] = dates[0];
        job[DIA::CustomerName] = QStringLiteral("Raw %1").arg(i);
        for (int n = 0; n < 3; ++n) {
            job[DIA::driver(n + 1)] = kDrivers[n];
            job[DIA::truckRegNo(n + 1)] = kTrucks[n];
        }
        job[DIA::UserCreated] = QStringLiteral("Bench Mark");
        // The form holds its record; the raw side holds the placeholder's row the same way.
        if (!rawJob.read(placeholder))
            return fail("raw: the placeholder is missing");
        timer.start();
        for (size_t d = 0; d < dates.size(); ++d)
            rawQuestions += rawJob.checkDay(dates[d], d == 0 ? placeholder : 0, driverNames, truckNames);
        const store::DayAndTime now = store::stampNow();
        job[DIA::DateCreated] = now.day;
        job[DIA::TimeCreated] = now.time;
        // Day 1 rewrites the placeholder; days 2 to 5 are added as copies of the held row with the
        // changes and the next date, stopping at the first failure.
        bool ok = rawJob.rewrite(job);
        for (size_t d = 1; d < dates.size() && ok; ++d) {
            job[DIA::Date] = dates[d];
            ok = rawJob.add(job);
        }
        rawJob.release();
        // Reading the block back is part of the timed save, as the form reads its day list back.
        const size_t days = rawJob.block(block).size();
        rawMs += timer.nsecsElapsed() / 1e6;
        if (!ok || days != 5)
            return fail("raw: the new job was not stored");
    }
    // The form's five days are counted with the raw statements after the timing.
    for (const QString& b : oursBlocks) {
        if (rawJob.blockSummary(b.toUtf8())[0] != 5)
            return fail("the form did not store five days");
    }
    report("(1) new 5-day job, six names, questions answered", oursMs, rawMs, rounds);
    std::printf("    questions asked: form %d, raw %d (each side on its own dates)\n", oursQuestions, rawQuestions);
    if (!answers->unexpected.isEmpty())
        return fail(qPrintable(QStringLiteral("unexpected: ") + answers->unexpected.join(QStringLiteral("; "))));

    // (2) "Whole Job" after changing day 1's volume.
    oursMs = rawMs = 0;
    for (int i = 0; i < rounds; ++i) {
        // A volume unlike any other round's, so a day the save missed shows in the summary.
        const qint64 volume = 5000 + i;
        diary.rec().clear();
        diary.rec().setText(DIA::BlockID, oursBlocks[size_t(i)]);
        // By block then date, so next() lands on day 1.
        diary.setOrderFrom(DIA::ByBlockIDDate);
        if (diary.next() != Level::Benign || diary.rec().text(DIA::BlockID) != oursBlocks[size_t(i)])
            return fail("the form's job is missing");
        ui::globalRequest() = ui::Request::Change;
        app::UpdateDIARY form(data, false);
        if (!form.initialise() || form.dayList().size() != 5)
            return fail("the form did not open on day 1 of five");
        form.control<QSpinBox>("DIA:VOLUME")->setValue(int(volume));
        timer.start();
        form.control<QPushButton>("SAVE")->click();
        oursMs += timer.nsecsElapsed() / 1e6;
        // Minimum and maximum both equal to the new volume means every day of the block took it.
        const auto ours = rawJob.blockSummary(oursBlocks[size_t(i)].toUtf8());
        if (form.response() != ui::Response::Completed || ours[1] != volume || ours[2] != volume)
            return fail("the form's whole-job change did not reach every day");

        // As the form, the raw side knows the job's days and holds day 1's row when it saves.
        const QByteArray block = rawBlocks[size_t(i)];
        const std::vector<int> ids = rawJob.block(block);
        if (ids.size() != 5 || !rawJob.read(ids[0]))
            return fail("raw: the job's days are missing");
        int date = 0;
        QList<QByteArray> drivers, trucks;
        timer.start();
        // Day 1 is checked with the names it was saved with, the other days with the names read
        // from each.
        rawJob.checkDay(rawDates[size_t(i)], ids[0], driverNames, truckNames);
        for (size_t d = 1; d < ids.size(); ++d) {
            rawJob.names(ids[d], date, drivers, trucks);
            rawJob.checkDay(date, ids[d], drivers, trucks);
        }
        const store::DayAndTime now = store::stampNow();
        const std::map<int, QVariant> change = {{DIA::Volume, volume},
                                                {DIA::DateLastAmended, now.day},
                                                {DIA::TimeLastAmended, now.time},
                                                {DIA::UserLastAmended, QStringLiteral("Bench Mark")}};
        // Day 1's held row is rewritten, then each other day is read, rewritten and released;
        // after a failure the && stops further reads and writes.
        bool ok = rawJob.rewrite(change);
        rawJob.release();
        for (size_t d = 1; d < ids.size(); ++d) {
            ok = ok && rawJob.read(ids[d]) && rawJob.rewrite(change);
            rawJob.release();
        }
        ok = ok && rawJob.block(block).size() == 5;
        rawMs += timer.nsecsElapsed() / 1e6;
        const auto rawSummary = rawJob.blockSummary(block);
        if (!ok || rawSummary[1] != volume || rawSummary[2] != volume)
            return fail("raw: the whole-job change did not reach every day");
    }
    report("(2) \"Whole Job\" on a 5-day job after one change", oursMs, rawMs, rounds);

    // (3) Opening the form on a job of a 20-day block.
    {
        const QString block = app::newBlockId();
        int firstId = 0;
        // Twenty days from two weeks after the form's first Monday, each primed and inserted
        // through the manager; firstId is the first inserted day's id.
        for (int date : app::jobDates(oursDates[0] + 14, {20, false, false})) {
            if (diary.prime() != Level::Benign)
                return fail("cannot add the 20-day job");
            diary.rec().setText(DIA::BlockID, block);
            diary.rec().setText(DIA::Type, QStringLiteral("Removal"));
            diary.rec().setText(DIA::CustomerName, QStringLiteral("Twenty days"));
            diary.rec().setNum(DIA::Date, date);
            diary.rec().setText(DIA::Driver1, kDrivers[0]);
            if (diary.insert() != Level::Benign)
                return fail("cannot add the 20-day job");
            if (!firstId)
                firstId = int(diary.rec().num(DIA::DiaryID));
        }
        double openMs = 0;
        for (int i = 0; i < rounds; ++i) {
            diary.rec().clear();
            // The job-day ten ids after the first, which the check below expects to be day 11 of
            // 20.
            diary.rec().setNum(DIA::DiaryID, firstId + 10);
            if (diary.fetch(DIA::ByDiaryID) != Level::Benign)
                return fail("the 20-day job is missing");
            timer.start();
            // The timing covers setting the request, building the form and initialise().
            ui::globalRequest() = ui::Request::Change;
            app::UpdateDIARY form(data, false);
            const bool opened = form.initialise();
            openMs += timer.nsecsElapsed() / 1e6;
            if (!opened || form.dayList().size() != 20 || form.position() != 11)
                return fail("the form did not open on day 11 of 20");
        }
        std::printf("(3) opening the form on day 11 of a 20-day job                 %8.2f ms\n", openMs / rounds);
    }
    diary.close();
    if (!answers->unexpected.isEmpty())
        return fail(qPrintable(QStringLiteral("unexpected: ") + answers->unexpected.join(QStringLiteral("; "))));
    // Reading sink makes the raw side's touched rows part of the result; the status is 0 unless
    // the sum equals 42.
    return rawJob.sink == 42 ? 3 : 0;
}
