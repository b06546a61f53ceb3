#include "data/UpgradeRegistration.h"

#include "data/DataUpgrade.h"
#include "tables/EarlierNames.h"
#include "tables/TableRegistry.h"

namespace hal::app {

void registerDataUpgrade(data::DataUpgrade& upgrade)
{
    for (const StoredTable& t : storedTables()) {
        upgrade.registerTable(t.def->prefix, t.def->name, t.structureVersion);
        // An alias shares its base table's file, so whichever of them opens first must be
        // able to take the earlier release's data over.
        const StoredTable* base = findStoredTable(*t.base);
        const QString earlier = base ? base->earlierOpenName : t.earlierOpenName;
        if (!earlier.isEmpty())
            upgrade.registerEarlierFile(t.def->name, earlier, QString());
    }
    for (const EarlierFieldName& e : earlierFieldNames())
        upgrade.registerEarlierFieldName(e.table->name, e.table->fields[size_t(e.field)].name, e.earlierName);
    for (const NewFieldValue& v : newFieldStartValues())
        upgrade.registerNewFieldValue(v.table->name, v.table->fields[size_t(v.field)].name, v.value);
}

}  // namespace hal::app
