/*
 * Builds the DIARY layout and keys from two helpers that ARCHIVE reuses, so both tables keep the
 * same job-day fields and secondary keys. It then derives two aliases from the finished table.
 * Each description is a function-local static made on first call, and calling an alias accessor
 * first also builds DIARY. primeDiary fills the date and creation stamp of a new job-day.
 */
#include "tables/DiaryTable.h"

#include "tables/TableBuilder.h"

#include "store/DayNumbers.h"

namespace hal::app {

using namespace hal::store;
using detail::addKey;

namespace detail {

// Appends rather than assigns, so that ARCHIVE can push its own ArchiveID first. The push order
// must follow HAL_DIARY_FIELDS exactly, because the DIA enum values, and ARCHIVE's values shifted
// by one, are positions in def.fields.
void appendDiaryFields(TableDef& def)
{
    // Names are made from the table being built, the same way the checkbox loop below uses
    // def.prefix.
    auto name = [&](const char* bare) { return fieldName(def, bare); };
    auto& f = def.fields;
    f.push_back(longField(name("DiaryID")));
    f.push_back(textField(name("BlockID"), 50));
    f.push_back(textField(name("Type"), 20));
    f.push_back(textField(name("BoxRunType"), 20));
    f.push_back(dateField(name("Date")));
    f.push_back(textField(name("CustomerName"), 250));
    f.push_back(textField(name("CustomerHomeNo"), 20));
    f.push_back(textField(name("CustomerWorkNo"), 20));
    f.push_back(textField(name("CustomerEmail"), 100));
    f.push_back(textField(name("LoadingAddress"), 400));
    f.push_back(textField(name("UnloadingAddress"), 400));
    f.push_back(longField(name("Volume")));
    f.push_back(textField(name("Reference"), 20));
    f.push_back(textField(name("Status"), 100));
    f.push_back(textField(name("SpecialInstruction"), 1000));
    f.push_back(byteField(name("Storage")));
    for (int n = 1; n <= 20; ++n)
        f.push_back(byteField(def.prefix + QStringLiteral(":Checkbox_%1").arg(n, 2, 10, QLatin1Char('0'))));
    f.push_back(timeField(name("DepotTime")));
    f.push_back(timeField(name("SiteTime")));
    f.push_back(textField(name("TruckRegNo1"), 20));
    f.push_back(textField(name("TruckRegNo2"), 20));
    f.push_back(textField(name("TruckRegNo3"), 20));
    f.push_back(textField(name("Driver1"), 20));
    f.push_back(textField(name("Driver2"), 20));
    f.push_back(textField(name("Driver3"), 20));
    f.push_back(byteField(name("CrewNumber")));
    f.push_back(textField(name("CrewNames"), 250));
    f.push_back(byteField(name("DriverInformed")));
    f.push_back(byteField(name("CrewInformed")));
    f.push_back(dateField(name("DateCreated")));
    f.push_back(timeField(name("TimeCreated")));
    f.push_back(textField(name("UserCreated"), 20));
    f.push_back(dateField(name("DateLastAmended")));
    f.push_back(timeField(name("TimeLastAmended")));
    f.push_back(textField(name("UserLastAmended"), 20));
}

// Adds the keys in HAL_DIARY_SECONDARY_KEYS order. Each caller adds its leading keys first so
// these land at the enum's indices: DIA::ByBlockIDDate is 1, and ARC::ByBlockIDDate is 2, after
// ByArchiveID and ByDiaryID.
void addDiarySecondaryKeys(TableDef& def)
{
    addKey(def, "ByBlockIDDate", {{"BlockID"}, {"Date"}}, Dup);
    addKey(def, "ByDateTime", {{"Date"}, {"DepotTime"}}, Dup);
    addKey(def, "ByDateCusName", {{"Date"}, {"CustomerName"}}, Dup);
    addKey(def, "ByDateTypeCusName", {{"Date"}, {"Type"}, {"CustomerName"}}, Dup);
    addKey(def, "ByDateTimeCreated", {{"DateCreated"}, {"TimeCreated"}}, Dup);
    addKey(def, "ByTypeDateTime", {{"Type"}, {"Date"}, {"DepotTime"}}, Dup);
    addKey(def, "ByTypeDateCusName", {{"Type"}, {"Date"}, {"CustomerName"}}, Dup);
    addKey(def, "ByDateTimeAmended", {{"DateLastAmended"}, {"TimeLastAmended"}}, Dup);
    addKey(def, "ByTruckDateTime", {{"TruckRegNo1"}, {"Date"}, {"DepotTime"}}, Dup);
    addKey(def, "ByDriverDateTime", {{"Driver1"}, {"Date"}, {"DepotTime"}}, Dup);
}

}  // namespace detail

static TableDef buildDiary()
{
    TableDef def = detail::storedTable("DIARY", "DIA", "DATA\\Diary.hdb\\!DIARY");
    detail::appendDiaryFields(def);
    addKey(def, "ByDiaryID", {{"DiaryID"}}, detail::Unique | detail::Primary | detail::AutoNumber);
    detail::addDiarySecondaryKeys(def);
    return def;
}

const TableDef& diaryTable()
{
    static TableDef def = buildDiary();
    return def;
}

const TableDef& aliasDiaryTable()
{
    static TableDef def = aliasOf(diaryTable(), QStringLiteral("ALIAS_DIARY"), QStringLiteral("A_DIA"));
    return def;
}

const TableDef& aliasDiary2Table()
{
    static TableDef def =
        aliasOf(diaryTable(), QStringLiteral("ALIAS_DIARY_2"), QStringLiteral("A_DIA2"));
    return def;
}

void primeDiary(Record& rec)
{
    const DayAndTime now = stampNow();
    // DIA:Date starts as NoDate. A single stampNow() call supplies both the creation date and the
    // creation time, so the two come from the same moment.
    rec.setNum(DIA::Date, NoDate);
    rec.setNum(DIA::DateCreated, now.day);
    rec.setNum(DIA::TimeCreated, now.time);
    rec.setText(DIA::UserCreated, QString());
}

}  // namespace hal::app
