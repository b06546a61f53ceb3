#pragma once
// One database connection per thread. Table files are attached to it (at most ten), so that a
// transaction can span several files; attachments are kept after their tables close because
// keying a file costs a deliberate key derivation, and are re-made when the file on disk has
// been replaced. The connection's main database is this station's file in the folder of the
// first file attached (see StationFile); memory tables live on a second, in-memory connection.
//
// Waiting for another station's lock: the engine's own busy wait sleeps longer and longer and
// gives up after the time-out, so under a steady stream of other stations' commits a station
// could lose every race for the lock and fail although the folder was never stuck. Here a
// waiting station polls in short, jittered steps and the time-out counts only the time in which
// no other station has committed anything: a busy folder slows a station down, and only a lock
// that nobody is using (a stalled station) makes it give up.
#include "store/Sql.h"
#include "store/StationFile.h"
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

    sqlite3* db();
    sqlite3* memoryDb();
    int defaultBusyMs() const { return m_busyMs; }
    // How long a wait for a lock may go without another station's progress; until reset.
    void setWaitMs(int ms) { m_waitMs = ms; }
    // The file behind the connection's main database; empty while it is in memory.
    QString mainFile() const { return m_station.path(); }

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

    // Streaming: a transaction opened implicitly for bulk adds; ended by flush or close. A
    // further table joining a running stream takes its file's write lock as it joins, while the
    // wait for that lock is still allowed (see begin).
    Status startStreaming(const SqlTarget& target);
    Status stopStreaming();
    bool streaming() const { return m_streaming; }

    // A unit of work inside the running transaction or stream: a savepoint that takes the write
    // locks of `targets` (those not held yet) and is kept or undone on its own, the rest of the
    // transaction staying as it is. Each begin returns its savepoint's name.
    Status beginNested(const std::vector<SqlTarget>& targets, int timeoutMs, QByteArray& name);
    Status releaseNested(const QByteArray& name);
    void rollbackNested(const QByteArray& name);

    // The engine's failure `rc` as `code` (usually EngineError) with the connection's text.
    Status failureFromEngine(int rc, int code = EngineError) const;

private:
    Session();
    void openConnection(const QString& folder);
    // Takes the write lock of each target's file, waiting at most `timeoutMs` for each.
    int lockTargets(const std::vector<SqlTarget>& targets, int timeoutMs);
    static int onBusy(void* self, int count);
    int waitWhileBusy(int count);
    QByteArray activity() const;
    struct Attachment {
        QByteArray schema;
        QByteArray owner;
        QString identity;
        int users = 0;
        quint64 lastUse = 0;
        bool damaged = false;
    };
    bool evictOne();
    bool idle() const;  // no transaction, statement or attachment in use
    Status finish();

    sqlite3* m_db = nullptr;
    sqlite3* m_memoryDb = nullptr;
    StationFile m_station;
    int m_busyMs = 5000;
    int m_waitMs = 5000;
    qint64 m_waitStarted = 0;  // ms, steady clock
    qint64 m_quietSince = 0;
    QByteArray m_seen;
    std::map<QString, Attachment> m_files;  // by absolute path
    int m_nextSchema = 1;
    quint64 m_useClock = 0;
    bool m_inTransaction = false;
    bool m_streaming = false;
    int m_nextSavepoint = 1;
};

QString fileIdentity(const QString& path);

// The engine's failure `rc` on `db` as `code`, with the engine's text.
Status engineStatus(sqlite3* db, int rc, int code = EngineError);

}  // namespace hal::store
