#pragma once
// One database connection per thread. Table files are attached to it (at most ten), so that a
// transaction can span several files; attachments are kept after their tables close because
// keying a file costs a deliberate key derivation, and are re-made when the file on disk has
// been replaced.
#include "store/Sql.h"
#include "store/Status.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace hal::store {

// A (schema, quoted table) pair whose file a transaction writes to.
using SqlTarget = std::pair<QByteArray, QByteArray>;

class Session {
public:
    static Session& current();
    ~Session();

    sqlite3* db() const { return m_db; }
    int defaultBusyMs() const { return m_busyMs; }

    // Attaches `path` keyed with `owner` and returns its schema name; counts one user.
    // A missing file is created only when `create` is set.
    Status attach(const QString& path, const QByteArray& owner, bool create, QByteArray& schema);
    void release(const QByteArray& schema);
    // A file found damaged is dropped from the connection once its last user lets go: the
    // engine reads every attached file's schema, so one damaged file would spoil the others.
    void markDamaged(const QByteArray& schema);

    // Transactions over the given (schema, table) pairs.
    Status begin(const std::vector<SqlTarget>& targets, int timeoutMs);
    Status commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Streaming: a transaction opened implicitly for bulk adds; ended by flush or close.
    Status startStreaming(const SqlTarget& target);
    Status stopStreaming();
    bool streaming() const { return m_streaming; }

    // The engine's failure `rc` as `code` (usually EngineError) with the connection's text.
    Status failureFromEngine(int rc, int code = EngineError) const;

private:
    Session();
    struct Attachment {
        QByteArray schema;
        QByteArray owner;
        QString identity;
        int users = 0;
        quint64 lastUse = 0;
        bool damaged = false;
    };
    bool evictOne();
    Status finish();

    sqlite3* m_db = nullptr;
    int m_busyMs = 5000;
    std::map<QString, Attachment> m_files;  // by absolute path
    int m_nextSchema = 1;
    quint64 m_useClock = 0;
    bool m_inTransaction = false;
    bool m_streaming = false;
};

QString fileIdentity(const QString& path);

}  // namespace hal::store
