// The table descriptions against the diary's documented layouts: field order, types and
// widths, keys, aliases, and the index constants that code uses instead of names.
#include "tables/Tables.h"

#include "TestSupport.h"
#include "platform/MachineSettings.h"

#include <gtest/gtest.h>

using namespace hal::app;
using namespace hal::store;

namespace {

// A layout written compactly: "Name:code" separated by blanks. Codes: L 32-bit, B byte,
// D date, Tm time, T<width> text, M<width> memo, N<digits>.<places> decimal.
struct Expected {
    // Full field name as the description holds it, prefix included, for example "DIA:DiaryID".
    QString name;
    FieldType type;
    // Characters for text and memo, digits for decimal; zero for the other codes, whose widths
    // expectLayout does not compare.
    int width;
    // Decimal places; zero except for N codes, and compared for every field, so a non-decimal
    // field must have places 0.
    int places;
};

// Turns a compact layout into the expected field list in order. Each blank-separated item splits
// at its first colon into bare name and code, and the prefix and a colon go in front of the name.
// Example: "CalendarSizeScaler:N3.2" with prefix "OPT" gives "OPT:CalendarSizeScaler", Decimal,
// width 3, places 2.
std::vector<Expected> parseLayout(const QString& prefix, const QString& layout)
{
    std::vector<Expected> out;
    // SkipEmptyParts absorbs the doubled blanks where one numbered() piece meets another.
    for (const QString& item : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = prefix + QLatin1Char(':') + item.section(QLatin1Char(':'), 0, 0);
        const QString code = item.section(QLatin1Char(':'), 1);
        // Long with zero width and places is the start; L, B, D and Tm change only the type.
        Expected e{name, FieldType::Long, 0, 0};
        // "Tm" must be tested before the general T prefix, or it would parse as text with width
        // "m".toInt(), that is 0.
        if (code == QLatin1String("L"))
            e.type = FieldType::Long;
        else if (code == QLatin1String("B"))
            e.type = FieldType::Byte;
        else if (code == QLatin1String("D"))
            e.type = FieldType::Date;
        else if (code == QLatin1String("Tm"))
            e.type = FieldType::Time;
        else if (code.startsWith(QLatin1Char('T')))
            e = {name, FieldType::Text, code.mid(1).toInt(), 0};
        else if (code.startsWith(QLatin1Char('M')))
            e = {name, FieldType::Memo, code.mid(1).toInt(), 0};
        else if (code.startsWith(QLatin1Char('N')))
            e = {name, FieldType::Decimal, code.mid(1).section(QLatin1Char('.'), 0, 0).toInt(),
                 code.section(QLatin1Char('.'), 1).toInt()};
        else
            ADD_FAILURE() << "bad layout code " << item.toStdString();
        // Pushed even after a bad code, so later fields keep their positions and the size check
        // still means something.
        out.push_back(e);
    }
    return out;
}

// Twenty items numbered 01 to 20, zero-padded to two digits, each with a leading blank, plus one
// blank at the end. Example: stem "Checkbox_", after "_Req", code "B" gives " Checkbox_01_Req:B …
// Checkbox_20_Req:B ", which slots between other layout pieces without extra separators.
QString numbered(const QString& stem, const QString& after, const QString& code)
{
    QString s;
    for (int n = 1; n <= 20; ++n)
        s += QStringLiteral(" %1%2%3:%4").arg(stem).arg(n, 2, 10, QLatin1Char('0')).arg(after, code);
    return s + QLatin1Char(' ');
}

// Compares a description with the expected list field by field. The size is asserted first so
// neither vector is indexed past its end; the trace names the table and the 1-based field number.
void expectLayout(const TableDef& def, const std::vector<Expected>& expected)
{
    ASSERT_EQ(def.fields.size(), expected.size()) << def.name.toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        const FieldDef& f = def.fields[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(QStringLiteral("%1 field %2").arg(def.name).arg(i + 1).toStdString());
        EXPECT_EQ(f.name, e.name);
        // Enum values are compared as ints so a mismatch prints as numbers.
        EXPECT_EQ(int(f.type), int(e.type));
        // Only these types carry a width in the layout codes; widths of L, B, D and Tm fields are
        // left unchecked.
        if (e.type == FieldType::Text || e.type == FieldType::Memo || e.type == FieldType::Decimal) {
            EXPECT_EQ(f.width, e.width);
        }
        EXPECT_EQ(f.places, e.places);
    }
}

// The diary's 54 fields: 16 before the 20 one-byte checkboxes, 18 after. The first piece ends
// without a blank because numbered() supplies one.
const QString diaryLayout = QStringLiteral(
    "DiaryID:L BlockID:T50 Type:T20 BoxRunType:T20 Date:D CustomerName:T250 CustomerHomeNo:T20 "
    "CustomerWorkNo:T20 CustomerEmail:T100 LoadingAddress:T400 UnloadingAddress:T400 Volume:L "
    "Reference:T20 Status:T100 SpecialInstruction:T1000 Storage:B")
    + numbered(QStringLiteral("Checkbox_"), QString(), QStringLiteral("B"))
    + QStringLiteral(
        "DepotTime:Tm SiteTime:Tm TruckRegNo1:T20 TruckRegNo2:T20 TruckRegNo3:T20 Driver1:T20 "
        "Driver2:T20 Driver3:T20 CrewNumber:B CrewNames:T250 DriverInformed:B CrewInformed:B "
        "DateCreated:D TimeCreated:Tm UserCreated:T20 DateLastAmended:D TimeLastAmended:Tm "
        "UserLastAmended:T20");

}  // namespace

TEST(TableLayout, DiaryFieldsInOrderWithTypesAndWidths)
{
    expectLayout(diaryTable(), parseLayout(QStringLiteral("DIA"), diaryLayout));
}

TEST(TableLayout, ArchiveIsArchiveIdThenTheJobDayThenWhoArchivedIt)
{
    // ArchiveID, then all 54 diary fields under the ARC prefix, then three archive fields, 58 in
    // all, so diary field i sits at archive position i + 1.
    expectLayout(archiveTable(),
                 parseLayout(QStringLiteral("ARC"), QStringLiteral("ArchiveID:L ") + diaryLayout
                                 + QStringLiteral(" DateArchived:D TimeArchived:Tm UserArchived:T20")));
}

TEST(TableLayout, SmallTables)
{
    expectLayout(truckTable(), parseLayout(QStringLiteral("TRU"),
                                           QStringLiteral("TruckRegNo:T20 Comment:T500 Archived:B")));
    expectLayout(driverTable(),
                 parseLayout(QStringLiteral("DRI"),
                             QStringLiteral("Driver:T20 CrewOnly:B Archived:B Comment:T500")));
    expectLayout(absenceTable(),
                 parseLayout(QStringLiteral("ABS"),
                             QStringLiteral("Driver:T20 FromDate:D ToDate:D Reason:T20 Comment:T200")));
    // The only memo field among these layouts.
    expectLayout(dayNoteTable(),
                 parseLayout(QStringLiteral("DAY"), QStringLiteral("Date:D FullyBooked:B Note:M10000")));
    expectLayout(addressBookTable(),
                 parseLayout(QStringLiteral("ADR"),
                             QStringLiteral("AddressBkID:L SortOrder:L Title:T20 Address:T400")));
    expectLayout(activityTable(),
                 parseLayout(QStringLiteral("ACT"),
                             QStringLiteral("ActivityID:L UserGUID:T50 UserName:T20 LoginDate:D "
                                            "LoginTime:Tm LogoutDate:D LogoutTime:Tm")));
    expectLayout(textFileTable(), parseLayout(QStringLiteral("TXT"), QStringLiteral("TextLine:T10000")));
}

TEST(TableLayout, OptionsFields)
{
    // 25 fixed fields, then four runs of 20: all the _Short names, then all _Long, _Desc and _Req,
    // each run numbered 01 to 20; 25 + 80 = 105, the count checked below.
    const QString layout =
        QStringLiteral(
            "DataVerNo:T20 DateLastCheckForUpdates:D CalendarPositionScaler:N3.2 "
            "CalendarSizeScaler:N3.2 CalendarXOffset:L CalendarYOffset:L UserType1:T20 "
            "UserType1TabName:T20 UserType2:T20 UserType2TabName:T20 UserType3:T20 "
            "UserType3TabName:T20 DefaultColour:L WeekendColour:L FullyBookedColour:L BoxRunColour:L "
            "PackUpColour:L RemovalColour:L User1Colour:L User2Colour:L User3Colour:L ClashColour:L "
            "ColourTabs:B DefaultSiteTime:Tm DefaultDepotTime:Tm")
        + numbered(QStringLiteral("Checkbox_"), QStringLiteral("_Short"), QStringLiteral("T3"))
        + numbered(QStringLiteral("Checkbox_"), QStringLiteral("_Long"), QStringLiteral("T20"))
        + numbered(QStringLiteral("Checkbox_"), QStringLiteral("_Desc"), QStringLiteral("T50"))
        + numbered(QStringLiteral("Checkbox_"), QStringLiteral("_Req"), QStringLiteral("B"));
    expectLayout(optionsTable(), parseLayout(QStringLiteral("OPT"), layout));
    // Pins the total on its own, apart from the layout string.
    EXPECT_EQ(optionsTable().fields.size(), 105u);
    // The options table has no keys at all, which is why the key completeness loop further down
    // leaves it out.
    EXPECT_TRUE(optionsTable().keys.empty());
}

TEST(TableLayout, WeekViewRunsDayByDayInCellOrder)
{
    // Six cells per day for days 1 to 7, 42 fields; arg fills every %1 in the piece, and each
    // day's piece ends in a blank.
    QString layout;
    for (int day = 1; day <= 7; ++day)
        layout += QStringLiteral("Day%1_ID:L Day%1Type:T20 Day%1A:T100 Day%1B:T400 Day%1B2:T400 "
                                 "Day%1C:T100 ")
                      .arg(day);
    const TableDef& def = weekViewTable();
    expectLayout(def, parseLayout(QStringLiteral("WKV"), layout));
    EXPECT_EQ(def.fields.size(), 42u);
    // A memory table: it has an open name but no owner and no keys.
    EXPECT_EQ(def.kind, TableKind::Memory);
    EXPECT_EQ(def.openName, QStringLiteral("WeekView.tps"));
    EXPECT_TRUE(def.owner.isEmpty());
    EXPECT_TRUE(def.keys.empty());
    // cellField takes a 1-based day and a part and gives the matching Day-numbered constant,
    // checked at the first, a middle and the last day.
    EXPECT_EQ(WKV::cellField(1, WKV::PartID), WKV::Day1_ID);
    EXPECT_EQ(WKV::cellField(3, WKV::PartB2), WKV::Day3B2);
    EXPECT_EQ(WKV::cellField(7, WKV::PartC), WKV::Day7C);
}

TEST(TableLayout, ExportLayoutPutsIdentityLastAndLeavesAuditOut)
{
    // 48 columns, every one text: dates, times, numbers and bytes become T20. DiaryID and BlockID
    // move to the end, and the creation and amendment fields are absent.
    const QString layout =
        QStringLiteral(
            "Type:T20 BoxRunType:T20 Date:T20 CustomerName:T250 CustomerHomeNo:T20 CustomerWorkNo:T20 "
            "CustomerEmail:T100 LoadingAddress:T400 UnloadingAddress:T400 Volume:T20 Reference:T20 "
            "Status:T100 SpecialInstruction:T1000 Storage:T20")
        + numbered(QStringLiteral("Checkbox_"), QString(), QStringLiteral("T20"))
        + QStringLiteral(
            "DepotTime:T20 SiteTime:T20 TruckRegNo1:T20 TruckRegNo2:T20 TruckRegNo3:T20 Driver1:T20 "
            "Driver2:T20 Driver3:T20 CrewNumber:T20 CrewNames:T250 DriverInformed:T20 "
            "CrewInformed:T20 DiaryID:T20 BlockID:T50");
    const TableDef& def = exportDiaryTable();
    expectLayout(def, parseLayout(QStringLiteral("XDIA"), layout));
    EXPECT_EQ(def.kind, TableKind::Csv);
    EXPECT_TRUE(def.owner.isEmpty());

    // Binding a path yields a description whose open name is that path, while the shared export
    // description keeps an empty open name.
    const TableDef bound = exportDiaryTableFor(QStringLiteral("/tmp/out/Hallorant.CSV"));
    EXPECT_EQ(bound.openName, QStringLiteral("/tmp/out/Hallorant.CSV"));
    EXPECT_TRUE(exportDiaryTable().openName.isEmpty());
    // The text-file description binds its file name the same way.
    EXPECT_EQ(textFileTableFor(QStringLiteral("ver2dl.txt")).openName, QStringLiteral("ver2dl.txt"));
    EXPECT_EQ(textFileTable().kind, TableKind::Lines);
}

// Every index constant must stand at the position of the field or key whose name it carries.
template <size_t NF, size_t NK>
void expectIndices(const TableDef& def, const char* const (&fields)[NF], int fieldCount,
                   const char* const (&keys)[NK], int keyCount)
{
    // NF and NK are the declared lengths of the name arrays, deduced from the array references.
    SCOPED_TRACE(def.name.toStdString());
    EXPECT_EQ(size_t(fieldCount), NF);
    // FieldCount, the array length and the description must all agree, and each name's position
    // must be its index.
    EXPECT_EQ(size_t(fieldCount), def.fields.size());
    for (int i = 0; i < fieldCount; ++i) {
        const QString name = def.prefix + QLatin1Char(':') + QLatin1String(fields[i]);
        EXPECT_EQ(def.fieldIndex(name), i) << name.toStdString();
    }
    // Key name arrays hold exactly one entry more than KeyCount; only the first KeyCount are
    // looked up.
    EXPECT_EQ(size_t(keyCount) + 1, NK);
    EXPECT_EQ(size_t(keyCount), def.keys.size());
    for (int i = 0; i < keyCount; ++i) {
        const QString name = def.prefix + QLatin1Char(':') + QLatin1String(keys[i]);
        EXPECT_EQ(def.keyIndex(name), i) << name.toStdString();
    }
}

TEST(TableLayout, IndexConstantsMatchTheDescriptions)
{
    expectIndices(diaryTable(), DIA::fieldNames, DIA::FieldCount, DIA::keyNames, DIA::KeyCount);
    // Aliases use their base table's constants: the same indices must hold for the alias
    // descriptions under their own prefixes.
    expectIndices(aliasDiaryTable(), DIA::fieldNames, DIA::FieldCount, DIA::keyNames, DIA::KeyCount);
    expectIndices(aliasDiary2Table(), DIA::fieldNames, DIA::FieldCount, DIA::keyNames, DIA::KeyCount);
    expectIndices(archiveTable(), ARC::fieldNames, ARC::FieldCount, ARC::keyNames, ARC::KeyCount);
    expectIndices(truckTable(), TRU::fieldNames, TRU::FieldCount, TRU::keyNames, TRU::KeyCount);
    expectIndices(aliasTruck3Table(), TRU::fieldNames, TRU::FieldCount, TRU::keyNames, TRU::KeyCount);
    expectIndices(driverTable(), DRI::fieldNames, DRI::FieldCount, DRI::keyNames, DRI::KeyCount);
    expectIndices(aliasDriver2Table(), DRI::fieldNames, DRI::FieldCount, DRI::keyNames, DRI::KeyCount);
    expectIndices(absenceTable(), ABS::fieldNames, ABS::FieldCount, ABS::keyNames, ABS::KeyCount);
    expectIndices(aliasAbsenceTable(), ABS::fieldNames, ABS::FieldCount, ABS::keyNames, ABS::KeyCount);
    expectIndices(dayNoteTable(), DAY::fieldNames, DAY::FieldCount, DAY::keyNames, DAY::KeyCount);
    expectIndices(addressBookTable(), ADR::fieldNames, ADR::FieldCount, ADR::keyNames, ADR::KeyCount);
    expectIndices(optionsTable(), OPT::fieldNames, OPT::FieldCount, OPT::keyNames, OPT::KeyCount);
    expectIndices(activityTable(), ACT::fieldNames, ACT::FieldCount, ACT::keyNames, ACT::KeyCount);
    expectIndices(weekViewTable(), WKV::fieldNames, WKV::FieldCount, WKV::keyNames, WKV::KeyCount);
    expectIndices(exportDiaryTable(), XDIA::fieldNames, XDIA::FieldCount, XDIA::keyNames, XDIA::KeyCount);
    expectIndices(textFileTable(), TXT::fieldNames, TXT::FieldCount, TXT::keyNames, TXT::KeyCount);

    // The numbered helpers land on the right names.
    EXPECT_EQ(diaryTable().fields[DIA::checkbox(20)].name, QStringLiteral("DIA:Checkbox_20"));
    EXPECT_EQ(diaryTable().fields[DIA::driver(3)].name, QStringLiteral("DIA:Driver3"));
    EXPECT_EQ(diaryTable().fields[DIA::truckRegNo(2)].name, QStringLiteral("DIA:TruckRegNo2"));
    EXPECT_EQ(archiveTable().fields[ARC::checkbox(7)].name, QStringLiteral("ARC:Checkbox_07"));
    EXPECT_EQ(optionsTable().fields[OPT::checkboxDesc(12)].name, QStringLiteral("OPT:Checkbox_12_Desc"));
    EXPECT_EQ(optionsTable().fields[OPT::checkboxReq(1)].name, QStringLiteral("OPT:Checkbox_01_Req"));
    EXPECT_EQ(optionsTable().fields[OPT::userTypeTabName(3)].name, QStringLiteral("OPT:UserType3TabName"));
    // The export table has its own checkbox helper, since its checkboxes sit at other positions
    // than the diary's.
    EXPECT_EQ(exportDiaryTable().fields[XDIA::checkbox(5)].name, QStringLiteral("XDIA:Checkbox_05"));
    // fromDiary maps every diary field index to the archive field with the same bare name.
    for (int field = 0; field < DIA::FieldCount; ++field)
        EXPECT_EQ(archiveTable().fields[ARC::fromDiary(field)].bareName(),
                  diaryTable().fields[field].bareName());
}

namespace {

// One expected key: the table, its full name, its parts and its four flags.
struct KeyCase {
    const TableDef& (*table)();
    const char* key;
    // For example "DateArchived- TimeArchived-" is two descending parts.
    const char* parts;  // bare names, "-" after a descending one
    bool unique;
    bool primary;
    bool autoNumber;
    bool caseSensitive;
};

// Within each table the cases must follow the key order; tables could be interleaved, since
// positions are counted per table.
const KeyCase keyCases[] = {
    {diaryTable, "DIA:ByDiaryID", "DiaryID", true, true, true, false},
    {diaryTable, "DIA:ByBlockIDDate", "BlockID Date", false, false, false, false},
    {diaryTable, "DIA:ByDateTime", "Date DepotTime", false, false, false, false},
    {diaryTable, "DIA:ByDateCusName", "Date CustomerName", false, false, false, false},
    {diaryTable, "DIA:ByDateTypeCusName", "Date Type CustomerName", false, false, false, false},
    {diaryTable, "DIA:ByDateTimeCreated", "DateCreated TimeCreated", false, false, false, false},
    {diaryTable, "DIA:ByTypeDateTime", "Type Date DepotTime", false, false, false, false},
    {diaryTable, "DIA:ByTypeDateCusName", "Type Date CustomerName", false, false, false, false},
    {diaryTable, "DIA:ByDateTimeAmended", "DateLastAmended TimeLastAmended", false, false, false, false},
    {diaryTable, "DIA:ByTruckDateTime", "TruckRegNo1 Date DepotTime", false, false, false, false},
    {diaryTable, "DIA:ByDriverDateTime", "Driver1 Date DepotTime", false, false, false, false},
    {archiveTable, "ARC:ByArchiveID", "ArchiveID", true, true, true, false},
    {archiveTable, "ARC:ByDiaryID", "DiaryID", false, false, false, false},
    {archiveTable, "ARC:ByBlockIDDate", "BlockID Date", false, false, false, false},
    {archiveTable, "ARC:ByDateTime", "Date DepotTime", false, false, false, false},
    {archiveTable, "ARC:ByDateCusName", "Date CustomerName", false, false, false, false},
    {archiveTable, "ARC:ByDateTypeCusName", "Date Type CustomerName", false, false, false, false},
    {archiveTable, "ARC:ByDateTimeCreated", "DateCreated TimeCreated", false, false, false, false},
    {archiveTable, "ARC:ByTypeDateTime", "Type Date DepotTime", false, false, false, false},
    {archiveTable, "ARC:ByTypeDateCusName", "Type Date CustomerName", false, false, false, false},
    {archiveTable, "ARC:ByDateTimeAmended", "DateLastAmended TimeLastAmended", false, false, false, false},
    {archiveTable, "ARC:ByTruckDateTime", "TruckRegNo1 Date DepotTime", false, false, false, false},
    {archiveTable, "ARC:ByDriverDateTime", "Driver1 Date DepotTime", false, false, false, false},
    {archiveTable, "ARC:ByDateTimeArchived", "DateArchived- TimeArchived-", false, false, false, false},
    {truckTable, "TRU:ByTruckRegNo", "TruckRegNo", true, true, false, false},
    {truckTable, "TRU:ByArchivedRegNo", "Archived TruckRegNo", false, false, false, false},
    {driverTable, "DRI:ByDriver", "Driver", true, true, false, false},
    {driverTable, "DRI:ByCrewOnlyDriver", "CrewOnly Driver", false, false, false, false},
    {driverTable, "DRI:ByArchivedDriver", "Archived Driver", false, false, false, false},
    {driverTable, "DRI:ByArchivedCrewOnlyDriver", "Archived CrewOnly Driver", false, false, false, false},
    {absenceTable, "ABS:ByDriverFromDate", "Driver FromDate", true, true, false, false},
    {absenceTable, "ABS:ByFromDate", "FromDate", false, false, false, false},
    {absenceTable, "ABS:ByToDate", "ToDate", false, false, false, false},
    {absenceTable, "ABS:ByFromToDate", "FromDate ToDate", false, false, false, false},
    {dayNoteTable, "DAY:ByDate", "Date", true, true, false, true},
    {addressBookTable, "ADR:ByAddressBkID", "AddressBkID", true, true, true, false},
    {addressBookTable, "ADR:BySortOrder", "SortOrder", true, false, false, false},
    {addressBookTable, "ADR:ByTitle", "Title", false, false, false, false},
    {activityTable, "ACT:ByActivityID", "ActivityID", true, true, true, false},
    {activityTable, "ACT:ByUserGUID", "UserGUID", true, false, false, false},
    {activityTable, "ACT:ByUsernameDT", "UserName LoginDate LoginTime", false, false, false, false},
};

}  // namespace

TEST(TableLayout, KeysInOrderWithComponentsAndFlags)
{
    // Per table, how many cases have been seen, which is the position of the key the next case
    // describes.
    std::map<QString, int> keysSeen;
    for (const KeyCase& c : keyCases) {
        const TableDef& def = c.table();
        SCOPED_TRACE(c.key);
        // The cases list each table's keys in their order.
        const int index = keysSeen[def.name]++;
        // Stops at once if the cases list more keys than the table has.
        ASSERT_LT(size_t(index), def.keys.size());
        const KeyDef& key = def.keys[index];
        EXPECT_EQ(key.name, QLatin1String(c.key));
        QStringList parts;
        // Rebuilds the parts string from the key: each part's bare field name, with "-" when
        // descending.
        for (const KeyPart& p : key.parts)
            parts << def.fields[p.field].bareName() + (p.descending ? QStringLiteral("-") : QString());
        EXPECT_EQ(parts.join(QLatin1Char(' ')), QLatin1String(c.parts));
        // Only DIA:ByDiaryID, ARC:ByArchiveID, ADR:ByAddressBkID and ACT:ByActivityID are
        // auto-numbered, DAY:ByDate is the only case-sensitive key, and ADR:BySortOrder and
        // ACT:ByUserGUID are unique without being primary.
        EXPECT_EQ(key.unique, c.unique);
        EXPECT_EQ(key.primary, c.primary);
        EXPECT_EQ(key.autoNumber, c.autoNumber);
        EXPECT_EQ(key.caseSensitive, c.caseSensitive);
    }
    // Every key of every table was listed.
    for (const TableDef* def : {&diaryTable(), &archiveTable(), &truckTable(), &driverTable(),
                                &absenceTable(), &dayNoteTable(), &addressBookTable(), &activityTable()})
        EXPECT_EQ(size_t(keysSeen[def->name]), def->keys.size()) << def->name.toStdString();
    // Eleven diary keys; the archive adds ByArchiveID in front and ByDateTimeArchived at the end,
    // and its ByDiaryID is not unique.
    EXPECT_EQ(diaryTable().keys.size(), 11u);
    EXPECT_EQ(archiveTable().keys.size(), 13u);
}

TEST(TableLayout, AliasesViewTheirBaseTableUnderTheirOwnPrefix)
{
    struct AliasCase {
        const TableDef& (*alias)();
        const TableDef& (*base)();
        const char* name;
        const char* prefix;
    };
    // Three truck and three driver aliases, but two diary aliases and one absence alias.
    const AliasCase cases[] = {
        {aliasDiaryTable, diaryTable, "ALIAS_DIARY", "A_DIA"},
        {aliasDiary2Table, diaryTable, "ALIAS_DIARY_2", "A_DIA2"},
        {aliasTruckTable, truckTable, "ALIAS_TRUCK", "A_TRU"},
        {aliasTruck2Table, truckTable, "ALIAS_TRUCK_2", "A_TRU2"},
        {aliasTruck3Table, truckTable, "ALIAS_TRUCK_3", "A_TRU3"},
        {aliasDriverTable, driverTable, "ALIAS_DRIVER", "A_DRI"},
        {aliasDriver2Table, driverTable, "ALIAS_DRIVER_2", "A_DRI2"},
        {aliasDriver3Table, driverTable, "ALIAS_DRIVER_3", "A_DRI3"},
        {aliasAbsenceTable, absenceTable, "ALIAS_ABSENCE", "A_ABS"},
    };
    for (const AliasCase& c : cases) {
        const TableDef& alias = c.alias();
        const TableDef& base = c.base();
        SCOPED_TRACE(c.name);
        EXPECT_EQ(alias.name, QLatin1String(c.name));
        EXPECT_EQ(alias.prefix, QLatin1String(c.prefix));
        // An alias shares the base's file and owner and is itself a stored table; only its name
        // and prefix differ.
        EXPECT_EQ(alias.openName, base.openName);
        EXPECT_EQ(alias.owner, base.owner);
        EXPECT_EQ(alias.kind, TableKind::Stored);
        ASSERT_EQ(alias.fields.size(), base.fields.size());
        for (size_t i = 0; i < base.fields.size(); ++i) {
            // Fields match position by position: the alias prefix on the base's bare name, with
            // the same type and width.
            EXPECT_EQ(alias.fields[i].name, QLatin1String(c.prefix) + QLatin1Char(':') + base.fields[i].bareName());
            EXPECT_EQ(alias.fields[i].type, base.fields[i].type);
            EXPECT_EQ(alias.fields[i].width, base.fields[i].width);
        }
        ASSERT_EQ(alias.keys.size(), base.keys.size());
        // Key names get the alias prefix; their parts and flags are not compared here.
        for (size_t i = 0; i < base.keys.size(); ++i)
            EXPECT_TRUE(alias.keys[i].name.startsWith(QLatin1String(c.prefix) + QLatin1Char(':')));
    }
    // Filter expressions name alias fields with the alias prefix.
    EXPECT_EQ(aliasDriver2Table().fieldIndex(u"A_DRI2:CrewOnly"), DRI::CrewOnly);
    EXPECT_EQ(aliasDiaryTable().keyIndex(u"A_DIA:ByBlockIDDate"), DIA::ByBlockIDDate);
}

TEST(TableLayout, WhereTheStoredTablesLive)
{
    struct Place {
        const TableDef& (*table)();
        const char* name;
        const char* prefix;
        const char* openName;
    };
    // In C++ source each "\\" is one backslash; only the diary's open name has a part after the
    // file name.
    const Place places[] = {
        {diaryTable, "DIARY", "DIA", "DATA\\Diary.hdb\\!DIARY"},
        {archiveTable, "ARCHIVE", "ARC", "DATA\\Archive.hdb"},
        {truckTable, "TRUCK", "TRU", "DATA\\Truck.hdb"},
        {driverTable, "DRIVER", "DRI", "DATA\\Driver.hdb"},
        {absenceTable, "ABSENCE", "ABS", "DATA\\Absence.hdb"},
        {dayNoteTable, "DAYNOTE", "DAY", "DATA\\DayNote.hdb"},
        {addressBookTable, "ADDRESSBK", "ADR", "DATA\\AddressBk.hdb"},
        {optionsTable, "OPTIONS", "OPT", "DATA\\Options.hdb"},
        {activityTable, "ACTIVITY", "ACT", "DATA\\Activity.hdb"},
    };
    for (const Place& p : places) {
        const TableDef& def = p.table();
        SCOPED_TRACE(p.name);
        EXPECT_EQ(def.name, QLatin1String(p.name));
        EXPECT_EQ(def.prefix, QLatin1String(p.prefix));
        EXPECT_EQ(def.openName, QLatin1String(p.openName));
        EXPECT_EQ(def.kind, TableKind::Stored);
    }
}

TEST(TableLayout, RegistryHoldsEveryTableOnce)
{
    const auto& stored = storedTables();
    // Nine base tables and nine aliases; every entry is a stored table opened under its base
    // table's name.
    EXPECT_EQ(stored.size(), 18u);
    QStringList names;
    for (const StoredTable& t : stored) {
        names << t.def->name;
        EXPECT_EQ(t.def->kind, TableKind::Stored);
        EXPECT_EQ(t.def->openName, t.base->openName) << t.def->name.toStdString();
        // Only base entries may carry an earlier open name.
        if (t.def != t.base) {
            EXPECT_TRUE(t.earlierOpenName.isEmpty());
        }
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"ABSENCE", "ACTIVITY", "ADDRESSBK", "ALIAS_ABSENCE", "ALIAS_DIARY",
                                  "ALIAS_DIARY_2", "ALIAS_DRIVER", "ALIAS_DRIVER_2", "ALIAS_DRIVER_3",
                                  "ALIAS_TRUCK", "ALIAS_TRUCK_2", "ALIAS_TRUCK_3", "ARCHIVE", "DAYNOTE",
                                  "DIARY", "DRIVER", "OPTIONS", "TRUCK"}));
    // Three descriptions more than the stored ones.
    EXPECT_EQ(allTables().size(), 21u);

    struct Version {
        const char* table;
        int version;
        const char* earlierFile;
    };
    // Each alias has its base's structure version and no earlier file; ACTIVITY and ADDRESSBK have
    // no earlier file either.
    const Version versions[] = {
        {"ABSENCE", 4, "DATA\\ABSENCE.TPS"}, {"ACTIVITY", 2, ""}, {"ADDRESSBK", 1, ""},
        {"ALIAS_ABSENCE", 4, ""}, {"ALIAS_DIARY", 14, ""}, {"ALIAS_DIARY_2", 14, ""},
        {"ALIAS_DRIVER", 4, ""}, {"ALIAS_DRIVER_2", 4, ""}, {"ALIAS_DRIVER_3", 4, ""},
        {"ALIAS_TRUCK", 3, ""}, {"ALIAS_TRUCK_2", 3, ""}, {"ALIAS_TRUCK_3", 3, ""},
        {"ARCHIVE", 16, "DATA\\ARCHIVE.TPS"}, {"DAYNOTE", 4, "DATA\\DAYNOTE.TPS"},
        {"DIARY", 14, "DATA\\DIARY.TPS\\!DIARY"}, {"DRIVER", 4, "DATA\\DRIVER.TPS"},
        {"OPTIONS", 12, "DATA\\OPTIONS.TPS"}, {"TRUCK", 3, "DATA\\TRUCK.TPS"},
    };
    for (const Version& v : versions) {
        // findTable goes from name to description, findStoredTable from description to its
        // registry entry with version and earlier file.
        const TableDef* def = findTable(QString::fromLatin1(v.table));
        ASSERT_NE(def, nullptr) << v.table;
        const StoredTable* t = findStoredTable(*def);
        ASSERT_NE(t, nullptr) << v.table;
        EXPECT_EQ(t->structureVersion, v.version) << v.table;
        EXPECT_EQ(t->earlierOpenName, QLatin1String(v.earlierFile)) << v.table;
    }

    // Name and prefix lookups ignore case and cover the non-stored tables too; an unknown name
    // gives nullptr.
    EXPECT_EQ(findTable(u"alias_truck_2"), &aliasTruck2Table());
    EXPECT_EQ(findTable(u"weekview"), &weekViewTable());
    EXPECT_EQ(findTableByPrefix(u"a_dri3"), &aliasDriver3Table());
    EXPECT_EQ(findTableByPrefix(u"XDIA"), &exportDiaryTable());
    EXPECT_EQ(findTable(u"NOSUCH"), nullptr);
}

TEST(TableLayout, RelationsLinkFirstTruckAndFirstDriverOnly)
{
    const auto& relations = tableRelations();
    ASSERT_EQ(relations.size(), 3u);
    struct Case {
        const char* parent;
        const char* child;
        const char* parentField;
        const char* childField;
        const char* childKey;
        RelationRule onUpdate;
        RelationRule onDelete;
    };
    const Case cases[] = {
        {"DRIVER", "ABSENCE", "DRI:Driver", "ABS:Driver", "ABS:ByDriverFromDate", RelationRule::Cascade,
         RelationRule::Cascade},
        {"DRIVER", "DIARY", "DRI:Driver", "DIA:Driver1", "DIA:ByDriverDateTime", RelationRule::Cascade,
         RelationRule::Restrict},
        {"TRUCK", "DIARY", "TRU:TruckRegNo", "DIA:TruckRegNo1", "DIA:ByTruckDateTime",
         RelationRule::Cascade, RelationRule::Restrict},
    };
    // Cases are matched to relations by position, so the registry order is part of what is tested.
    for (size_t i = 0; i < relations.size(); ++i) {
        const TableRelation& r = relations[i];
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.parent) + " -> " + c.child);
        EXPECT_EQ(r.parent->name, QLatin1String(c.parent));
        EXPECT_EQ(r.child->name, QLatin1String(c.child));
        // Each relation links one field pair, and on the diary side only Driver1 and TruckRegNo1;
        // Driver2, Driver3 and the other truck fields have no relation.
        ASSERT_EQ(r.links.size(), 1u);
        EXPECT_EQ(r.parent->fields[r.links[0].parentField].name, QLatin1String(c.parentField));
        EXPECT_EQ(r.child->fields[r.links[0].childField].name, QLatin1String(c.childField));
        EXPECT_EQ(r.child->keys[r.childKey].name, QLatin1String(c.childKey));
        // The child key starts with the linking field, so the children of one parent are a range.
        EXPECT_EQ(r.child->keys[r.childKey].parts.front().field, r.links[0].childField);
        // In each of the three the parent key is the parent's primary key.
        EXPECT_TRUE(r.parent->keys[r.parentKey].primary);
        EXPECT_EQ(r.onUpdate, c.onUpdate);
        // Updates cascade in all three; deletes cascade to absences but are Restrict toward the
        // diary.
        EXPECT_EQ(r.onDelete, c.onDelete);
    }
    // Pins the numeric values of the rules, so reordering the enum fails here.
    EXPECT_EQ(int(RelationRule::None), 0);
    EXPECT_EQ(int(RelationRule::Clear), 1);
    EXPECT_EQ(int(RelationRule::Restrict), 2);
    EXPECT_EQ(int(RelationRule::Cascade), 3);
}

TEST(TableLayout, EarlierFieldNames)
{
    struct Case {
        const TableDef& (*table)();
        const char* field;
        QStringList earlier;
    };
    // Earlier names may carry another prefix (A_DIA) or none (Note), one earlier name may feed
    // several fields (Driver1 to Driver3 all from DIA:Driver), and an alias field lists its base's
    // current name first, then the base's earlier names.
    const Case cases[] = {
        {diaryTable, "DIA:CustomerHomeNo", {"DIA:CustomerTelNo"}},
        {diaryTable, "DIA:Status", {"DIA:ShortInstruction"}},
        {diaryTable, "DIA:Storage", {"A_DIA:Checkbox_A"}},
        {diaryTable, "DIA:Checkbox_01", {"A_DIA:Checkbox_A"}},
        {diaryTable, "DIA:Checkbox_08", {"A_DIA:Checkbox_BMi"}},
        {diaryTable, "DIA:Checkbox_19", {"A_DIA:Checkbox_Customs"}},
        {diaryTable, "DIA:Checkbox_20", {}},
        {diaryTable, "DIA:DepotTime", {"DIA:Time"}},
        {diaryTable, "DIA:TruckRegNo1", {"DIA:TruckRegNo"}},
        {diaryTable, "DIA:TruckRegNo2", {}},
        {diaryTable, "DIA:Driver1", {"DIA:Driver"}},
        {diaryTable, "DIA:Driver2", {"DIA:Driver"}},
        {diaryTable, "DIA:Driver3", {"DIA:Driver"}},
        {diaryTable, "DIA:DiaryID", {}},
        {archiveTable, "ARC:CustomerHomeNo", {"DIA:CustomerTelNo"}},
        {archiveTable, "ARC:Checkbox_12", {"A_DIA:Checkbox_PaymentDetails"}},
        {archiveTable, "ARC:ArchiveID", {}},
        {aliasDiaryTable, "A_DIA:DiaryID", {"DIA:DiaryID"}},
        {aliasDiary2Table, "A_DIA2:DepotTime", {"DIA:DepotTime", "DIA:Time"}},
        {aliasDiaryTable, "A_DIA:Driver3", {"DIA:Driver3", "DIA:Driver"}},
        {aliasTruck2Table, "A_TRU2:Comment", {"TRU:Comment"}},
        {aliasDriver3Table, "A_DRI3:CrewOnly", {"DRI:CrewOnly"}},
        {aliasAbsenceTable, "A_ABS:FromDate", {"ABS:FromDate"}},
        {dayNoteTable, "DAY:Note", {"Note"}},
        {truckTable, "TRU:Comment", {}},
    };
    for (const Case& c : cases) {
        const TableDef& def = c.table();
        const int field = def.fieldIndex(QString::fromLatin1(c.field));
        ASSERT_GE(field, 0) << c.field;
        // Fields with no history give an empty list.
        EXPECT_EQ(earlierNamesOf(def, field), c.earlier) << c.field;
    }

    // Four start values, all for options fields, assigned as text to one fresh options record and
    // read back as typed values.
    const auto& starts = newFieldStartValues();
    ASSERT_EQ(starts.size(), 4u);
    Record rec(&optionsTable());
    for (const NewFieldValue& v : starts) {
        EXPECT_EQ(v.table, &optionsTable());
        rec.assignText(v.field, v.value);
    }
    EXPECT_EQ(rec.decimal(OPT::CalendarPositionScaler), 1.0);
    EXPECT_EQ(rec.decimal(OPT::CalendarSizeScaler), 1.0);
    EXPECT_EQ(rec.num(OPT::DefaultSiteTime), 3240001);
    EXPECT_EQ(rec.num(OPT::DefaultDepotTime), 2700001);
}

TEST(TableLayout, OwnerPasswordIsAMachineSetting)
{
    // The temporary folder points the machine settings at its own machine.ini, so the owner
    // setting below never touches the user's files.
    hal::test::TempProgramFolder folder;
    // applyTableOwner writes the owner into every stored description, aliases included, from the
    // machine setting or a default when none is set; the three non-stored tables keep an empty
    // owner.
    applyTableOwner();
    EXPECT_EQ(tableOwner(), QStringLiteral("Fenn4q27&"));
    for (const StoredTable& t : storedTables())
        EXPECT_EQ(t.def->owner, QStringLiteral("Fenn4q27&")) << t.def->name.toStdString();
    for (const TableDef* def : {&weekViewTable(), &exportDiaryTable(), &textFileTable()})
        EXPECT_TRUE(def->owner.isEmpty());

    // Writing the setting and applying again replaces the owner on every stored table.
    ASSERT_TRUE(hal::platform::MachineSettings::write(tableOwnerSettingName(), QStringLiteral("0ther-Secret")));
    applyTableOwner();
    for (const StoredTable& t : storedTables())
        EXPECT_EQ(t.def->owner, QStringLiteral("0ther-Secret")) << t.def->name.toStdString();
    EXPECT_TRUE(weekViewTable().owner.isEmpty());

    // Removing the setting and applying brings back the default, leaving it in the shared
    // descriptions for the rest of the run.
    ASSERT_TRUE(hal::platform::MachineSettings::remove(tableOwnerSettingName()));
    applyTableOwner();
    EXPECT_EQ(diaryTable().owner, QStringLiteral("Fenn4q27&"));
}
