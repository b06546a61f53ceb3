/*
 * Each Table handle picks a table implementation when it is constructed and forwards every
 * operation to it, checking key numbers and the open state first where needed. The static
 * transaction calls work on the calling thread: begin gathers the distinct (schema, table) targets
 * of open handles and passes them to the server session or the file session, whichever serverInUse
 * selects. Failures are kept per thread for lastTransactionError. probeExclusive asks the server,
 * or the lock file of the data file, whether another holder has a table open.
 */
#include "store/Table.h"

#include "store/LockFile.h"
#include "store/PgSession.h"
#include "store/PgTable.h"
#include "store/ServerStore.h"
#include "store/Session.h"
#include "store/SqlNames.h"
#include "store/TableImpl.h"

#include <QFileInfo>
#include <algorithm>

namespace hal::store {

namespace {
// Thread-local so that each thread reads back only its own transaction failure text.
thread_local QString t_lastTransactionError;
}

// A key number outside the description, including -1, gives an empty order. Each key part becomes
// one order part carrying the key's case sensitivity: a key (field 2 ascending, field 5
// descending) gives {2, asc} then {5, desc}.
Order orderOfKey(const TableDef& def, int key)
{
    Order order;
    if (key < 0 || key >= int(def.keys.size()))
        return order;
    const KeyDef& k = def.keys[key];
    for (const KeyPart& p : k.parts)
        order.push_back({p.field, p.descending, k.caseSensitive});
    return order;
}

Table::Table(const TableDef& def, Backend backend)
{
    // The Server backend matters only for stored tables: text kinds always get the text
    // implementation, and every other case the SQL one.
    const bool server = backend == Backend::Server || (backend == Backend::Chosen && serverInUse());
    if (def.kind == TableKind::Csv || def.kind == TableKind::Lines)
        d = makeTextTable(def);
    else if (def.kind == TableKind::Stored && server)
        d = makePgTable(def);
    else
        d = makeSqlTable(def);
    // The open name starts as the description's; setName may replace it before open.
    d->name = def.openName;
}

Table::~Table() { d->close(); }

const TableDef& Table::def() const { return d->def; }
Record& Table::rec() { return d->rec; }
const Record& Table::rec() const { return d->rec; }

void Table::setName(const QString& openName) { d->name = openName; }
QString Table::name() const { return d->name; }

int Table::open(int access)
{
    if (d->isOpen())
        return d->fail(AlreadyOpen, QStringLiteral("%1 is already open").arg(d->def.name));
    return d->open(access);
}

int Table::create()
{
    if (d->isOpen())
        return d->fail(AccessDenied, QStringLiteral("%1 is open and cannot be created").arg(d->def.name));
    return d->create();
}

void Table::close() { d->close(); }
bool Table::isOpen() const { return d->isOpen(); }
int Table::openMode() const { return d->openMode(); }
int Table::send(const QString& option) { return d->send(option); }

int Table::setOrder(int key)
{
    // Any negative key passes this check and means physical order, for which orderOfKey returns an
    // empty order.
    if (key >= int(d->def.keys.size()))
        return d->fail(StoreFailure, QStringLiteral("%1 has no key number %2").arg(d->def.name).arg(key));
    return d->setOrder(orderOfKey(d->def, key), key < 0, false);
}

int Table::setOrderFrom(int key)
{
    if (key >= int(d->def.keys.size()))
        return d->fail(StoreFailure, QStringLiteral("%1 has no key number %2").arg(d->def.name).arg(key));
    // Starting from the buffer applies only to a real key, since physical order has no key value
    // to start at.
    return d->setOrder(orderOfKey(d->def, key), key < 0, key >= 0);
}

// An empty order is taken as physical order.
int Table::setOrder(const Order& order, bool fromBuffer) { return d->setOrder(order, order.empty(), fromBuffer); }
int Table::setRange(int fixedParts) { return d->setRange(fixedParts); }
int Table::setFields(const std::vector<int>& fields) { return d->setFields(fields); }
int Table::next() { return d->next(); }
int Table::previous() { return d->previous(); }

int Table::fetch(int key)
{
    // Unlike setOrder, a negative key is refused here because fetching needs key components to
    // match.
    if (key < 0 || key >= int(d->def.keys.size()))
        return d->fail(StoreFailure, QStringLiteral("%1 has no key number %2").arg(d->def.name).arg(key));
    return d->fetch(key);
}

int Table::reget() { return d->reget(); }
qint64 Table::position() const { return d->position(); }
int Table::restore(qint64 position) { return d->restore(position); }
int Table::recall(qint64 position) { return d->recall(position); }
int Table::add() { return d->add(); }
int Table::put() { return d->put(); }
int Table::erase() { return d->erase(); }
qint64 Table::records() { return d->records(); }
int Table::emptyTable() { return d->emptyTable(); }
int Table::hold() { return d->hold(); }
void Table::release() { d->release(); }
int Table::stream() { return d->stream(); }
int Table::flush() { return d->flush(); }
int Table::rebuildKeys() { return d->rebuildKeys(); }
int Table::error() const { return d->err; }
QString Table::errorText() const { return d->errText; }
int Table::engineCode() const { return d->engine; }
int Table::errorKey() const { return d->errKey; }

Status Table::targetsOf(const std::vector<Table*>& tables, std::vector<SqlTarget>& targets)
{
    targets.clear();
    for (Table* t : tables) {
        if (!t->isOpen())
            return Status(NotOpen, QStringLiteral("%1 is not open").arg(t->def().name));
        const auto target = t->d->sqlTarget();
        if (target.first.isEmpty() || target.first == "main")
            continue;  // memory and text tables take no part
        // Duplicates are dropped, so two handles on one table ask for its lock only once.
        if (std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(target);
    }
    return {};
}

// The thread's last transaction failure, for callers of the static begin and commit.
static int keepTransactionError(const Status& status)
{
    // The text is stored on success as well, so it reflects the latest begin or failed commit.
    t_lastTransactionError = status.text;
    // A failure whose status carries no code is reported as EngineError, so a failure never reads
    // as Ok.
    return status.ok() ? Ok : (status.code ? status.code : EngineError);
}

int Table::begin(const std::vector<Table*>& tables, int timeoutSeconds)
{
    std::vector<SqlTarget> targets;
    Status status = targetsOf(tables, targets);
    if (status.ok()) {
        // Seconds become milliseconds for the session; a negative timeout counts as 0.
        status = serverInUse() ? PgSession::current().begin(targets, qMax(0, timeoutSeconds) * 1000)
                               : Session::current().begin(targets, qMax(0, timeoutSeconds) * 1000);
    }
    return keepTransactionError(status);
}

int Table::commit()
{
    const Status status = serverInUse() ? PgSession::current().commit() : Session::current().commit();
    // Only a failed commit updates the thread's error text; a successful one leaves the earlier
    // text in place.
    if (!status.ok())
        return keepTransactionError(status);
    return Ok;
}

int Table::rollback()
{
    // The rollback's own outcome is not looked at: this always returns Ok.
    if (serverInUse())
        PgSession::current().rollback();
    else
        Session::current().rollback();
    return Ok;
}

bool Table::inTransaction()
{
    return serverInUse() ? PgSession::current().inTransaction() : Session::current().inTransaction();
}
QString Table::lastTransactionError() { return t_lastTransactionError; }

int probeExclusive(const QString& openName, const QString& base)
{
    const TableLocation at = locateTable(openName, base);
    if (serverInUse()) {
        bool used = true;
        const Status s = PgSession::current().openByOthers(serverTableName(openName), used);
        if (!s.ok())
            return s.code == NoFile ? NoFile : AccessDenied;
        return used ? AccessDenied : Ok;
    }
    // Without a server, the data file must exist and its lock file tells whether another holder
    // has the table inside it open; a lock file that cannot be attached counts as in use.
    if (!QFileInfo::exists(at.file))
        return NoFile;
    LockFile lock;
    if (!lock.attach(at.file))
        return AccessDenied;
    return lock.openByOthers(at.table) ? AccessDenied : Ok;
}

}  // namespace hal::store
