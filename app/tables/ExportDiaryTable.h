#pragma once
// XDIARY: the layout of the job export, a comma-separated file with every field as text.
// The identity fields come last; the audit fields are not exported.
#include "tables/FieldEnum.h"

#include "store/Schema.h"

#define HAL_XDIARY_FIELDS(X)                                                                   \
    X(Type) X(BoxRunType) X(Date) X(CustomerName) X(CustomerHomeNo) X(CustomerWorkNo)          \
    X(CustomerEmail) X(LoadingAddress) X(UnloadingAddress) X(Volume) X(Reference) X(Status)    \
    X(SpecialInstruction) X(Storage) HAL_TWENTY(X, Checkbox_, ) X(DepotTime) X(SiteTime)       \
    X(TruckRegNo1) X(TruckRegNo2) X(TruckRegNo3) X(Driver1) X(Driver2) X(Driver3)              \
    X(CrewNumber) X(CrewNames) X(DriverInformed) X(CrewInformed) X(DiaryID) X(BlockID)

namespace hal::app {

namespace XDIA {
HAL_TABLE_INDICES(HAL_XDIARY_FIELDS, HAL_NO_KEYS)
constexpr int checkbox(int n) { return Checkbox_01 + n - 1; }
}  // namespace XDIA

// The layout with no file name; exportDiaryTableFor gives one bound to a file.
const store::TableDef& exportDiaryTable();
// A copy naming the export file the user chose. The caller keeps it for as long as a table
// handle uses it.
store::TableDef exportDiaryTableFor(const QString& fileName);

}  // namespace hal::app
