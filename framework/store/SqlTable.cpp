// Stored and memory tables over the engine: opening (with the cross-process open modes and the
// layout check), the current record, and the changes to it, each one statement whose result
// code becomes the handle's error.
#include "store/SqlTable.h"

#include "store/FieldBinding.h"
#include "store/Session.h"
#include "store/SqlNames.h"
#include "store/TableLayout.h"
#include "store/Transaction.h"

#include <QFileInfo>
#include <unordered_map>

namespace hal::store {

namespace {

// Memory tables live while some handle of the thread has them open.
std::unordered_map<std::string, int>& memoryUsers()
{
    // The count is kept per thread because the memory connection is per thread; it is keyed by the
    // qualified name, such as main."TEMP".
    thread_local std::unordered_map<std::string, int> users;
    return users;
}

}  // namespace

std::unique_ptr<TableImpl> makeSqlTable(const TableDef& def) { return std::make_unique<SqlTable>(def); }

// m_columns[i] is field i's column, and the select list puts rowid and the version column first,
// which is why readOne reads the fields from column 2 on.
SqlTable::SqlTable(const TableDef& d) : TableImpl(d), m_cursor(def, m_columns)
{
    for (const FieldDef& f : def.fields)
        m_columns.push_back(columnName(f));
    QByteArray list = "rowid, " + QByteArray(kVersionColumn);
    for (const QByteArray& c : m_columns)
        list += ", " + c;
    m_selectList = list;
}

// Memory tables run on the thread's in-memory connection; stored tables on the main one, where
// their files are attached.
sqlite3* SqlTable::db() const { return memory() ? Session::current().memoryDb() : Session::current().db(); }

int SqlTable::engineFail(int rc, int code) { return fail(engineStatus(db(), rc, code)); }

// An engine failure names the file when it is damaged or refused; the rest keep their code.
int SqlTable::fail(const Status& status)
{
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_VTAB, 267, gives 11,
    // SQLITE_CORRUPT.
    const int primary = status.engine & 0xFF;
    if (status.engine != 0 && status.code == EngineError) {
        // Only an attached schema is marked; "main" is the station file or the memory connection,
        // and an empty schema means nothing was attached yet.
        if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && !m_schema.isEmpty() && m_schema != "main")
            Session::current().markDamaged(m_schema);
        // Corruption is reported as BadKey and read-only or permission refusals as AccessDenied;
        // any other failure keeps its code.
        if (primary == SQLITE_CORRUPT)
            return TableImpl::fail(BadKey, status.text, status.engine);
        if (primary == SQLITE_READONLY || primary == SQLITE_PERM)
            return TableImpl::fail(AccessDenied, status.text, status.engine);
    }
    return TableImpl::fail(status.code, status.text, status.engine);
}

// Statements are cached per handle by their SQL text and prepared on first use. A failed prepare
// records the error and returns null without caching anything, so the next call tries again.
sqlite3_stmt* SqlTable::statement(const QByteArray& sql)
{
    const std::string key = sql.toStdString();
    auto it = m_statements.find(key);
    if (it == m_statements.end()) {
        Statement st(db(), sql);
        if (!st.valid()) {
            engineFail(st.prepareError());
            return nullptr;
        }
        it = m_statements.emplace(key, std::move(st)).first;
    }
    return it->second.get();
}

// Memory tables have no file: file stays empty and the quoted upper-case name is the table. For a
// stored table m_lockName keeps the bare upper-case name that the record locks and the catalog
// lookup use.
bool SqlTable::locate(QString& file, QByteArray& table)
{
    if (memory()) {
        table = quoteIdent(name.toUpper());
        return true;
    }
    const TableLocation at = locateTable(name);
    file = at.file;
    m_lockName = at.table;
    table = quoteIdent(m_lockName);
    return !file.isEmpty();
}

void SqlTable::resetReading()
{
    // Reading restarts at an edge of the table with no current record.
    m_cursor.setSource(m_qualified);
    m_cursor.toEdge();
    m_haveCurrent = false;
}

int SqlTable::createInMemory()
{
    const TableLayout layout(def, m_columns);
    // The LIMIT 0 probe succeeds when another handle of this thread already made the table, so a
    // further open shares its rows instead of making it again.
    if (execSql(db(), "SELECT 1 FROM " + m_qualified + " LIMIT 0") == SQLITE_OK)
        return ok();
    if (const int rc = execSql(db(), layout.createTable(m_qualified)); rc != SQLITE_OK)
        return engineFail(rc);
    // Index statements are run without checking their result.
    for (const QByteArray& sql : layout.createIndexes({}, name.toUpper(), m_table))
        execSql(db(), sql);
    return ok();
}

// Each step undoes what earlier steps took when it fails. The steps are: locate the file, take the
// cross-process open lock, attach the file to the thread's connection, then check the layout.
int SqlTable::open(int access)
{
    QString file;
    QByteArray table;
    if (!locate(file, table))
        return TableImpl::fail(NoFile, QStringLiteral("No file name for %1").arg(def.name));
    Session& session = Session::current();
    m_access = access;
    m_table = table;
    if (memory()) {
        m_schema = "main";
        m_qualified = "main." + m_table;
        if (createInMemory() != Ok)
            return err;
        // The count rises only after the table exists, so the decrement in close always pairs with
        // a successful open.
        ++memoryUsers()[m_qualified.toStdString()];
        m_open = true;
        resetReading();
        return ok();
    }
    m_file = file;
    if (!QFileInfo::exists(file)) {
        // NoFile when the folder exists but the file does not, and NoPath when the folder itself
        // is missing.
        const bool folder = QFileInfo(QFileInfo(file).path()).isDir();
        return TableImpl::fail(folder ? NoFile : NoPath, QStringLiteral("File not found: %1").arg(file));
    }
    if (!m_lock.attach(file))
        return TableImpl::fail(AccessDenied, QStringLiteral("Cannot open %1").arg(file));
    if (!m_lock.acquireOpen(m_lockName, access)) {
        m_lock.detach();
        return TableImpl::fail(AccessDenied, QStringLiteral("%1 is in use by another workstation").arg(def.name));
    }
    // A wait set by send("Recover=...") widens the lock wait for this one attach only. It is then
    // put back to the session's default and cleared, so later opens wait the normal time.
    if (m_busyMs > 0)
        session.setWaitMs(m_busyMs);
    const Status attached = session.attach(file, def.owner.toUtf8(), false, m_schema);
    if (m_busyMs > 0)
        session.setWaitMs(session.defaultBusyMs());
    m_busyMs = 0;
    if (!attached.ok()) {
        m_lock.detach();
        return TableImpl::fail(attached.code, attached.text, attached.engine);
    }
    m_qualified = m_schema + "." + m_table;
    m_open = true;
    // The check runs after m_open is set so that close() releases the attachment and the lock. The
    // failure is copied out first and reported again after close, so the caller sees the layout
    // failure whatever close does to the error fields.
    if (const Status layout = TableLayout(def, m_columns).check(db(), m_schema, m_table, m_lockName, m_file);
        !layout.ok()) {
        fail(layout);
        const int code = err;
        const QString text = errText;
        const int engine = this->engine;
        close();
        return TableImpl::fail(code, text, engine);
    }
    resetReading();
    return ok();
}

int SqlTable::create()
{
    QString file;
    QByteArray table;
    if (!locate(file, table))
        return TableImpl::fail(NoFile, QStringLiteral("No file name for %1").arg(def.name));
    // Memory tables are made by an open followed by a close.
    if (memory())
        return open(OpenShared) == Ok ? (close(), ok()) : err;
    Session& session = Session::current();
    QByteArray schema;
    // create = true lets the attach make a missing file.
    if (const Status attached = session.attach(file, def.owner.toUtf8(), true, schema); !attached.ok())
        return TableImpl::fail(attached.code, attached.text, attached.engine);
    m_schema = schema;
    m_table = table;
    m_qualified = m_schema + "." + m_table;
    m_file = file;
    int result = Ok;
    {
        // sqlite_master keeps the table's bare name, so ?1 is bound to m_lockName and not to the
        // quoted form.
        Statement exists(db(), "SELECT 1 FROM " + m_schema + ".sqlite_master WHERE type='table' AND name=?1");
        if (exists.valid()) {
            ResetGuard guard(exists.get());
            const QByteArray bare = m_lockName.toUtf8();
            sqlite3_bind_text(exists.get(), 1, bare.constData(), int(bare.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(exists.get()) == SQLITE_ROW)
                result = TableImpl::fail(AccessDenied, QStringLiteral("%1 exists already in %2").arg(m_lockName, file));
        }
        if (result == Ok) {
            // A deferred begin: the first write locks only this file, not every file attached.
            // Inside a caller's transaction the table is made as part of it.
            Transaction transaction(std::vector<SqlTarget>{}, session.defaultBusyMs(), Transaction::IfRunning::Join);
            const TableLayout layout(def, m_columns);
            Status made = transaction.status();
            int rc = SQLITE_OK;
            if (made.ok())
                rc = execSql(db(), layout.createTable(m_qualified));
            // Once a statement has failed, the remaining index statements are skipped and the
            // first failing code is kept.
            for (const QByteArray& sql : layout.createIndexes(m_schema, m_lockName, m_table)) {
                if (made.ok() && rc == SQLITE_OK)
                    rc = execSql(db(), sql);
            }
            // A failing statement is reported first; otherwise a transaction that did not start or
            // did not commit is reported.
            if (rc != SQLITE_OK)
                result = engineFail(rc);
            else if (!made.ok() || !(made = transaction.commit()).ok())
                result = fail(made);
        }
    }
    // No cached statement stays prepared against the schema that is let go.
    m_statements.clear();
    session.release(m_schema);
    return result == Ok ? ok() : result;
}

// A stream this handle started is flushed first, so it ends before the file's attachment is
// released. Held records are let go, and a memory table is dropped when its last user on this
// thread closes.
void SqlTable::close()
{
    if (!m_open)
        return;
    if (m_streaming)
        flush();
    release();
    m_statements.clear();
    Session& session = Session::current();
    if (memory()) {
        auto& users = memoryUsers();
        auto it = users.find(m_qualified.toStdString());
        if (it != users.end() && --it->second <= 0) {
            users.erase(it);
            execSql(db(), "DROP TABLE IF EXISTS " + m_qualified);
        }
    } else {
        session.release(m_schema);
        m_lock.detach();
    }
    m_open = false;
    m_haveCurrent = false;
    m_cursor.drop();
}

int SqlTable::send(const QString& option)
{
    // Options are "Key=Value" with the key compared without case. Everything after the first '='
    // is the value.
    const QString key = option.section(QLatin1Char('='), 0, 0).trimmed();
    const QString value = option.section(QLatin1Char('='), 1).trimmed();
    if (key.compare(QLatin1String("Recover"), Qt::CaseInsensitive) == 0) {
        // Locks of a stopped station are the kernel's and vanish with it; what remains to wait
        // for is an engine lock being recovered, so the next open may wait this long.
        m_busyMs = qBound(0, value.toInt(), 600) * 1000;
        return ok();
    }
    if (key.compare(QLatin1String("QUICKSCAN"), Qt::CaseInsensitive) == 0) {
        // Any value but "on" turns quick scan off.
        m_cursor.setQuickScan(value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0);
        return ok();
    }
    return TableImpl::fail(Unsupported, QStringLiteral("Unknown option %1").arg(option));
}

int SqlTable::requireOpen(bool write)
{
    if (!m_open)
        return fail(NotOpen, QStringLiteral("%1 is not open").arg(def.name));
    // Writing needs the AccessReadWrite bit of the mode the table was opened with.
    if (write && !(m_access & AccessReadWrite))
        return fail(AccessDenied, QStringLiteral("%1 is open read-only").arg(def.name));
    return ok();
}

// ---- reading ----------------------------------------------------------------------------

void SqlTable::setCurrent(qint64 rowid, qint64 version)
{
    // A record set here was read whole, so it may be rewritten. The cursor is placed at its row,
    // so the next step goes on from it.
    m_partial = false;
    m_haveCurrent = true;
    m_rowid = rowid;
    m_version = version;
    m_cursor.positionAt(rec, rowid);
}

int SqlTable::setOrder(const Order& order, bool physical, bool fromBuffer)
{
    if (requireOpen(false) != Ok)
        return err;
    // physical replaces the order with an empty one. fromBuffer hands over the record buffer as
    // the starting point, and any new order forgets the current record.
    m_cursor.setOrder(physical ? Order{} : order, fromBuffer ? &rec : nullptr);
    m_haveCurrent = false;
    return ok();
}

int SqlTable::setRange(int fixedParts)
{
    if (requireOpen(false) != Ok)
        return err;
    m_cursor.setRange(fixedParts, rec);
    return ok();
}

int SqlTable::setFields(const std::vector<int>& fields)
{
    // All numbers are checked before any is applied. A bad one clears the field list and does not
    // keep the previous one.
    for (int f : fields) {
        if (f < 0 || f >= int(def.fields.size())) {
            m_cursor.setFields({});
            return TableImpl::fail(StoreFailure, QStringLiteral("%1 has no field number %2").arg(def.name).arg(f));
        }
    }
    m_cursor.setFields(fields);
    return ok();
}

int SqlTable::step(int dir)
{
    if (requireOpen(false) != Ok)
        return err;
    // The cursor prepares its queries through the statement cache.
    const KeysetCursor::Step s = m_cursor.step(dir, rec, [this](const QByteArray& sql) { return statement(sql); });
    if (s.read == KeysetCursor::Read::Failed)
        return s.engine ? engineFail(s.engine) : err;
    if (s.read == KeysetCursor::Read::End)
        return TableImpl::fail(NoRecord, QStringLiteral("No more records in %1").arg(def.name));
    m_haveCurrent = true;
    m_rowid = s.rowid;
    m_version = s.version;
    // A partial row was read with only the fields chosen by setFields, and put refuses to rewrite
    // it.
    m_partial = s.partial;
    return ok();
}

int SqlTable::readOne(sqlite3_stmt* st, int notFound, const QString& notFoundText)
{
    // SQLITE_DONE means no row matched and yields the caller's not-found code. Any other code but
    // SQLITE_ROW is an engine failure.
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return TableImpl::fail(notFound, notFoundText);
    if (rc != SQLITE_ROW)
        return engineFail(rc);
    readRecord(st, 2, rec);
    // A direct read leaves the cursor's sequence, so the sequence is dropped and rebuilt from this
    // row by setCurrent.
    m_cursor.drop();
    setCurrent(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
    return ok();
}

int SqlTable::fetch(int key)
{
    if (requireOpen(false) != Ok)
        return err;
    const KeyDef& k = def.keys[key];
    // For a key over A and a case-insensitive text B the query ends: WHERE "A" = ? AND "B" = ?
    // COLLATE NOCASE ORDER BY rowid LIMIT 1. Each key builds its own text and so gets its own
    // cached statement. Among duplicates the lowest rowid wins.
    QByteArray sql = "SELECT " + m_selectList + " FROM " + m_qualified + " WHERE ";
    for (size_t i = 0; i < k.parts.size(); ++i) {
        const FieldDef& f = def.fields[k.parts[i].field];
        sql += (i ? " AND " : "") + m_columns[k.parts[i].field] + " = ?";
        if (f.isText() && !k.caseSensitive)
            sql += " COLLATE NOCASE";
    }
    sql += " ORDER BY rowid LIMIT 1";
    sqlite3_stmt* st = statement(sql);
    if (!st)
        return err;
    ResetGuard guard(st);
    int index = 1;
    // Values are bound from the record buffer in key-part order, matching the placeholders.
    for (const KeyPart& p : k.parts)
        bindField(st, index++, rec, p.field);
    return readOne(st, NotFound, QStringLiteral("No record with that %1 value").arg(k.name));
}

int SqlTable::restore(qint64 position)
{
    if (requireOpen(false) != Ok)
        return err;
    // A position is a rowid, as kept in m_rowid.
    sqlite3_stmt* st = statement("SELECT " + m_selectList + " FROM " + m_qualified + " WHERE rowid = ?");
    if (!st)
        return err;
    ResetGuard guard(st);
    sqlite3_bind_int64(st, 1, position);
    return readOne(st, NoRecord, QStringLiteral("The record is no longer in %1").arg(def.name));
}

int SqlTable::reget()
{
    if (!m_haveCurrent)
        return TableImpl::fail(NoRecord, QStringLiteral("No current record in %1").arg(def.name));
    // Rereading by rowid replaces a partial read and refreshes the version that put and erase
    // compare.
    return restore(m_rowid);
}

// ---- changes ----------------------------------------------------------------------------

void SqlTable::bindFields(sqlite3_stmt* st)
{
    // Parameter i + 1 takes field i, the same order as the column lists of INSERT and UPDATE.
    for (int i = 0; i < int(def.fields.size()); ++i)
        bindField(st, i + 1, rec, i);
}

// Only a unique key makes a change a duplicate; any other refusal (a trigger, a check) is the
// engine failing the change, and calling it a duplicate would send the user looking for one.
static bool breaksUniqueKey(sqlite3* db)
{
    const int ext = sqlite3_extended_errcode(db);
    return ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY;
}

int SqlTable::duplicateFailure(int rc)
{
    // The engine names the columns; the key is the unique one over exactly those columns.
    const QString text = QString::fromUtf8(sqlite3_errmsg(db()));
    // The engine's text reads like "UNIQUE constraint failed: t.A, t.B". The part after the colon
    // is split at commas, trimmed, and stripped of the table prefix, giving A and B.
    QStringList cols = text.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& c : cols)
        c = c.trimmed().section(QLatin1Char('.'), -1).toUpper();
    int keyIndex = -1;
    for (int k = 0; k < int(def.keys.size()) && keyIndex < 0; ++k) {
        const KeyDef& key = def.keys[k];
        // A key matches only if it is unique and its parts name exactly those columns in that
        // order. errKey stays -1 when none does.
        if (!key.unique || int(key.parts.size()) != cols.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < key.parts.size(); ++i)
            same = same && def.fields[key.parts[i].field].bareName().toUpper() == cols[int(i)];
        if (same)
            keyIndex = k;
    }
    TableImpl::fail(DuplicateKey,
         keyIndex >= 0 ? QStringLiteral("Creates Duplicate Key: %1").arg(def.keys[keyIndex].name)
                       : QStringLiteral("Creates Duplicate Key"),
         rc);
    // errKey is set after fail so that it names the key for this failure.
    errKey = keyIndex;
    return DuplicateKey;
}

int SqlTable::add()
{
    if (requireOpen(true) != Ok)
        return err;
    // The version column is not written, so the insert leaves it to the table's definition, while
    // setCurrent records version 1 for the new row without reading it back.
    QByteArray sql = "INSERT INTO " + m_qualified + " (";
    QByteArray values = ") VALUES (";
    for (size_t i = 0; i < m_columns.size(); ++i) {
        sql += (i ? ", " : "") + m_columns[i];
        values += i ? ", ?" : "?";
    }
    sqlite3_stmt* st = statement(sql + values + ")");
    if (!st)
        return err;
    ResetGuard guard(st);
    bindFields(st);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
        if (breaksUniqueKey(db()))
            return duplicateFailure(rc);
        return engineFail(rc);
    }
    m_cursor.drop();
    setCurrent(sqlite3_last_insert_rowid(db()), 1);
    return ok();
}

// The current record may be rewritten or deleted: the table is writable, there is a record,
// and no other handle holds it.
int SqlTable::requireCurrent(bool write)
{
    if (requireOpen(write) != Ok)
        return err;
    if (!m_haveCurrent)
        return TableImpl::fail(NoRecord, QStringLiteral("No current record in %1").arg(def.name));
    return ok();
}

int SqlTable::requireChangeable()
{
    if (requireCurrent(true) != Ok)
        return err;
    // Memory tables have no cross-process locks. A stored row held by another station's hold may
    // not be changed.
    if (!memory() && m_lock.heldByOthers(m_lockName, m_rowid))
        return TableImpl::fail(RecordHeld, QStringLiteral("The record is held by another workstation"));
    return ok();
}

int SqlTable::put()
{
    if (requireChangeable() != Ok)
        return err;
    // A partial read would write back stale buffer values for the fields it skipped.
    if (m_partial)
        return TableImpl::fail(StoreFailure, QStringLiteral("The record of %1 was read in part and cannot be rewritten; "
                                                            "read it again first").arg(def.name));
    // With three columns the text is UPDATE t SET "A" = ?, "B" = ?, "C" = ?, HALVERSION_ =
    // HALVERSION_ + 1 WHERE rowid = ?4 AND HALVERSION_ = ?5. The plain placeholders take 1..3.
    QByteArray sql = "UPDATE " + m_qualified + " SET ";
    for (size_t i = 0; i < m_columns.size(); ++i)
        sql += m_columns[i] + " = ?, ";
    const QByteArray version(kVersionColumn);
    const int n = int(m_columns.size());
    sql += version + " = " + version + " + 1 WHERE rowid = ?" + QByteArray::number(n + 1) + " AND " + version
           + " = ?" + QByteArray::number(n + 2);
    sqlite3_stmt* st = statement(sql);
    if (!st)
        return err;
    ResetGuard guard(st);
    bindFields(st);
    sqlite3_bind_int64(st, n + 1, m_rowid);
    sqlite3_bind_int64(st, n + 2, m_version);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
        if (breaksUniqueKey(db()))
            return duplicateFailure(rc);
        return engineFail(rc);
    }
    // No changed row means the version moved on or the row is gone since it was read.
    if (sqlite3_changes(db()) == 0)
        return TableImpl::fail(RecordChanged, QStringLiteral("The record was changed or deleted by another workstation"));
    // The increment below mirrors the +1 made in the row, so a further put from this handle
    // without rereading still matches.
    m_cursor.drop();
    // The sequence goes on from where the record stood when it was read.
    ++m_version;
    return ok();
}

int SqlTable::erase()
{
    if (requireChangeable() != Ok)
        return err;
    // Like a put, an erase of a record another station changed or deleted since it was read
    // changes nothing and says so.
    sqlite3_stmt* st = statement("DELETE FROM " + m_qualified + " WHERE rowid = ?1 AND " + QByteArray(kVersionColumn)
                                 + " = ?2");
    if (!st)
        return err;
    ResetGuard guard(st);
    sqlite3_bind_int64(st, 1, m_rowid);
    sqlite3_bind_int64(st, 2, m_version);
    const int rc = sqlite3_step(st);
    // An erase can break no unique key, so every failure goes to the engine path.
    if (rc != SQLITE_DONE)
        return engineFail(rc);
    if (sqlite3_changes(db()) == 0)
        return TableImpl::fail(RecordChanged, QStringLiteral("The record was changed or deleted by another workstation"));
    // The sequence goes on from where the deleted record stood.
    m_cursor.afterCurrent(m_rowid);
    return ok();
}

// Returns -1 on failure. On success the handle's error is cleared.
qint64 SqlTable::records()
{
    if (requireOpen(false) != Ok)
        return -1;
    sqlite3_stmt* st = statement("SELECT count(*) FROM " + m_qualified);
    if (!st)
        return -1;
    ResetGuard guard(st);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        engineFail(rc);
        return -1;
    }
    ok();
    return sqlite3_column_int64(st, 0);
}

int SqlTable::emptyTable()
{
    if (requireOpen(true) != Ok)
        return err;
    // The rows go but the table and its indexes stay. The cursor then restarts at an edge.
    const int rc = execSql(db(), "DELETE FROM " + m_qualified);
    if (rc != SQLITE_OK)
        return engineFail(rc);
    m_cursor.toEdge();
    m_haveCurrent = false;
    return ok();
}

int SqlTable::hold()
{
    if (requireCurrent(false) != Ok)
        return err;
    // Memory tables have no cross-process locks to take.
    if (memory())
        return ok();
    // Holding a row twice takes no second lock, and m_held lists each row once.
    if (std::find(m_held.begin(), m_held.end(), m_rowid) != m_held.end())
        return ok();
    if (!m_lock.hold(m_lockName, m_rowid))
        return TableImpl::fail(RecordHeld, QStringLiteral("The record is held by another workstation"));
    m_held.push_back(m_rowid);
    return ok();
}

void SqlTable::release()
{
    // Each hold this handle took is let go, as close does through this call.
    for (qint64 rowid : m_held)
        m_lock.release(m_lockName, rowid);
    m_held.clear();
}

int SqlTable::stream()
{
    // A memory table returns without starting a stream.
    if (requireOpen(true) != Ok || memory())
        return err;
    Session& session = Session::current();
    // Only the handle that opens a stream outside any transaction or stream owns it and ends it in
    // flush. Joining a running one takes the file's write lock but leaves the ending to the owner.
    const bool mine = !session.inTransaction() && !session.streaming();
    if (const Status started = session.startStreaming({m_schema, m_table}); !started.ok())
        return fail(started);
    m_streaming = mine;
    return ok();
}

int SqlTable::flush()
{
    if (!m_streaming)
        return ok();
    // Cleared before stopping, so a failing stop is not tried again by close.
    m_streaming = false;
    if (const Status stopped = Session::current().stopStreaming(); !stopped.ok())
        return fail(stopped);
    return ok();
}

int SqlTable::rebuildKeys()
{
    if (requireOpen(true) != Ok)
        return err;
    // REINDEX rebuilds every index of the table from its rows.
    const int rc = execSql(db(), "REINDEX " + m_qualified);
    if (rc != SQLITE_OK)
        return engineFail(rc);
    return ok();
}

}  // namespace hal::store
