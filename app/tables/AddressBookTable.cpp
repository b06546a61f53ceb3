#include "tables/AddressBookTable.h"

#include "tables/TableBuilder.h"

namespace hal::app {

using namespace hal::store;
using detail::addKey;

static TableDef buildAddressBook()
{
    TableDef def = detail::storedTable("ADDRESSBK", "ADR", "DATA\\AddressBk.hdb");
    def.fields = {
        longField(QStringLiteral("ADR:AddressBkID")),
        longField(QStringLiteral("ADR:SortOrder")),
        textField(QStringLiteral("ADR:Title"), 20),
        textField(QStringLiteral("ADR:Address"), 400),
    };
    addKey(def, "ByAddressBkID", {{"AddressBkID"}},
           detail::Unique | detail::Primary | detail::AutoNumber);
    addKey(def, "BySortOrder", {{"SortOrder"}}, detail::Unique);
    addKey(def, "ByTitle", {{"Title"}}, detail::Dup);
    return def;
}

const TableDef& addressBookTable()
{
    static TableDef def = buildAddressBook();
    return def;
}

}  // namespace hal::app
