#pragma once
// The program's HTTP client: one asynchronous GET into memory, with progress, the proxy
// choice, an open time-out and an inactivity time-out, no cached copies, TLS with certificate
// checks for "https:", an error number and text on failure, and cancel.
#include "platform/IniFile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QNetworkReply;

namespace hal::app {

// From "hallorant.ini": section "Proxy", key "Use HTTP Proxy"; section "Downloads", keys
// "AsyncOpenTimeOut" and "InActiveTimeout". The time-outs count hundredths of a second, like
// every time of day in the program: 10 seconds to get an answer, then 5 without data at most.
struct WebSettings {
    bool useProxy = true;
    int openTimeout = 1000;
    int inactiveTimeout = 500;
};
WebSettings readWebSettings(const platform::IniFile& ini);

class WebClient {
public:
    WebClient();
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Called while data arrives (total -1 while the server has not said) and once at the end.
    std::function<void(qint64 received, qint64 total)> onProgress;
    std::function<void()> onFinished;

    // Starts the transfer; only "http:" and "https:" addresses are fetched.
    void get(const QString& address, const WebSettings& settings);
    // Aborts a running transfer: it finishes as failed.
    void cancel();

    bool running() const { return m_running; }
    bool ok() const { return m_ok; }
    bool cancelled() const { return m_cancelled; }
    int errorNumber() const { return m_errorNumber; }
    QString errorText() const { return m_errorText; }
    const QByteArray& data() const { return m_data; }

private:
    void finish();
    void fail(int number, const QString& text);

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_openTimer;
    QTimer m_idleTimer;
    QString m_timeoutText;
    bool m_running = false;
    bool m_ok = false;
    bool m_cancelled = false;
    int m_errorNumber = 0;
    QString m_errorText;
    QByteArray m_data;
};

}  // namespace hal::app
