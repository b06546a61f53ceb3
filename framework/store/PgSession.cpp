/*
 * Keeps one database-server connection per thread and sends every statement through it. run
 * prepares each distinct SQL text once per connection and runs a lone statement again when it lost
 * a race; exec sends raw commands; failureOf turns any failure into a Status and drops the
 * connection when it was lost. Two flags, one for a transaction and one for a stream, stop connect
 * from swapping the connection while either is running. Open modes and record holds are advisory
 * locks keyed by a hash of schema and table, mirrored in m_opens and m_holds so that handles
 * sharing the connection still conflict. disconnect clears all of this together, and the epoch
 * that connect raises tells tables that their locks went with an older connection.
 */
#include "store/PgSession.h"

#include "store/ServerStore.h"
#include "store/StoreError.h"

#include <QDeadlineTimer>
#include <QThread>

namespace hal::store {

namespace {
// Second key of the gate lock. It lies outside the open kinds 0 to 3, so othersOpen skips it when
// it reads other connections' open modes.
constexpr int kGateKind = 4;
// How long acquireOpen waits for another connection's gate before it answers "not allowed",
// leaving the retry to its caller.
constexpr int kGateWaitMs = 3000;
// Total attempts that run makes for a lone statement that lost a race, the first one included.
constexpr int kRetries = 3;

// The server's five-character SQLSTATE packed into an int, six bits a character, so that
// callers that keep a number (the error manager's engine code) keep the state.
int packState(const char* state)
{
    int out = 0;
    // Each character is offset from '0' and masked to six bits, so five characters fill 30 bits.
    // For example, "40001" gives 4 + (1 << 24) = 16777220. A null state gives 0.
    for (int i = 0; state && i < 5 && state[i]; ++i)
        out |= ((state[i] - '0') & 0x3F) << (6 * i);
    return out;
}

QString trimmedMessage(const char* text) { return QString::fromUtf8(text ? text : "").trimmed(); }

int tableHash(const QString& schema, const QString& table)
{
    // The same in every process, so no seeded hash.
    quint32 h = 2166136261u;
    // This is 32-bit FNV-1a over "schema.TABLE". Only the table is upper-cased, so "Staff" and
    // "STAFF" share a key, while the schema keeps its case.
    for (char c : (schema + QLatin1Char('.') + table.toUpper()).toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    // Keeping the low 30 bits makes the key non-negative and leaves bit 30 for holdKey, so an open
    // key never equals a hold key.
    return int(h & 0x3FFFFFFF);
}

QByteArray kindArray(const std::array<int, PgOpenKinds>& counts)
{
    // Writes the kinds with a positive count as an int array literal for unnest. Counts {1,1,0,0}
    // give "{0,1}"; all zeros give "{}", which takes no lock.
    QByteArray out = "{";
    for (int k = 0; k < PgOpenKinds; ++k) {
        if (counts[size_t(k)] > 0)
            out += (out.size() > 1 ? "," : "") + QByteArray::number(k);
    }
    return out + "}";
}
}  // namespace

std::vector<const char*> PgParams::pointers() const
{
    // The pointers aim into this object's byte arrays, so they are valid only while it lives
    // unchanged.
    std::vector<const char*> out;
    out.reserve(m_values.size());
    for (const QByteArray& v : m_values)
        out.push_back(v.constData());
    return out;
}

QByteArray serverPlaceholders(const QByteArray& sql)
{
    QByteArray out;
    out.reserve(sql.size() + 16);
    // Inside single or double quotes a '?' is copied as it is. A doubled quote closes and reopens
    // the quote, so it stays balanced. For example, "a = ? AND b = 'x?'" becomes "a = $1 AND b =
    // 'x?'". Numbers rise in order of appearance, matching the order of PgParams.
    char quote = 0;
    int n = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

PgSession& PgSession::current()
{
    // As with the file connection: a handle closed after its thread's session went (a static
    // object at exit) gets a fresh one rather than a destroyed one.
    struct Holder {
        // The thread's session, built on first use.
        PgSession* session = nullptr;
        // Set once the Holder has been destroyed at thread exit, so that a later call does not
        // fill a dead Holder.
        bool gone = false;
        ~Holder()
        {
            delete session;
            session = nullptr;
            gone = true;
        }
    };
    thread_local Holder holder;
    if (!holder.session) {
        if (holder.gone) {
            // Made at most once per thread and never deleted, so it outlives the thread's other
            // static objects.
            static thread_local PgSession* late = nullptr;
            if (!late)
                late = new PgSession;
            return *late;
        }
        holder.session = new PgSession;
    }
    return *holder.session;
}

// Closing the connection also makes the server drop every advisory lock the session took.
PgSession::~PgSession() { disconnect(); }

// The next statement reconnects through connect, which raises the epoch.
void dropServerConnection() { PgSession::current().disconnect(); }

void PgSession::disconnect()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    // Prepared names exist only on their own connection; a kept cache would make run execute names
    // the new connection never prepared.
    m_statements.clear();
    m_inTransaction = false;
    m_streaming = false;
    // The server let go of every lock with the connection.
    m_opens.clear();
    m_holds.clear();
}

Status PgSession::connect()
{
    // Reused only while the server setting's generation is unchanged and the connection is
    // healthy.
    if (m_conn && m_generation == serverGeneration() && PQstatus(m_conn) == CONNECTION_OK)
        return {};
    if (m_conn && (m_inTransaction || m_streaming) && PQstatus(m_conn) == CONNECTION_OK)
        return {};  // a changed setting waits for the transaction's end
    // Reached on first use, after a lost connection, or after a setting change outside any
    // transaction or stream.
    disconnect();
    m_generation = serverGeneration();
    const QByteArray conninfo = serverConninfo();
    if (conninfo.isEmpty())
        return Status(StoreFailure, QStringLiteral("No database server is chosen"));
    // PQconnectdb returns an object even when it fails, so it is finished below before being
    // dropped.
    m_conn = PQconnectdb(conninfo.constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = trimmedMessage(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        return Status(EngineError, QStringLiteral("Cannot reach the database server: %1").arg(why));
    }
    // A write waiting for another station's transaction gives up as the file store's busy
    // time-out does, instead of waiting for ever.
    if (const Status set = exec("SET lock_timeout = " + QByteArray::number(m_defaultLockMs)); !set.ok())
        return set;
    // openKey and holdKey hash this schema, so a session without one could not name its locks.
    PgResult schema(PQexec(m_conn, "SELECT current_schema()"));
    if (!schema || PQresultStatus(schema.get()) != PGRES_TUPLES_OK || PQgetisnull(schema.get(), 0, 0)) {
        disconnect();
        return Status(EngineError, QStringLiteral("The database server has no schema for this office's tables "
                                                  "(check the search path of the server setting)"));
    }
    m_schema = QString::fromUtf8(PQgetvalue(schema.get(), 0, 0));
    // Handles compare this value to tell that the locks they took are gone.
    ++m_epoch;
    return {};
}

Status PgSession::failureOf(const PGresult* result)
{
    if (!m_conn)
        return Status(EngineError, QStringLiteral("Not connected to the database server"));
    // A bad status means the socket is gone, whatever the result says.
    const bool lost = PQstatus(m_conn) == CONNECTION_BAD;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    QString text = result ? trimmedMessage(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    // Falls back to the full message, or to the connection's message when there is no result at
    // all.
    if (text.isEmpty())
        text = trimmedMessage(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn));
    // States of class 08 count as a lost connection too. The host is read before disconnect,
    // because it comes from the connection being closed.
    if (lost || (state && state[0] == '0' && state[1] == '8')) {
        const QString host = QString::fromUtf8(PQhost(m_conn) ? PQhost(m_conn) : "");
        disconnect();
        return Status(EngineError,
                      QStringLiteral("The connection to the database server %1 was lost: %2").arg(host, text),
                      packState(state));
    }
    const QByteArray s(state ? state : "");
    // Any state without a mapping here stays a generic engine error.
    int code = EngineError;
    if (s == "23505")
        code = DuplicateKey;
    else if (s == "42P01")
        code = NoFile;
    else if (s == "42501")
        code = AccessDenied;
    else if (s == "XX001" || s == "XX002")
        code = BadKey;
    if (!s.isEmpty())
        text = QStringLiteral("%1 (%2)").arg(text, QString::fromLatin1(s));
    return Status(code, text, packState(state));
}

const char* PgSession::prepared(const QByteArray& sql, Status& failure)
{
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd())
        return it->constData();
    // Names run hal1, hal2 and so on. The counter survives disconnect, so a name is never reused
    // within a session.
    const QByteArray name = "hal" + QByteArray::number(m_nextStatement++);
    // Only the server's copy has $n placeholders; the cache stays keyed by the caller's ? text.
    PgResult made(PQprepare(m_conn, name.constData(), serverPlaceholders(sql).constData(), 0, nullptr));
    if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
        failure = failureOf(made.get());
        return nullptr;
    }
    // Entered only after the prepare succeeded, so a failed text is prepared again on the next
    // call.
    return m_statements.insert(sql, name)->constData();
}

PgResult PgSession::run(const QByteArray& sql, const PgParams& params, Status& failure)
{
    // Cheap when connected: connect returns at once on a healthy connection.
    failure = connect();
    if (!failure.ok())
        return nullptr;
    const std::vector<const char*> values = params.pointers();
    for (int attempt = 0;; ++attempt) {
        const char* name = prepared(sql, failure);
        if (!name)
            return nullptr;
        // All values are sent as text and results come back as text, which PgTable parses itself.
        PgResult result(PQexecPrepared(m_conn, name, params.size(), values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return result;
        failure = failureOf(result.get());
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        const QByteArray s(state ? state : "");
        // A statement of its own that lost a serialization race or a deadlock is simply run
        // again; inside a transaction the whole transaction is lost and its owner decides.
        const bool race = s == "40001" || s == "40P01";
        // Trace: attempt 0 fails and sleeps 5 ms, attempt 1 fails and sleeps 15 ms, attempt 2
        // fails and 3 >= kRetries returns. A loss, which makes failureOf clear m_conn, also stops
        // the retries.
        if (!race || m_inTransaction || m_streaming || attempt + 1 >= kRetries || !m_conn)
            return nullptr;
        QThread::msleep(unsigned(5 + 10 * attempt));
    }
}

Status PgSession::exec(const QByteArray& sql)
{
    // Unlike run, this connects only when there is no connection at all and does not check the
    // setting's generation.
    if (!m_conn) {
        if (const Status up = connect(); !up.ok())
            return up;
    }
    // With several statements joined by ';', the result belongs to the last one, and the server
    // stops at the first error.
    PgResult result(PQexec(m_conn, sql.constData()));
    if (result && PQresultStatus(result.get()) == PGRES_COMMAND_OK)
        return {};
    return failureOf(result.get());
}

Status PgSession::begin(const std::vector<SqlTarget>& targets, int timeoutMs)
{
    if (m_inTransaction)
        return Status(StoreFailure, QStringLiteral("A transaction is already active"));
    if (m_streaming)
        stopStreaming();
    if (const Status up = connect(); !up.ok())
        return up;
    // Each involved table's write lock is taken now, within the time-out, as the file store
    // takes its files' write locks; readers are never blocked by it.
    QByteArray sql = "BEGIN";
    if (!targets.empty())
        sql += "; " + lockSql(targets, timeoutMs);
    if (const Status begun = exec(sql); !begun.ok()) {
        // BEGIN may have run before a lock timed out, so the half-open transaction is ended. After
        // a lost connection there is nothing left to roll back.
        if (m_conn)
            exec("ROLLBACK");
        return begun;
    }
    // Set only on success, so a failed begin leaves no transaction flagged.
    m_inTransaction = true;
    return {};
}

QByteArray PgSession::lockSql(const std::vector<SqlTarget>& targets, int timeoutMs) const
{
    if (targets.empty())
        return {};
    QByteArray tables;
    // Only the table part is used; a schema given in a target is ignored.
    for (const auto& [schema, table] : targets) {
        (void)schema;
        tables += (tables.isEmpty() ? "" : ", ") + table;
    }
    // Example with targets a and b and timeout 0: "SET LOCAL lock_timeout = 1; LOCK TABLE a, b IN
    // SHARE ROW EXCLUSIVE MODE; SET LOCAL lock_timeout = 5000". On the server a timeout of 0 means
    // no limit, so the minimum here is 1 ms. This mode excludes other writers and other lockers in
    // the same mode, but not plain reads.
    return "SET LOCAL lock_timeout = " + QByteArray::number(qMax(1, timeoutMs)) + "; LOCK TABLE " + tables
           + " IN SHARE ROW EXCLUSIVE MODE; SET LOCAL lock_timeout = " + QByteArray::number(m_defaultLockMs);
}

Status PgSession::commit()
{
    if (!m_inTransaction)
        return Status(StoreFailure, QStringLiteral("No transaction is active"));
    // Cleared before COMMIT is sent, so no path below leaves a transaction flagged.
    m_inTransaction = false;
    if (!m_conn)
        return Status(EngineError,
                      QStringLiteral("The connection to the database server was lost; nothing was stored"));
    PgResult result(PQexec(m_conn, "COMMIT"));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        return failureOf(result.get());
    // A transaction in which a statement failed ends in a rollback, whatever was asked.
    if (QByteArray(PQcmdStatus(result.get())) == "ROLLBACK")
        return Status(EngineError, QStringLiteral("The transaction was rolled back because one of its changes failed"));
    return {};
}

void PgSession::rollback()
{
    // Errors are ignored; the flag clears anyway, and a lost connection already ended the
    // transaction.
    if (m_inTransaction && m_conn)
        exec("ROLLBACK");
    m_inTransaction = false;
}

Status PgSession::beginNested(const std::vector<SqlTarget>& targets, int timeoutMs, QByteArray& name)
{
    if (!m_inTransaction && !m_streaming)
        return Status(StoreFailure, QStringLiteral("No transaction is active"));
    // Savepoint names are unique within the session, so nested units never reuse a name.
    name = "hal_nested_" + QByteArray::number(m_nextSavepoint++);
    QByteArray sql = "SAVEPOINT " + name;
    if (!targets.empty())
        sql += "; " + lockSql(targets, timeoutMs);
    if (const Status begun = exec(sql); !begun.ok()) {
        // Undoes the savepoint when it was made before a lock failed.
        rollbackNested(name);
        return begun;
    }
    return {};
}

Status PgSession::releaseNested(const QByteArray& name)
{
    if (const Status released = exec("RELEASE SAVEPOINT " + name); !released.ok()) {
        // A release that failed leaves the unit undone rather than half kept.
        rollbackNested(name);
        return released;
    }
    return {};
}

void PgSession::rollbackNested(const QByteArray& name)
{
    // A lost connection or an ended transaction has taken the savepoint with it.
    if (m_conn && exec("ROLLBACK TO SAVEPOINT " + name).ok())
        exec("RELEASE SAVEPOINT " + name);
}

Status PgSession::startStreaming(const SqlTarget& target)
{
    // Inside a caller's transaction the changes already go into it, and that transaction's begin
    // took the locks.
    if (m_inTransaction)
        return {};  // already batched
    const bool joining = m_streaming;
    // A table joining the stream locks its table now, as the file store locks its file: taken
    // later, in the middle of the batch, another station could slip a change in between.
    const QByteArray lock = lockSql({target}, m_defaultLockMs);
    // The first table begins the stream's transaction; a joining table only adds its lock to it.
    const QByteArray sql = joining ? lock : "BEGIN; " + lock;
    if (const Status begun = exec(sql); !begun.ok()) {
        // Only a stream this call began is rolled back; a failed join leaves the running stream to
        // its owner.
        if (!joining && m_conn)
            exec("ROLLBACK");
        return begun;
    }
    m_streaming = true;
    return {};
}

Status PgSession::stopStreaming()
{
    if (!m_streaming)
        return {};
    m_streaming = false;
    // Set so that commit, which refuses without a transaction, ends the stream's transaction and
    // clears the flag.
    m_inTransaction = true;
    return commit();
}

int PgSession::openKey(const QString& table) const { return tableHash(m_schema, table); }
// Bit 30, which tableHash always leaves clear, tells a hold key from an open key of the same
// table.
int PgSession::holdKey(const QString& table) const { return tableHash(m_schema, table) | 0x40000000; }

bool PgSession::gate(int key)
{
    PgParams p;
    p.add(key);
    p.add(kGateKind);
    QDeadlineTimer deadline(kGateWaitMs);
    for (;;) {
        Status failure;
        // An exclusive lock on (key, 4), tried every 5 ms for up to 3 s. It makes one connection
        // at a time check and take the open modes of a table, so two openers cannot both see the
        // table free.
        PgResult r = run("SELECT pg_try_advisory_lock(?::int, ?::int)", p, failure);
        // Failure and time-out both give false. acquireOpen tells them apart by whether the
        // connection survived.
        if (!r)
            return false;
        if (PQgetvalue(r.get(), 0, 0)[0] == 't')
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
}

void PgSession::ungate(int key)
{
    PgParams p;
    p.add(key);
    p.add(kGateKind);
    Status failure;
    // Errors are ignored; a lost connection has already dropped the gate.
    run("SELECT pg_advisory_unlock(?::int, ?::int)", p, failure);
}

Status PgSession::othersOpen(int key, std::array<bool, PgOpenKinds>& others)
{
    others.fill(false);
    PgParams p;
    p.add(key);
    Status failure;
    // Two-key advisory locks appear in pg_locks with the first key as classid, the second as
    // objid, and objsubid 2. Only granted locks of this database held by other backends are
    // counted.
    PgResult r = run("SELECT DISTINCT objid::int FROM pg_locks WHERE locktype = 'advisory' AND granted"
                     " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"
                     " AND classid = ?::int::oid AND objsubid = 2 AND pid <> pg_backend_pid()",
                     p, failure);
    if (!r)
        return failure;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        const int kind = QByteArray(PQgetvalue(r.get(), row, 0)).toInt();
        // The range check skips the gate's kind 4 and anything else outside the open kinds.
        if (kind >= 0 && kind < PgOpenKinds)
            others[size_t(kind)] = true;
    }
    return {};
}

Status PgSession::acquireOpen(const QString& table, int access, const void* handle, bool& allowed)
{
    allowed = false;
    if (const Status up = connect(); !up.ok())
        return up;
    const int key = openKey(table);
    if (!gate(key))
        return m_conn ? Status()
                      : Status(EngineError, QStringLiteral("The connection to the database server was lost"));
    std::array<bool, PgOpenKinds> others{};
    Status status = othersOpen(key, others);
    if (status.ok()) {
        // The server never lets a connection conflict with itself, so this connection's other
        // handles are added by hand; the caller's own earlier opens do not count against it.
        for (const auto& [other, counts] : m_opens[table]) {
            for (int k = 0; k < PgOpenKinds; ++k)
                others[size_t(k)] = others[size_t(k)] || (other != handle && counts[size_t(k)] > 0);
        }
        // Bit 0x02 asks for writing; the share nibble 0x10 denies everything to others and 0x20
        // denies writing.
        const bool write = access & 0x02;
        const int share = access & 0xF0;
        const bool denyAll = share == 0x10;
        const bool denyWrite = denyAll || share == 0x20;
        // Example: another handle denies writing and this one asks to write, so it is refused.
        // Asking to deny writing while another writes is refused, and denying all is refused while
        // anyone uses the table.
        allowed = !others[PgDenyRead] && !(write && others[PgDenyWrite]) && !(denyWrite && others[PgWrite])
                  && !(denyAll && others[PgUse]);
        if (allowed) {
            std::array<int, PgOpenKinds> mine{};
            mine[PgUse] = 1;
            mine[PgWrite] = write;
            mine[PgDenyWrite] = denyWrite;
            mine[PgDenyRead] = denyAll;
            PgParams p;
            p.add(key);
            p.add(kindArray(mine));
            // The locks are shared, so several opens of one kind coexist. Each kind taken adds one
            // to the server's count, mirrored per handle in counts.
            PgResult r = run("SELECT pg_advisory_lock_shared(?::int, k) FROM unnest(?::int[]) AS k", p, status);
            allowed = r != nullptr;
            if (allowed) {
                auto& counts = m_opens[table][handle];
                for (int k = 0; k < PgOpenKinds; ++k)
                    counts[size_t(k)] += mine[size_t(k)];
            }
        }
    }
    // The gate is released even after a failed check, unless the connection died, which released
    // it already.
    if (m_conn)
        ungate(key);
    return status;
}

void PgSession::releaseOpen(const QString& table, const void* handle)
{
    auto t = m_opens.find(table);
    if (t == m_opens.end())
        return;
    auto h = t->second.find(handle);
    if (h == t->second.end())
        return;
    // Shared locks count per take, so each open is undone on its own. Counts {2,1,0,0} unlock
    // kinds {0,1} for n = 0 and {0} for n = 1.
    for (int n = 0; n < h->second[PgUse]; ++n) {
        std::array<int, PgOpenKinds> one{};
        for (int k = 0; k < PgOpenKinds; ++k)
            one[size_t(k)] = h->second[size_t(k)] > n ? 1 : 0;
        PgParams p;
        p.add(openKey(table));
        p.add(kindArray(one));
        Status failure;
        run("SELECT pg_advisory_unlock_shared(?::int, k) FROM unnest(?::int[]) AS k", p, failure);
    }
    t->second.erase(h);
    if (t->second.empty())
        m_opens.erase(t);
}

Status PgSession::openByOthers(const QString& table, bool& used)
{
    // Starts true, so a failure reports the table as in use.
    used = true;
    if (const Status up = connect(); !up.ok())
        return up;
    auto t = m_opens.find(table);
    // Any open handle on this connection counts as use, the caller's own included, with no round
    // trip.
    if (t != m_opens.end() && !t->second.empty())
        return {};
    std::array<bool, PgOpenKinds> others{};
    if (const Status s = othersOpen(openKey(table), others); !s.ok())
        return s;
    used = others[PgUse];
    return {};
}

Status PgSession::hold(const QString& table, qint64 rowid, const void* handle, bool& taken)
{
    taken = false;
    const auto key = std::make_pair(table, rowid);
    auto it = m_holds.find(key);
    // A record held here answers locally: the same handle gets true, another handle false, because
    // the server would grant this connection its own lock again.
    if (it != m_holds.end()) {
        taken = it->second == handle;
        return {};
    }
    PgParams p;
    p.add(holdKey(table));
    p.add(qint64(qint32(rowid)));
    Status failure;
    // This lock is exclusive and lasts for the session, not the transaction, until release or
    // until the connection goes.
    PgResult r = run("SELECT pg_try_advisory_lock(?::int, ?::int)", p, failure);
    if (!r)
        return failure;
    taken = PQgetvalue(r.get(), 0, 0)[0] == 't';
    if (taken)
        m_holds[key] = handle;
    return {};
}

void PgSession::release(const QString& table, qint64 rowid, const void* handle)
{
    const auto key = std::make_pair(table, rowid);
    auto it = m_holds.find(key);
    // Only the holding handle can release a record; any other call does nothing.
    if (it == m_holds.end() || it->second != handle)
        return;
    // Removed before the unlock is sent, so a failed unlock still frees the record locally.
    m_holds.erase(it);
    PgParams p;
    p.add(holdKey(table));
    p.add(qint64(qint32(rowid)));
    Status failure;
    run("SELECT pg_advisory_unlock(?::int, ?::int)", p, failure);
}

bool PgSession::heldByOtherHandle(const QString& table, qint64 rowid, const void* handle) const
{
    auto it = m_holds.find(std::make_pair(table, rowid));
    return it != m_holds.end() && it->second != handle;
}

}  // namespace hal::store
