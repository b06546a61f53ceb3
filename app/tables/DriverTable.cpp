/*
 * Describes DRIVER and three aliases of it, each a function-local static built on first call. The
 * alias accessors call driverTable(), so the base description always exists first. Field and key
 * order follow HAL_DRIVER_FIELDS and HAL_DRIVER_KEYS, whose enum values index them.
 */
#include "tables/DriverTable.h"

#include "tables/TableBuilder.h"

namespace hal::app {

using namespace hal::store;
using detail::addKey;

static TableDef buildDriver()
{
    TableDef def = detail::storedTable("DRIVER", "DRI", "DATA\\Driver.hdb");
    def.fields = {
        textField(QStringLiteral("DRI:Driver"), 20),
        byteField(QStringLiteral("DRI:CrewOnly")),
        byteField(QStringLiteral("DRI:Archived")),
        textField(QStringLiteral("DRI:Comment"), 500),
    };
    // DRI:Driver is the unique primary key. The other keys start with the CrewOnly or Archived
    // flags and end with the name, so a list limited by those flags still comes out in name order.
    addKey(def, "ByDriver", {{"Driver"}}, detail::Unique | detail::Primary);
    addKey(def, "ByCrewOnlyDriver", {{"CrewOnly"}, {"Driver"}}, detail::Dup);
    addKey(def, "ByArchivedDriver", {{"Archived"}, {"Driver"}}, detail::Dup);
    addKey(def, "ByArchivedCrewOnlyDriver", {{"Archived"}, {"CrewOnly"}, {"Driver"}}, detail::Dup);
    return def;
}

const TableDef& driverTable()
{
    static TableDef def = buildDriver();
    return def;
}

const TableDef& aliasDriverTable()
{
    static TableDef def =
        aliasOf(driverTable(), QStringLiteral("ALIAS_DRIVER"), QStringLiteral("A_DRI"));
    return def;
}

const TableDef& aliasDriver2Table()
{
    static TableDef def =
        aliasOf(driverTable(), QStringLiteral("ALIAS_DRIVER_2"), QStringLiteral("A_DRI2"));
    return def;
}

const TableDef& aliasDriver3Table()
{
    static TableDef def =
        aliasOf(driverTable(), QStringLiteral("ALIAS_DRIVER_3"), QStringLiteral("A_DRI3"));
    return def;
}

}  // namespace hal::app
