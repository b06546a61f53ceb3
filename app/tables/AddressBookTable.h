#pragma once
// ADDRESSBK: saved addresses offered by the job form, in the user's own order.
#include "tables/FieldEnum.h"

#include "store/Schema.h"

#define HAL_ADDRESSBK_FIELDS(X) X(AddressBkID) X(SortOrder) X(Title) X(Address)
#define HAL_ADDRESSBK_KEYS(X) X(ByAddressBkID) X(BySortOrder) X(ByTitle)

namespace hal::app {

namespace ADR {
HAL_TABLE_INDICES(HAL_ADDRESSBK_FIELDS, HAL_ADDRESSBK_KEYS)
}

const store::TableDef& addressBookTable();

}  // namespace hal::app
