#pragma once
// One database connection per thread. Table files are attached to it (at most ten), so that a
// transaction can span several files; attachments are kept after their tables close because
// keying a file costs a deliberate key derivation, and are re-made when the file on disk has
// been replaced.
#include "store/Sql.h"

#include <QByteArray>
#include <QString>
#include <map>

namespace hal::store {

struct EngineFailure {
    int code = 0;      // StoreError
    int engine = 0;    // the engine's own result code
    QString text;
};

class Session {
public:
    static Session& current();
    ~Session();

    sqlite3* db() const { return m_db; }
    int defaultBusyMs() const { return m_busyMs; }

    // Attaches `path` keyed with `owner` and returns its schema name; counts one user.
    // A missing file is created only when `create` is set.
    bool attach(const QString& path, const QByteArray& owner, bool create, QByteArray& schema,
                EngineFailure& failure);
    void release(const QByteArray& schema);
    // A file found damaged is dropped from the connection once its last user lets go: the
    // engine reads every attached file's schema, so one damaged file would spoil the others.
    void markDamaged(const QByteArray& schema);

    // Transactions over the given (schema, table) pairs.
    bool begin(const std::vector<std::pair<QByteArray, QByteArray>>& targets, int timeoutMs,
               EngineFailure& failure);
    bool commit(EngineFailure& failure);
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Streaming: a transaction opened implicitly for bulk adds; ended by flush or close.
    bool startStreaming(const QByteArray& schema, const QByteArray& table, EngineFailure& failure);
    bool stopStreaming(EngineFailure& failure);
    bool streaming() const { return m_streaming; }

    EngineFailure failureFromEngine(int rc, int code) const;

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
