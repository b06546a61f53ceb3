/*
 * Builds one table manager and one relation manager per registered table and alias, then registers
 * each relation from both sides. This is done in three passes. The table managers come first,
 * since relation managers wrap them and the diary ones also need ARCHIVE's manager. The relation
 * managers come next. The relations come last, as they look up other entries' relation managers,
 * which must all exist by then. Lookups match the description's address first, then its name
 * ignoring case.
 */
#include "data/DiaryData.h"

#include "data/DataUpgrade.h"
#include "data/DiaryRelationManager.h"
#include "data/UpgradeRegistration.h"
#include "tables/ArchiveTable.h"
#include "tables/DiaryTable.h"
#include "tables/Relations.h"
#include "tables/TableRegistry.h"
#include "tables/TextFileTable.h"

namespace hal::app {

using data::FILEMANAGER;
using data::RELATIONMANAGER;
using data::RelationMode;

namespace {
// Every relation manager frames its changes in a transaction begun within two seconds.
constexpr int kLogoutTimeout = 2;

// This relies on the two enumerations giving each rule the same integer value.
RelationMode modeOf(RelationRule rule) { return static_cast<RelationMode>(static_cast<int>(rule)); }
}  // namespace

DiaryData::DiaryData(data::DataUpgrade* upgrade, ErrorManager* errors)
{
    const auto& tables = allTables();
    m_entries.reserve(tables.size());
    for (const store::TableDef* def : tables) {
        Entry e{def, std::make_unique<FILEMANAGER>(*def, errors), nullptr};
        e.access->setUpgrade(upgrade);
        // Only a table whose stored description has a priming function gets a primer; a
        // description missing from the stored tables gets none.
        if (const StoredTable* t = findStoredTable(*def); t && t->prime)
            e.access->setPrimer(t->prime);
        m_entries.push_back(std::move(e));
    }
    // The update check's line file is only read: a missing one is not made.
    access(textFileTable()).setCreate(false);
    FILEMANAGER& archive = access(archiveTable());
    for (Entry& e : m_entries) {
        const StoredTable* t = findStoredTable(*e.def);
        // DIARY and its aliases (base DIARY) get the archiving relation manager, all sharing the
        // one ARCHIVE table manager found above.
        if (t && t->base == &diaryTable())
            e.relate = std::make_unique<DiaryRelationManager>(*e.access, archive);
        else
            e.relate = std::make_unique<RELATIONMANAGER>(*e.access);
        e.relate->setUseLogout(true, kLogoutTimeout);
    }
    // Both sides of every relation, for each table and alias of the tables involved; an
    // alias changes its base table's rows and so carries the base table's relations.
    for (Entry& e : m_entries) {
        const StoredTable* t = findStoredTable(*e.def);
        // A table missing from the stored registry gets no relations.
        if (!t)
            continue;
        const store::TableDef* base = t->base;
        for (const TableRelation& r : tableRelations()) {
            if (r.parent != base)
                continue;
            // Parent side: pairs are (parent field, child field) and carry the relation's own
            // update and delete rules toward the child's relation manager.
            std::vector<std::pair<int, int>> links;
            for (const RelationLink& l : r.links)
                links.emplace_back(l.parentField, l.childField);
            e.relate->addRelation(relate(*r.child), modeOf(r.onUpdate), modeOf(r.onDelete), r.childKey, links);
        }
        for (const TableRelation& r : tableRelations()) {
            if (r.child != base)
                continue;
            // Child side: the pairs are reversed to (child field, parent field) and both rules are
            // None, so the child only knows the link.
            std::vector<std::pair<int, int>> links;
            for (const RelationLink& l : r.links)
                links.emplace_back(l.childField, l.parentField);
            e.relate->addRelation(relate(*r.parent), RelationMode::None, RelationMode::None, r.parentKey, links);
        }
    }
}

DiaryData::~DiaryData()
{
    // Relation managers refer to each other and to the table managers: drop them first.
    for (Entry& e : m_entries)
        e.relate.reset();
}

DiaryData::Entry* DiaryData::find(QStringView name)
{
    for (Entry& e : m_entries) {
        // The first entry whose name matches, ignoring case; nullptr when none does.
        if (e.def->name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

FILEMANAGER& DiaryData::access(const store::TableDef& def)
{
    for (Entry& e : m_entries) {
        if (e.def == &def)
            return *e.access;
    }
    // A copy of a description has another address, so it is found by name instead.
    Entry* e = find(def.name);
    Q_ASSERT(e);
    return *e->access;
}

RELATIONMANAGER& DiaryData::relate(const store::TableDef& def)
{
    for (Entry& e : m_entries) {
        if (e.def == &def)
            return *e.relate;
    }
    Entry* e = find(def.name);
    Q_ASSERT(e);
    return *e->relate;
}

FILEMANAGER* DiaryData::findAccess(QStringView name)
{
    Entry* e = find(name);
    // An unknown name gives nullptr here rather than reaching the assert in access and relate.
    return e ? e->access.get() : nullptr;
}

RELATIONMANAGER* DiaryData::findRelate(QStringView name)
{
    Entry* e = find(name);
    return e ? e->relate.get() : nullptr;
}

static data::DataUpgrade* registeredUpgrade()
{
    // This is a static function and only the static initializer below calls it, so the tables are
    // registered once.
    registerDataUpgrade(data::dataUpgrade());
    return &data::dataUpgrade();
}

DiaryData& diaryData()
{
    // A function-local static, built on the first call and thread-safe since C++11; messages go to
    // the program's error manager.
    static DiaryData managers(registeredUpgrade());
    return managers;
}

}  // namespace hal::app
