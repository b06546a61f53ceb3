/*
 * Produces the absence report in three stages. start asks for a driver and a date range on the GUI
 * thread, fills a shared Run with the title, page layout and columns, shows the progress window
 * and starts a thread. read walks the absence records on that thread, printing one band per record
 * and posting the percent back through queued calls. readingEnded runs on the GUI thread once the
 * thread finishes: it saves the progress window's placement, then either previews the pages or
 * ends the report. finish sets the over flag and calls done; m_closing keeps queued updates and
 * readingEnded away from the windows while the report is destroyed.
 */
#include "reports/AbsenceReport.h"

#include "data/DiaryData.h"
#include "data/View.h"
#include "diary/DayRowFormat.h"
#include "report/RecordProcess.h"
#include "report/ReportBuilder.h"
#include "report/ReportPreview.h"
#include "report/ViewRecordSource.h"
#include "reports/SelectDateRange.h"
#include "reports/SheetLayout.h"
#include "tables/Tables.h"
#include "ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QThread>

namespace hal::app {

namespace {
const QString kWindowName = QStringLiteral("AbsenceReport");

enum Column { Driver, From, To, Comment, Reason };

SheetColumns absenceColumns(int end)
{
    // Left edges of the five columns, in the order of Column so the enum indexes them; `end`
    // closes the last one.
    return SheetColumns({{"Driver", 0}, {"From", 1800}, {"To", 2900}, {"Comment", 4000}, {"Reason", 6468}}, end);
}

report::Band absenceBand(const store::Record& r, const SheetColumns& c)
{
    BandComposer b;
    const int gap = 50;
    // Each cell starts one gap below the band's top and is narrowed by a gap so neighbouring
    // columns do not touch; b.text returns the height the text took.
    auto col = [&](int column, const QString& text, BandComposer::Style style = BandComposer::Plain) {
        return b.text(c.left(column), gap, c.width(column) - gap, text, style);
    };
    // The band is as tall as its tallest cell, so a long multi-line comment sets the height of the
    // whole row.
    int h = col(Driver, r.text(ABS::Driver), BandComposer::Bold);
    h = std::max(h, col(From, systemShortDate(int(r.num(ABS::FromDate)))));
    h = std::max(h, col(To, systemShortDate(int(r.num(ABS::ToDate)))));
    h = std::max(h, col(Comment, plainLines(r.text(ABS::Comment))));
    h = std::max(h, col(Reason, r.text(ABS::Reason)));
    // The rule sits one gap under the tallest cell: a cell 200 high starting at 50 puts it at 300.
    b.line(gap + h + gap, 0, c.end, 8);
    return b.take();
}
}  // namespace

QString absenceReportTitle(const QString& driver, int from, int to)
{
    QString title = QStringLiteral("Absences for");
    // When the fitted driver name is empty, the name and its "for" are left out and the title
    // reads "Absences for <date>".
    const QString name = store::fitText(driver, 0);
    if (!name.isEmpty())
        title += QLatin1Char(' ') + name + QStringLiteral(" for");
    // Each date as the day sheet's title and the main window's date box write it.
    title += QLatin1Char(' ') + dayCaption(from);
    // A one-day range shows a single date.
    if (from != to)
        title += QStringLiteral(" - ") + dayCaption(to);
    return reportTitle(title);
}

// What the report's thread works with. It is shared with the thread, so that it outlives a
// report object destroyed while the thread still winds down.
struct AbsenceReport::Run {
    QString driver;  // LOC:Driver
    int from = 0;    // LOC:FromDate
    int to = 0;      // LOC:ToDate
    QString title;
    report::ReportLayout layout;
    SheetColumns columns{{}, 0};
    std::function<void()> beforeRecord;
    // cancelled is set by cancel on the GUI thread and polled by the reading loop; percent is
    // written by the thread and read by the queued progress update, hence both are atomic.
    std::atomic<bool> cancelled{false};
    std::atomic<int> percent{0};
    // Written by the thread before it ends, read after.
    report::Pages pages;
};

AbsenceReport::AbsenceReport(DiaryData& data, QObject* owner) : QObject(owner), m_data(data) {}

AbsenceReport::~AbsenceReport()
{
    // Set first, so that readingEnded and queued progress updates, which can run inside the
    // processEvents loop below, leave the windows alone.
    m_closing = true;
    if (m_thread) {
        cancel();
        // The thread may be waiting for a message to be answered on this thread.
        while (!m_thread->wait(20))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        delete m_thread;
    }
    // m_progress is cleared once readingEnded hands it to deleteLater, and m_preview once the
    // preview finishes, so only windows still open are deleted here.
    delete m_progress;
    delete m_preview;
}

bool AbsenceReport::reading() const { return m_thread && !m_thread->isFinished(); }
QDialog* AbsenceReport::progressWindow() const { return m_progress; }
QString AbsenceReport::title() const { return m_run ? m_run->title : QString(); }

void AbsenceReport::cancel()
{
    if (m_run)
        m_run->cancelled = true;
}

bool AbsenceReport::start(QWidget* dialogParent)
{
    auto run = std::make_shared<Run>();
    // A cancelled range dialog still reaches finish, so done runs and a report made by
    // printAbsences deletes itself.
    if (!selectDriverDateRange(m_data, run->from, run->to, run->driver, dialogParent)) {
        finish();
        return false;
    }
    // Everything taken from the program-wide settings is read here, on the GUI thread.
    run->title = absenceReportTitle(run->driver, run->from, run->to);
    run->layout = portraitLayout();
    run->columns = absenceColumns(contentWidth(run->layout));
    // The header gets the title and the column captions, built against the same column end as the
    // detail bands so they line up.
    run->layout.pageHeader = titleBand(run->columns.end, run->title, run->columns.titles);
    run->layout.pageFooter = footerBand(run->columns.end);
    // The thread calls this copy, so setting beforeRecord after start does not change a read
    // already running.
    run->beforeRecord = beforeRecord;
    m_run = run;

    showProgress();
    // The lambda holds its own reference to Run, keeping it alive for as long as the thread's
    // function exists.
    m_thread = QThread::create([this, run] { read(*run); });
    // The thread emits finished; with `this` as the context object, readingEnded runs queued on
    // the GUI thread.
    connect(m_thread, &QThread::finished, this, &AbsenceReport::readingEnded);
    m_thread->start();
    return true;
}

void AbsenceReport::read(Run& run)
{
    // Only `run` and the table's own per-thread state are touched here.
    data::FILEMANAGER& absences = m_data.access(absenceTable());
    // A failed open leaves run.pages empty, so readingEnded ends the report without a preview.
    if (absences.open() != Level::Benign)
        return;
    {
        data::View view(absences);
        view.setOrder(ABS::ByDriverFromDate);
        // The variables are bound by address, so the filter reads run's fields whenever it is
        // evaluated.
        view.variables().bind(QStringLiteral("LOC:Driver"), &run.driver);
        view.variables().bind(QStringLiteral("LOC:FromDate"), &run.from);
        view.variables().bind(QStringLiteral("LOC:ToDate"), &run.to);
        // This is an overlap test. For the range 5 to 10 it takes absences 1–5 and 10–12 but not
        // 11–12. An empty driver takes every driver.
        view.setFilter(QStringLiteral("(LOC:Driver = '' OR ABS:Driver = LOC:Driver) AND ABS:FromDate <= LOC:ToDate"
                                      " AND ABS:ToDate >= LOC:FromDate"));
        report::ViewRecordSource source(view);
        report::RecordProcess process(source);
        report::ReportBuilder builder(run.layout);
        // Called for each record that passes the filter; absences.rec() is then the current
        // record.
        process.takeRecord = [&] {
            if (run.beforeRecord)
                run.beforeRecord();
            builder.print(absenceBand(absences.rec(), run.columns));
            return report::Verdict::Accept;
        };
        if (process.open()) {
            builder.begin();
            while (!process.finished()) {
                // A cancel goes to the process instead of leaving the loop, so the loop ends only
                // when the process reports itself finished.
                if (run.cancelled)
                    process.cancel();
                else
                    process.tick();
                run.percent = process.percent();
                // The posted lambda reads m_run->percent when it runs, so it shows the latest
                // value, not the one at posting time.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (!m_closing && m_progress && m_run)
                            m_progress->setPercent(m_run->percent);
                    },
                    Qt::QueuedConnection);
            }
            // The builder is always finished. Its pages are kept only for a completed run that
            // printed at least one record, so a cancelled or empty run leaves run.pages empty.
            report::Pages pages = builder.finish();
            if (process.response() == ui::Response::Completed && process.recordsProcessed() > 0)
                run.pages = std::move(pages);
        }
    }
    // Closed only after the View's scope has ended, so no view is left on a closed table.
    absences.close();
}

void AbsenceReport::showProgress()
{
    m_progress = new report::ProgressDialog(QStringLiteral("Report ABSENCE"), QStringLiteral("Absences"));
    m_progress->cancelButton()->setToolTip(QStringLiteral("Cancel Report"));
    // Closing the window any way cancels the report.
    connect(m_progress, &QDialog::rejected, this, &AbsenceReport::cancel);
    // Restores the placement that readingEnded saves under kWindowName.
    platform::IniFile ini = ui::programSettings();
    ui::restorePlacement(*m_progress, ini, kWindowName);
    m_progress->show();
}

void AbsenceReport::readingEnded()
{
    // While the report is being destroyed the destructor owns the windows, so nothing is done
    // here.
    if (m_closing)
        return;
    if (m_progress) {
        platform::IniFile ini = ui::programSettings();
        ui::savePlacement(*m_progress, ini, kWindowName);
        m_progress->hide();
        m_progress->deleteLater();
        // Cleared so that the destructor does not delete the window a second time.
        m_progress = nullptr;
    }
    // A cancelled report and a report with no pages both end without a preview.
    if (m_run->cancelled || m_run->pages.empty()) {
        finish();
        return;
    }
    // The pages are moved into the preview; Run keeps none of them afterwards.
    m_preview = new report::ReportPreview(std::move(m_run->pages), ui::programSettings());
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    m_preview->setMaximize(true);
    connect(m_preview, &QDialog::finished, this, [this] {
        m_preview = nullptr;  // deletes itself on close
        finish();
    });
    m_preview->show();
}

void AbsenceReport::finish()
{
    m_over = true;
    // done is called last; in printAbsences it schedules the report's deletion.
    if (done)
        done();
}

void printAbsences(DiaryData& data, QWidget* owner)
{
    auto* report = new AbsenceReport(data, owner);
    report->done = [report] { report->deleteLater(); };
    // start's result can be ignored: a cancelled dialog also reaches finish, so the report is
    // deleted either way.
    report->start(owner);
}

}  // namespace hal::app
