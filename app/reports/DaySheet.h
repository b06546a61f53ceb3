#pragma once
// The day sheet: every job of the day on screen (of the selected type, only the clashing jobs,
// or only storage jobs), with its customer, addresses, volume, times, trucks, drivers, crew and
// tick boxes, for the crews to take with them.
#include "ui/Requests.h"

#include <QString>

class QWidget;

namespace hal::app {

class ClashChecks;
class DiaryData;
struct Globals;

// "Diary for Monday 2 Mar 2026 (Removals) - Storage Only", cut at 100 characters.
QString daySheetTitle(int day, const QString& type, const Globals& globals, bool storageOnly);

// Prints GLO:Date for GLO:Type; `tally` is the main window's day tally for that date, which
// marks the clashing jobs.
ui::Response printDaySheet(DiaryData& data, const ClashChecks& tally, bool storageOnly, QWidget* parent = nullptr);

}  // namespace hal::app
