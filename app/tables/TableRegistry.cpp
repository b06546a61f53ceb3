/*
 * Gathers every table description into two lists, each built on first use. storedTables pairs each
 * stored table or alias with its base, layout version, earlier-release file and priming function,
 * and allTables appends the memory, export and text-file layouts. The look-ups scan these lists in
 * order and return the first match, and primeRecord uses findStoredTable to run the priming
 * function of a record's table.
 */
#include "tables/TableRegistry.h"

#include "tables/AbsenceTable.h"
#include "tables/ActivityTable.h"
#include "tables/AddressBookTable.h"
#include "tables/ArchiveTable.h"
#include "tables/DayNoteTable.h"
#include "tables/DiaryTable.h"
#include "tables/DriverTable.h"
#include "tables/ExportDiaryTable.h"
#include "tables/OptionsTable.h"
#include "tables/TextFileTable.h"
#include "tables/TruckTable.h"
#include "tables/WeekViewTable.h"

namespace hal::app {

using store::TableDef;

const std::vector<StoredTable>& storedTables()
{
    // Built once on the first call; calling each description function here also builds that
    // description if it has not been built yet.
    static const std::vector<StoredTable> tables = [] {
        const TableDef* diary = &diaryTable();
        const TableDef* truck = &truckTable();
        const TableDef* driver = &driverTable();
        const TableDef* absence = &absenceTable();
        return std::vector<StoredTable>{
            {diary, diary, 14, QStringLiteral("DATA\\DIARY.TPS\\!DIARY"), primeDiary},
            {&aliasDiaryTable(), diary, 14, {}, primeDiary},
            {&aliasDiary2Table(), diary, 14, {}, primeDiary},
            {&archiveTable(), &archiveTable(), 16, QStringLiteral("DATA\\ARCHIVE.TPS"), primeArchive},
            {truck, truck, 3, QStringLiteral("DATA\\TRUCK.TPS"), nullptr},
            {&aliasTruckTable(), truck, 3, {}, nullptr},
            {&aliasTruck2Table(), truck, 3, {}, nullptr},
            {&aliasTruck3Table(), truck, 3, {}, nullptr},
            {driver, driver, 4, QStringLiteral("DATA\\DRIVER.TPS"), nullptr},
            {&aliasDriverTable(), driver, 4, {}, nullptr},
            {&aliasDriver2Table(), driver, 4, {}, nullptr},
            {&aliasDriver3Table(), driver, 4, {}, nullptr},
            {absence, absence, 4, QStringLiteral("DATA\\ABSENCE.TPS"), nullptr},
            {&aliasAbsenceTable(), absence, 4, {}, nullptr},
            {&dayNoteTable(), &dayNoteTable(), 4, QStringLiteral("DATA\\DAYNOTE.TPS"), nullptr},
            {&addressBookTable(), &addressBookTable(), 1, {}, primeAddressBook},
            {&optionsTable(), &optionsTable(), 12, QStringLiteral("DATA\\OPTIONS.TPS"), nullptr},
            {&activityTable(), &activityTable(), 2, {}, nullptr},
        };
    }();
    return tables;
}

const std::vector<const TableDef*>& allTables()
{
    // The stored descriptions come first, so when a name or prefix clashes, the look-ups return
    // the stored one.
    static const std::vector<const TableDef*> tables = [] {
        std::vector<const TableDef*> all;
        for (const StoredTable& t : storedTables())
            all.push_back(t.def);
        all.push_back(&weekViewTable());
        all.push_back(&exportDiaryTable());
        all.push_back(&textFileTable());
        return all;
    }();
    return tables;
}

const TableDef* findTable(QStringView name)
{
    for (const TableDef* def : allTables()) {
        if (def->name.compare(name, Qt::CaseInsensitive) == 0)
            return def;
    }
    return nullptr;
}

const TableDef* findTableByPrefix(QStringView prefix)
{
    for (const TableDef* def : allTables()) {
        if (def->prefix.compare(prefix, Qt::CaseInsensitive) == 0)
            return def;
    }
    return nullptr;
}

const StoredTable* findStoredTable(const TableDef& def)
{
    // Matching by address comes first, which tells aliases apart even though they share a base.
    for (const StoredTable& t : storedTables()) {
        if (t.def == &def)
            return &t;
    }
    // A copy of a description (a caller's own TableDef) is known by its name.
    for (const StoredTable& t : storedTables()) {
        if (t.def->name.compare(def.name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

void primeRecord(store::Record& rec)
{
    // A record that is not tied to a description has nothing to prime.
    if (!rec.def())
        return;
    const StoredTable* t = findStoredTable(*rec.def());
    // Tables unknown to the registry, or without priming values, leave the record untouched.
    if (t && t->prime)
        t->prime(rec);
}

}  // namespace hal::app
