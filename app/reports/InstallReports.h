#pragma once
// Gives the main window its sheets: the "Print..." choice (day, single job, warehouse), the
// Reports menu (day, warehouse, absences), and the job form's "Print Job".
namespace hal::app {

class BrowseDIARY;
class DiaryData;

void installReports(BrowseDIARY& window, DiaryData& data);

}  // namespace hal::app
