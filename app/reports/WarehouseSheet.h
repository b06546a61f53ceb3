#pragma once
// The warehouse sheet: the storage jobs of a range of days (a week from the day on screen unless
// the user picks another), so the warehouse knows what goes in and what comes out.
#include "report/ReportBuilder.h"
#include "ui/Requests.h"

#include <QString>

class QWidget;

namespace hal::store {
class Record;
}

namespace hal::app {

class DiaryData;

// "Warehouse Sheet for Mon 02/03/2026 - Sun 08/03/2026".
QString warehouseSheetTitle(int from, int to);

// The sheet's landscape pages with `title` and the column captions at the head of each, and the
// bands of one storage job.
report::ReportLayout warehouseSheetLayout(const QString& title);
std::vector<report::Band> warehouseSheetDetail(const store::Record& job);

// Asks for the range (starting at GLO:Date and the six days after it), then prints. The
// window's answer is not consulted: Cancel prints the proposed week.
ui::Response printWarehouseSheet(DiaryData& data, QWidget* parent = nullptr);

}  // namespace hal::app
