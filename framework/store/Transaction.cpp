#include "store/Transaction.h"

#include "store/PgSession.h"
#include "store/ServerStore.h"
#include "store/Table.h"

namespace hal::store {

Transaction::Transaction(const std::vector<Table*>& tables, int timeoutSeconds, IfRunning ifRunning)
{
    std::vector<SqlTarget> targets;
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
    if (serverInUse()) {
        PgSession& session = PgSession::current();
        if (ifRunning == IfRunning::Join && (session.inTransaction() || session.streaming()))
            return;
        m_status = session.begin(targets, timeoutMs);
    } else {
        Session& session = Session::current();
        if (ifRunning == IfRunning::Join && (session.inTransaction() || session.streaming()))
            return;
        m_status = session.begin(targets, timeoutMs);
    }
    m_owned = m_status.ok();
}

Transaction::~Transaction() { rollback(); }

Status Transaction::commit()
{
    if (!m_owned)
        return m_status.ok() ? Status() : m_status;
    m_owned = false;
    return serverInUse() ? PgSession::current().commit() : Session::current().commit();
}

void Transaction::rollback()
{
    if (!m_owned)
        return;
    m_owned = false;
    if (serverInUse())
        PgSession::current().rollback();
    else
        Session::current().rollback();
}

}  // namespace hal::store
