/*
 * Builds the ACTIVITY table description on first call and returns that same static afterwards. Its
 * fields and keys follow HAL_ACTIVITY_FIELDS and HAL_ACTIVITY_KEYS, whose enum values index them.
 */
#include "tables/ActivityTable.h"

#include "tables/TableBuilder.h"

namespace hal::app {

using namespace hal::store;
using detail::addKey;

static TableDef buildActivity()
{
    TableDef def = detail::storedTable("ACTIVITY", "ACT", "DATA\\Activity.hdb");
    def.fields = {
        longField(QStringLiteral("ACT:ActivityID")),
        textField(QStringLiteral("ACT:UserGUID"), 50),
        textField(QStringLiteral("ACT:UserName"), 20),
        dateField(QStringLiteral("ACT:LoginDate")),
        timeField(QStringLiteral("ACT:LoginTime")),
        dateField(QStringLiteral("ACT:LogoutDate")),
        timeField(QStringLiteral("ACT:LogoutTime")),
    };
    addKey(def, "ByActivityID", {{"ActivityID"}},
           detail::Unique | detail::Primary | detail::AutoNumber);
    // A unique key on the GUID allows at most one row per identity.
    addKey(def, "ByUserGUID", {{"UserGUID"}}, detail::Unique);
    // Lists a user's rows in login date, then login time order.
    addKey(def, "ByUsernameDT", {{"UserName"}, {"LoginDate"}, {"LoginTime"}}, detail::Dup);
    return def;
}

const TableDef& activityTable()
{
    static TableDef def = buildActivity();
    return def;
}

}  // namespace hal::app
