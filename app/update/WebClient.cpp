/*
 * Runs one QNetworkAccessManager GET at a time. get resets the state and wires the reply's
 * signals, and two single-shot timers abort a reply that stays silent too long. finish or fail
 * then settles the outcome and calls onFinished at the end. The reply pointer is cleared before
 * the reply is released, so cancel and the destructor act only on a live transfer.
 */
#include "update/WebClient.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace hal::app {

namespace {

// The desktop's proxy settings, asked afresh for every request.
class SystemProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

// Example: 1000 hundredths give 10000 ms, while zero or negative settings become 10 ms.
int hundredthsToMs(int hundredths) { return qMax(1, hundredths) * 10; }

}  // namespace

WebSettings readWebSettings(const platform::IniFile& ini)
{
    WebSettings s;
    // Missing keys keep the struct's defaults, and the proxy stays on unless the key reads 0.
    s.useProxy = ini.readInt(QStringLiteral("Proxy"), QStringLiteral("Use HTTP Proxy"), 1) != 0;
    s.openTimeout = ini.readInt(QStringLiteral("Downloads"), QStringLiteral("AsyncOpenTimeOut"), s.openTimeout);
    s.inactiveTimeout = ini.readInt(QStringLiteral("Downloads"), QStringLiteral("InActiveTimeout"), s.inactiveTimeout);
    return s;
}

WebClient::WebClient()
{
    m_openTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    // The text is set before the abort so finish reports a time-out instead of the abort's own
    // error. Example: an interval of 10000 ms reads "within 10 seconds".
    auto timedOut = [this](const QTimer& timer, const char* what) {
        m_timeoutText =
            QStringLiteral("%1 within %2 seconds").arg(QLatin1String(what)).arg(double(timer.interval()) / 1000.0);
        if (m_reply)
            m_reply->abort();
    };
    QObject::connect(&m_openTimer, &QTimer::timeout,
                     [this, timedOut] { timedOut(m_openTimer, "No answer from the server"); });
    QObject::connect(&m_idleTimer, &QTimer::timeout,
                     [this, timedOut] { timedOut(m_idleTimer, "No data from the server"); });
}

WebClient::~WebClient()
{
    if (m_reply) {
        // Disconnecting first keeps the abort's finished signal from calling finish on an object
        // that is being destroyed.
        m_reply->disconnect();
        m_reply->abort();
        delete m_reply;
    }
}

void WebClient::get(const QString& address, const WebSettings& settings)
{
    m_ok = m_cancelled = false;
    m_errorNumber = 0;
    m_errorText.clear();
    m_timeoutText.clear();
    m_data.clear();
    m_running = true;

    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Reported from the event loop, as every other outcome is, so callers see one order.
        QTimer::singleShot(0, &m_openTimer, [this, address] {
            fail(QNetworkReply::ProtocolUnknownError, QStringLiteral("Not a web address: ") + address);
        });
        return;
    }
    if (settings.useProxy)
        m_manager.setProxyFactory(new SystemProxies);
    else
        m_manager.setProxy(QNetworkProxy::NoProxy);

    QNetworkRequest request(url);
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "No-Cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
#if QT_CONFIG(ssl)
    if (scheme == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
#endif
    m_reply = m_manager.get(request);
    m_openTimer.start(hundredthsToMs(settings.openTimeout));
    // Only the interval is set here. The idle timer starts on the first headers or data and
    // restarts with each chunk.
    m_idleTimer.setInterval(hundredthsToMs(settings.inactiveTimeout));

    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, [this] {
        m_openTimer.stop();
        m_idleTimer.start();
    });
    QObject::connect(m_reply, &QNetworkReply::readyRead, [this] {
        m_openTimer.stop();
        m_idleTimer.start();
        m_data += m_reply->readAll();
    });
    QObject::connect(m_reply, &QNetworkReply::downloadProgress, [this](qint64 received, qint64 total) {
        if (onProgress)
            onProgress(received, total > 0 ? total : -1);
    });
    QObject::connect(m_reply, &QNetworkReply::finished, [this] { finish(); });
}

void WebClient::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

void WebClient::finish()
{
    m_openTimer.stop();
    m_idleTimer.stop();
    QNetworkReply* reply = m_reply;
    // The pointer is cleared first so cancel and the destructor no longer act on this reply.
    // deleteLater frees the reply only after this handler returns.
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->isOpen())
        m_data += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The outcomes are checked in this order: cancel, time-out, HTTP error status, network error.
    // An abort caused by a time-out is therefore reported as the time-out.
    if (m_cancelled) {
        fail(QNetworkReply::OperationCanceledError, QStringLiteral("Cancelled"));
    } else if (!m_timeoutText.isEmpty()) {
        fail(QNetworkReply::TimeoutError, m_timeoutText);
    } else if (status >= 400) {
        // The server's own answer says more than the client's general error.
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(status, reason.isEmpty() ? reply->errorString() : reason);
    } else if (reply->error() != QNetworkReply::NoError) {
        fail(reply->error(), reply->errorString());
    } else {
        m_ok = true;
        m_running = false;
        if (onProgress)
            onProgress(m_data.size(), m_data.size());
        if (onFinished)
            onFinished();
    }
}

void WebClient::fail(int number, const QString& text)
{
    m_ok = false;
    // Partial data is dropped, so data() is empty after any failure.
    m_data.clear();
    m_errorNumber = number;
    m_errorText = text;
    m_running = false;
    if (onFinished)
        onFinished();
}

}  // namespace hal::app
