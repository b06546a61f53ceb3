/*
 * Keeps a registry of tables under one mutex, keyed by upper-cased name, holding each table's
 * prefix, structure version, earlier file and owner, earlier field names and new-field start
 * values. The register calls fill it and the query methods read it. open first tries the store's
 * own open. Only when that reports BadLayout or NoFile for a registered table does it pass a
 * planner built on plan to the store's rebuild or create-from-earlier routine, then open again.
 * plan maps each current field to a stored column, or to a start value when no column matches.
 */
#include "data/DataUpgrade.h"

namespace hal::data {

using namespace hal::store;

namespace {
// Drops everything up to and including the first colon, then trims and upper-cases, so "CUS:Name"
// matches a stored column "NAME". A name without a colon is only trimmed and upper-cased.
QString bare(const QString& name)
{
    const int colon = int(name.indexOf(QLatin1Char(':')));
    return (colon < 0 ? name : name.mid(colon + 1)).trimmed().toUpper();
}
QString upper(const QString& name) { return name.trimmed().toUpper(); }
}  // namespace

// Creates the entry on first mention by any register call, keeping that first spelling as its
// name. A new entry has version 0. Callers must already hold m_mutex.
DataUpgrade::Registered& DataUpgrade::entry(const QString& table)
{
    Registered& r = m_tables[upper(table)];
    if (r.name.isEmpty())
        r.name = table;
    return r;
}

// Unlike entry, this never creates an entry and gives null for an unknown table. Callers hold
// m_mutex.
const DataUpgrade::Registered* DataUpgrade::find(const QString& table) const
{
    auto it = m_tables.find(upper(table));
    return it == m_tables.end() ? nullptr : &it->second;
}

void DataUpgrade::registerTable(const QString& prefix, const QString& name, int structureVersion)
{
    std::lock_guard lock(m_mutex);
    Registered& r = entry(name);
    r.prefix = prefix;
    r.name = name;
    r.version = structureVersion;
}

void DataUpgrade::registerEarlierFile(const QString& table, const QString& earlierOpenName, const QString& owner)
{
    std::lock_guard lock(m_mutex);
    Registered& r = entry(table);
    r.earlierOpenName = earlierOpenName;
    r.earlierOwner = owner;
}

// Earlier names keep their registration order, which plan tries in turn. A repeat that differs
// only in case is ignored.
void DataUpgrade::registerEarlierFieldName(const QString& table, const QString& field, const QString& earlierName)
{
    std::lock_guard lock(m_mutex);
    QStringList& names = entry(table).earlierNames[upper(field)];
    if (!names.contains(earlierName, Qt::CaseInsensitive))
        names << earlierName;
}

void DataUpgrade::registerNewFieldValue(const QString& table, const QString& field, const QString& value)
{
    std::lock_guard lock(m_mutex);
    entry(table).newValues[upper(field)] = value;
}

// An entry made only by the other register calls still has version 0, so the table is not counted
// as registered until registerTable runs.
bool DataUpgrade::isRegistered(const QString& table) const
{
    std::lock_guard lock(m_mutex);
    const Registered* r = find(table);
    return r && r->version > 0;
}

int DataUpgrade::structureVersion(const QString& table) const
{
    std::lock_guard lock(m_mutex);
    const Registered* r = find(table);
    return r && r->version > 0 ? r->version : -1;
}

QString DataUpgrade::prefixOf(const QString& table) const
{
    std::lock_guard lock(m_mutex);
    const Registered* r = find(table);
    return r ? r->prefix : QString();
}

QString DataUpgrade::earlierFile(const QString& table) const
{
    std::lock_guard lock(m_mutex);
    const Registered* r = find(table);
    return r ? r->earlierOpenName : QString();
}

QStringList DataUpgrade::earlierFieldNames(const QString& table, const QString& field) const
{
    std::lock_guard lock(m_mutex);
    const Registered* r = find(table);
    if (!r)
        return {};
    auto it = r->earlierNames.find(upper(field));
    return it == r->earlierNames.end() ? QStringList() : it->second;
}

QString DataUpgrade::newFieldValue(const QString& table, const QString& field) const
{
    std::lock_guard lock(m_mutex);
    const Registered* r = find(table);
    if (!r)
        return {};
    auto it = r->newValues.find(upper(field));
    return it == r->newValues.end() ? QString() : it->second;
}

std::vector<FieldSource> DataUpgrade::plan(const TableDef& current, const std::vector<StoredColumn>& stored) const
{
    std::lock_guard lock(m_mutex);
    const Registered* r = find(current.name);
    std::vector<FieldSource> sources(current.fields.size());
    auto columnOf = [&](const QString& name) {
        const QString wanted = bare(name);
        for (int c = 0; c < int(stored.size()); ++c) {
            if (stored[c].name.compare(wanted, Qt::CaseInsensitive) == 0)
                return c;
        }
        return -1;
    };
    // Example: field "CUS:Phone" has earlier names "TEL" then "PHONE1", and the stored columns are
    // ID and PHONE1. PHONE is not stored and TEL is not stored, so PHONE1's index, 1, is taken.
    for (size_t i = 0; i < current.fields.size(); ++i) {
        const QString field = upper(current.fields[i].name);
        FieldSource& s = sources[i];
        s.column = columnOf(current.fields[i].name);
        if (s.column < 0 && r) {
            auto names = r->earlierNames.find(field);
            if (names != r->earlierNames.end()) {
                for (const QString& earlier : names->second) {
                    if ((s.column = columnOf(earlier)) >= 0)
                        break;
                }
            }
        }
        // A field found under no name keeps column -1. Its startValue is set only when a new-field
        // value was registered.
        if (s.column < 0 && r) {
            auto value = r->newValues.find(field);
            if (value != r->newValues.end())
                s.startValue = value->second;
        }
    }
    return sources;
}

int DataUpgrade::open(Table& table, int access, QString* failureText)
{
    if (failureText)
        failureText->clear();
    int rc = table.open(access);
    // Success and every other failure go back to the caller unchanged.
    if (rc != BadLayout && rc != NoFile)
        return rc;
    const TableDef& def = table.def();
    if (!isRegistered(def.name))
        return rc;
    // The planner calls plan, which takes m_mutex itself. So the mutex must not be held while the
    // rebuild or create runs.
    const CarryOverPlan planner = [&](const std::vector<StoredColumn>& stored) { return plan(def, stored); };
    LayoutOutcome outcome;
    if (rc == BadLayout) {
        outcome = rebuildStoredTable(def, planner);
    } else {
        QString earlier, owner;
        {
            // Locked only in this inner scope, so the lock is released before createFromEarlier
            // calls the planner. std::mutex is not recursive.
            std::lock_guard lock(m_mutex);
            if (const Registered* r = find(def.name)) {
                earlier = r->earlierOpenName;
                owner = r->earlierOwner;
            }
        }
        // With no earlier file registered, the store's NoFile goes back so the caller may create
        // the table empty.
        if (earlier.isEmpty())
            return rc;
        outcome = createFromEarlier(def, earlier, owner, planner);
        if (outcome.code == NoFile)
            return rc;  // no earlier data either: the caller may create the table empty
    }
    if (outcome.code != Ok) {
        if (failureText)
            *failureText = outcome.text;
        return outcome.code;
    }
    // The rebuilt or newly created table is opened again with the requested access, and that code
    // is the result.
    return table.open(access);
}

DataUpgrade& dataUpgrade()
{
    // Built on first call; the language makes that first construction thread-safe.
    static DataUpgrade upgrade;
    return upgrade;
}

}  // namespace hal::data
