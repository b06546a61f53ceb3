/*
 * Builds the printed warehouse sheet, a landscape report of the diary's storage jobs between two
 * days. printWarehouseSheet proposes a seven-day range from the global date and lets the user
 * change it. It then hands runDiarySheet a DiarySheet that reads jobs through the
 * ByDateTypeCusName key, skips any without the storage flag and lays each job out with
 * warehouseSheetDetail. The page header and footer come from warehouseSheetLayout when the report
 * opens, and both it and the detail bands size their columns with warehouseColumns, so captions
 * and cells share the same left edges.
 */
#include "reports/WarehouseSheet.h"

#include "reports/DiarySheetRun.h"
#include "reports/SelectDateRange.h"
#include "reports/SheetLayout.h"
#include "startup/Globals.h"
#include "tables/Tables.h"

namespace hal::app {

namespace {

// These are indexes into the caption list built by warehouseColumns, in the same order, so
// reordering one without the other puts text under the wrong caption.
enum Column { Type, Customer, Loading, Unloading, Volume, Reference, Instructions, Trucks };

// Each caption is paired with its column's left offset, and `end` is passed through as the sheet's
// right edge. Both callers take `end` from the landscape layout's content width.
SheetColumns warehouseColumns(int end)
{
    return SheetColumns({{"Type", 0},
                         {"Customer Name", 1100},
                         {"Loading Address", 2700},
                         {"Unloading Address", 4500},
                         {"Vol", 6300},
                         {"Reference", 6900},
                         {"Special Instructions", 8000},
                         {"Trucks", 9893}},
                        end);
}

// Lays out one job as a single band: every column starts at the same top offset, the band's height
// is taken from the tallest column, and a rule is drawn below it.
std::vector<report::Band> warehouseDetail(const store::Record& r, const SheetColumns& c)
{
    using S = BandComposer;
    BandComposer b;
    // The gap is used both as the top margin and as the amount trimmed from each column's width,
    // so neighbouring columns' text does not touch.
    const int gap = 60;
    const int y = gap;
    // Writes text into one column at the shared top and returns the height the text used; the
    // steps below fold each height into h with std::max.
    auto col = [&](int column, const QString& text, S::Style style = S::Plain, int align = 0) {
        return b.text(c.left(column), y, c.width(column) - gap, text, style, align);
    };
    int h = col(Type, systemShortDate(int(r.num(DIA::Date))) + QLatin1Char('\n') + r.text(DIA::Type), S::Bold);
    h = std::max(h, col(Customer, plainLines(r.text(DIA::CustomerName)), S::Bold));
    h = std::max(h, col(Loading, plainLines(r.text(DIA::LoadingAddress))));
    h = std::max(h, col(Unloading, plainLines(r.text(DIA::UnloadingAddress))));
    // The volume is padded to 11 characters and right-aligned so that numbers line up down the
    // column.
    h = std::max(h, col(Volume, QString::number(r.num(DIA::Volume)).rightJustified(11), S::Plain,
                        Qt::AlignRight | Qt::AlignTop));
    h = std::max(h, col(Reference, r.text(DIA::Reference) + QLatin1Char('\n') + r.text(DIA::Status)));
    {
        // The pieces in this column are stacked, so each one starts at y plus the height used so
        // far rather than at y; for example, instructions 200 high put the depot time at y + 200.
        const int w = c.width(Instructions) - gap;
        int used = b.text(c.left(Instructions), y, w, plainLines(r.text(DIA::SpecialInstruction)));
        used += b.labelled(c.left(Instructions), y + used, w, QStringLiteral("Depot Time:"), 800,
                           systemShortTime(int(r.num(DIA::DepotTime))));
        used += b.labelled(c.left(Instructions), y + used, w, QStringLiteral("Site Time:"), 800,
                           systemShortTime(int(r.num(DIA::SiteTime))));
        // The box-run line is added only when the job has one, so an empty field takes no space.
        if (!r.text(DIA::BoxRunType).isEmpty())
            used += b.text(c.left(Instructions), y + used, w, r.text(DIA::BoxRunType));
        h = std::max(h, used);
    }
    h = std::max(h, col(Trucks,
                        r.text(DIA::TruckRegNo1) + QLatin1Char('\n') + r.text(DIA::TruckRegNo2) + QLatin1Char('\n')
                            + r.text(DIA::TruckRegNo3),
                        S::Bold));
    // The rule sits one gap below the tallest column and spans from 0 to the sheet's right edge.
    b.line(y + h + gap, 0, c.end, 15);
    return {b.take()};
}

}  // namespace

// `from` and `to` are day numbers, each shown as a short weekday followed by day, month and year,
// and the whole text goes through reportTitle.
QString warehouseSheetTitle(int from, int to)
{
    return reportTitle(QStringLiteral("Warehouse Sheet for ") + shortWeekdayName(from) + QLatin1Char(' ')
                       + dayMonthYear(from) + QStringLiteral(" - ") + shortWeekdayName(to) + QLatin1Char(' ')
                       + dayMonthYear(to));
}

// Starts from the landscape page, sizes the columns to its content width and repeats the column
// captions under the title in every page header.
report::ReportLayout warehouseSheetLayout(const QString& title)
{
    report::ReportLayout layout = landscapeLayout();
    const SheetColumns columns = warehouseColumns(contentWidth(layout));
    layout.pageHeader = titleBand(columns.end, title, columns.titles);
    layout.pageFooter = footerBand(columns.end);
    return layout;
}

std::vector<report::Band> warehouseSheetDetail(const store::Record& job)
{
    // Built once, on the first call; it matches warehouseSheetLayout's columns as long as
    // landscapeLayout and contentWidth return the same values each time.
    static const SheetColumns columns = warehouseColumns(contentWidth(landscapeLayout()));
    return warehouseDetail(job, columns);
}

ui::Response printWarehouseSheet(DiaryData& data, QWidget* parent)
{
    // The proposed range is the global date and the six days after it, seven days inclusive; for
    // example, day 1000 proposes 1000 to 1006. selectDateRange may change both values through its
    // references.
    int from = globals().date;
    int to = from + 6;
    selectDateRange(from, to, parent);  // Cancel keeps the proposed week

    DiarySheet sheet;
    sheet.windowName = QStringLiteral("WarehouseSheet");
    sheet.userText = QStringLiteral("Warehouse Sheet");
    sheet.key = DIA::ByDateTypeCusName;
    // Both bounds are day numbers passed as text literals and applied to the ByDateTypeCusName
    // key.
    sheet.between =
        std::pair{data::RangeValue::literal(QString::number(from)), data::RangeValue::literal(QString::number(to))};
    // Any non-zero Storage value counts as a storage job, and a job with zero is skipped rather
    // than printed.
    sheet.validate = [](const store::Record& r) {
        return r.num(DIA::Storage) != 0 ? report::Verdict::Accept : report::Verdict::Skip;
    };
    sheet.detail = [](const store::Record& r) { return warehouseSheetDetail(r); };
    // The title is worked out once, from the range as finally chosen, and the open callback
    // captures it by value.
    const QString title = warehouseSheetTitle(from, to);
    // The footer's stamp is the time the report opens.
    sheet.open = [title](report::ReportLayout& layout, const store::Record&) { layout = warehouseSheetLayout(title); };
    return runDiarySheet(data, sheet, parent);
}

}  // namespace hal::app
