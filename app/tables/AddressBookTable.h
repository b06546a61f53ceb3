#pragma once
// ADDRESSBK: saved addresses offered by the job form, in the user's own order.
#include "tables/FieldEnum.h"

#include "store/Record.h"
#include "store/Schema.h"

#define HAL_ADDRESSBK_FIELDS(X) X(AddressBkID) X(SortOrder) X(Title) X(Address)
#define HAL_ADDRESSBK_KEYS(X) X(ByAddressBkID) X(BySortOrder) X(ByTitle)

namespace hal::app {

namespace ADR {
HAL_TABLE_INDICES(HAL_ADDRESSBK_FIELDS, HAL_ADDRESSBK_KEYS)
}

const store::TableDef& addressBookTable();

// A new address is stored the moment its form opens, before its number is known, and the sort
// order is unique: it gets a passing negative sort order, so that two stations adding at once,
// or an address left half-made, do not block each other. Saving gives it its place.
void primeAddressBook(store::Record& rec);

}  // namespace hal::app
