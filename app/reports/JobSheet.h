#pragma once
// The job sheet: one job-day on a page of its own, every field labelled, the tick boxes with
// their long captions.
#include "ui/Requests.h"

#include <QString>

class QWidget;

namespace hal::store {
class Record;
}

namespace hal::app {

class DiaryData;

// "Job Sheet for 05/03/2026 - Adams - Ref: R12", cut at 100 characters, every control character
// and every character from code 192 up turned into a space.
QString jobSheetTitle(const store::Record& job);

// Prints the job-day `diaryId` (DIA:DiaryID).
ui::Response printJobSheet(DiaryData& data, int diaryId, QWidget* parent = nullptr);

}  // namespace hal::app
