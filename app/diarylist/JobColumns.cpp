/*
 * Builds, on the first call, the list of job-day columns that the diary list reads in order: each
 * entry pairs a DIARY field number with the caption shown over its column. A column's position on
 * screen is its position in this vector, so order matters wherever a caller matches other
 * per-column data by index.
 */
#include "diarylist/JobColumns.h"

#include "tables/DiaryTable.h"

namespace hal::app {

const std::vector<JobColumn>& jobColumns()
{
    // The function-local static is built once and returned by reference on every call. ListDIARY
    // matches its twenty designed widths to these entries by position, so adding, removing or
    // reordering an entry shifts every width after it.
    static const std::vector<JobColumn> columns = {
        {DIA::Type, QStringLiteral("Type")},
        {DIA::BoxRunType, QStringLiteral("Box Run Type")},
        {DIA::Date, QStringLiteral("Date")},
        {DIA::CustomerName, QStringLiteral("Customer Name")},
        {DIA::CustomerHomeNo, QStringLiteral("Customer Home No")},
        {DIA::CustomerWorkNo, QStringLiteral("Customer Work No")},
        {DIA::CustomerEmail, QStringLiteral("Customer Email")},
        {DIA::LoadingAddress, QStringLiteral("Loading Address")},
        {DIA::UnloadingAddress, QStringLiteral("Unloading Address")},
        {DIA::Volume, QStringLiteral("Volume")},
        {DIA::Reference, QStringLiteral("Reference")},
        {DIA::Status, QStringLiteral("Status")},
        {DIA::DepotTime, QStringLiteral("Depot")},
        {DIA::SiteTime, QStringLiteral("Site")},
        {DIA::TruckRegNo1, QStringLiteral("Truck 1")},
        {DIA::TruckRegNo2, QStringLiteral("Truck 2")},
        {DIA::TruckRegNo3, QStringLiteral("Truck 3")},
        {DIA::Driver1, QStringLiteral("Driver 1")},
        {DIA::Driver2, QStringLiteral("Driver 2")},
        {DIA::Driver3, QStringLiteral("Driver 3")},
    };
    return columns;
}

}  // namespace hal::app
