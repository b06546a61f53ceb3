/*
 * Gives the shared resource form its truck layout: the truck table keyed by registration number,
 * an archive flag, the comment field and the removal question.
 */
#include "resources/UpdateTRUCK.h"

#include "tables/Tables.h"

namespace hal::app {

UpdateTRUCK::UpdateTRUCK(DiaryData& data, QWidget* parent) : ResourceForm(data, layout(), parent) {}

const ResourceFormLayout& UpdateTRUCK::layout()
{
    // Trucks have no crew-only flag, so that field is -1 with an empty label; the layout is built
    // once, on the first call, and shared.
    static const ResourceFormLayout l{
        QStringLiteral("UpdateTRUCK"),
        QStringLiteral("Truck Details"),
        &truckTable(),
        TRU::TruckRegNo,
        QStringLiteral("Truck Reg No:"),
        TRU::Archived,
        QStringLiteral("Hide from truck list"),
        -1,
        QString(),
        TRU::Comment,
        QStringLiteral("Remove Truck"),
        QStringLiteral("Do you really want to permanently delete this truck,|or simply mark it as \"Archived\"?||"
                       "NB: Deleted trucks will no longer be visible in past jobs."),
        TRU::ByTruckRegNo,
    };
    return l;
}

}  // namespace hal::app
