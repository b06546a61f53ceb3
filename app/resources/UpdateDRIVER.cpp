/*
 * Gives the shared resource form its driver layout: the driver table, the name field, the archive
 * and crew-only flags with their labels, the comment field, the removal question and the key that
 * finds a person by name.
 */
#include "resources/UpdateDRIVER.h"

#include "tables/Tables.h"

namespace hal::app {

UpdateDRIVER::UpdateDRIVER(DiaryData& data, QWidget* parent) : ResourceForm(data, layout(), parent) {}

const ResourceFormLayout& UpdateDRIVER::layout()
{
    // A function-local static, built on the first call and shared by every driver form; the values
    // fill ResourceFormLayout's members in the order they are declared.
    static const ResourceFormLayout l{
        QStringLiteral("UpdateDRIVER"),
        QStringLiteral("Crew/Driver Details"),
        &driverTable(),
        DRI::Driver,
        QStringLiteral("Name:"),
        DRI::Archived,
        QStringLiteral("Hide from driver && crew list"),
        DRI::CrewOnly,
        QStringLiteral("Crew Only (hide from driver list)"),
        DRI::Comment,
        QStringLiteral("Remove Driver"),
        QStringLiteral("Do you really want to permanently delete this driver,|or simply mark them as \"Archived\"?||"
                       "NB: Deleted drivers will no longer be visible in past jobs."),
        DRI::ByDriver,
    };
    return l;
}

}  // namespace hal::app
