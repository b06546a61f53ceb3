#pragma once
// WeekView: one row of the week grid in memory, seven day columns of six fields each.
// Private to the thread that opens it; rebuilt for every week shown.
#include "tables/FieldEnum.h"

#include "store/Schema.h"

#define HAL_WEEKVIEW_DAY(X, n)                                                                 \
    X(Day##n##_ID) X(Day##n##Type) X(Day##n##A) X(Day##n##B) X(Day##n##B2) X(Day##n##C)
#define HAL_WEEKVIEW_FIELDS(X)                                                                 \
    HAL_WEEKVIEW_DAY(X, 1) HAL_WEEKVIEW_DAY(X, 2) HAL_WEEKVIEW_DAY(X, 3) HAL_WEEKVIEW_DAY(X, 4) \
    HAL_WEEKVIEW_DAY(X, 5) HAL_WEEKVIEW_DAY(X, 6) HAL_WEEKVIEW_DAY(X, 7)

namespace hal::app {

namespace WKV {
HAL_TABLE_INDICES(HAL_WEEKVIEW_FIELDS, HAL_NO_KEYS)

// The six fields of one day's cell, in their order within the day.
enum CellPart : int { PartID, PartType, PartA, PartB, PartB2, PartC, PartCount };
// Field of `part` for day `day` (1 = Monday ... 7 = Sunday of the week shown).
constexpr int cellField(int day, int part) { return (day - 1) * PartCount + part; }
}  // namespace WKV

const store::TableDef& weekViewTable();

}  // namespace hal::app
