#pragma once
// The day sheet: every job of the day on screen (of the selected type, only the clashing jobs,
// or only storage jobs), with its customer, addresses, volume, times, trucks, drivers, crew and
// tick boxes, for the crews to take with them.
#include "report/ReportBuilder.h"
#include "ui/Requests.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace hal::store {
class Record;
}

namespace hal::app {

class ClashChecks;
class DiaryData;
struct Globals;

// "Diary for Monday 2 Mar 2026 (Removals) - Storage Only", cut at 100 characters.
QString daySheetTitle(int day, const QString& type, const Globals& globals, bool storageOnly);

// The sheet's landscape pages with `title` and the column captions at the head of each, and the
// bands of one job-day (`captions`: the short tick-box captions).
report::ReportLayout daySheetLayout(const QString& title);
std::vector<report::Band> daySheetDetail(const store::Record& job, const QStringList& captions);

// Prints GLO:Date for GLO:Type; `tally` is the main window's day tally for that date, which
// marks the clashing jobs.
ui::Response printDaySheet(DiaryData& data, const ClashChecks& tally, bool storageOnly, QWidget* parent = nullptr);

}  // namespace hal::app
