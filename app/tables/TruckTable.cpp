#include "tables/TruckTable.h"

#include "tables/TableBuilder.h"

namespace hal::app {

using namespace hal::store;
using detail::addKey;

// Builds the TRUCK description and its three aliases, each held in its own function-local static
// so it is built once and keeps a fixed address.
static TableDef buildTruck()
{
    TableDef def = detail::storedTable("TRUCK", "TRU", "DATA\\Truck.hdb");
    def.fields = {
        textField(QStringLiteral("TRU:TruckRegNo"), 20),
        textField(QStringLiteral("TRU:Comment"), 500),
        byteField(QStringLiteral("TRU:Archived")),
    };
    // Registration numbers are unique. The second key groups trucks by the archived flag, orders
    // them by registration number within each group and allows duplicates.
    addKey(def, "ByTruckRegNo", {{"TruckRegNo"}}, detail::Unique | detail::Primary);
    addKey(def, "ByArchivedRegNo", {{"Archived"}, {"TruckRegNo"}}, detail::Dup);
    return def;
}

const TableDef& truckTable()
{
    static TableDef def = buildTruck();
    return def;
}

const TableDef& aliasTruckTable()
{
    // Calling truckTable here makes sure the base exists before an alias is built from it.
    static TableDef def = aliasOf(truckTable(), QStringLiteral("ALIAS_TRUCK"), QStringLiteral("A_TRU"));
    return def;
}

const TableDef& aliasTruck2Table()
{
    static TableDef def =
        aliasOf(truckTable(), QStringLiteral("ALIAS_TRUCK_2"), QStringLiteral("A_TRU2"));
    return def;
}

const TableDef& aliasTruck3Table()
{
    static TableDef def =
        aliasOf(truckTable(), QStringLiteral("ALIAS_TRUCK_3"), QStringLiteral("A_TRU3"));
    return def;
}

}  // namespace hal::app
