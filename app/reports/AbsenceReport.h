#pragma once
// The absence report: driver absences (holiday, sickness, other) that overlap a range of dates,
// for one driver or for all. It reads on a thread of its own, through that thread's own
// connection to the data folder, so the main window stays in use while the report is produced
// and while its preview is open. Its windows (progress and preview) live on the GUI thread and
// are fed by messages from the report's thread; that thread never touches a widget.
#include "report/PageModel.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QDialog;
class QThread;

namespace hal::report {
class ProgressDialog;
class ReportPreview;
}  // namespace hal::report

namespace hal::app {

class DiaryData;

// "Absences for Sam for Monday 2 Mar 2026 - Friday 6 Mar 2026"; one date when both are equal.
QString absenceReportTitle(const QString& driver, int from, int to);

class AbsenceReport : public QObject {
public:
    AbsenceReport(DiaryData& data, QObject* owner = nullptr);
    // A report still reading is cancelled and waited for; an open preview closes.
    ~AbsenceReport() override;

    // Asks for the driver and the range ("Select a Driver & Date Range"). On OK the report
    // starts reading on its own thread and this returns true at once; on Cancel nothing is
    // read and it returns false.
    bool start(QWidget* dialogParent = nullptr);
    // Stops the reading; nothing is shown.
    void cancel();

    // Runs on the report's thread before each absence is printed.
    std::function<void()> beforeRecord;
    // Runs on the GUI thread once the report is over: its preview closed, or it was cancelled
    // or found nothing.
    std::function<void()> done;

    bool reading() const;
    bool over() const { return m_over; }
    QDialog* progressWindow() const;
    report::ReportPreview* preview() const { return m_preview; }
    QString title() const;

private:
    struct Run;
    void read(Run& run);
    void showProgress();
    void readingEnded();
    void finish();

    DiaryData& m_data;
    std::shared_ptr<Run> m_run;
    QThread* m_thread = nullptr;
    report::ProgressDialog* m_progress = nullptr;
    report::ReportPreview* m_preview = nullptr;
    bool m_over = false;
    bool m_closing = false;
};

// "Print Absences": a report owned by `owner` that deletes itself when it is over.
void printAbsences(DiaryData& data, QWidget* owner);

}  // namespace hal::app
