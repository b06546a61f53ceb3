#pragma once
// A transaction on this thread's connection as a scope: it begins when made, takes the write
// locks of the files it will write at once (waiting at most its time-out), commits only when
// asked and rolls back when the scope is left any other way, so no early return can leave a
// transaction open or half applied.
#include "store/Session.h"
#include "store/Status.h"

#include <vector>

namespace hal::store {

class Table;

class Transaction {
public:
    // What to do when this thread is already inside a transaction.
    enum class IfRunning {
        Refuse,  // fail: transactions do not nest
        Join,    // take part in it: commit does nothing, and a failure is left to its owner
        // Become a unit of its own inside it (also inside a stream): commit keeps this unit's
        // work for the running transaction to commit, rollback undoes only this unit's work.
        Nest,
    };

    // Over the files of `tables` (memory and text tables take no part).
    Transaction(const std::vector<Table*>& tables, int timeoutSeconds, IfRunning ifRunning = IfRunning::Refuse);
    // Over the given files of the connection; no targets: a deferred begin that locks each
    // file at its first write.
    Transaction(const std::vector<SqlTarget>& targets, int timeoutMs, IfRunning ifRunning = IfRunning::Refuse);
    ~Transaction();
    // Whether this thread is inside a transaction or a stream.
    static bool running();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether the begin succeeded, and why not.
    const Status& status() const { return m_status; }
    bool ok() const { return m_status.ok(); }

    Status commit();
    void rollback();

private:
    void start(const std::vector<SqlTarget>& targets, int timeoutMs, IfRunning ifRunning);

    Status m_status;
    bool m_owned = false;  // began here and not yet ended
    QByteArray m_nested;   // the savepoint of a nested unit
    // On the server's session or the data folder's: the chosen backend's, unless every table
    // is kept in the data folder whatever is chosen (a utility's own tables).
    bool m_server = false;
};

}  // namespace hal::store
