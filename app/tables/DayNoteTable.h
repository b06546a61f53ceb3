#pragma once
// DAYNOTE: a note per calendar day, kept in a memo outside the fixed record.
#include "tables/FieldEnum.h"

#include "store/Schema.h"

#define HAL_DAYNOTE_FIELDS(X) X(Date) X(FullyBooked) X(Note)
#define HAL_DAYNOTE_KEYS(X) X(ByDate)

namespace hal::app {

namespace DAY {
HAL_TABLE_INDICES(HAL_DAYNOTE_FIELDS, HAL_DAYNOTE_KEYS)
inline constexpr int NoteWidth = 10000;
}

const store::TableDef& dayNoteTable();

}  // namespace hal::app
