/*
 * Truck list window: a ResourceList over the truck table ordered by registration, whose buttons
 * open UpdateTRUCK and whose rows carry a tip listing each truck's next bookings.
 */
#include "resources/BrowseTRUCK.h"

#include "resources/UpdateTRUCK.h"
#include "tables/Tables.h"

namespace hal::app {

BrowseTRUCK::BrowseTRUCK(DiaryData& data, QWidget* parent) : ResourceList(data, layout(), parent)
{
    callForm = [this, &data](ui::Request) { return UpdateTRUCK::call(data, this); };
}

const ResourceListLayout& BrowseTRUCK::layout()
{
    // The archived filter is the same as the driver list's, and there is no crew column (-1).
    // DIA::ByTruckDateTime gives each row a tip of that truck's bookings from today.
    static const ResourceListLayout l{
        QStringLiteral("BrowseTRUCK"),
        QStringLiteral("Trucks"),
        &truckTable(),
        TRU::ByTruckRegNo,
        QStringLiteral("ByTruckRegNo"),
        QStringLiteral("(TRU:Archived=0 OR LOC:IncludeArchived=1)"),
        TRU::Archived,
        {QStringLiteral("Truck Reg No"), QStringLiteral("Comment")},
        {TRU::TruckRegNo, TRU::Comment},
        -1,
        QStringLiteral("Truck List"),
        DIA::ByTruckDateTime,
    };
    return l;
}

ui::Response BrowseTRUCK::call(DiaryData& data, QWidget* parent)
{
    BrowseTRUCK window(data, parent);
    return window.run();
}

}  // namespace hal::app
