/*
 * Shows a modal download dialog that drives a web client, with the received amount, a percentage
 * and a time estimate refreshed every second. The client's progress callback updates the labels
 * and m_percentDone, and the timer reads m_percentDone for the estimate. The finished callback
 * accepts on success, does nothing after a cancel, or reports the error and rejects. download runs
 * the dialog through the presenter and can then write the bytes to a file.
 */
#include "update/DownloadWindow.h"

#include "errors/Presenter.h"
#include "ui/WindowPlacement.h"
#include "update/LoadingImage.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace hal::app {

namespace {

constexpr qint64 kKB = 1024;
constexpr qint64 kMB = 1024 * 1024;

void showDownloadError(int number, const QString& text)
{
    Message m;
    m.title = QStringLiteral("Error downloading file");
    m.text =
        expandLineBreaks(QStringLiteral("This file could not be downloaded.||Error %1 = %2||Press \"OK\" to continue.")
                             .arg(number)
                             .arg(text));
    m.icon = MessageIcon::Warning;
    presenter().message(m);
}

}  // namespace

QString DownloadWindow::progressText(qint64 received, qint64 total, const QString& fileName)
{
    // A negative, unknown total is shown as the amount received so far.
    if (total < 0)
        total = received;
    QString unitOf = QStringLiteral(" bytes of ");
    QString unit = QStringLiteral(" bytes ");
    qint64 size = 1;
    // The unit is picked from the total and used for both numbers, and it switches only at twice
    // its size. A total of 3,000,000 bytes shows as 2 MB, while 1,500,000 stays in KB as 1464.
    if (total >= 2 * kMB) {
        unitOf = QStringLiteral("MB of ");
        unit = QStringLiteral("MB ");
        size = kMB;
    } else if (total >= 2 * kKB) {
        unitOf = QStringLiteral("KB of ");
        unit = QStringLiteral("KB ");
        size = kKB;
    }
    return QStringLiteral("Downloaded ") + QString::number(received / size) + unitOf + QString::number(total / size)
           + unit + fileName;
}

QString DownloadWindow::timeLeftText(double elapsedSeconds, double percent)
{
    // No estimate is shown until some progress is known, which also avoids dividing by zero.
    if (percent <= 0)
        return {};
    // Projects the whole duration as elapsed × 100 / percent and subtracts the elapsed time. At 30
    // s and 25% that is 120 − 30 = 90 s, shown as 1 minute 30 seconds. Negative results become 0.
    const qint64 remaining = qMax<qint64>(0, std::llround(elapsedSeconds * 100.0 / percent - elapsedSeconds));
    if (remaining < 60)
        return QStringLiteral("(Estimated time left: %1 seconds )").arg(remaining);
    return QStringLiteral("(Estimated time left: %1 minutes %2 seconds )").arg(remaining / 60).arg(remaining % 60);
}

DownloadWindow::DownloadWindow(const QString& address, const QString& fileName, const WebSettings& settings,
                               QWidget* parent)
    : QDialog(parent), m_fileName(fileName)
{
    setObjectName(QStringLiteral("DownloadWindow"));
    setWindowTitle(QStringLiteral("Downloading ") + fileName);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new LoadingImage(this));
    auto* texts = new QVBoxLayout;
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("percent"));
    m_timeLeft = new QLabel(this);
    m_timeLeft->setObjectName(QStringLiteral("timeLeft"));
    texts->addWidget(m_progress);
    texts->addWidget(m_percent);
    texts->addWidget(m_timeLeft);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_cancel);
    layout->addLayout(row);
    setMinimumWidth(420);

    // Cancel stops the client before closing the window, so if finished runs afterwards it sees
    // cancelled() and does not report an error.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_client.cancel();
        reject();
    });
    connect(&m_tick, &QTimer::timeout, this,
            [this] { m_timeLeft->setText(timeLeftText(double(m_clock.elapsed()) / 1000.0, m_percentDone)); });
    m_client.onProgress = [this](qint64 received, qint64 total) { showProgress(received, total); };
    m_client.onFinished = [this] { finished(); };
    // The callbacks are set and the clock and timer started before the request is sent, so the
    // elapsed time covers the whole transfer.
    m_clock.start();
    m_tick.start(1000);
    m_client.get(address, settings);
}

void DownloadWindow::showProgress(qint64 received, qint64 total)
{
    m_progress->setText(progressText(received, total, m_fileName));
    // The percentage changes only when the total is known; otherwise the last value stays and the
    // estimate keeps using it.
    if (total > 0) {
        m_percentDone = double(received) / double(total) * 100.0;
        m_percent->setText(QStringLiteral("%1%").arg(int(m_percentDone)));
    }
}

void DownloadWindow::finished()
{
    m_tick.stop();
    if (m_client.ok()) {
        accept();
        return;
    }
    if (m_client.cancelled())
        return;  // Cancel has closed the window already
    showDownloadError(m_client.errorNumber(), m_client.errorText());
    reject();
}

Downloaded download(QWidget* parent, const QString& address, const QString& localFile)
{
    // The dialog shows only the last part of the address's path, such as setup.exe for an address
    // ending in /files/setup.exe.
    const QString shownName = QFileInfo(QUrl(address).path()).fileName();
    DownloadWindow window(address, shownName, readWebSettings(ui::programSettings()), parent);
    const int result = presenter().exec(window);
    Downloaded out;
    // A rejected dialog or a failed client gives a result with ok false and no data.
    if (result != QDialog::Accepted || !window.client().ok())
        return out;
    out.data = window.client().data();
    // An empty localFile keeps the bytes in memory only.
    if (!localFile.isEmpty()) {
        // QSaveFile replaces localFile only on commit, so a failed write leaves any existing file
        // as it was; a short write also counts as a failure.
        QSaveFile file(localFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(out.data) != out.data.size() || !file.commit()) {
            showDownloadError(int(file.error()), file.errorString());
            // After a write error the downloaded bytes are dropped as well, so the caller gets
            // neither data nor ok.
            out.data.clear();
            return out;
        }
    }
    out.ok = true;
    return out;
}

}  // namespace hal::app
