/*
 * Describes ADDRESSBK as a function-local static built once, and supplies the passing sort order
 * that a new address starts with.
 */
#include "tables/AddressBookTable.h"

#include "tables/TableBuilder.h"

#include <QRandomGenerator>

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

void primeAddressBook(store::Record& rec)
{
    // bounded(1 << 30) draws from 0 to 1073741823, so the result lies between -1 and -1073741824
    // and is always negative; a draw of 41 gives -42. The value is widened to qint64 before the
    // subtraction.
    rec.setNum(ADR::SortOrder, -1 - qint64(QRandomGenerator::global()->bounded(1 << 30)));
}

}  // namespace hal::app
