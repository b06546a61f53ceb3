#pragma once
// How the day, job and warehouse sheets run: a view on the job-days in one key with a range and
// a filter, a check per job-day, one or more bands per job, the progress window, then "Report
// Preview". They read through the second DIARY alias, so that a sheet printed from the job form
// or the main window never moves the record those windows hold in DIARY's buffer.
#include "data/View.h"
#include "report/RecordProcess.h"
#include "report/ReportBuilder.h"
#include "ui/Requests.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace hal::store {
class Record;
}

namespace hal::app {

class DiaryData;

struct DiarySheet {
    QString windowName;  // the settings section of its progress window
    QString userText;    // the progress window's text line
    report::ReportLayout layout;
    int key = 0;
    std::vector<data::RangeValue> fixed;                                   // range: the key's leading components
    std::optional<std::pair<data::RangeValue, data::RangeValue>> between;  // then one between two values
    QString filter;                                                        // in the alias's prefix; see filterFor()
    std::function<report::Verdict(const store::Record&)> validate;
    // The bands of one job-day.
    std::function<std::vector<report::Band>(const store::Record&)> detail;
    // Runs once the first job-day has been read (it is in `first`), before the first page: the
    // page header and footer are set here.
    std::function<void(report::ReportLayout&, const store::Record& first)> open;
};

// Runs the sheet: Completed when it was previewed, Cancelled when cancelled or nothing passed.
ui::Response runDiarySheet(DiaryData& data, const DiarySheet& sheet, QWidget* parent);

// A DIARY filter expression written with "DIA:" names, in the prefix of the table the sheets read.
QString filterFor(const QString& diaryFilter);

// The captions of the twenty tick boxes in OPTIONS: short (3 characters) or long (20).
QStringList tickCaptions(DiaryData& data, bool longCaptions);
// The twenty tick fields of a job-day.
std::vector<bool> tickedBoxes(const store::Record& job);

// The caption of the progress window of every DIARY sheet.
inline const QString kDiaryProgressCaption = QStringLiteral("Report DIARY");

}  // namespace hal::app
