/*
 * Assembles, once, the earlier field names that the data upgrade looks up: renamed job-day fields
 * for DIARY, ARCHIVE and the DIARY aliases, the unprefixed DAYNOTE note, and every alias field
 * under its base table's name. earlierNamesOf scans that list in order, so the order in which
 * entries are pushed is the order names are tried. newFieldStartValues gives text start values for
 * OPTIONS fields that a stored file lacks.
 */
#include "tables/EarlierNames.h"

#include "tables/ArchiveTable.h"
#include "tables/DayNoteTable.h"
#include "tables/DiaryTable.h"
#include "tables/OptionsTable.h"
#include "tables/TableRegistry.h"

namespace hal::app {

using namespace hal::store;

namespace {

// Holds the field's current bare name, which is resolved separately in each table, and its earlier
// full name.
struct Rename {
    const char* current;  // bare name in the current layout
    const char* earlier;
};

// The job-day fields that were renamed; the same list serves ARCHIVE and the DIARY aliases.
constexpr Rename diaryRenames[] = {
    {"CustomerHomeNo", "DIA:CustomerTelNo"},
    {"Status", "DIA:ShortInstruction"},
    {"Storage", "A_DIA:Checkbox_A"},
    {"Checkbox_01", "A_DIA:Checkbox_A"},
    {"Checkbox_02", "A_DIA:Checkbox_P"},
    {"Checkbox_03", "A_DIA:Checkbox_B"},
    {"Checkbox_04", "A_DIA:Checkbox_NP"},
    {"Checkbox_05", "A_DIA:Checkbox_CP"},
    {"Checkbox_06", "A_DIA:Checkbox_FP"},
    {"Checkbox_07", "A_DIA:Checkbox_SR"},
    {"Checkbox_08", "A_DIA:Checkbox_BMi"},
    {"Checkbox_09", "A_DIA:Checkbox_PFP"},
    {"Checkbox_10", "A_DIA:Checkbox_WTW"},
    {"Checkbox_11", "A_DIA:Checkbox_SS"},
    {"Checkbox_12", "A_DIA:Checkbox_PaymentDetails"},
    {"Checkbox_13", "A_DIA:Checkbox_EP"},
    {"Checkbox_14", "A_DIA:Checkbox_PlasticCrates"},
    {"Checkbox_15", "A_DIA:Checkbox_Dismantling"},
    {"Checkbox_16", "A_DIA:Checkbox_ExportCases"},
    {"Checkbox_17", "A_DIA:Checkbox_Passport"},
    {"Checkbox_18", "A_DIA:Checkbox_Insurance"},
    {"Checkbox_19", "A_DIA:Checkbox_Customs"},
    {"DepotTime", "DIA:Time"},
    {"TruckRegNo1", "DIA:TruckRegNo"},
    {"Driver1", "DIA:Driver"},
    {"Driver2", "DIA:Driver"},
    {"Driver3", "DIA:Driver"},
};

// One earlier name can feed several fields: Storage and Checkbox_01 both take A_DIA:Checkbox_A,
// and Driver1 to Driver3 all take DIA:Driver. A bare name that `def` lacks stops the program
// through qFatal on the first call to earlierFieldNames.
void addRenames(std::vector<EarlierFieldName>& out, const TableDef& def)
{
    for (const Rename& r : diaryRenames) {
        const int field = def.fieldIndex(QString::fromLatin1(r.current));
        if (field < 0)
            qFatal("Earlier name for the unknown field %s of %s", r.current, qPrintable(def.name));
        out.push_back({&def, field, QString::fromLatin1(r.earlier)});
    }
}

std::vector<EarlierFieldName> buildEarlierNames()
{
    std::vector<EarlierFieldName> out;
    addRenames(out, diaryTable());
    addRenames(out, archiveTable());
    out.push_back({&dayNoteTable(), DAY::Note, QStringLiteral("Note")});
    for (const StoredTable& t : storedTables()) {
        // Only an alias has a def that differs from its base, so this skips the base tables.
        if (t.def == t.base)
            continue;
        // An alias is stored under its base table's field names.
        for (int field = 0; field < int(t.def->fields.size()); ++field)
            out.push_back({t.def, field, t.base->fields[field].name});
        // Diary aliases get the renames after their base-name entries, so the base table's name is
        // tried first.
        if (t.base == &diaryTable())
            addRenames(out, *t.def);
    }
    return out;
}

}  // namespace

const std::vector<EarlierFieldName>& earlierFieldNames()
{
    static const std::vector<EarlierFieldName> names = buildEarlierNames();
    return names;
}

// Scans the whole list on every call and returns an empty list when the field has no earlier name.
QStringList earlierNamesOf(const TableDef& table, int field)
{
    QStringList names;
    for (const EarlierFieldName& e : earlierFieldNames()) {
        if (e.table == &table && e.field == field)
            names << e.earlierName;
    }
    return names;
}

const std::vector<NewFieldValue>& newFieldStartValues()
{
    // The values are text for Record::assignText. The scalers start at "1", which matches the 1.0
    // that setOptionsDefaults writes.
    static const std::vector<NewFieldValue> values = {
        {&optionsTable(), OPT::CalendarPositionScaler, QStringLiteral("1")},
        {&optionsTable(), OPT::CalendarSizeScaler, QStringLiteral("1")},
        {&optionsTable(), OPT::DefaultSiteTime, QString::number(OPT::DefaultSiteTimeValue)},
        {&optionsTable(), OPT::DefaultDepotTime, QString::number(OPT::DefaultDepotTimeValue)},
    };
    return values;
}

}  // namespace hal::app
