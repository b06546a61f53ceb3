/*
 * Describes DAYNOTE, with one row per date under the unique DAY:Date key and the note in a memo
 * field of width DAY::NoteWidth. The description is a function-local static built once.
 */
#include "tables/DayNoteTable.h"

#include "tables/TableBuilder.h"

namespace hal::app {

using namespace hal::store;

static TableDef buildDayNote()
{
    TableDef def = detail::storedTable("DAYNOTE", "DAY", "DATA\\DayNote.hdb");
    def.fields = {
        dateField(QStringLiteral("DAY:Date")),
        byteField(QStringLiteral("DAY:FullyBooked")),
        memoField(QStringLiteral("DAY:Note"), DAY::NoteWidth),
    };
    detail::addKey(def, "ByDate", {{"Date"}},
                   detail::Unique | detail::Primary | detail::CaseSensitive);
    return def;
}

const TableDef& dayNoteTable()
{
    static TableDef def = buildDayNote();
    return def;
}

}  // namespace hal::app
