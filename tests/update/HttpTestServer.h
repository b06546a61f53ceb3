/*
 * Serves canned HTTP replies on the loopback address so update code can be tested against real
 * sockets. The constructor listens on a port the system picks, and each accepted socket goes to
 * serve(), which gathers bytes until the blank line ending the headers, records a Request, looks
 * up a Route by path without its query, writes the status line and headers, and hands the body to
 * sendBody() to drip out on a timer. route() and requests() share m_routes and m_requests with
 * these callbacks, so routes may change between checks. Nothing is answered unless a Qt event loop
 * runs, as QTest::qWaitFor does.
 */
#pragma once
// A small HTTP/1.1 server for the update tests, listening on 127.0.0.1 only, on a free port.
// Each path answers with its status and body, sent in pieces so that progress shows, and can
// stop sending part-way (the connection then stays open and silent). Every request is kept.
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace hal::test {

class HttpTestServer {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        qint64 stallAfter = -1;  // bytes of the body sent before going silent; -1 sends all
    };
    struct Request {
        QByteArray target;                     // path and query as sent
        QMap<QByteArray, QByteArray> headers;  // names in lower case
    };

    HttpTestServer()
    {
        // Port 0 lets the system choose a free port; listening() reports whether this worked and
        // base() reads the chosen port back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so all of them are taken here.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    bool listening() const { return m_server.isListening(); }
    // The "/updates/" prefix in the address is why routes are keyed by paths such as
    // "/updates/ver2dl.txt".
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/updates/").arg(m_server.serverPort()); }
    void close() { m_server.close(); }

    // A later call for the same path replaces the earlier route; a body already being sent keeps
    // its own copy of the old one.
    void route(const QByteArray& path, const Route& r) { m_routes[path] = r; }
    const QList<Request>& requests() const { return m_requests; }
    int requestsFor(const QByteArray& path) const
    {
        // The query is cut off before comparing, so "/updates/?name=x&ver=4.14" counts for
        // "/updates/".
        int n = 0;
        for (const Request& r : m_requests)
            n += r.target.split('?').value(0) == path;
        return n;
    }

private:
    // The client's error text quotes this phrase, as in "Error 500 = Internal Server Error";
    // unnamed codes get a generic word.
    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

    void serve(QTcpSocket* socket)
    {
        // Shared so the partial request outlives each readyRead call and stays with this socket's
        // handler.
        auto buffer = std::make_shared<QByteArray>();
        // The socket goes when the client hangs up, and the body timer, being its child, goes with
        // it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // Only the header block is read; any request body is ignored.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Lines still end in '\r' after splitting on '\n'; trimmed() removes it from header
            // names and values.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->clear();
            Request request;
            // The target is the second word of "GET /path HTTP/1.1"; a malformed first line gives
            // an empty target.
            request.target = lines.value(0).split(' ').value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // A colon at position 0 or none at all means no header name, so the line is
                // skipped.
                if (colon > 0)
                    request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
            }
            m_requests << request;
            const QByteArray path = request.target.split('?').value(0);
            // Unknown paths answer 404 with a short body.
            const Route route = m_routes.value(path, Route{404, "not here", -1});
            // Content-Length is always the full body size, even when the route stalls, so a
            // stalled reply looks to the client like silence rather than an end.
            socket->write("HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reason(route.status)
                          + "\r\nContent-Length: " + QByteArray::number(route.body.size())
                          + "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
            sendBody(socket, route);
        });
    }

    // 64 KB every 5 ms, up to the stall point.
    static void sendBody(QTcpSocket* socket, const Route& route)
    {
        // With a 100-byte body, stallAfter 10 gives a limit of 10, while stallAfter 500 gives 100,
        // the whole body.
        const qint64 limit =
            route.stallAfter < 0 ? route.body.size() : qMin<qint64>(route.stallAfter, route.body.size());
        auto sent = std::make_shared<qint64>(0);
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, limit, route] {
            // A 1536 KB body goes out in 24 pieces, about 120 ms in all.
            const qint64 piece = qMin<qint64>(64 * 1024, limit - *sent);
            if (piece > 0) {
                socket->write(route.body.mid(*sent, piece));
                *sent += piece;
            }
            if (*sent >= limit) {
                timer->stop();
                // Only a complete body closes the connection; a stalled one stays open with
                // nothing more sent.
                if (limit == route.body.size())
                    socket->disconnectFromHost();
            }
        });
        timer->start(5);
    }

    QTcpServer m_server;
    QMap<QByteArray, Route> m_routes;
    QList<Request> m_requests;
};

}  // namespace hal::test
