#pragma once
// One database-server connection per thread, the server-side counterpart of Session: prepared
// statements by their SQL text, transactions that take the tables' write locks at begin within
// a time-out, and the advisory locks behind open modes and record holds. Advisory locks belong
// to the connection, so the server drops them when a station's process dies, as the kernel
// drops a dead station's file locks.
//
// Two handles on one thread share the connection, and the server never lets a connection's own
// locks conflict; the session therefore also counts its handles' open modes and holds itself,
// so that handles conflict with each other as threads and stations do.
#include "store/Session.h"
#include "store/Status.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace hal::store {

// Owns a result; empty when the statement could not be sent.
struct PgResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// Bound values, in the server's text form.
class PgParams {
public:
    void clear() { m_values.clear(); }
    void add(QByteArray value) { m_values.push_back(std::move(value)); }
    void add(qint64 value) { m_values.push_back(QByteArray::number(value)); }
    int size() const { return int(m_values.size()); }
    std::vector<const char*> pointers() const;

private:
    std::vector<QByteArray> m_values;
};

// The open-mode lock kinds, as the file store's lock bytes.
enum PgOpenLock { PgUse = 0, PgWrite = 1, PgDenyRead = 2, PgDenyWrite = 3, PgOpenKinds = 4 };

class PgSession {
public:
    static PgSession& current();
    ~PgSession();

    // Connects (or reconnects after a lost connection or a changed setting). The epoch changes
    // with every new connection: a handle opened on an earlier one has lost its locks.
    Status connect();
    quint64 epoch() const { return m_epoch; }
    bool connected() const { return m_conn != nullptr; }

    // Runs `sql` (written with ? placeholders) as a prepared statement. Outside a transaction a
    // serialization failure or deadlock is tried again. A null result with `failure` set when
    // it failed.
    PgResult run(const QByteArray& sql, const PgParams& params, Status& failure);
    // A command without values or results (several may be joined with ';').
    Status exec(const QByteArray& sql);

    Status begin(const std::vector<SqlTarget>& targets, int timeoutMs);
    Status commit();
    void rollback();
    // A unit inside the running transaction or stream: a savepoint that takes the targets'
    // locks as a begin would, undone alone when the unit fails.
    Status beginNested(const std::vector<SqlTarget>& targets, int timeoutMs, QByteArray& name);
    Status releaseNested(const QByteArray& name);
    void rollbackNested(const QByteArray& name);
    // The statements that take the targets' write locks, waiting at most timeoutMs.
    QByteArray lockSql(const std::vector<SqlTarget>& targets, int timeoutMs) const;
    bool inTransaction() const { return m_inTransaction; }
    Status startStreaming(const SqlTarget& target);
    Status stopStreaming();
    bool streaming() const { return m_streaming; }

    // Advisory lock keys of a table (upper-case name) in this connection's schema.
    int openKey(const QString& table) const;
    int holdKey(const QString& table) const;

    // Open modes: whether `access` may be taken beside every other handle and connection, and
    // taking it. `handle` identifies the opener.
    Status acquireOpen(const QString& table, int access, const void* handle, bool& allowed);
    void releaseOpen(const QString& table, const void* handle);
    // True when another handle or connection has `table` open.
    Status openByOthers(const QString& table, bool& used);

    // Record holds by a handle.
    Status hold(const QString& table, qint64 rowid, const void* handle, bool& taken);
    void release(const QString& table, qint64 rowid, const void* handle);
    // True when another handle of this connection holds the record.
    bool heldByOtherHandle(const QString& table, qint64 rowid, const void* handle) const;

    // The failure behind a result (or the connection's, for a null result).
    Status failureOf(const PGresult* result);

    void disconnect();

private:
    PgSession() = default;
    const char* prepared(const QByteArray& sql, Status& failure);
    bool gate(int key);
    void ungate(int key);
    Status othersOpen(int key, std::array<bool, PgOpenKinds>& others);

    PGconn* m_conn = nullptr;
    quint64 m_generation = 0;
    quint64 m_epoch = 0;
    QString m_schema;
    int m_defaultLockMs = 5000;
    QHash<QByteArray, QByteArray> m_statements;  // our SQL -> prepared name
    int m_nextStatement = 1;
    bool m_inTransaction = false;
    bool m_streaming = false;
    int m_nextSavepoint = 0;
    // Open modes and holds of this connection's handles.
    std::map<QString, std::map<const void*, std::array<int, PgOpenKinds>>> m_opens;
    std::map<std::pair<QString, qint64>, const void*> m_holds;
};

// "?" placeholders outside quotes become the server's "$n".
QByteArray serverPlaceholders(const QByteArray& sql);

}  // namespace hal::store
