/*
 * Begins a transaction on the current thread's session when constructed, and ends it on commit, an
 * explicit rollback or destruction. The constructors settle the targets. start picks the server
 * session or the local one, then joins a running transaction, nests under a savepoint or begins,
 * according to IfRunning. m_owned records that this object started something, so commit and
 * rollback each end it at most once and the destructor's rollback does nothing after a commit.
 */
#include "store/Transaction.h"

#include "store/PgSession.h"
#include "store/PgTable.h"
#include "store/ServerStore.h"
#include "store/Table.h"

#include <algorithm>

namespace hal::store {

Transaction::Transaction(const std::vector<Table*>& tables, int timeoutSeconds, IfRunning ifRunning)
{
    std::vector<SqlTarget> targets;
    // If the tables cannot be turned into targets, the failure stays in m_status and nothing
    // begins, so m_owned stays false.
    m_status = Table::targetsOf(tables, targets);
    if (m_status.ok())
        start(targets, qMax(0, timeoutSeconds) * 1000, ifRunning);
}

Transaction::Transaction(const std::vector<SqlTarget>& targets, int timeoutMs, IfRunning ifRunning)
{
    start(targets, timeoutMs, ifRunning);
}

void Transaction::start(const std::vector<SqlTarget>& targets, int timeoutMs, IfRunning ifRunning)
{
    // The same steps on either backend; only the session differs.
    auto startOn = [&](auto& session) {
        const bool running = session.inTransaction() || session.streaming();
        // Joining leaves m_owned false, so commit only reports the status and rollback and the
        // destructor leave the running transaction alone.
        if (ifRunning == IfRunning::Join && running)
            return;
        if (ifRunning == IfRunning::Nest && running) {
            m_status = session.beginNested(targets, timeoutMs, m_nested);
            m_owned = m_status.ok();
            return;
        }
        m_status = session.begin(targets, timeoutMs);
        m_owned = m_status.ok();
    };
    m_server = serverInUse();
    if (m_server && !targets.empty()) {
        // With no targets the backend in use is kept; otherwise the server session is used only if
        // some target is the server target.
        m_server = std::any_of(targets.begin(), targets.end(),
                               [](const SqlTarget& t) { return t.first == PgTable::kServerTarget; });
    }
    if (m_server)
        startOn(PgSession::current());
    else
        startOn(Session::current());
}

Transaction::~Transaction() { rollback(); }

bool Transaction::running()
{
    auto runningOn = [](auto& session) { return session.inTransaction() || session.streaming(); };
    return serverInUse() ? runningOn(PgSession::current()) : runningOn(Session::current());
}

Status Transaction::commit()
{
    // A joined or failed begin has nothing to end: an OK begin gives a fresh OK status, a failed
    // one its own failure.
    if (!m_owned)
        return m_status.ok() ? Status() : m_status;
    // Cleared before ending, so the destructor's rollback never follows a commit, failed or not.
    m_owned = false;
    auto commitOn = [this](auto& session) {
        // A nested unit releases its savepoint into the enclosing transaction instead of
        // committing.
        return m_nested.isEmpty() ? session.commit() : session.releaseNested(m_nested);
    };
    return m_server ? commitOn(PgSession::current()) : commitOn(Session::current());
}

void Transaction::rollback()
{
    if (!m_owned)
        return;
    m_owned = false;
    auto rollbackOn = [this](auto& session) {
        if (m_nested.isEmpty())
            session.rollback();
        else
            session.rollbackNested(m_nested);
    };
    if (m_server)
        rollbackOn(PgSession::current());
    else
        rollbackOn(Session::current());
}

}  // namespace hal::store
