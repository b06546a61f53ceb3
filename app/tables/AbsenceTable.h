#pragma once
// ABSENCE: drivers' absences, and its alias ALIAS_ABSENCE used by the clash checks.
#include "tables/FieldEnum.h"

#include "store/Schema.h"

#define HAL_ABSENCE_FIELDS(X) X(Driver) X(FromDate) X(ToDate) X(Reason) X(Comment)
#define HAL_ABSENCE_KEYS(X) X(ByDriverFromDate) X(ByFromDate) X(ByToDate) X(ByFromToDate)

namespace hal::app {

namespace ABS {
HAL_TABLE_INDICES(HAL_ABSENCE_FIELDS, HAL_ABSENCE_KEYS)
}

const store::TableDef& absenceTable();
const store::TableDef& aliasAbsenceTable();  // ALIAS_ABSENCE, prefix A_ABS

}  // namespace hal::app
