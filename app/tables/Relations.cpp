/*
 * Lists the three parent and child relations among the stored base tables, built once into a
 * function-local static on the first call.
 */
#include "tables/Relations.h"

#include "tables/AbsenceTable.h"
#include "tables/DiaryTable.h"
#include "tables/DriverTable.h"
#include "tables/TruckTable.h"

namespace hal::app {

const std::vector<TableRelation>& tableRelations()
{
    // A driver's absences follow a rename and a delete. Diary jobs follow a rename of their first
    // driver or truck, but a driver or truck that still has jobs cannot be deleted.
    static const std::vector<TableRelation> relations = {
        {&driverTable(), &absenceTable(), DRI::ByDriver, ABS::ByDriverFromDate,
         {{DRI::Driver, ABS::Driver}}, RelationRule::Cascade, RelationRule::Cascade},
        {&driverTable(), &diaryTable(), DRI::ByDriver, DIA::ByDriverDateTime,
         {{DRI::Driver, DIA::Driver1}}, RelationRule::Cascade, RelationRule::Restrict},
        {&truckTable(), &diaryTable(), TRU::ByTruckRegNo, DIA::ByTruckDateTime,
         {{TRU::TruckRegNo, DIA::TruckRegNo1}}, RelationRule::Cascade, RelationRule::Restrict},
    };
    return relations;
}

}  // namespace hal::app
