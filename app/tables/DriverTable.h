#pragma once
// DRIVER: drivers and crew, and its aliases ALIAS_DRIVER, ALIAS_DRIVER_2, ALIAS_DRIVER_3 used
// by the driver lists of the job form and the crew-name picker.
#include "tables/FieldEnum.h"

#include "store/Schema.h"

#define HAL_DRIVER_FIELDS(X) X(Driver) X(CrewOnly) X(Archived) X(Comment)
#define HAL_DRIVER_KEYS(X)                                                                     \
    X(ByDriver) X(ByCrewOnlyDriver) X(ByArchivedDriver) X(ByArchivedCrewOnlyDriver)

namespace hal::app {

namespace DRI {
HAL_TABLE_INDICES(HAL_DRIVER_FIELDS, HAL_DRIVER_KEYS)
}

const store::TableDef& driverTable();
const store::TableDef& aliasDriverTable();   // ALIAS_DRIVER, prefix A_DRI
const store::TableDef& aliasDriver2Table();  // ALIAS_DRIVER_2, prefix A_DRI2
const store::TableDef& aliasDriver3Table();  // ALIAS_DRIVER_3, prefix A_DRI3

}  // namespace hal::app
