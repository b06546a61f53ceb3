#pragma once
// The job export: job-days of a date range into a comma-separated file (layout XDIARY) for
// mail-merge letters and spreadsheets, with a header line that names the columns and the
// company's own tick-box captions.
#include "ui/Requests.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace hal::app {

class DiaryData;

class ExportDIARY {
public:
    explicit ExportDIARY(DiaryData& data) : m_data(data) {}

    // The whole export as the main window's menu starts it: the range dialog, the overwrite
    // question, the file, its progress and the final message. Nothing is touched after Cancel
    // in the dialog or No to the question.
    static void run(DiaryData& data, QWidget* parent);

    // Writes the job-days from `from` to `to` (both inclusive, in date and depot-time order)
    // into `fileName`, which must not exist yet, after the header line. With `showProgress`
    // the progress window shows and offers Cancel; without it the export runs to the end at
    // once. Returns the number of job-days written (also after Cancel or a failed write).
    int write(const QString& fileName, int from, int to, bool showProgress, QWidget* parent = nullptr);
    ui::Response response() const { return m_response; }

    // The header line's fields, with the tick-box captions of the OPTIONS record given.
    static QStringList headerFields(const QStringList& captions);

private:
    DiaryData& m_data;
    ui::Response m_response = ui::Response::None;
};

}  // namespace hal::app
