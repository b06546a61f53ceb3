/*
 * Runs a record-by-record pass over a RecordSource in time-sliced ticks while a progress window
 * shows the percentage and offers Cancel. open starts the source and reads the first record ahead,
 * keeping it pending. Each timer tick of ProgressWindow calls tick, which handles records in
 * batches whose size adapts to the clock and asks the optional validateRecord and takeRecord
 * callbacks about each record. Every way a run ends goes through finish, which records the
 * response, finishes the source and calls endOfProcess. run ties these together and cancels the
 * process if the window closes first.
 */
#include "report/RecordProcess.h"

#include "errors/ErrorManager.h"
#include "errors/StandardMessages.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace hal::report {

namespace {
class SteadyClock : public Clock {
public:
    SteadyClock() { m_timer.start(); }
    // QElapsedTimer::elapsed() is in milliseconds, so now() counts hundredths of a second.
    qint64 now() const override { return m_timer.elapsed() / 10; }

private:
    QElapsedTimer m_timer;
};
}  // namespace

const Clock& steadyClock()
{
    // One clock is shared by every caller and starts on first use; only differences between its
    // readings matter to RecordProcess.
    static const SteadyClock clock;
    return clock;
}

RecordProcess::RecordProcess(RecordSource& source, const Clock& clock) : m_source(source), m_clock(clock) {}

QString RecordProcess::percentText() const { return QString::number(m_percent) + QStringLiteral("% Complete"); }

int RecordProcess::read()
{
    // Ok and NoRecord are normal outcomes. Any other code is saved and raised as a retrieval error
    // that names the table, and is still returned so the caller ends the run.
    const int rc = m_source.next();
    if (rc != store::Ok && rc != store::NoRecord) {
        ErrorManager& em = errorManager();
        em.saveStoreError(rc, m_source.errorText());
        em.raiseWithFile(msg::RetrievalError, m_source.tableName());
    }
    return rc;
}

bool RecordProcess::open()
{
    // The counters and the batch size are reset here, so a process can be opened again after an
    // earlier run.
    m_opened = true;
    m_finished = false;
    m_processed = 0;
    m_perCycle = 1;
    int rc = m_source.start();
    if (rc != store::Ok) {
        errorManager().saveStoreError(rc, m_source.errorText());
        errorManager().raiseWithFile(msg::RetrievalError, m_source.tableName());
        finish(ui::Response::Cancelled);
        return false;
    }
    if (quickScan)
        m_source.readAhead(m_perCycle);
    rc = read();
    // A source with no records is reported and ends as Cancelled, so run returns without showing
    // the window.
    if (rc == store::NoRecord) {
        errorManager().raise(msg::NoRecords);
        finish(ui::Response::Cancelled);
        return false;
    }
    if (rc != store::Ok) {
        finish(ui::Response::Cancelled);
        return false;
    }
    // The first record has already been read; m_pending makes the first pass through tick handle
    // it instead of reading another.
    m_pending = true;
    m_percent = m_source.progress();
    return true;
}

void RecordProcess::tick()
{
    if (m_finished || !m_opened)
        return;
    // tickStart bounds the whole tick, and batchStart bounds one batch of m_perCycle records.
    const qint64 tickStart = m_clock.now();
    for (;;) {
        const qint64 batchStart = m_clock.now();
        if (quickScan)
            m_source.readAhead(m_perCycle);
        int handled = 0;
        while (handled < m_perCycle && !m_finished) {
            int rc = store::Ok;
            if (m_pending)
                m_pending = false;
            else
                rc = read();
            if (rc != store::Ok) {
                // The end of the data completes the run; a read error has been reported.
                finish(rc == store::NoRecord ? ui::Response::Completed : ui::Response::Cancelled);
                break;
            }
            ++handled;
            const Verdict v = validateRecord ? validateRecord() : Verdict::Accept;
            // A skipped record counts toward the batch size but not toward m_processed.
            if (v == Verdict::Skip)
                continue;
            if (v == Verdict::Stop) {
                finish(ui::Response::Completed);
                break;
            }
            ++m_processed;
            if (takeRecord && takeRecord() == Verdict::Stop)
                finish(ui::Response::Completed);
        }
        if (m_finished)
            break;
        // The batch size adapts to targetTime, in clock units. With targetTime 20, a batch under
        // 16 doubles the size, and the tick goes on until 10 have passed or endTickWhen returns
        // true. A tick longer than 30 halves the size, never going below 1.
        if (m_clock.now() - batchStart < targetTime * 4 / 5)
            m_perCycle *= 2;
        if (m_clock.now() - tickStart >= targetTime / 2 || (endTickWhen && endTickWhen()))
            break;
    }
    if (m_clock.now() - tickStart > targetTime * 3 / 2 && m_perCycle > 1)
        m_perCycle /= 2;
    // A completed run shows 100 whatever the source reports; otherwise the source's own progress
    // is shown.
    m_percent = m_response == ui::Response::Completed ? 100 : m_source.progress();
    if (progressChanged)
        progressChanged();
}

void RecordProcess::cancel()
{
    if (!m_finished)
        finish(ui::Response::Cancelled);
}

void RecordProcess::finish(ui::Response response)
{
    // m_response is set before endOfProcess runs, so the callback can read it. Clearing m_pending
    // means a record read ahead is never handled after the end.
    m_finished = true;
    m_response = response;
    m_pending = false;
    m_source.finish();
    if (endOfProcess)
        endOfProcess();
}

ui::Response RecordProcess::run(const QString& title, const QString& userText, QWidget* parent)
{
    if (!open())
        return m_response;
    // The window's timer drives tick while presenter().exec shows the window.
    ProgressWindow window(*this, title, userText, parent);
    presenter().exec(window);
    if (!m_finished)  // closed by other means than the process itself
        cancel();
    return m_response;
}

ProgressDialog::ProgressDialog(const QString& title, const QString& userText, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_thermometer = new QProgressBar(this);
    m_thermometer->setObjectName(QStringLiteral("Thermometer"));
    m_thermometer->setRange(0, 100);
    m_thermometer->setTextVisible(false);
    m_user = new QLabel(userText, this);
    m_user->setObjectName(QStringLiteral("UserString"));
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("PercentText"));
    m_percent->setAlignment(Qt::AlignCenter);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    layout->addWidget(m_thermometer);
    layout->addWidget(m_user);
    layout->addWidget(m_percent);
    layout->addWidget(m_cancel, 0, Qt::AlignCenter);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Starts at 0%, using the same "% Complete" wording as RecordProcess::percentText.
    setPercent(0);
}

void ProgressDialog::setPercent(int percent)
{
    m_thermometer->setValue(percent);
    m_percent->setText(QString::number(percent) + QStringLiteral("% Complete"));
}

ProgressWindow::ProgressWindow(RecordProcess& process, const QString& title, const QString& userText, QWidget* parent)
    : ProgressDialog(title, userText, parent), m_process(process)
{
    m_timer = new QTimer(this);
    // Ticks every 100 ms. The timer only starts in showEvent, so no tick runs before the window is
    // shown.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &ProgressWindow::onTick);
    refresh();
}

void ProgressWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_timer->start();
}

void ProgressWindow::refresh() { setPercent(m_process.percent()); }

void ProgressWindow::onTick()
{
    // running is read before tick, so ticked fires for the tick that ends the run but not for
    // calls made on a process that had already finished.
    const bool running = !m_process.finished();
    m_process.tick();
    refresh();
    if (running && ticked)
        ticked();
    if (m_process.finished()) {
        m_timer->stop();
        done(m_process.response() == ui::Response::Completed ? Accepted : Rejected);
    } else if (!m_released && !m_toEnd && releaseWhen && releaseWhen()) {
        m_released = true;
        done(Accepted);
    }
}

void ProgressWindow::runToEnd()
{
    // Ticks in a loop, without the timer, until the process ends; the tick that ends it closes the
    // dialog through onTick. m_toEnd stops releaseWhen from closing the window before then.
    m_toEnd = true;
    while (!m_process.finished())
        onTick();
    m_toEnd = false;
}

void ProgressWindow::reject()
{
    // Cancel, Escape and closing the window all come here. They stop the timer and cancel the
    // process, unless it had already finished, before the dialog closes.
    m_timer->stop();
    m_process.cancel();
    QDialog::reject();
}

}  // namespace hal::report
