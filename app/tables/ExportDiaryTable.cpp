/*
 * Describes XDIARY, the export layout: a CSV table of text fields with no keys and no file. It
 * hands out copies bound to a chosen file, and the shared static is never bound itself, so each
 * export gets its own TableDef.
 */
#include "tables/ExportDiaryTable.h"

namespace hal::app {

using namespace hal::store;

static TableDef buildExportDiary()
{
    TableDef def;
    def.name = QStringLiteral("XDIARY");
    def.prefix = QStringLiteral("XDIA");
    def.kind = TableKind::Csv;
    // Every field is text, even dates, times and numbers. The pushes must follow
    // HAL_XDIARY_FIELDS, since the XDIA enum values are positions in def.fields.
    auto add = [&](const char* bare, int width) {
        def.fields.push_back(textField(QStringLiteral("XDIA:") + QLatin1String(bare), width));
    };
    add("Type", 20);
    add("BoxRunType", 20);
    add("Date", 20);
    add("CustomerName", 250);
    add("CustomerHomeNo", 20);
    add("CustomerWorkNo", 20);
    add("CustomerEmail", 100);
    add("LoadingAddress", 400);
    add("UnloadingAddress", 400);
    add("Volume", 20);
    add("Reference", 20);
    add("Status", 100);
    add("SpecialInstruction", 1000);
    add("Storage", 20);
    for (int n = 1; n <= 20; ++n)
        def.fields.push_back(textField(
            QStringLiteral("XDIA:Checkbox_%1").arg(n, 2, 10, QLatin1Char('0')), 20));
    add("DepotTime", 20);
    add("SiteTime", 20);
    add("TruckRegNo1", 20);
    add("TruckRegNo2", 20);
    add("TruckRegNo3", 20);
    add("Driver1", 20);
    add("Driver2", 20);
    add("Driver3", 20);
    add("CrewNumber", 20);
    add("CrewNames", 250);
    add("DriverInformed", 20);
    add("CrewInformed", 20);
    add("DiaryID", 20);
    add("BlockID", 50);
    return def;
}

const TableDef& exportDiaryTable()
{
    static const TableDef def = buildExportDiary();
    return def;
}

TableDef exportDiaryTableFor(const QString& fileName)
{
    // Copies the shared layout and sets only openName, leaving exportDiaryTable() unbound for the
    // next export.
    TableDef def = exportDiaryTable();
    def.openName = fileName;
    return def;
}

}  // namespace hal::app
