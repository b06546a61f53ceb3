#pragma once
// The download window: the loading image, how much has arrived, the percentage, the estimated
// time left, and Cancel, which really aborts the transfer. It ends accepted when everything
// arrived and rejected on an error (after "Error downloading file") or on Cancel.
#include "update/WebClient.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QPushButton;

namespace hal::app {

class DownloadWindow : public QDialog {
public:
    // Starts fetching at once; the window shows `fileName` in its progress text.
    DownloadWindow(const QString& address, const QString& fileName, const WebSettings& settings,
                   QWidget* parent = nullptr);

    const WebClient& client() const { return m_client; }
    QLabel* progressLabel() const { return m_progress; }
    QLabel* percentLabel() const { return m_percent; }
    QLabel* timeLeftLabel() const { return m_timeLeft; }
    QPushButton* cancelButton() const { return m_cancel; }

    // "Downloaded 768KB of 1536KB setup.bin": MB from a 2 MB total, KB from 2 KB, else bytes;
    // whole units.
    static QString progressText(qint64 received, qint64 total, const QString& fileName);
    // "(Estimated time left: 12 seconds )" or "(Estimated time left: 2 minutes 5 seconds )";
    // empty before anything has arrived.
    static QString timeLeftText(double elapsedSeconds, double percent);

private:
    void showProgress(qint64 received, qint64 total);
    void finished();

    WebClient m_client;
    QString m_fileName;
    QLabel* m_progress;
    QLabel* m_percent;
    QLabel* m_timeLeft;
    QPushButton* m_cancel;
    QTimer m_tick;
    QElapsedTimer m_clock;
    double m_percentDone = 0;
};

// Fetches `address` through the download window; with a `localFile` the data is also saved
// there (whole, or not at all). Empty result data with ok false on failure or cancel.
struct Downloaded {
    bool ok = false;
    QByteArray data;
};
Downloaded download(QWidget* parent, const QString& address, const QString& localFile = {});

}  // namespace hal::app
