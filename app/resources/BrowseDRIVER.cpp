/*
 * Crew/driver list window: a ResourceList over the driver table in name order, whose buttons open
 * UpdateDRIVER and whose rows carry a tip listing the person's next bookings.
 */
#include "resources/BrowseDRIVER.h"

#include "resources/UpdateDRIVER.h"
#include "tables/Tables.h"

namespace hal::app {

BrowseDRIVER::BrowseDRIVER(DiaryData& data, QWidget* parent) : ResourceList(data, layout(), parent)
{
    // Every button, whatever the request, opens the driver form through UpdateDRIVER::call.
    callForm = [this, &data](ui::Request) { return UpdateDRIVER::call(data, this); };
}

const ResourceListLayout& BrowseDRIVER::layout()
{
    // The filter admits archived people only while LOC:IncludeArchived is 1, which the Show Hidden
    // box sets. CrewOnly shows as a mark rather than a number, and DIA::ByDriverDateTime lets each
    // row look up that person's jobs from today.
    static const ResourceListLayout l{
        QStringLiteral("BrowseDRIVER"),
        QStringLiteral("Crew/Drivers"),
        &driverTable(),
        DRI::ByDriver,
        QStringLiteral("ByName"),
        QStringLiteral("(DRI:Archived=0 OR LOC:IncludeArchived=1)"),
        DRI::Archived,
        {QStringLiteral("Name"), QStringLiteral("Crew"), QStringLiteral("Comment")},
        {DRI::Driver, DRI::CrewOnly, DRI::Comment},
        DRI::CrewOnly,
        QStringLiteral("Driver List"),
        DIA::ByDriverDateTime,
    };
    return l;
}

ui::Response BrowseDRIVER::call(DiaryData& data, QWidget* parent)
{
    BrowseDRIVER window(data, parent);
    return window.run();
}

}  // namespace hal::app
