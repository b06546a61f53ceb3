// The main diary window against the raw engine on the same data folder, in the same run.
//
//   bench_diary [job-days=1000000] [folder=<temporary>] [repeats of (3)=1]
//
// (1) Start-up: from the program's managers to the main window shown, with a scripted login.
// (2) Changing the day: save the note typed on the previous day, load (or create) the day's
//     DAYNOTE, build the day tally, fill the first page of the day list and of the absence
//     list; against the same statements written by hand (one UPDATE, one SELECT and, for a new
//     day, one INSERT on DAYNOTE; the tally's two reads, counted; the two first pages). Both
//     sides visit the same days, taking turns to go first; the raw side writes its notes to a
//     copy of DAYNOTE taken when the window has started. After every change the two tallies,
//     the rows of both lists and the day's note must agree, and so must both DAYNOTE files.
#include "BenchSupport.h"
#include "DayViewBench.h"
#include "tables/Tables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace hal;
using namespace hal::bench;

namespace {

class RawEngineDay final : public RawDayView {
public:
    explicit RawEngineDay(const QString& folder)
        : m_dayNotes(dataFile(app::dayNoteTable())),
          m_rawDayNotes(QDir(folder).filePath(QStringLiteral("DATA/DayNote-raw.hdb")))
    {
        QFile::remove(m_rawDayNotes);
        if (!QFile::copy(m_dayNotes, m_rawDayNotes))
            fail(QStringLiteral("cannot copy %1 to %2").arg(m_dayNotes, m_rawDayNotes));
        m_raw = std::make_unique<RawDb>(dataFile(app::diaryTable()), app::diaryTable().owner.toUtf8());
        m_raw->attach(m_rawDayNotes, "dn", app::dayNoteTable().owner.toUtf8());
        m_raw->attach(dataFile(app::absenceTable()), "ab", app::absenceTable().owner.toUtf8());
        m_saveNote = m_raw->prepare("UPDATE dn.DAYNOTE SET NOTE = ?1, FULLYBOOKED = 0, HALVERSION_ = HALVERSION_ + 1"
                                    " WHERE DATE = ?2");
        m_loadNote = m_raw->prepare("SELECT * FROM dn.DAYNOTE WHERE DATE = ?1");
        for (int c = 0; c < sqlite3_column_count(m_loadNote); ++c) {
            if (qstricmp(sqlite3_column_name(m_loadNote, c), "NOTE") == 0)
                m_noteColumn = c;
        }
        m_addNote = m_raw->prepare("INSERT INTO dn.DAYNOTE (DATE, FULLYBOOKED, NOTE) VALUES (?1, 0, '')");
        m_tallyJobs = m_raw->prepare("SELECT DIARYID, DATE, DRIVER1, TRUCKREGNO1, DRIVER2, TRUCKREGNO2, DRIVER3, "
                                     "TRUCKREGNO3 FROM DIARY WHERE DATE = ?1 ORDER BY DATE, DEPOTTIME, rowid");
        m_tallyAbsences = m_raw->prepare("SELECT DRIVER, FROMDATE, TODATE FROM ab.ABSENCE WHERE TODATE >= ?1"
                                         " ORDER BY TODATE, rowid");
        m_dayList = m_raw->prepare("SELECT rowid, * FROM DIARY WHERE DATE = ?1 ORDER BY DATE, TYPE COLLATE NOCASE,"
                                   " CUSTOMERNAME COLLATE NOCASE, rowid LIMIT ?2");
        m_absenceList =
            m_raw->prepare("SELECT rowid, * FROM ab.ABSENCE WHERE TODATE BETWEEN ?1 AND 2994626 AND FROMDATE <= ?1"
                           " ORDER BY TODATE, rowid LIMIT ?2");
    }
    ~RawEngineDay() override
    {
        for (sqlite3_stmt* st :
             {m_saveNote, m_loadNote, m_addNote, m_tallyJobs, m_tallyAbsences, m_dayList, m_absenceList})
            sqlite3_finalize(st);
        m_raw.reset();
        QFile::remove(m_rawDayNotes);
    }

    void start(int day) override
    {
        sqlite3_bind_int(m_loadNote, 1, day);
        if (m_noteColumn < 0 || sqlite3_step(m_loadNote) != SQLITE_ROW)
            fail(QStringLiteral("the raw copy has no note for the day shown at start-up"));
        stored = typed = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_loadNote, m_noteColumn)));
        sqlite3_reset(m_loadNote);
        shown = day;
    }

    void change(int day) override
    {
        if (typed != stored) {
            sqlite3_bind_text(m_saveNote, 1, typed.constData(), int(typed.size()), SQLITE_STATIC);
            sqlite3_bind_int(m_saveNote, 2, shown);
            if (sqlite3_step(m_saveNote) != SQLITE_DONE)
                stepFailed();
            sqlite3_reset(m_saveNote);
        }
        sqlite3_bind_int(m_loadNote, 1, day);
        const int rc = sqlite3_step(m_loadNote);
        if (rc == SQLITE_ROW) {
            m_sink += touchRow(m_loadNote);
            stored = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_loadNote, m_noteColumn)));
        } else if (rc == SQLITE_DONE) {
            sqlite3_reset(m_loadNote);
            sqlite3_bind_int(m_addNote, 1, day);
            if (sqlite3_step(m_addNote) != SQLITE_DONE)
                stepFailed();
            sqlite3_reset(m_addNote);
            stored.clear();
        } else {
            stepFailed();
        }
        sqlite3_reset(m_loadNote);
        typed = stored;
        shown = day;
        dayReads(day);
    }

    Digest programNotes() override { return notesOf(m_dayNotes); }
    Digest rawNotes() override { return notesOf(m_rawDayNotes); }

    // The record store reads whole rows; the same tally with whole rows on the raw side too.
    void explain(const std::vector<int>& dates) override
    {
        auto readAll = [&](sqlite3_stmt* st) {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                m_sink += touchRow(st);
            if (rc != SQLITE_DONE)
                stepFailed();
            sqlite3_reset(st);
        };
        sqlite3_stmt* wholeJobs = m_raw->prepare("SELECT * FROM DIARY WHERE DATE = ?1 ORDER BY DATE, DEPOTTIME, rowid");
        QElapsedTimer timer;
        timer.start();
        for (int day : dates) {
            sqlite3_bind_int(wholeJobs, 1, day);
            readAll(wholeJobs);
        }
        const double wholeMs = timer.nsecsElapsed() / 1e6;
        sqlite3_finalize(wholeJobs);
        timer.start();
        for (int day : dates) {
            sqlite3_bind_int(m_tallyJobs, 1, day);
            readAll(m_tallyJobs);
        }
        const double slotsMs = timer.nsecsElapsed() / 1e6;
        std::printf("    raw tally read of one date's job-days: 8 columns %.2f ms, whole rows %.2f ms (%llx)\n",
                    slotsMs / double(dates.size()), wholeMs / double(dates.size()),
                    static_cast<unsigned long long>(m_sink));
    }

private:
    [[noreturn]] void stepFailed()
    {
        fail(QStringLiteral("raw: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_raw->db()))));
    }

    static QByteArray nameAt(sqlite3_stmt* st, int column)
    {
        return tallyName(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                         sqlite3_column_bytes(st, column));
    }

    // The lists show rows, not all their contents: both sides are compared on the rows shown.
    void readList(sqlite3_stmt* st, Digest& d)
    {
        d = {};
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            m_sink += touchRow(st, 1, sqlite3_column_count(st) - 1);
            d.add(sqlite3_column_int64(st, 0), 0);
        }
        if (rc != SQLITE_DONE)
            stepFailed();
        sqlite3_reset(st);
    }

    // What showing a day reads once its note is loaded: the tally and the first page of both lists.
    void dayReads(int day)
    {
        clearTally();
        int rc;
        sqlite3_bind_int(m_tallyJobs, 1, day);
        while ((rc = sqlite3_step(m_tallyJobs)) == SQLITE_ROW) {
            for (int pair = 0; pair < 3; ++pair)
                countSlots(nameAt(m_tallyJobs, 2 + 2 * pair), nameAt(m_tallyJobs, 3 + 2 * pair));
        }
        if (rc != SQLITE_DONE)
            stepFailed();
        sqlite3_reset(m_tallyJobs);
        sqlite3_bind_int(m_tallyAbsences, 1, day);
        while ((rc = sqlite3_step(m_tallyAbsences)) == SQLITE_ROW)
            countAbsence(nameAt(m_tallyAbsences, 0), sqlite3_column_int(m_tallyAbsences, 1), day);
        if (rc != SQLITE_DONE)
            stepFailed();
        sqlite3_reset(m_tallyAbsences);
        sqlite3_bind_int(m_dayList, 1, day);
        sqlite3_bind_int(m_dayList, 2, dayPage);
        readList(m_dayList, dayRows);
        sqlite3_bind_int(m_absenceList, 1, day);
        sqlite3_bind_int(m_absenceList, 2, absencePage);
        readList(m_absenceList, absenceRows);
    }

    static Digest notesOf(const QString& file)
    {
        RawDb notes(file, app::dayNoteTable().owner.toUtf8(), true);
        Digest d;
        sqlite3_stmt* st = notes.prepare("SELECT DATE, DATE, FULLYBOOKED, NOTE FROM DAYNOTE ORDER BY DATE");
        readRows(st, 3, d);
        sqlite3_finalize(st);
        return d;
    }

    const QString m_dayNotes;
    const QString m_rawDayNotes;
    std::unique_ptr<RawDb> m_raw;
    sqlite3_stmt* m_saveNote = nullptr;
    sqlite3_stmt* m_loadNote = nullptr;
    sqlite3_stmt* m_addNote = nullptr;
    sqlite3_stmt* m_tallyJobs = nullptr;
    sqlite3_stmt* m_tallyAbsences = nullptr;
    sqlite3_stmt* m_dayList = nullptr;
    sqlite3_stmt* m_absenceList = nullptr;
    int m_noteColumn = -1;
    quint64 m_sink = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    DayViewRun run;
    run.total = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    run.folder = useFolder(argc, argv, temp);
    run.repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    run.makeRaw = [&] { return std::make_unique<RawEngineDay>(run.folder); };
    return runDayView(run);
}
