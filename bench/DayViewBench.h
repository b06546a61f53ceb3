#pragma once
// The main diary window changing its day against raw statements doing the same reads and
// writes, whatever stores the data: the window's side, the comparison of what both sides show,
// and the day tally that both sides count alike. Each engine brings its own raw side.
#include "BenchSupport.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace hal::bench {

// The raw side of a change of day, and what it has shown.
class RawDayView {
public:
    virtual ~RawDayView() = default;

    // Loads the note of the day the window shows at start-up.
    virtual void start(int day) = 0;
    // As the window: the note typed on the day shown is saved when it differs from the stored
    // one; the day's note is loaded, or made when the day has none; then the day's reads.
    virtual void change(int day) = 0;
    // The notes of the program's DAYNOTE and of the raw side's own copy, in date order.
    virtual Digest programNotes() = 0;
    virtual Digest rawNotes() = 0;
    // Further figures, after the reads-only pass over `dates`.
    virtual void explain(const std::vector<int>& dates) { (void)dates; }

    struct Tally {
        int count = 0;
        bool absent = false;
        bool booked = false;
    };
    // Rows of the lists' first pages, as the window sized them.
    int dayPage = 0;
    int absencePage = 0;
    // What is shown: the day, its note as loaded and as typed since, the tally, the lists' rows.
    int shown = 0;
    QByteArray stored;
    QByteArray typed;
    std::map<QByteArray, Tally> drivers;
    std::map<QByteArray, int> trucks;
    Digest dayRows;
    Digest absenceRows;

protected:
    void clearTally();
    // One of a job-day's three driver-and-truck pairs.
    void countSlots(const QByteArray& driver, const QByteArray& truck);
    // An absence read in TODATE order from `day` on; only one begun by then counts.
    void countAbsence(const QByteArray& driver, int fromDate, int day);
};

// Names as the tally compares them: letter case counts, trailing blanks do not.
QByteArray tallyName(const char* text, int bytes);

struct DayViewRun {
    int total = 1000000;  // job-days the diary holds, built through the store when missing
    QString folder;       // the data folder, already current
    int repeats = 1;      // unmeasured passes of the reads before the measured one (profiling)
    // Makes the raw side once the window has started (its note for the day shown exists).
    std::function<std::unique_ptr<RawDayView>()> makeRaw;
};

// Builds the diary when needed, starts the main window with a scripted login and measures it
// against the raw side; returns the program's exit status.
int runDayView(const DayViewRun& run);

}  // namespace hal::bench
