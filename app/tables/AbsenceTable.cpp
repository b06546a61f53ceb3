/*
 * Describes the ABSENCE table once and hands out that description, and an alias of it, as
 * function-local statics built on first call. The field and key lists follow the order of
 * HAL_ABSENCE_FIELDS and HAL_ABSENCE_KEYS, because the ABS enum values are positions in them.
 */
#include "tables/AbsenceTable.h"

#include "tables/TableBuilder.h"

namespace hal::app {

using namespace hal::store;
using detail::addKey;

static TableDef buildAbsence()
{
    TableDef def = detail::storedTable("ABSENCE", "ABS", "DATA\\Absence.hdb");
    def.fields = {
        textField(QStringLiteral("ABS:Driver"), 20),
        dateField(QStringLiteral("ABS:FromDate")),
        dateField(QStringLiteral("ABS:ToDate")),
        textField(QStringLiteral("ABS:Reason"), 20),
        textField(QStringLiteral("ABS:Comment"), 200),
    };
    // One absence per driver may start on a given day.
    addKey(def, "ByDriverFromDate", {{"Driver"}, {"FromDate"}}, detail::Unique | detail::Primary);
    addKey(def, "ByFromDate", {{"FromDate"}}, detail::Dup);
    addKey(def, "ByToDate", {{"ToDate"}}, detail::Dup);
    addKey(def, "ByFromToDate", {{"FromDate"}, {"ToDate"}}, detail::Dup);
    return def;
}

const TableDef& absenceTable()
{
    static TableDef def = buildAbsence();
    return def;
}

const TableDef& aliasAbsenceTable()
{
    // Calling absenceTable() here means the alias is always made from the finished ABSENCE
    // description, whichever accessor runs first.
    static TableDef def =
        aliasOf(absenceTable(), QStringLiteral("ALIAS_ABSENCE"), QStringLiteral("A_ABS"));
    return def;
}

}  // namespace hal::app
