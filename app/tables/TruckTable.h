#pragma once
// TRUCK: the fleet, and its aliases ALIAS_TRUCK, ALIAS_TRUCK_2, ALIAS_TRUCK_3 used by the
// three truck lists of the job form.
#include "tables/FieldEnum.h"

#include "store/Schema.h"

#define HAL_TRUCK_FIELDS(X) X(TruckRegNo) X(Comment) X(Archived)
#define HAL_TRUCK_KEYS(X) X(ByTruckRegNo) X(ByArchivedRegNo)

namespace hal::app {

namespace TRU {
HAL_TABLE_INDICES(HAL_TRUCK_FIELDS, HAL_TRUCK_KEYS)
}

const store::TableDef& truckTable();
const store::TableDef& aliasTruckTable();   // ALIAS_TRUCK, prefix A_TRU
const store::TableDef& aliasTruck2Table();  // ALIAS_TRUCK_2, prefix A_TRU2
const store::TableDef& aliasTruck3Table();  // ALIAS_TRUCK_3, prefix A_TRU3

}  // namespace hal::app
