#pragma once
// The timer-driven record process under every report and batch job: on each tick it handles
// records in batches whose size adapts so that a tick stays near half the target time, lets the
// caller accept, skip or stop on each record, and shows progress in a small window with Cancel.
#include "report/RecordSource.h"
#include "ui/Requests.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace hal::report {

// Time in hundredths of a second, from any fixed start.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 now() const = 0;
};
const Clock& steadyClock();

enum class Verdict { Accept, Skip, Stop };

class RecordProcess {
public:
    explicit RecordProcess(RecordSource& source, const Clock& clock = steadyClock());

    // Hooks. validateRecord may skip a record or stop; takeRecord does the work (prints a band,
    // changes the record) and may stop; endOfProcess runs once however the run ends, even when
    // there was nothing to process.
    std::function<Verdict()> validateRecord;
    std::function<Verdict()> takeRecord;
    std::function<void()> endOfProcess;
    // Called after each tick, for the progress window.
    std::function<void()> progressChanged;
    // Asked after each batch: true ends the tick there, however little of it was used, so that
    // something the caller waits for (a report's first page) shows without waiting for the rest.
    std::function<bool()> endTickWhen;

    bool quickScan = false;
    int targetTime = 100;  // hundredths of a second per tick

    // Reads the first record. When there is none, "No Records" is shown, the end-of-process step
    // runs and false is returned; a read error is reported and also ends the run.
    bool open();
    // One timer event: batches of records until the tick has used half the target time.
    void tick();
    // Cancel button: the run stops at once with response 2.
    void cancel();

    bool finished() const { return m_finished; }
    ui::Response response() const { return m_response; }
    int recordsPerCycle() const { return m_perCycle; }
    int recordsProcessed() const { return m_processed; }
    int percent() const { return m_percent; }
    QString percentText() const;
    RecordSource& source() { return m_source; }

    // Opens the progress window (through the presenter) and runs to the end.
    ui::Response run(const QString& title, const QString& userText, QWidget* parent = nullptr);

private:
    void finish(ui::Response response);
    int read();

    RecordSource& m_source;
    const Clock& m_clock;
    int m_perCycle = 1;
    int m_processed = 0;
    int m_percent = 0;
    bool m_pending = false;  // the first record, read by open(), waits to be handled
    bool m_opened = false;
    bool m_finished = false;
    ui::Response m_response = ui::Response::None;
};

// A progress window's controls: thermometer, the caller's text, "N% Complete" and Cancel (which
// rejects the window). Whoever drives the work sets the percentage.
class ProgressDialog : public QDialog {
public:
    ProgressDialog(const QString& title, const QString& userText, QWidget* parent = nullptr);
    void setPercent(int percent);
    QProgressBar* thermometer() const { return m_thermometer; }
    QLabel* userString() const { return m_user; }
    QLabel* percentText() const { return m_percent; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QProgressBar* m_thermometer;
    QLabel* m_user;
    QLabel* m_percent;
    QPushButton* m_cancel;
};

// The progress window of a process on this thread: its timer drives the process; it closes
// itself when the process ends.
class ProgressWindow : public ProgressDialog {
public:
    ProgressWindow(RecordProcess& process, const QString& title, const QString& userText, QWidget* parent = nullptr);
    RecordProcess& process() { return m_process; }
    // Ticks until the process ends, without a timer; for callers that run it themselves.
    void runToEnd();
    // One timer event now, as the timer would have it.
    void tickNow() { onTick(); }

    // When this says so after a tick, the window's modal wait ends (accepted) while the process
    // goes on: the timer keeps running, so whoever shows the window again gets the rest of the
    // run. A report uses it to open its preview on the first page.
    std::function<bool()> releaseWhen;
    bool released() const { return m_released; }
    // After every tick, before the window closes at the end of the process.
    std::function<void()> ticked;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void onTick();
    void refresh();

    RecordProcess& m_process;
    QTimer* m_timer;
    bool m_released = false;
    bool m_toEnd = false;
};

}  // namespace hal::report
