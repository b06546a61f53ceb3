/*
 * Reads the stored columns and rows of a table, rebuilds a stored table into a new field layout,
 * and creates a table by carrying over rows from an earlier table. Local files are attached to the
 * thread's connection through the scoped Attached helper; when a server is in use, reading and
 * rebuilding are handed to the server functions. A rebuild takes an exclusive lock, reads the
 * stored columns, asks the carry-over plan which column feeds each field, and then works in one
 * transaction: it renames the old table, drops its indexes, creates the new table, copies the rows
 * and drops the old table. Any failure after the transaction begins rolls everything back and
 * returns an outcome with no rows carried over.
 */
#include "store/StoredLayout.h"

#include "store/FieldBinding.h"
#include "store/LockFile.h"
#include "store/PgLayout.h"
#include "store/Record.h"
#include "store/ServerStore.h"
#include "store/Session.h"
#include "store/SqlNames.h"
#include "store/Table.h"
#include "store/Transaction.h"

#include <QFileInfo>

namespace hal::store {

namespace {

// The old table carries this name only inside the rebuild transaction; it is dropped before the
// commit.
constexpr char kOldSuffix[] = "_HALOLD_";
// Passed to each Transaction as its limit, in milliseconds, for beginning.
constexpr int kBeginTimeoutMs = 5000;

// One attachment of a file to this thread's connection, let go when the scope ends.
class Attached {
public:
    // On success the session fills m_schema with the name under which the file is attached; on
    // failure it keeps the Status for the caller.
    Attached(const QString& file, const QString& owner, bool create)
    {
        m_failure = Session::current().attach(file, owner.toUtf8(), create, m_schema);
        m_ok = m_failure.ok();
    }
    // Releases only an attachment that succeeded, so a failed attach never releases a schema it
    // did not get.
    ~Attached()
    {
        if (m_ok)
            Session::current().release(m_schema);
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

    bool ok() const { return m_ok; }
    const QByteArray& schema() const { return m_schema; }
    const Status& failure() const { return m_failure; }

private:
    bool m_ok = false;
    QByteArray m_schema;
    Status m_failure;
};

// A layout change that stops part-way: nothing of it stays, and no rows count as carried over.
LayoutOutcome stopped(const Status& why)
{
    LayoutOutcome out;
    // LayoutOutcome derives from Status, so this copies only the code and text and leaves the row
    // count at its default.
    static_cast<Status&>(out) = why;
    return out;
}

// Extended engine codes keep the primary code in the low byte, so any SQLITE_CORRUPT variant
// becomes BadKey; other codes keep the session's mapping, and the session's text is always written
// out.
int engineFailure(int rc, QString& text)
{
    const Status f = Session::current().failureFromEngine(rc);
    text = f.text;
    return (rc & 0xFF) == SQLITE_CORRUPT ? BadKey : f.code;
}

// Only the stored name is uppercased, so a match needs `table` in upper case. A statement that
// fails to prepare reads as "no table".
bool tableExists(const QByteArray& schema, const QString& table)
{
    Statement st(Session::current().db(),
                 "SELECT 1 FROM " + schema + ".sqlite_master WHERE type='table' AND upper(name)=?1");
    if (!st.valid())
        return false;
    ResetGuard guard(st.get());
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

// In table_info, column 1 is the name and column 2 the declared type; both are uppercased. The
// version column is left out, so callers never see it and copyRows never carries it. An empty
// result, whether the table is missing or has only the version column, gives NoFile.
int columnsOf(const QByteArray& schema, const QString& table, std::vector<StoredColumn>& out, QString& text)
{
    out.clear();
    Statement st(Session::current().db(), "PRAGMA " + schema + ".table_info(" + quoteIdent(table) + ")");
    if (!st.valid())
        return engineFailure(st.prepareError(), text);
    ResetGuard guard(st.get());
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        StoredColumn c;
        c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1))).toUpper();
        c.declaredType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2))).toUpper();
        if (c.name != QLatin1String(kVersionColumn))
            out.push_back(c);
    }
    if (rc != SQLITE_DONE)
        return engineFailure(rc, text);
    if (out.empty()) {
        text = QStringLiteral("Table %1 not found").arg(table);
        return NoFile;
    }
    return Ok;
}

// Columns come back in the order of `columns`, so result column i is columns[i]; ordering by rowid
// returns rows in rowid order.
QByteArray selectColumns(const QByteArray& schema, const QString& table, const std::vector<StoredColumn>& columns)
{
    QByteArray sql = "SELECT ";
    for (size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + quoteIdent(columns[i].name);
    return sql + " FROM " + schema + "." + quoteIdent(table) + " ORDER BY rowid";
}

QVariant columnValue(sqlite3_stmt* st, int col)
{
    // Anything other than integer, float or null, including blobs, is read as UTF-8 text using its
    // byte length.
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, col));
    case SQLITE_NULL: return QVariant();
    default: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(st, col)));
    }
    }
}

// Converts the stored value of `col` into field `field` of `rec` by the field's type.
void carryValue(sqlite3_stmt* st, int col, Record& rec, int field)
{
    const FieldDef& f = rec.def()->fields[field];
    const int type = sqlite3_column_type(st, col);
    // A stored NULL leaves the field as Record::clear left it.
    if (type == SQLITE_NULL)
        return;
    if (f.isText()) {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        rec.setText(field, QString::fromUtf8(p, sqlite3_column_bytes(st, col)));
    } else if (f.type == FieldType::Decimal) {
        rec.setDecimal(field, sqlite3_column_double(st, col));
    } else if (type == SQLITE_FLOAT) {
        // A float stored for an integer field is rounded, so 2.5 becomes 3 and -2.5 becomes -3.
        rec.setNum(field, qRound64(sqlite3_column_double(st, col)));
    } else {
        rec.setNum(field, sqlite3_column_int64(st, col));
    }
}

void bindRecord(sqlite3_stmt* st, const Record& rec)
{
    // Statement parameters count from 1, so field i binds to parameter i + 1, in the same order as
    // the INSERT's column list.
    for (int i = 0; i < rec.size(); ++i)
        bindField(st, i + 1, rec, i);
}

// Copies every row of `fromSchema.fromTable` into `toSchema.toTable` (the layout of `current`).
int copyRows(const TableDef& current, const QByteArray& fromSchema, const QString& fromTable,
             const std::vector<StoredColumn>& columns, const std::vector<FieldSource>& sources,
             const QByteArray& toSchema, const QString& toTable, qint64& rows, QString& text)
{
    // Each field needs exactly one source; a mismatched plan is refused before anything is
    // prepared or copied.
    if (sources.size() != current.fields.size()) {
        text = QStringLiteral("The carry-over plan for %1 does not match its fields").arg(current.name);
        return StoreFailure;
    }
    sqlite3* db = Session::current().db();
    QByteArray insert = "INSERT INTO " + toSchema + "." + quoteIdent(toTable) + " (";
    QByteArray values = ") VALUES (";
    for (size_t i = 0; i < current.fields.size(); ++i) {
        // Column names are uppercased bare field names, in the same form columnsOf reports.
        insert += (i ? ", " : "") + quoteIdent(current.fields[i].bareName().toUpper());
        values += i ? ", ?" : "?";
    }
    Statement add(db, insert + values + ")");
    if (!add.valid())
        return engineFailure(add.prepareError(), text);
    Statement read(db, selectColumns(fromSchema, fromTable, columns));
    if (!read.valid())
        return engineFailure(read.prepareError(), text);
    ResetGuard readGuard(read.get());

    Record rec(&current);
    int rc;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        rec.clear();
        for (int field = 0; field < int(sources.size()); ++field) {
            const FieldSource& s = sources[field];
            // A column index in range carries the stored value. Otherwise a non-empty start value
            // is assigned as text. Otherwise the field stays cleared.
            if (s.column >= 0 && s.column < int(columns.size()))
                carryValue(read.get(), s.column, rec, field);
            else if (!s.startValue.isEmpty())
                rec.assignText(field, s.startValue);
        }
        // Resets the insert after each row so it can be stepped again with new bindings.
        ResetGuard addGuard(add.get());
        bindRecord(add.get(), rec);
        const int done = sqlite3_step(add.get());
        // A constraint failure is reported as DuplicateKey with the engine's message. `rows`
        // counts only inserts that succeeded and adds to the caller's count rather than resetting
        // it.
        if (done != SQLITE_DONE)
            return (done & 0xFF) == SQLITE_CONSTRAINT ? (text = QString::fromUtf8(sqlite3_errmsg(db)), DuplicateKey)
                                                      : engineFailure(done, text);
        ++rows;
    }
    if (rc != SQLITE_DONE)
        return engineFailure(rc, text);
    return Ok;
}

// Keeps every other handle (in this process or another) off the table while it is rebuilt.
bool lockExclusive(LockFile& lock, const QString& file, const QString& table)
{
    // Both steps must succeed: attaching the lock file, then taking the exclusive open lock on
    // this table.
    return lock.attach(file) && lock.acquireOpen(table, OpenExclusive);
}

}  // namespace

int readStoredColumns(const QString& openName, const QString& owner, std::vector<StoredColumn>& columns,
                      QString& errorText)
{
    // The server path answers on its own; the local file is not touched.
    if (serverInUse())
        return serverStoredColumns(openName, columns, errorText);
    const TableLocation at = locateTable(openName);
    if (!QFileInfo::exists(at.file)) {
        errorText = QStringLiteral("File not found: %1").arg(at.file);
        return NoFile;
    }
    // Attached without create, because the file's existence was checked just above.
    Attached file(at.file, owner, false);
    if (!file.ok()) {
        errorText = file.failure().text;
        return file.failure().code;
    }
    return columnsOf(file.schema(), at.table, columns, errorText);
}

int readStoredRows(const QString& openName, const QString& owner,
                   const std::function<bool(const std::vector<QVariant>& values)>& row, QString& errorText)
{
    if (serverInUse())
        return serverStoredRows(openName, row, errorText);
    const TableLocation at = locateTable(openName);
    if (!QFileInfo::exists(at.file)) {
        errorText = QStringLiteral("File not found: %1").arg(at.file);
        return NoFile;
    }
    Attached file(at.file, owner, false);
    if (!file.ok()) {
        errorText = file.failure().text;
        return file.failure().code;
    }
    std::vector<StoredColumn> columns;
    if (const int rc = columnsOf(file.schema(), at.table, columns, errorText); rc != Ok)
        return rc;
    Statement st(Session::current().db(), selectColumns(file.schema(), at.table, columns));
    if (!st.valid())
        return engineFailure(st.prepareError(), errorText);
    ResetGuard guard(st.get());
    std::vector<QVariant> values(columns.size());
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        for (int i = 0; i < int(columns.size()); ++i)
            values[i] = columnValue(st.get(), i);
        // A callback returning false stops reading early and still reports Ok.
        if (!row(values))
            return Ok;
    }
    return rc == SQLITE_DONE ? Ok : engineFailure(rc, errorText);
}

LayoutOutcome rebuildStoredTable(const TableDef& current, const CarryOverPlan& plan)
{
    LayoutOutcome out;
    if (serverInUse())
        return rebuildServerTable(current, plan);
    Session& session = Session::current();
    // Refused inside a transaction or while streaming, because the rebuild begins and commits its
    // own Transaction.
    if (session.inTransaction() || session.streaming())
        return stopped(
            Status(StoreFailure, QStringLiteral("%1 cannot be rebuilt inside a transaction").arg(current.name)));
    const TableLocation at = locateTable(current.openName);
    if (!QFileInfo::exists(at.file))
        return stopped(Status(NoFile, QStringLiteral("File not found: %1").arg(at.file)));
    LockFile lock;
    // `lock` is declared before `file` and `transaction`, so it is destroyed after them and stays
    // held until the rollback or commit and the detach are done.
    if (!lockExclusive(lock, at.file, at.table))
        return stopped(Status(
            AccessDenied, QStringLiteral("%1 cannot be rebuilt while another workstation uses it").arg(current.name)));
    Attached file(at.file, current.owner, false);
    if (!file.ok())
        return stopped(file.failure());
    std::vector<StoredColumn> columns;
    if ((out.code = columnsOf(file.schema(), at.table, columns, out.text)) != Ok)
        return out;
    // The plan turns the stored column list into one FieldSource per field of `current`.
    const std::vector<FieldSource> sources = plan(columns);

    Transaction transaction({{file.schema(), quoteIdent(at.table)}}, kBeginTimeoutMs);
    if (!transaction.ok())
        return stopped(transaction.status());
    // Every failure from here on rolls back, which undoes the rename, the index drops and the
    // table creation together.
    auto fail = [&](int code, const QString& text) {
        transaction.rollback();
        return stopped(Status(code, text));
    };
    sqlite3* db = session.db();
    // For example, a table ORDERS is renamed to ORDERS_HALOLD_ while its rows are copied.
    const QString old = at.table + QLatin1String(kOldSuffix);
    QString text;
    int rc = execSql(db, "ALTER TABLE " + file.schema() + "." + quoteIdent(at.table) + " RENAME TO " + quoteIdent(old));
    if (rc != SQLITE_OK)
        return fail(engineFailure(rc, text), text);
    // The old table's indexes keep their names, which the new table's indexes need.
    std::vector<QByteArray> indexes;
    {
        Statement st(db, "SELECT name FROM " + file.schema()
                             + ".sqlite_master WHERE type='index' AND tbl_name=?1 AND sql IS NOT NULL");
        if (!st.valid())
            return fail(engineFailure(st.prepareError(), text), text);
        ResetGuard guard(st.get());
        const QByteArray name = old.toUtf8();
        sqlite3_bind_text(st.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    }
    for (const QByteArray& index : indexes) {
        rc = execSql(db, "DROP INDEX " + file.schema() + "." + quoteIdent(QString::fromUtf8(index)));
        if (rc != SQLITE_OK)
            return fail(engineFailure(rc, text), text);
    }
    {
        // The scope ends the Table handle before rows are copied into its table by direct
        // statements.
        Table fresh(current);
        if (const int created = fresh.create(); created != Ok)
            return fail(created, fresh.errorText());
    }
    // Copies from the renamed old table into the new one under the original name, in the same
    // attached schema.
    if (const int copied =
            copyRows(current, file.schema(), old, columns, sources, file.schema(), at.table, out.rows, text);
        copied != Ok)
        return fail(copied, text);
    rc = execSql(db, "DROP TABLE " + file.schema() + "." + quoteIdent(old));
    if (rc != SQLITE_OK)
        return fail(engineFailure(rc, text), text);
    // A failed commit also goes through the rollback path, so the outcome shows no rows carried
    // over.
    if (const Status committed = transaction.commit(); !committed.ok())
        return fail(committed.code, committed.text);
    return out;
}

LayoutOutcome createFromEarlier(const TableDef& current, const QString& earlierOpenName, const QString& earlierOwner,
                                const CarryOverPlan& plan)
{
    LayoutOutcome out;
    // A server database never holds an earlier release's tables: an office moves to the
    // server from a data folder that is already up to date.
    if (serverInUse())
        return stopped(Status(NoFile, QStringLiteral("No earlier tables on the database server")));
    Session& session = Session::current();
    // Refused inside a transaction or while streaming, for the same reason as a rebuild.
    if (session.inTransaction() || session.streaming())
        return stopped(
            Status(StoreFailure, QStringLiteral("%1 cannot be created inside a transaction").arg(current.name)));
    const TableLocation earlier = locateTable(earlierOpenName);
    if (!QFileInfo::exists(earlier.file))
        return stopped(Status(NoFile, QStringLiteral("File not found: %1").arg(earlier.file)));
    const TableLocation at = locateTable(current.openName);
    // Attaching with create makes the missing target file. The attachment is released at the end
    // of this block, and only the file remains for the lock to use.
    if (!QFileInfo::exists(at.file)) {
        // The file must exist before its locks can be taken.
        Attached made(at.file, current.owner, true);
        if (!made.ok())
            return stopped(made.failure());
    }
    LockFile lock;
    // The lock is declared before source and target, so it outlasts both attachments and the
    // transaction.
    if (!lockExclusive(lock, at.file, at.table))
        return stopped(Status(
            AccessDenied, QStringLiteral("%1 cannot be created while another workstation uses it").arg(current.name)));
    Attached source(earlier.file, earlierOwner, false);
    if (!source.ok())
        return stopped(source.failure());
    Attached target(at.file, current.owner, false);
    if (!target.ok())
        return stopped(target.failure());
    // A target table that already exists is left as it is and Ok is returned with no rows, so a
    // second call does nothing.
    if (tableExists(target.schema(), at.table))
        return out;
    std::vector<StoredColumn> columns;
    if ((out.code = columnsOf(source.schema(), earlier.table, columns, out.text)) != Ok)
        return out;
    const std::vector<FieldSource> sources = plan(columns);

    // An empty target list: the transaction names no particular table, and the new table and its
    // rows are made within it.
    Transaction transaction(std::vector<SqlTarget>{}, kBeginTimeoutMs);
    if (!transaction.ok())
        return stopped(transaction.status());
    auto fail = [&](int code, const QString& text) {
        transaction.rollback();
        return stopped(Status(code, text));
    };
    {
        Table fresh(current);
        if (const int created = fresh.create(); created != Ok)
            return fail(created, fresh.errorText());
    }
    QString text;
    if (const int copied = copyRows(current, source.schema(), earlier.table, columns, sources, target.schema(),
                                    at.table, out.rows, text);
        copied != Ok)
        return fail(copied, text);
    if (const Status committed = transaction.commit(); !committed.ok())
        return fail(committed.code, committed.text);
    return out;
}

}  // namespace hal::store
