/*
 * Reads and rebuilds tables kept on the database server. Two entry points return a table's stored
 * columns or walk its rows through a callback. The rebuild takes the table's open mode
 * exclusively, reads its stored columns and asks the carry-over plan where each current field
 * comes from. Then, inside one transaction, it renames the old table aside, drops that table's
 * keys, creates the table in the current layout, copies every row through the plan and drops the
 * old table. Rows are read in row-id keyset batches and written as multi-row inserts, and any
 * failure before commit rolls the transaction back.
 */
#include "store/PgLayout.h"

#include "store/PgSession.h"
#include "store/PgTable.h"
#include "store/Record.h"
#include "store/Sql.h"
#include "store/SqlNames.h"
#include "store/Table.h"

#include <cstdlib>

namespace hal::store {

namespace {

// Appended to the name of the table being rebuilt while its rows are copied out of it.
constexpr char kOldSuffix[] = "_HALOLD_";
constexpr int kBeginTimeoutMs = 5000;
constexpr int kReadRows = 1000;
// The server takes at most 65535 values a statement; a rebuilt row carries one per field.
constexpr int kValuesPerInsert = 20000;
constexpr int kMostRowsPerInsert = 500;

// The server's type numbers of the columns read as numbers.
constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

QByteArray bareRowid()
{
    // kServerRowid holds the quoted identifier; dropping its first and last character gives the
    // name as the catalog lists it.
    const QByteArray quoted(kServerRowid);
    return quoted.mid(1, quoted.size() - 2);
}

int failWith(const Status& s, QString& text)
{
    text = s.text;
    return s.code;
}

// The columns of `table` (quoted) in the order stored, without the store's own two.
int columnsOf(const QByteArray& table, const QString& name, std::vector<StoredColumn>& out, QString& text)
{
    out.clear();
    PgParams p;
    p.add(table);
    Status failure;
    // attnum > 0 leaves out system columns, and the dropped check leaves out removed ones.
    // to_regclass yields null for an unknown table, so no rows come back and the empty check below
    // reports it.
    PgResult r = PgSession::current().run(
        "SELECT a.attname, upper(format_type(a.atttypid, a.atttypmod)) FROM pg_attribute a"
        " WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
        p, failure);
    if (!r)
        return failWith(failure, text);
    const QByteArray rowid = bareRowid();
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        const QByteArray column = PQgetvalue(r.get(), row, 0);
        // The row id and version columns belong to the store itself, not to any field.
        if (column == rowid || column == kVersionColumn)
            continue;
        out.push_back({QString::fromUtf8(column).toUpper(), QString::fromUtf8(PQgetvalue(r.get(), row, 1))});
    }
    if (out.empty()) {
        text = QStringLiteral("Table %1 not found on the database server").arg(name);
        // An empty result reads as a missing table, whether the table has no other columns or does
        // not exist.
        return NoFile;
    }
    return Ok;
}

// The stored rows a batch at a time, in the order added.
class RowReader {
public:
    RowReader(const QByteArray& table, const std::vector<StoredColumn>& columns)
    {
        m_sql = "SELECT " + QByteArray(kServerRowid);
        for (const StoredColumn& c : columns)
            m_sql += ", " + quoteIdent(c.name);
        // Column 0 of each result is the row id, which is the keyset position, so values start at
        // column 1. With a starting bound of 0, reading begins at the first id above 0.
        m_sql += " FROM " + table + " WHERE " + kServerRowid + " > ? ORDER BY " + kServerRowid + " LIMIT "
                 + QByteArray::number(kReadRows);
    }
    // The next batch (values from column 1 on); empty at the end or on a failure.
    PgResult next(Status& failure)
    {
        if (m_done)
            return nullptr;
        PgParams p;
        p.add(m_after);
        PgResult r = PgSession::current().run(m_sql, p, failure);
        if (!r || PQntuples(r.get()) == 0) {
            m_done = true;
            return nullptr;
        }
        const int rows = PQntuples(r.get());
        // The last row's id becomes the lower bound of the next batch.
        m_after = std::strtoll(PQgetvalue(r.get(), rows - 1, 0), nullptr, 10);
        // A short batch ends the reading without another query: 2500 rows come as 1000, 1000 and
        // 500, while exactly 2000 rows need a third, empty query.
        m_done = rows < kReadRows;
        return r;
    }

private:
    QByteArray m_sql;
    qint64 m_after = 0;
    bool m_done = false;
};

QVariant columnValue(const PGresult* r, int row, int col)
{
    if (PQgetisnull(r, row, col))
        return {};
    const QByteArray v(PQgetvalue(r, row, col), PQgetlength(r, row, col));
    // The server's integer types come back as whole numbers, its float and numeric types as
    // doubles, and every other type as its text.
    switch (PQftype(r, col)) {
    case kInt2:
    case kInt4:
    case kInt8: return QVariant(v.toLongLong());
    case kFloat4:
    case kFloat8:
    case kNumeric: return QVariant(v.toDouble());
    default: return QVariant(QString::fromUtf8(v));
    }
}

// The stored value converted into `field` of `rec` by the field's type, as the data folder's
// upgrade converts it.
void carryValue(const PGresult* r, int row, int col, Record& rec, int field)
{
    // A null leaves the field as rec.clear() left it.
    if (PQgetisnull(r, row, col))
        return;
    const FieldDef& f = rec.def()->fields[size_t(field)];
    const QByteArray v(PQgetvalue(r, row, col), PQgetlength(r, row, col));
    if (f.isText()) {
        rec.setText(field, QString::fromUtf8(v));
    } else if (f.type == FieldType::Decimal) {
        rec.setDecimal(field, v.toDouble());
    } else {
        bool whole = false;
        const qint64 n = v.toLongLong(&whole);
        // Text that is not a whole number goes through a double and is rounded, so "12.6" gives
        // 13; text that is no number at all gives 0.
        rec.setNum(field, whole ? n : qRound64(v.toDouble()));
    }
}

// Adds the rows of the rebuilt table several to a statement.
class RowWriter {
public:
    explicit RowWriter(const TableDef& def, const QByteArray& table) : m_def(def)
    {
        m_columns = "INSERT INTO " + table + " (";
        for (size_t i = 0; i < def.fields.size(); ++i)
            m_columns += (i ? ", " : "") + columnName(def.fields[i]);
        m_columns += ") VALUES ";
        // Rows per statement keep rows × fields at or under 20000 and rows between 1 and 500: 8
        // fields give 500, 60 give 333, and more than 20000 give 1.
        m_perStatement = qBound(1, kValuesPerInsert / qMax(1, int(def.fields.size())), kMostRowsPerInsert);
    }
    Status add(const Record& rec)
    {
        for (int i = 0; i < int(m_def.fields.size()); ++i)
            m_values.add(PgTable::valueText(rec, i));
        // The statement goes out as soon as a full set of rows is pending; any remainder waits for
        // flush.
        return ++m_pending >= m_perStatement ? flush() : Status();
    }
    Status flush()
    {
        if (m_pending == 0)
            return {};
        QByteArray row = "(";
        for (size_t i = 0; i < m_def.fields.size(); ++i)
            row += i ? ", ?" : "?";
        row += ')';
        QByteArray sql = m_columns;
        // One "(?, ..., ?)" group per pending row, matching the values added in field order.
        for (int n = 0; n < m_pending; ++n)
            sql += (n ? ", " : "") + row;
        Status failure;
        PgSession::current().run(sql, m_values, failure);
        // Values and count are reset even when the insert failed, and the failure goes back to the
        // caller.
        m_values.clear();
        m_pending = 0;
        return failure;
    }

private:
    const TableDef& m_def;
    QByteArray m_columns;
    PgParams m_values;
    int m_pending = 0;
    int m_perStatement = 1;
};

LayoutOutcome stopped(int code, const QString& text)
{
    LayoutOutcome out;
    out.code = code;
    out.text = text;
    return out;
}

// The table's open mode taken exclusively for as long as it is rebuilt, so that no handle here
// or at another station opens it in between.
class ExclusiveOpen {
public:
    explicit ExclusiveOpen(const QString& name) : m_name(name)
    {
        // A failed status means the request could not be made; an ok status with nothing taken
        // means another handle has the table open. The object itself is the owner that releaseOpen
        // names again.
        m_status = PgSession::current().acquireOpen(name, OpenExclusive, this, m_taken);
    }
    ~ExclusiveOpen()
    {
        if (m_taken)
            PgSession::current().releaseOpen(m_name, this);
    }
    ExclusiveOpen(const ExclusiveOpen&) = delete;
    ExclusiveOpen& operator=(const ExclusiveOpen&) = delete;
    const Status& status() const { return m_status; }
    bool taken() const { return m_taken; }

private:
    QString m_name;
    Status m_status;
    bool m_taken = false;
};

// Drops the keys of the renamed table, whose names the new table's keys take.
Status dropKeys(const QByteArray& table)
{
    PgSession& session = PgSession::current();
    PgParams p;
    p.add(table);
    Status failure;
    PgResult r = session.run("SELECT c.relname, con.conname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid"
                             " LEFT JOIN pg_constraint con ON con.conindid = i.indexrelid AND con.conrelid = i.indrelid"
                             " WHERE i.indrelid = to_regclass(?)",
                             p, failure);
    if (!r)
        return failure;
    QByteArray sql;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        // An index that backs a constraint is dropped as that constraint, and the rest are dropped
        // as indexes; all the statements run in one exec.
        if (!PQgetisnull(r.get(), row, 1))
            sql += "ALTER TABLE " + table + " DROP CONSTRAINT "
                   + quoteIdent(QString::fromUtf8(PQgetvalue(r.get(), row, 1))) + "; ";
        else
            sql += "DROP INDEX " + quoteIdent(QString::fromUtf8(PQgetvalue(r.get(), row, 0))) + "; ";
    }
    return sql.isEmpty() ? Status() : session.exec(sql);
}

Status copyRows(const TableDef& current, const QByteArray& from, const std::vector<StoredColumn>& columns,
                const std::vector<FieldSource>& sources, const QByteArray& to, qint64& rows)
{
    // The plan must give one source for each current field.
    if (sources.size() != current.fields.size())
        return Status(StoreFailure,
                      QStringLiteral("The carry-over plan for %1 does not match its fields").arg(current.name));
    RowReader reader(from, columns);
    RowWriter writer(current, to);
    Record rec(&current);
    Status failure;
    while (PgResult r = reader.next(failure)) {
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            rec.clear();
            for (int field = 0; field < int(sources.size()); ++field) {
                const FieldSource& s = sources[size_t(field)];
                // Stored column n is result column n + 1 because the reader's column 0 is the row
                // id. A field with no usable column gets the plan's start value as text, or stays
                // empty.
                if (s.column >= 0 && s.column < int(columns.size()))
                    carryValue(r.get(), row, s.column + 1, rec, field);
                else if (!s.startValue.isEmpty())
                    rec.assignText(field, s.startValue);
            }
            if (const Status added = writer.add(rec); !added.ok())
                return added;
            ++rows;
        }
    }
    // The reader ends the same way on a failure as at the end, so its status is checked only after
    // the loop.
    if (!failure.ok())
        return failure;
    // Rows still pending below a full statement are written here.
    return writer.flush();
}

}  // namespace

int serverStoredColumns(const QString& openName, std::vector<StoredColumn>& columns, QString& errorText)
{
    const QString name = serverTableName(openName);
    if (const Status up = PgSession::current().connect(); !up.ok())
        return failWith(up, errorText);
    return columnsOf(quoteIdent(name), name, columns, errorText);
}

int serverStoredRows(const QString& openName, const std::function<bool(const std::vector<QVariant>& values)>& row,
                     QString& errorText)
{
    const QString name = serverTableName(openName);
    if (const Status up = PgSession::current().connect(); !up.ok())
        return failWith(up, errorText);
    const QByteArray table = quoteIdent(name);
    std::vector<StoredColumn> columns;
    if (const int rc = columnsOf(table, name, columns, errorText); rc != Ok)
        return rc;
    RowReader reader(table, columns);
    std::vector<QVariant> values(columns.size());
    Status failure;
    while (PgResult r = reader.next(failure)) {
        for (int n = 0; n < PQntuples(r.get()); ++n) {
            for (int i = 0; i < int(columns.size()); ++i)
                values[size_t(i)] = columnValue(r.get(), n, i + 1);
            // A false from the callback ends the walk early, and that still counts as success.
            if (!row(values))
                return Ok;
        }
    }
    return failure.ok() ? Ok : failWith(failure, errorText);
}

LayoutOutcome rebuildServerTable(const TableDef& current, const CarryOverPlan& plan)
{
    PgSession& session = PgSession::current();
    // The rebuild runs its own transaction, so it refuses to start inside one or while a read is
    // streaming.
    if (session.inTransaction() || session.streaming())
        return stopped(StoreFailure, QStringLiteral("%1 cannot be rebuilt inside a transaction").arg(current.name));
    if (const Status up = session.connect(); !up.ok())
        return stopped(up.code, up.text);
    const QString name = serverTableName(current.openName);
    const QByteArray table = quoteIdent(name);
    // Declared before the transaction, so the exclusive open is released only when this function
    // returns, after the commit or rollback.
    const ExclusiveOpen exclusive(name);
    if (!exclusive.status().ok())
        return stopped(exclusive.status().code, exclusive.status().text);
    if (!exclusive.taken())
        return stopped(AccessDenied,
                       QStringLiteral("%1 cannot be rebuilt while another workstation uses it").arg(current.name));
    LayoutOutcome out;
    std::vector<StoredColumn> columns;
    if ((out.code = columnsOf(table, name, columns, out.text)) != Ok)
        return out;
    // The plan sees the stored columns in stored order, without the store's own two, and maps each
    // current field to one of them or to a start value.
    const std::vector<FieldSource> sources = plan(columns);

    if (const Status begun = session.begin({{QByteArray(), table}}, kBeginTimeoutMs); !begun.ok())
        return stopped(begun.code, begun.text);
    // Every step after begin fails through here, and the rollback undoes the rename, the key drops
    // and the new table.
    auto fail = [&](const Status& why) {
        session.rollback();
        return stopped(why.code, why.text);
    };
    const QByteArray old = quoteIdent(name + QLatin1String(kOldSuffix));
    // Renaming frees the table name for the new table; dropping the keys then frees their names
    // for the new table's keys.
    if (const Status renamed = session.exec("ALTER TABLE " + table + " RENAME TO " + old); !renamed.ok())
        return fail(renamed);
    if (const Status dropped = dropKeys(old); !dropped.ok())
        return fail(dropped);
    {
        // The scope ends the Table object before copying starts.
        Table fresh(current);
        if (const int created = fresh.create(); created != Ok)
            return fail(Status(created, fresh.errorText()));
    }
    if (const Status copied = copyRows(current, old, columns, sources, table, out.rows); !copied.ok())
        return fail(copied);
    if (const Status dropped = session.exec("DROP TABLE " + old); !dropped.ok())
        return fail(dropped);
    if (const Status committed = session.commit(); !committed.ok())
        return stopped(committed.code, committed.text);
    // out.rows holds the number of rows copied into the new table.
    return out;
}

}  // namespace hal::store
