#pragma once
// DIARY: one record per job per day. A job over several days is several records sharing
// DIA:BlockID. Also its two aliases, ALIAS_DIARY (A_DIA) and ALIAS_DIARY_2 (A_DIA2), which
// share the field and key indices below.
#include "tables/FieldEnum.h"

#include "store/Record.h"
#include "store/Schema.h"

#define HAL_DIARY_FIELDS(X)                                                                    \
    X(DiaryID) X(BlockID) X(Type) X(BoxRunType) X(Date) X(CustomerName) X(CustomerHomeNo)      \
    X(CustomerWorkNo) X(CustomerEmail) X(LoadingAddress) X(UnloadingAddress) X(Volume)         \
    X(Reference) X(Status) X(SpecialInstruction) X(Storage) HAL_TWENTY(X, Checkbox_, )         \
    X(DepotTime) X(SiteTime) X(TruckRegNo1) X(TruckRegNo2) X(TruckRegNo3) X(Driver1)           \
    X(Driver2) X(Driver3) X(CrewNumber) X(CrewNames) X(DriverInformed) X(CrewInformed)         \
    X(DateCreated) X(TimeCreated) X(UserCreated) X(DateLastAmended) X(TimeLastAmended)         \
    X(UserLastAmended)

// The keys after the primary one; ARCHIVE has the same under its own names.
#define HAL_DIARY_SECONDARY_KEYS(X)                                                            \
    X(ByBlockIDDate) X(ByDateTime) X(ByDateCusName) X(ByDateTypeCusName) X(ByDateTimeCreated)  \
    X(ByTypeDateTime) X(ByTypeDateCusName) X(ByDateTimeAmended) X(ByTruckDateTime)             \
    X(ByDriverDateTime)

#define HAL_DIARY_KEYS(X) X(ByDiaryID) HAL_DIARY_SECONDARY_KEYS(X)

namespace hal::app {

namespace DIA {
HAL_TABLE_INDICES(HAL_DIARY_FIELDS, HAL_DIARY_KEYS)
// Tick box n (1 ... 20).
constexpr int checkbox(int n) { return Checkbox_01 + n - 1; }
constexpr int truckRegNo(int n) { return TruckRegNo1 + n - 1; }  // n = 1 ... 3
constexpr int driver(int n) { return Driver1 + n - 1; }          // n = 1 ... 3
}  // namespace DIA

const store::TableDef& diaryTable();
const store::TableDef& aliasDiaryTable();   // ALIAS_DIARY, prefix A_DIA
const store::TableDef& aliasDiary2Table();  // ALIAS_DIARY_2, prefix A_DIA2

// Values of a new job-day (also for the aliases): no date, created today and now by nobody
// yet. The caller clears the buffer first unless it keeps it; DIA:DiaryID is numbered by the
// data layer when the record is added.
void primeDiary(store::Record& rec);

namespace detail {
// Shared with ARCHIVE, which repeats the job-day layout and its secondary keys.
void appendDiaryFields(store::TableDef& def);
void addDiarySecondaryKeys(store::TableDef& def);
}  // namespace detail

}  // namespace hal::app
