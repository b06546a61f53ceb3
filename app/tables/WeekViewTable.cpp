/*
 * Builds the in-memory week-grid layout once: forty-two fields, six per day, added day by day in
 * the order WKV::cellField expects.
 */
#include "tables/WeekViewTable.h"

namespace hal::app {

using namespace hal::store;

static TableDef buildWeekView()
{
    TableDef def;
    def.name = QStringLiteral("WeekView");
    def.prefix = QStringLiteral("WKV");
    def.openName = QStringLiteral("WeekView.tps");
    def.kind = TableKind::Memory;
    // Each day's fields must stay in the order ID, Type, A, B, B2, C, so day 3's A field lands at
    // index (3-1)*6+2 = 14.
    for (int day = 1; day <= 7; ++day) {
        const QString stem = QStringLiteral("WKV:Day%1").arg(day);
        def.fields.push_back(longField(stem + QStringLiteral("_ID")));
        def.fields.push_back(textField(stem + QStringLiteral("Type"), 20));
        def.fields.push_back(textField(stem + QStringLiteral("A"), 100));
        def.fields.push_back(textField(stem + QStringLiteral("B"), 400));
        def.fields.push_back(textField(stem + QStringLiteral("B2"), 400));
        def.fields.push_back(textField(stem + QStringLiteral("C"), 100));
    }
    return def;
}

const TableDef& weekViewTable()
{
    static const TableDef def = buildWeekView();
    return def;
}

}  // namespace hal::app
