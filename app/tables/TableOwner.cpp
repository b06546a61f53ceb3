/*
 * Supplies the owner password from the machine setting and pushes a freshly read value into every
 * registered stored table and alias description.
 */
#include "tables/TableOwner.h"

#include "tables/TableBuilder.h"
#include "tables/TableRegistry.h"

#include "platform/MachineSettings.h"

namespace hal::app {

QString tableOwnerSettingName() { return QStringLiteral("TableOwner"); }

QString tableOwner()
{
    return platform::MachineSettings::read(tableOwnerSettingName(), QStringLiteral("Fenn4q27&"));
}

void applyTableOwner()
{
    const QString owner = tableOwner();
    for (const StoredTable& t : storedTables())
        detail::setOwner(*t.def, owner);
}

}  // namespace hal::app
