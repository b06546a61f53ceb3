#include "store/Transaction.h"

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
    Session& session = Session::current();
    const bool running = session.inTransaction() || session.streaming();
    if (ifRunning == IfRunning::Join && running)
        return;
    if (ifRunning == IfRunning::Nest && running) {
        m_status = session.beginNested(targets, timeoutMs, m_nested);
        m_owned = m_status.ok();
        return;
    }
    m_status = session.begin(targets, timeoutMs);
    m_owned = m_status.ok();
}

Transaction::~Transaction() { rollback(); }

Status Transaction::commit()
{
    if (!m_owned)
        return m_status.ok() ? Status() : m_status;
    m_owned = false;
    if (!m_nested.isEmpty())
        return Session::current().releaseNested(m_nested);
    return Session::current().commit();
}

void Transaction::rollback()
{
    if (!m_owned)
        return;
    m_owned = false;
    if (!m_nested.isEmpty())
        Session::current().rollbackNested(m_nested);
    else
        Session::current().rollback();
}

}  // namespace hal::store
