#pragma once
// The texts of the week view, from a job-day or a date: names and addresses on one line, the
// summary line, the block's tip, the week title and the column headers. Pure functions, so the
// window and its benchmark format alike.
#include <QString>

namespace hal::store {
class Record;
}

namespace hal::app {

// A multi-line text (name or address) on one line: lines 1 to 3 as typed, the rest of the text
// as line 4 with each control character a space, each line cut to 100 characters; the non-blank
// lines joined by ", ", leading blanks dropped.
QString flattenText(const QString& text);

// "Vol: 12, Trucks: 2, Crew: 3" and " [S]" for a storage job, from a DIARY record.
QString weekSummary(const store::Record& job);

// The tip over a job's block, from the whole DIARY record; at most 1000 characters.
QString weekTip(const store::Record& job);

// The Monday of the week (Monday to Sunday) that holds `day`.
int mondayOf(int day);
// "Monday 02 Mar 2026 - Sunday 08 Mar 2026" for the week starting on `monday`.
QString weekTitle(int monday);
// A column group's header: "Thursday 05/03".
QString weekDayHeader(int day);
// "Monday" ... "Sunday" by day number.
QString weekdayName(int day);

}  // namespace hal::app
