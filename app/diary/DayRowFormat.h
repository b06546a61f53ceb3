#pragma once
// How a job-day and an absence read in the main window's two lists: each column's text and
// colours, from the record, the day's clash marks and the options. Pure functions of their
// arguments, so every rule is tested without a window or a table.
#include "diary/ClashChecks.h"
#include "ui/PagedList.h"

#include <QString>
#include <QStringList>
#include <array>

namespace hal::store {
class Record;
}

namespace hal::app {

struct Globals;

// Columns of the day list. The twenty tick boxes are drawn in one column as four rows of five
// cells; each cell's caption and colours come from one of twenty hidden columns from
// FirstTickBox, in the order the grid shows them.
enum DayColumn {
    ColType, ColCustomer, ColPhone, ColLoading, ColUnloading, ColVolume, ColStorage, ColReference,
    ColInstruction, ColTickBoxes, FirstTickBox, ColDepotSite = FirstTickBox + 20, ColTruck1, ColTruck2, ColTruck3,
    ColDriver1, ColDriver2, ColDriver3, ColDriversInformed, ColCrewInformed, ColCrew, ColumnCount
};

// Box numbers in the order of the tick-box cells (four rows of five).
const std::array<int, 20>& tickBoxOrder();

// The day list's captions, and the names its columns have in column layouts.
QStringList dayListHeaders();
QStringList dayListColumnNames();

// The tick boxes as OPTIONS describes them, by box number - 1.
struct TickBoxOptions {
    std::array<QString, 20> shortText;
    std::array<bool, 20> required{};
};

// A job-day of DIARY (or an alias) as a row of the day list.
void formatDayRow(ui::ListRow& row, const store::Record& job, const JobClashMarks& marks, const Globals& globals,
                  const TickBoxOptions& ticks);
// An absence of ABSENCE as a row of the absence list; `timesCounted` is the driver's count in
// the day's tally (booked as well as absent: more than one).
void formatAbsenceRow(ui::ListRow& row, const store::Record& absence, int timesCounted);

// The colour of a job type's cell: the three built-in types and the three user types; -1 for
// any other type.
int typeColour(const QString& type, const Globals& globals);

// The first `count` lines of a multi-line text, each cut to `width` characters.
QString firstLines(const QString& text, int count, int width);
// The date box's text: "Monday 2 Mar 2026".
QString dayCaption(int day);

}  // namespace hal::app
