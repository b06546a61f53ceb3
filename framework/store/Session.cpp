#include "store/Session.h"

#include "store/StoreError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <chrono>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace hal::store {

namespace {
constexpr int kMaxAttached = 10;  // the engine's build limit

void explainUnreadable(int rc, const QString& file, Status& failure)
{
    if ((rc & 0xFF) == SQLITE_NOTADB)
        failure.text = QStringLiteral("%1 cannot be read: the owner password is wrong, or the file is "
                                      "damaged or not a data file (%2)")
                           .arg(file, failure.text);
}
}  // namespace

QString fileIdentity(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
}

namespace {
// Plain flags without destructors: they stay readable after the thread's other objects are gone,
// which the holder below is not (the compiler may drop what its destructor writes to itself).
thread_local bool t_sessionGone = false;
thread_local Session* t_lateSession = nullptr;
}  // namespace

Session& Session::current()
{
    // A handle closed after its thread's session was torn down (a table kept in another
    // thread-local object, or a static one, closing at exit) gets a fresh connection rather
    // than the destroyed one. That late one is left to the process's end.
    if (t_sessionGone) {
        if (!t_lateSession)
            t_lateSession = new Session;
        return *t_lateSession;
    }
    struct Holder {
        Session* session = nullptr;
        ~Holder()
        {
            t_sessionGone = true;
            delete session;
        }
    };
    thread_local Holder holder;
    if (!holder.session)
        holder.session = new Session;
    return *holder.session;
}

namespace {
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Session::Session() = default;

Session::~Session()
{
    if (m_db) {
        if (m_inTransaction || m_streaming)
            execSql(m_db, "ROLLBACK");
        sqlite3_close_v2(m_db);
    }
    if (m_memoryDb)
        sqlite3_close_v2(m_memoryDb);
    // The station file goes last, once nothing has it open.
}

sqlite3* Session::db()
{
    if (!m_db)
        openConnection({});
    return m_db;
}

sqlite3* Session::memoryDb()
{
    if (!m_memoryDb)
        sqlite3_open_v2(":memory:", &m_memoryDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
    return m_memoryDb;
}

// With a folder, the main database is a new station file there; without one (or when the file
// cannot be made) it is in memory, and a commit over several files is then not atomic.
void Session::openConnection(const QString& folder)
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_station.remove();
    QByteArray main = ":memory:";
    if (!folder.isEmpty() && m_station.create(folder))
        main = QFile::encodeName(m_station.path());
    if (sqlite3_open_v2(main.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK && !m_station.path().isEmpty()) {
        sqlite3_close_v2(m_db);
        m_station.remove();
        sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    sqlite3_busy_handler(m_db, &Session::onBusy, this);
    // Every encrypted file uses the same page size; set before anything is attached.
    execSql(m_db, "PRAGMA cipher_default_page_size = 4096");
    // A change framed inside a larger transaction keeps its undo pages apart (a savepoint's
    // journal); in memory they cost a copy instead of a temporary file's writes.
    execSql(m_db, "PRAGMA temp_store = MEMORY");
}

int Session::onBusy(void* self, int count) { return static_cast<Session*>(self)->waitWhileBusy(count); }

int Session::waitWhileBusy(int count)
{
    const qint64 now = steadyMs();
    const QByteArray seen = activity();
    if (count == 0) {
        m_waitStarted = now;
        m_quietSince = now;
    } else if (seen != m_seen) {
        m_quietSince = now;  // another station got on: the lock is in use, not stuck
    }
    m_seen = seen;
    // However busy the folder, a wait ends at last: twenty time-outs, and at least a minute.
    const qint64 limit = qMax<qint64>(qint64(m_waitMs) * 20, 60000);
    if (now - m_quietSince >= m_waitMs || now - m_waitStarted >= limit)
        return 0;
    // Short steps, jittered so that waiting stations do not move in step.
    const int micros = count < 8 ? 200 + int(QRandomGenerator::global()->bounded(800))
                                 : 1000 + int(QRandomGenerator::global()->bounded(3000));
    ::usleep(useconds_t(micros));
    return 1;
}

// What changes whenever a station commits to one of the attached files: the file and its
// journal (size, change time, identity).
QByteArray Session::activity() const
{
    QByteArray out;
    for (const auto& [path, a] : m_files) {
        (void)a;
        for (const QString& file : {path, path + QStringLiteral("-journal")}) {
            struct stat st {};
            if (::stat(QFile::encodeName(file).constData(), &st) != 0) {
                out += '-';
                continue;
            }
            out += QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':'
                   + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.'
                   + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ';';
        }
    }
    return out;
}

Status engineStatus(sqlite3* db, int rc, int code)
{
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    if (text.isEmpty() || text == QLatin1String("not an error"))
        text = QString::fromUtf8(sqlite3_errstr(rc));
    return Status(code, text, rc);
}

Status Session::failureFromEngine(int rc, int code) const { return engineStatus(m_db, rc, code); }

bool Session::idle() const
{
    if (m_inTransaction || m_streaming || (m_db && sqlite3_next_stmt(m_db, nullptr)))
        return false;
    for (const auto& [path, a] : m_files) {
        if (a.users > 0)
            return false;
    }
    return true;
}

bool Session::evictOne()
{
    auto victim = m_files.end();
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (it->second.users == 0 && (victim == m_files.end() || it->second.lastUse < victim->second.lastUse))
            victim = it;
    }
    if (victim == m_files.end())
        return false;
    if (execSql(m_db, "DETACH DATABASE " + victim->second.schema) != SQLITE_OK)
        return false;
    m_files.erase(victim);
    return true;
}

Status Session::attach(const QString& path, const QByteArray& owner, bool create, QByteArray& schema)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString identity = fileIdentity(absolute);
    if (identity.isEmpty() && !create) {
        return Status(QDir(QFileInfo(absolute).path()).exists() ? NoFile : NoPath,
                      QStringLiteral("File not found: %1").arg(absolute));
    }

    auto it = m_files.find(absolute);
    if (it != m_files.end()) {
        Attachment& a = it->second;
        if (a.identity == identity && a.owner == owner) {
            ++a.users;
            a.lastUse = ++m_useClock;
            schema = a.schema;
            return {};
        }
        if (a.users > 0)
            return Status(StoreFailure,
                          QStringLiteral("%1 is open with another owner password, or was replaced while open")
                              .arg(absolute));
        execSql(m_db, "DETACH DATABASE " + a.schema);
        m_files.erase(it);
    }
    if (int(m_files.size()) >= kMaxAttached - 1 && !evictOne())
        return Status(StoreFailure, QStringLiteral("Too many data files open at once on this thread"));
    if (create)
        QDir().mkpath(QFileInfo(absolute).path());
    // The first file attached decides where the station file goes. A connection without one,
    // or whose file has gone with its folder, moves to this file's folder while nothing uses it.
    const bool homeless = m_station.path().isEmpty() || !QFileInfo::exists(m_station.path());
    if (!m_db || (homeless && idle())) {
        m_files.clear();
        openConnection(QFileInfo(absolute).path());
    }

    const QByteArray name = "f" + QByteArray::number(m_nextSchema++);
    {
        Statement attach(m_db, "ATTACH DATABASE ?1 AS " + name + " KEY ?2");
        if (!attach.valid())
            return failureFromEngine(attach.prepareError());
        ResetGuard guard(attach.get());
        const QByteArray file = QFile::encodeName(absolute);
        sqlite3_bind_text(attach.get(), 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(attach.get(), 2, owner.constData(), int(owner.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(attach.get());
        if (rc != SQLITE_DONE) {
            Status failure = failureFromEngine(rc, rc == SQLITE_CANTOPEN ? AccessDenied : EngineError);
            explainUnreadable(rc, absolute, failure);
            return failure;
        }
    }
    // Reading the schema proves the password; a wrong one reads as "not a database".
    const int rc = execSql(m_db, "SELECT count(*) FROM " + name + ".sqlite_master");
    if (rc != SQLITE_OK) {
        Status failure = failureFromEngine(rc);
        explainUnreadable(rc, absolute, failure);
        execSql(m_db, "DETACH DATABASE " + name);
        return failure;
    }
    execSql(m_db, "PRAGMA " + name + ".journal_mode = DELETE");
    execSql(m_db, "PRAGMA " + name + ".synchronous = FULL");
    execSql(m_db, "PRAGMA " + name + ".cache_size = -16384");
    if (identity.isEmpty()) {
        // Make the file exist now so that its identity (and locks) are stable.
        execSql(m_db, "PRAGMA " + name + ".user_version = 0");
        identity = fileIdentity(absolute);
    }
    Attachment a;
    a.schema = name;
    a.owner = owner;
    a.identity = identity;
    a.users = 1;
    a.lastUse = ++m_useClock;
    m_files.emplace(absolute, a);
    schema = name;
    return {};
}

void Session::release(const QByteArray& schema)
{
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        Attachment& a = it->second;
        if (a.schema != schema)
            continue;
        if (a.users > 0)
            --a.users;
        if (a.users == 0 && a.damaged && !m_inTransaction && !m_streaming) {
            execSql(m_db, "DETACH DATABASE " + a.schema);
            m_files.erase(it);
        }
        return;
    }
}

void Session::markDamaged(const QByteArray& schema)
{
    for (auto& [path, a] : m_files) {
        if (a.schema == schema)
            a.damaged = true;
    }
}

int Session::lockTargets(const std::vector<SqlTarget>& targets, int timeoutMs)
{
    // A write on each involved table takes its file's write lock now, as BEGIN IMMEDIATE would
    // but without locking every attached file, waiting at most the time-out; files not involved
    // stay free for other stations.
    m_waitMs = timeoutMs;
    int rc = SQLITE_OK;
    for (const auto& [schema, table] : targets) {
        rc = execSql(m_db, "DELETE FROM " + schema + "." + table + " WHERE 0");
        if (rc != SQLITE_OK)
            break;
    }
    m_waitMs = m_busyMs;
    return rc;
}

Status Session::begin(const std::vector<SqlTarget>& targets, int timeoutMs)
{
    if (m_inTransaction)
        return Status(StoreFailure, QStringLiteral("A transaction is already active"));
    if (m_streaming)
        stopStreaming();
    int rc = execSql(db(), "BEGIN");
    if (rc != SQLITE_OK)
        return failureFromEngine(rc);
    rc = lockTargets(targets, timeoutMs);
    if (rc != SQLITE_OK) {
        const Status failure = failureFromEngine(rc);
        execSql(m_db, "ROLLBACK");
        return failure;
    }
    m_inTransaction = true;
    return {};
}

Status Session::beginNested(const std::vector<SqlTarget>& targets, int timeoutMs, QByteArray& name)
{
    if (!m_inTransaction && !m_streaming)
        return Status(StoreFailure, QStringLiteral("No transaction is active"));
    name = "hal_nested_" + QByteArray::number(m_nextSavepoint++);
    int rc = execSql(m_db, "SAVEPOINT " + name);
    if (rc != SQLITE_OK)
        return failureFromEngine(rc);
    rc = lockTargets(targets, timeoutMs);
    if (rc != SQLITE_OK) {
        const Status failure = failureFromEngine(rc);
        rollbackNested(name);
        return failure;
    }
    return {};
}

Status Session::releaseNested(const QByteArray& name)
{
    const int rc = execSql(m_db, "RELEASE " + name);
    if (rc == SQLITE_OK)
        return {};
    const Status failure = failureFromEngine(rc);
    rollbackNested(name);
    return failure;
}

void Session::rollbackNested(const QByteArray& name)
{
    // The engine may have ended the whole transaction after a failure inside it; the
    // savepoint is then gone with it and there is nothing left to undo here.
    if (execSql(m_db, "ROLLBACK TO " + name) == SQLITE_OK)
        execSql(m_db, "RELEASE " + name);
}

Status Session::commit()
{
    if (!m_inTransaction)
        return Status(StoreFailure, QStringLiteral("No transaction is active"));
    m_inTransaction = false;
    return finish();
}

void Session::rollback()
{
    if (m_inTransaction)
        execSql(m_db, "ROLLBACK");
    m_inTransaction = false;
}

Status Session::startStreaming(const SqlTarget& target)
{
    if (m_inTransaction)
        return {};  // already batched
    int rc = SQLITE_OK;
    const bool joining = m_streaming;
    if (!joining)
        rc = execSql(m_db, "BEGIN");
    // A table joining the stream locks its file now: asked for later, in the middle of the
    // batch, the lock would be refused at once instead of waited for while another station
    // holds it.
    if (rc == SQLITE_OK)
        rc = lockTargets({target}, m_busyMs);
    if (rc != SQLITE_OK) {
        const Status failure = failureFromEngine(rc);
        if (!joining)
            execSql(m_db, "ROLLBACK");
        return failure;
    }
    m_streaming = true;
    return {};
}

Status Session::stopStreaming()
{
    if (!m_streaming)
        return {};
    m_streaming = false;
    return finish();
}

// A commit that fails leaves nothing half done: the transaction is rolled back.
Status Session::finish()
{
    const int rc = execSql(m_db, "COMMIT");
    if (rc == SQLITE_OK)
        return {};
    const Status failure = failureFromEngine(rc);
    execSql(m_db, "ROLLBACK");
    return failure;
}

}  // namespace hal::store
