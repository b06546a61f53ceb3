// Stored tables on the database server. Every value travels in the server's text form; the
// statements are prepared once per connection and the reading order's batches follow the file
// store's: a list page fits the first, scans and ranges make them grow.
#include "store/PgTable.h"

#include "store/SqlNames.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cstdlib>

namespace hal::store {

namespace {
// First batch of an ordered read; setOrder and setRange without fixed parts return to it.
constexpr int kFirstBatch = 24;
// A list page in a range reads its rows whole: its first batch is a page's, as elsewhere, since
// every row more is a row the server fetches and the program converts for nothing.
constexpr int kFirstRangeBatch = kFirstBatch;
// A batch costs a round trip to the server whatever its size, so reads that go on past their
// first batch grow fast: a range or a quick scan is read to its end more often than not. A quick
// scan says so from the start, and so does a read of a few fields: a list page reads whole
// records, a tally or a scan reads in part.
constexpr int kMaxBatch = 64;
// Growth runs 24, then 384, then 512 at most.
constexpr int kMaxRangeBatch = 512;
constexpr int kRangeGrowth = 16;
// A quick scan runs 512, then 1024 from then on.
constexpr int kFirstQuickBatch = 512;
constexpr int kMaxQuickBatch = 1024;
// A read of a few fields goes to the end of its range (a tally, the archive's scan), and a few
// fields a row keep even thousands of rows small: it starts at its largest batch, so that a
// day's absences or job-days come in one round trip.
constexpr int kPartBatch = 4096;

// A decimal kept scaled by 10^places in the record, written as the server's numeric.
QByteArray decimalText(qint64 scaled, int places)
{
    // Example: scaled -5 with 2 places gives digits "5", padded to "005", then "0.05", returned as
    // "-0.05".
    const bool negative = scaled < 0;
    QByteArray digits = QByteArray::number(negative ? -scaled : scaled);
    if (places <= 0)
        return negative ? "-" + digits : digits;
    if (digits.size() <= places)
        digits = QByteArray(places - digits.size() + 1, '0') + digits;
    digits.insert(digits.size() - places, '.');
    return negative ? "-" + digits : digits;
}

// The numeric's text back into the record's scaled form, exactly.
qint64 decimalFromText(const char* v, int places)
{
    // Example: "12.3" with 2 places reads whole 12 and fraction 3, pads the fraction to 30, and
    // returns 1230.
    const bool negative = *v == '-';
    if (negative || *v == '+')
        ++v;
    qint64 whole = 0;
    while (*v >= '0' && *v <= '9')
        whole = whole * 10 + (*v++ - '0');
    qint64 fraction = 0;
    int taken = 0;
    if (*v == '.') {
        ++v;
        // Digits past `places` are not read.
        while (*v >= '0' && *v <= '9' && taken < places) {
            fraction = fraction * 10 + (*v++ - '0');
            ++taken;
        }
    }
    for (; taken < places; ++taken)
        fraction *= 10;
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    const qint64 value = whole * scale + fraction;
    return negative ? -value : value;
}

QByteArray fieldText(const FieldDef& f, qint64 n, const QByteArray& t)
{
    // Text fields travel as their UTF-8 bytes, decimals as numeric text, and every other type as
    // its integer.
    if (f.isText())
        return t;
    if (f.type == FieldType::Decimal)
        return decimalText(n, f.places);
    return QByteArray::number(n);
}

// Keeps the part after the first ':' and upper-cases it; a name without ':' is taken whole, since
// indexOf gives -1.
QByteArray bareKeyName(const KeyDef& k) { return k.name.mid(k.name.indexOf(QLatin1Char(':')) + 1).toUpper().toUtf8(); }
}  // namespace

std::unique_ptr<TableImpl> makePgTable(const TableDef& def) { return std::make_unique<PgTable>(def); }

// m_query keeps a reference to m_columns, which the body fills next.
PgTable::PgTable(const TableDef& d) : TableImpl(d), m_query(def, m_columns, KeysetQuery::Dialect::Server)
{
    for (const FieldDef& f : def.fields)
        m_columns.push_back(columnName(f));
    // Row id at column 0, version at 1, fields from 2: the offset that readRow's callers pass.
    m_selectList = QByteArray(kServerRowid) + ", \"" + QByteArray(kVersionColumn) + '"';
    for (const QByteArray& c : m_columns)
        m_selectList += ", " + c;
    m_batchSize = kFirstBatch;
}

void PgTable::makeChangeSql()
{
    // Built once per open, because open clears m_insertSql, so the text always uses the table name
    // set at that open.
    if (!m_insertSql.isEmpty())
        return;
    QByteArray columns, values;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        columns += (i ? ", " : "") + m_columns[i];
        values += i ? ", ?" : "?";
    }
    // A clash with a unique key adds nothing and fails no transaction; which key it was is
    // looked up afterwards.
    m_insertSql = "INSERT INTO " + m_table + " (" + columns + ") VALUES (" + values
                  + ") ON CONFLICT DO NOTHING RETURNING " + kServerRowid + ", tableoid";
    // Parameter order for the update: every field, then row id, version, hold key, the row id
    // again and the oid, the order that put supplies. The version match refuses a record changed
    // since it was read, and the tableoid match refuses a table made again under the same name.
    const QByteArray version = QByteArray("\"") + kVersionColumn + '"';
    m_putSql = "UPDATE " + m_table + " SET ";
    for (const QByteArray& c : m_columns)
        m_putSql += c + " = ?, ";
    // Another connection's hold refuses the change; a shared lock for the statement's
    // transaction tests for it in the same round trip.
    m_putSql += version + " = " + version + " + 1 WHERE " + kServerRowid + " = ? AND " + version
                + " = ? AND pg_try_advisory_xact_lock_shared(?::int, ?::int) AND tableoid = ?::oid";
}

QByteArray PgTable::columnType(const FieldDef& f)
{
    // These strings must equal what format_type reports, because checkLayout compares them as
    // text. A Text of width 30 gives "character varying(30)"; a Decimal of width 9 with 2 places
    // gives "numeric(9,2)".
    switch (f.type) {
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: return "integer";
    case FieldType::Byte: return "smallint";
    case FieldType::Text: return "character varying(" + QByteArray::number(f.width) + ")";
    case FieldType::Memo: return "text";
    case FieldType::Decimal: return "numeric(" + QByteArray::number(f.width) + "," + QByteArray::number(f.places) + ")";
    }
    return "integer";
}

qint64 PgTable::integerValue(const char* v)
{
    const bool negative = *v == '-';
    if (negative)
        ++v;
    // Parsing stops at the first non-digit. The unsigned sum lets "-9223372036854775808" parse,
    // since its magnitude does not fit a qint64.
    quint64 n = 0;
    while (*v >= '0' && *v <= '9')
        n = n * 10 + quint64(*v++ - '0');
    return negative ? qint64(0 - n) : qint64(n);
}

QByteArray PgTable::valueText(const Record& r, int field)
{
    return fieldText(r.def()->fields[size_t(field)], r.num(field), r.utf8(field));
}

// A table that has gone from under an open handle refuses reads and changes alike, as the data
// folder refuses changes to a table file removed or replaced while open.
int PgTable::fail(const Status& status)
{
    // A missing table counts as a table replaced only for an open handle; at open time it stays
    // NoFile.
    if (m_open && status.code == NoFile)
        return TableImpl::fail(AccessDenied, replacedText(), status.engine);
    return TableImpl::fail(status.code, status.text, status.engine);
}

QString PgTable::replacedText() const
{
    return QStringLiteral("%1 was removed or replaced on the database server while open here; close it and open "
                          "it again")
        .arg(def.name);
}

PgResult PgTable::run(const QByteArray& sql, const PgParams& params)
{
    Status failure;
    // On failure the table's error fields are set through fail, and callers return err.
    PgResult r = PgSession::current().run(sql, params, failure);
    if (!r)
        fail(failure);
    return r;
}

// ---- layout -----------------------------------------------------------------------------

QByteArray PgTable::createSql() const
{
    // Text columns sort by their bytes, as the file store's do, whatever the server's locale.
    QByteArray sql =
        "CREATE TABLE " + m_table + " (" + kServerRowid + " bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    // Row id first, fields in definition order, version last: the layout that checkLayout expects.
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        sql += ", " + m_columns[i] + " " + columnType(f);
        // Every column is non-null with a default, so text and number parsing never meet a null.
        sql += f.isText() ? " COLLATE \"C\" NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0";
    }
    return sql + ", \"" + kVersionColumn + "\" integer NOT NULL DEFAULT 1)";
}

std::vector<QByteArray> PgTable::indexSql() const
{
    std::vector<QByteArray> out;
    for (const KeyDef& k : def.keys) {
        if (k.parts.empty())
            continue;
        // When every part descends, no DESC is written and the plain index is read backwards.
        bool allDescending = true;
        for (const KeyPart& p : k.parts)
            allDescending = allDescending && p.descending;
        QByteArray sql = k.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        // The index name is the table name, '_' and the upper-cased key name after its ':'.
        sql += quoteIdent(m_name + QLatin1Char('_') + QString::fromUtf8(bareKeyName(k))) + " ON " + m_table + " (";
        for (size_t i = 0; i < k.parts.size(); ++i) {
            const KeyPart& p = k.parts[i];
            const QByteArray& column = m_columns[size_t(p.field)];
            sql += i ? ", " : "";
            // Case-insensitive text parts are indexed on lower(column), the same expression that
            // fetch and keyFromProbe compare, so these lookups can use the index.
            sql += def.fields[size_t(p.field)].isText() && !k.caseSensitive ? "lower(" + column + ")" : column;
            // A key descending throughout is read by walking an ascending index backwards.
            if (p.descending && !allDescending)
                sql += " DESC";
        }
        // Equal keys read in the order added: the row id completes every index that allows
        // duplicates, so a page is one index range with no sort.
        if (!k.unique)
            sql += QByteArray(", ") + kServerRowid;
        out.push_back(sql + ")");
    }
    return out;
}

Status PgTable::checkLayout()
{
    PgParams p;
    p.add(m_table);
    Status failure;
    // to_regclass returns null for a missing table, which matches no attribute, so no rows means
    // no table.
    PgResult r = PgSession::current().run("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attrelid"
                                          " FROM pg_attribute a"
                                          " WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped"
                                          " ORDER BY a.attnum",
                                          p, failure);
    if (!r)
        return failure;
    const int rows = PQntuples(r.get());
    if (rows == 0)
        return Status(NoFile, QStringLiteral("Table %1 not found on the database server").arg(m_name));
    // The table's oid, kept so that later statements can refuse rows of a table made again since
    // this open.
    m_oid = PQgetvalue(r.get(), 0, 2);
    // The count is the fields plus row id and version, and field i is expected at row i + 1. The
    // version column is counted but its name and type are not compared.
    bool same = rows == int(def.fields.size()) + 2;
    for (int i = 0; same && i < int(def.fields.size()); ++i) {
        same = '"' + QByteArray(PQgetvalue(r.get(), i + 1, 0)) + '"' == m_columns[size_t(i)]
               && QByteArray(PQgetvalue(r.get(), i + 1, 1)) == columnType(def.fields[size_t(i)]);
    }
    if (!same)
        return Status(BadLayout, QStringLiteral("The stored layout of %1 differs from this program's").arg(def.name));
    return {};
}

// ---- opening ----------------------------------------------------------------------------

int PgTable::open(int access)
{
    // Must be set before any statement, since every statement and lock key uses it.
    m_name = serverTableName(name);
    if (m_name.isEmpty())
        return TableImpl::fail(NoFile, QStringLiteral("No table name for %1").arg(def.name));
    m_table = quoteIdent(m_name);
    PgSession& session = PgSession::current();
    if (const Status up = session.connect(); !up.ok())
        return fail(up);
    if (const Status layout = checkLayout(); !layout.ok())
        return fail(layout);
    // The wait comes from a one-shot Recover= setting; a wait of 0 leaves one attempt only.
    QDeadlineTimer deadline(recoveryWait());
    for (;;) {
        bool allowed = false;
        // The table object itself identifies the opener, so two tables on one thread conflict like
        // two stations.
        if (const Status s = session.acquireOpen(m_name, access, this, allowed); !s.ok())
            return fail(s);
        if (allowed)
            break;
        if (deadline.hasExpired())
            return TableImpl::fail(AccessDenied, QStringLiteral("%1 is in use by another workstation").arg(def.name));
        QThread::msleep(50);
    }
    m_access = access;
    // Remembered so that requireOpen and close notice a reconnect, which dropped this open's
    // locks.
    m_epoch = session.epoch();
    m_insertSql.clear();
    // -1 matches no shape, so the next fill rebuilds its SQL.
    m_batchShape = -1;
    m_open = true;
    m_order.clear();
    toEdge();
    return ok();
}

int PgTable::create()
{
    m_name = serverTableName(name);
    if (m_name.isEmpty())
        return TableImpl::fail(NoFile, QStringLiteral("No table name for %1").arg(def.name));
    m_table = quoteIdent(m_name);
    PgSession& session = PgSession::current();
    if (const Status up = session.connect(); !up.ok())
        return fail(up);
    // Only a missing table may be created. An existing one, with or without a matching layout, is
    // refused, and other errors pass through.
    const Status layout = checkLayout();
    if (layout.code != NoFile)
        return layout.ok() || layout.code == BadLayout ? TableImpl::fail(
                   AccessDenied, QStringLiteral("%1 exists already on the database server").arg(m_name))
                                                       : fail(layout);
    // Inside a caller's transaction the table is made as part of it.
    const bool own = !session.inTransaction() && !session.streaming();
    // Outside a transaction, table and indexes are made in one transaction of their own, so a
    // failure leaves neither behind.
    QByteArray sql = own ? "BEGIN; " : "";
    sql += createSql();
    for (const QByteArray& index : indexSql())
        sql += "; " + index;
    if (own)
        sql += "; COMMIT";
    // One round trip for the whole script.
    const Status made = session.exec(sql);
    if (!made.ok()) {
        if (own && session.connected())
            session.exec("ROLLBACK");
        // Another station made it in the meantime.
        if (made.text.contains(QLatin1String("42P07")))
            return TableImpl::fail(AccessDenied,
                                   QStringLiteral("%1 exists already on the database server").arg(m_name));
        // Any other failure keeps its own code and text.
        return fail(made);
    }
    return ok();
}

void PgTable::close()
{
    if (!m_open)
        return;
    // A stream this table owns is committed before its locks go.
    if (m_streaming)
        flush();
    release();
    PgSession& session = PgSession::current();
    // After a reconnect the server has already dropped these locks, and the new connection's maps
    // do not hold them.
    if (session.connected() && session.epoch() == m_epoch)
        session.releaseOpen(m_name, this);
    m_open = false;
    m_haveCurrent = false;
    m_batchRecallable = false;
    dropBatch();
}

int PgTable::send(const QString& option)
{
    const QString key = option.section(QLatin1Char('='), 0, 0).trimmed();
    const QString value = option.section(QLatin1Char('='), 1).trimmed();
    if (key.compare(QLatin1String("Recover"), Qt::CaseInsensitive) == 0) {
        // Seconds bounded to 0–600 and kept as milliseconds; recoveryWait still uses at most 2000,
        // so Recover=10 waits 2 s.
        m_recoverMs = qBound(0, value.toInt(), 600) * 1000;
        return ok();
    }
    if (key.compare(QLatin1String("QUICKSCAN"), Qt::CaseInsensitive) == 0) {
        // Any value but "on" turns quick scanning off.
        m_quickScan = value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0;
        return ok();
    }
    return TableImpl::fail(Unsupported, QStringLiteral("Unknown option %1").arg(option));
}

// A station that died leaves its locks to the server, which drops them as soon as it sees the
// connection closed: at once for a process that ended, so "Recover=" waits a moment for that
// and no longer; a lock still there after it belongs to a live station.
int PgTable::recoveryWait()
{
    // One-shot: the setting serves the next open or hold only and then returns to 0.
    const int wait = qMin(m_recoverMs, 2000);
    m_recoverMs = 0;
    return wait;
}

int PgTable::requireOpen(bool write)
{
    if (!m_open)
        return TableImpl::fail(NotOpen, QStringLiteral("%1 is not open").arg(def.name));
    PgSession& session = PgSession::current();
    // A connection made again since open no longer holds this table's open-mode locks.
    if (!session.connected() || session.epoch() != m_epoch)
        return TableImpl::fail(EngineError, QStringLiteral("The connection to the database server was lost while %1 "
                                                           "was open; open it again")
                                                .arg(def.name));
    // Write requests need the AccessReadWrite bits of the access mode given at open.
    if (write && !(m_access & AccessReadWrite))
        return TableImpl::fail(AccessDenied, QStringLiteral("%1 is open read-only").arg(def.name));
    return ok();
}

// ---- values -----------------------------------------------------------------------------

void PgTable::addValue(PgParams& p, int field, const Record& from) const
{
    p.add(fieldText(def.fields[size_t(field)], from.num(field), from.utf8(field)));
}

void PgTable::addFields(PgParams& p) const
{
    for (int i = 0; i < int(def.fields.size()); ++i)
        addValue(p, i, rec);
}

void PgTable::readRow(const PGresult* r, int row, int firstColumn, Record& into, const std::vector<int>* fields) const
{
    // With a field list, result column firstColumn + j holds field (*fields)[j]; otherwise column
    // j holds field j.
    const int n = fields ? int(fields->size()) : int(def.fields.size());
    for (int j = 0; j < n; ++j) {
        const int i = fields ? (*fields)[size_t(j)] : j;
        const FieldDef& f = def.fields[size_t(i)];
        const char* v = PQgetvalue(r, row, firstColumn + j);
        // The length comes from the server, so the bytes are taken without relying on a
        // terminating zero.
        if (f.isText())
            into.setUtf8(i, v, PQgetlength(r, row, firstColumn + j));
        else if (f.type == FieldType::Decimal)
            into.setNum(i, decimalFromText(v, f.places));
        else
            into.setNum(i, integerValue(v));
    }
}

// ---- reading ----------------------------------------------------------------------------

void PgTable::captureKey(Cells& into, const Record& from) const
{
    // One cell per order part, holding both forms of the value, since fieldText later picks the
    // right one by field type.
    into.resize(m_order.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        into[i] = {from.num(m_order[i].field), from.utf8(m_order[i].field)};
}

// The buffers stay for the next batch to fill.
void PgTable::dropBatch()
{
    // The result and field lists stay; only the cursor resets, so the next step refills.
    m_batchDir = 0;
    m_batchPos = 0;
}

void PgTable::toEdge()
{
    dropBatch();
    m_start = Start::FromEdge;
    m_haveCurrent = false;
}

void PgTable::positionAt(const Record& r, qint64 rowid)
{
    m_rowid = rowid;
    captureKey(m_currentKey, r);
    // The next fill continues after this key and row id, which keeps the position stable across
    // duplicates.
    m_start = Start::AfterCurrent;
}

void PgTable::setCurrent(qint64 rowid, qint64 version)
{
    // A record set through here was read or written whole, so put may write it back.
    m_partial = false;
    m_haveCurrent = true;
    m_rowid = rowid;
    m_version = version;
    positionAt(rec, rowid);
}

int PgTable::setOrder(const Order& order, bool physical, bool fromBuffer)
{
    if (requireOpen(false) != Ok)
        return err;
    // A physical order is the empty order.
    m_order = physical ? Order{} : order;
    m_batchShape = -1;
    dropBatch();
    m_batchSize = kFirstBatch;
    m_fixed = 0;
    // Reading starts at the buffer's key values rather than at an edge.
    if (fromBuffer && !m_order.empty()) {
        captureKey(m_startKey, rec);
        m_start = Start::FromValue;
    } else {
        m_start = Start::FromEdge;
    }
    m_haveCurrent = false;
    return ok();
}

int PgTable::setRange(int fixedParts)
{
    if (requireOpen(false) != Ok)
        return err;
    // A range read from an edge takes its fixed parts from the record buffer.
    if (m_start == Start::FromEdge)
        captureKey(m_startKey, rec);
    // Example: asking for 5 fixed parts on a 2-part order fixes 2.
    m_fixed = qBound(0, fixedParts, int(m_order.size()));
    m_batchShape = -1;
    m_batchSize = m_fixed > 0 ? kFirstRangeBatch : kFirstBatch;
    dropBatch();
    return ok();
}

int PgTable::setFields(const std::vector<int>& fields)
{
    for (int f : fields) {
        if (f < 0 || f >= int(def.fields.size())) {
            // A bad field number returns to whole-record reads rather than leaving half a list in
            // place.
            m_fields.clear();
            return TableImpl::fail(StoreFailure, QStringLiteral("%1 has no field number %2").arg(def.name).arg(f));
        }
    }
    m_fields = fields;
    m_batchShape = -1;
    dropBatch();
    return ok();
}

int PgTable::fill(int dir)
{
    // Reading in part: the chosen fields plus the order's, which the position is kept by.
    std::vector<int> readFields;
    QByteArray select = m_selectList;
    if (!m_fields.empty()) {
        std::vector<char> wanted(def.fields.size(), 0);
        for (int f : m_fields)
            wanted[size_t(f)] = 1;
        for (const OrderPart& p : m_order)
            wanted[size_t(p.field)] = 1;
        select = QByteArray(kServerRowid) + ", \"" + kVersionColumn + '"';
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (wanted[i]) {
                readFields.push_back(int(i));
                select += ", " + m_columns[i];
            }
        }
        m_batchFields = std::move(wanted);
    }
    // Start kind, direction and whole-or-part reading decide the text; the SQL is rebuilt only
    // when one of them changes.
    const int shape = int(m_start) * 4 + (dir > 0 ? 2 : 0) + (readFields.empty() ? 0 : 1);
    if (shape != m_batchShape) {
        m_batchSql = m_query.batch(select, m_table, m_order, m_fixed,
                                   m_start == Start::FromEdge    ? KeysetQuery::Start::FromEdge
                                   : m_start == Start::FromValue ? KeysetQuery::Start::FromValue
                                                                 : KeysetQuery::Start::AfterCurrent,
                                   dir, m_batchBinds);
        m_batchShape = shape;
    }
    // The limit is written into the text: with it as a value the server would plan every batch
    // anew, since a plan for an unknown limit looks far dearer than one for a known one.
    const bool inPart = !readFields.empty();
    const int limit = inPart        ? kPartBatch
                      : m_quickScan ? qMax(m_batchSize, kFirstQuickBatch)
                                    : m_batchSize;
    QByteArray sql = m_batchSql;
    // The batch text ends in the limit's placeholder, which is swapped for the number.
    if (sql.endsWith('?'))
        sql.chop(1);
    sql += QByteArray::number(limit);
    const std::vector<int>& binds = m_batchBinds;
    // After a step the batch continues from the current key; otherwise it starts from the captured
    // start key.
    const Cells& values = m_start == Start::AfterCurrent ? m_currentKey : m_startKey;
    PgParams p;
    for (int part : binds) {
        // The query's row id tie-breaker takes the current row id.
        if (part == KeysetQuery::kRowid) {
            p.add(m_rowid);
            continue;
        }
        const auto& [n, t] = values[size_t(part)];
        p.add(fieldText(def.fields[size_t(m_order[size_t(part)].field)], n, t));
    }
    PgResult r = run(sql, p);
    if (!r) {
        dropBatch();
        return err;
    }
    const int count = PQntuples(r.get());
    // Rows are converted as they are stepped to, straight into the record: a batch is not
    // copied into buffers first, and only the fields read are touched.
    m_batchResult = std::move(r);
    m_batchRead = std::move(readFields);
    m_batchCount = size_t(count);
    m_batchPos = 0;
    m_batchDir = dir;
    // A short batch is the last one, so step reports the end without another round trip.
    m_batchLast = count < limit;
    m_batchPartial = inPart;
    // Only whole-record batches serve recall, so recall never fills the record in part.
    m_batchRecallable = !inPart;
    // Examples: a plain read grows 24, 48, 64; a part read stays at 4096.
    m_batchSize = inPart        ? kPartBatch
                  : m_quickScan ? qMin(limit * 2, kMaxQuickBatch)
                  : m_fixed > 0 ? qMin(limit * kRangeGrowth, kMaxRangeBatch)
                                : qMin(limit * 2, kMaxBatch);
    return Ok;
}

int PgTable::step(int dir)
{
    if (requireOpen(false) != Ok)
        return err;
    // A change of direction discards the batch, because rows were fetched for the other way.
    if (m_batchDir != dir || m_batchPos >= m_batchCount) {
        if (m_batchDir == dir && m_batchLast)
            return TableImpl::fail(NoRecord, QStringLiteral("No more records in %1").arg(def.name));
        if (fill(dir) != Ok)
            return err;
        if (m_batchCount == 0)
            return TableImpl::fail(NoRecord, QStringLiteral("No more records in %1").arg(def.name));
    }
    const PGresult* r = m_batchResult.get();
    const int row = int(m_batchPos);
    if (m_batchPartial) {
        // Fields not read are cleared, so stale values from an earlier record do not remain.
        rec.clearExcept(m_batchFields);
        readRow(r, row, 2, rec, &m_batchRead);
    } else {
        readRow(r, row, 2, rec, nullptr);
    }
    m_haveCurrent = true;
    m_rowid = integerValue(PQgetvalue(r, row, 0));
    m_version = integerValue(PQgetvalue(r, row, 1));
    m_partial = m_batchPartial;
    ++m_batchPos;
    // Advances the keyset position after every row, so the next fill starts after this one.
    positionAt(rec, m_rowid);
    return ok();
}

int PgTable::readOne(const QByteArray& sql, const PgParams& p, int notFound, const QString& notFoundText)
{
    PgResult r = run(sql, p);
    if (!r)
        return err;
    // An empty result is the caller's not-found code, not an engine error.
    if (PQntuples(r.get()) == 0)
        return TableImpl::fail(notFound, notFoundText);
    takeRow(r.get(), 0);
    return ok();
}

void PgTable::takeRow(const PGresult* r, int row)
{
    readRow(r, row, 2, rec, nullptr);
    // A row taken singly ends any batch cursor.
    dropBatch();
    setCurrent(integerValue(PQgetvalue(r, row, 0)), integerValue(PQgetvalue(r, row, 1)));
}

int PgTable::fetch(int key)
{
    if (requireOpen(false) != Ok)
        return err;
    const KeyDef& k = def.keys[size_t(key)];
    QByteArray sql = "SELECT " + m_selectList + " FROM " + m_table + " WHERE ";
    PgParams p;
    for (size_t i = 0; i < k.parts.size(); ++i) {
        const int field = k.parts[i].field;
        const bool fold = def.fields[size_t(field)].isText() && !k.caseSensitive;
        const QByteArray& column = m_columns[size_t(field)];
        // The key's values come from the record buffer.
        sql += (i ? " AND " : "") + (fold ? "lower(" + column + ") = " + kServerFoldedValue : column + " = ?");
        addValue(p, field, rec);
    }
    // Among duplicates of a non-unique key the earliest added comes first.
    sql += QByteArray(" ORDER BY ") + kServerRowid + " LIMIT 1";
    return readOne(sql, p, NotFound, QStringLiteral("No record with that %1 value").arg(k.name));
}

int PgTable::restore(qint64 position)
{
    if (requireOpen(false) != Ok)
        return err;
    PgParams p;
    p.add(position);
    return readOne("SELECT " + m_selectList + " FROM " + m_table + " WHERE " + kServerRowid + " = ?", p, NoRecord,
                   QStringLiteral("The record is no longer in %1").arg(def.name));
}

int PgTable::recall(qint64 position)
{
    if (requireOpen(false) != Ok)
        return err;
    // The cached batch is searched first, to save a round trip.
    if (m_batchRecallable && m_batchResult) {
        const PGresult* r = m_batchResult.get();
        for (int row = 0; row < int(m_batchCount); ++row) {
            if (integerValue(PQgetvalue(r, row, 0)) != position)
                continue;
            takeRow(r, row);
            return ok();
        }
    }
    return restore(position);
}

int PgTable::reget()
{
    if (!m_haveCurrent)
        return TableImpl::fail(NoRecord, QStringLiteral("No current record in %1").arg(def.name));
    return restore(m_rowid);
}

// ---- changes ----------------------------------------------------------------------------

// The unique key whose value the buffer repeats in another record; -1 when none does.
int PgTable::keyFromProbe(qint64 exceptRowid)
{
    for (int k = 0; k < int(def.keys.size()); ++k) {
        const KeyDef& key = def.keys[size_t(k)];
        if (!key.unique || key.parts.empty())
            continue;
        // exceptRowid excludes the record being changed, so it does not match itself.
        QByteArray sql = "SELECT 1 FROM " + m_table + " WHERE " + kServerRowid + " <> ?";
        PgParams p;
        p.add(exceptRowid);
        for (const KeyPart& part : key.parts) {
            const bool fold = def.fields[size_t(part.field)].isText() && !key.caseSensitive;
            const QByteArray& column = m_columns[size_t(part.field)];
            sql += " AND " + (fold ? "lower(" + column + ") = " + kServerFoldedValue : column + " = ?");
            addValue(p, part.field, rec);
        }
        Status failure;
        // Failures are ignored, so a probe that cannot run names no key.
        PgResult r = PgSession::current().run(sql + " LIMIT 1", p, failure);
        if (r && PQntuples(r.get()) > 0)
            return k;
    }
    return -1;
}

int PgTable::duplicateOnAdd()
{
    // 0 excludes no record, since stored row ids start at 1 by the identity's default.
    const int key = keyFromProbe(0);
    TableImpl::fail(DuplicateKey, key >= 0 ? QStringLiteral("Creates Duplicate Key: %1").arg(def.keys[size_t(key)].name)
                                           : QStringLiteral("Creates Duplicate Key"));
    errKey = key;
    return DuplicateKey;
}

int PgTable::add()
{
    // Any change may make the cached batch stale, so recall stops using it.
    m_batchRecallable = false;
    if (requireOpen(true) != Ok)
        return err;
    makeChangeSql();
    PgParams p;
    addFields(p);
    PgResult r = run(m_insertSql, p);
    if (!r)
        return err;
    // ON CONFLICT DO NOTHING returns no row when a unique key clashes, so no row means a
    // duplicate.
    if (PQntuples(r.get()) == 0)
        return duplicateOnAdd();
    const qint64 rowid = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
    // The returned tableoid shows which table received the row; it differs from m_oid when the
    // table was made again.
    if (m_oid != PQgetvalue(r.get(), 0, 1)) {
        // The table was made again since this handle opened it: the record went into a table
        // this station has not read. It is taken out again, as the data folder would have
        // refused it.
        PgParams stray;
        stray.add(rowid);
        stray.add(QByteArray(PQgetvalue(r.get(), 0, 1)));
        run("DELETE FROM " + m_table + " WHERE " + kServerRowid + " = ? AND tableoid = ?::oid", stray);
        return TableImpl::fail(AccessDenied, replacedText());
    }
    dropBatch();
    // Version 1 matches the column's default for a new row.
    setCurrent(rowid, 1);
    return ok();
}

int PgTable::requireCurrent(bool write)
{
    if (requireOpen(write) != Ok)
        return err;
    if (!m_haveCurrent)
        return TableImpl::fail(NoRecord, QStringLiteral("No current record in %1").arg(def.name));
    return ok();
}

int PgTable::requireChangeable()
{
    if (requireCurrent(true) != Ok)
        return err;
    // The server lets this connection pass its own holds, so holds by other handles are checked
    // here.
    if (PgSession::current().heldByOtherHandle(m_name, m_rowid, this))
        return TableImpl::fail(RecordHeld, QStringLiteral("The record is held by another workstation"));
    return ok();
}

// A put or erase that changed nothing: the table went, another connection's hold, or the record
// changed.
int PgTable::whyUnchanged(qint64 rowid, QString& text)
{
    PgSession& session = PgSession::current();
    PgParams p;
    p.add(m_table);
    p.add(m_oid);
    p.add(session.holdKey(m_name));
    p.add(qint64(qint32(rowid)));
    Status failure;
    // The first column tells whether the table still has the oid seen at open; the second tries a
    // shared transaction lock on the record's hold key, which fails only while another connection
    // holds the record.
    PgResult r = session.run("SELECT coalesce(to_regclass(?)::oid = ?::oid, false),"
                             " pg_try_advisory_xact_lock_shared(?::int, ?::int)",
                             p, failure);
    if (r && PQgetvalue(r.get(), 0, 0)[0] == 'f') {
        text = replacedText();
        return AccessDenied;
    }
    if (r && PQgetvalue(r.get(), 0, 1)[0] == 'f') {
        text = QStringLiteral("The record is held by another workstation");
        return RecordHeld;
    }
    // Neither cause applies, so the version or row id did not match.
    text = QStringLiteral("The record was changed or deleted by another workstation");
    return RecordChanged;
}

int PgTable::put()
{
    m_batchRecallable = false;
    if (requireChangeable() != Ok)
        return err;
    // Writing back a partly read record would overwrite the fields that were not read.
    if (m_partial)
        return TableImpl::fail(StoreFailure,
                               QStringLiteral("The record of %1 was read in part and cannot be rewritten; "
                                              "read it again first")
                                   .arg(def.name));
    makeChangeSql();
    PgParams p;
    addFields(p);
    p.add(m_rowid);
    p.add(m_version);
    PgSession& session = PgSession::current();
    p.add(qint64(session.holdKey(m_name)));
    p.add(qint64(qint32(m_rowid)));
    p.add(m_oid);
    PgResult r = run(m_putSql, p);
    if (!r) {
        if (err == DuplicateKey) {
            // Inside a transaction the failed statement has aborted it, so no probe can run there
            // and no key is named.
            errKey = session.inTransaction() ? -1 : keyFromProbe(m_rowid);
            errText = errKey >= 0 ? QStringLiteral("Creates Duplicate Key: %1").arg(def.keys[size_t(errKey)].name)
                                  : QStringLiteral("Creates Duplicate Key");
        }
        return err;
    }
    // An update that matched no row is not an error on the server, so the cause is found here.
    if (QByteArray(PQcmdTuples(r.get())) == "0") {
        QString text;
        const int code = whyUnchanged(m_rowid, text);
        return TableImpl::fail(code, text);
    }
    // The sequence goes on from where the record stood when it was read.
    dropBatch();
    // Mirrors the server's version + 1, so the next put matches.
    ++m_version;
    return ok();
}

int PgTable::erase()
{
    m_batchRecallable = false;
    if (requireChangeable() != Ok)
        return err;
    PgSession& session = PgSession::current();
    const QByteArray version = QByteArray("\"") + kVersionColumn + '"';
    PgParams p;
    p.add(m_rowid);
    p.add(m_version);
    p.add(qint64(session.holdKey(m_name)));
    p.add(qint64(qint32(m_rowid)));
    p.add(m_oid);
    PgResult r = run("DELETE FROM " + m_table + " WHERE " + kServerRowid + " = ? AND " + version
                         + " = ? AND pg_try_advisory_xact_lock_shared(?::int, ?::int) AND tableoid = ?::oid",
                     p);
    if (!r)
        return err;
    if (QByteArray(PQcmdTuples(r.get())) == "0") {
        QString text;
        const int code = whyUnchanged(m_rowid, text);
        return TableImpl::fail(code, text);
    }
    // The sequence goes on from where the deleted record stood.
    dropBatch();
    // The cursor keeps the deleted record's key, so the next step continues after it.
    m_start = Start::AfterCurrent;
    return ok();
}

qint64 PgTable::records()
{
    // -1 signals failure, with the error set.
    if (requireOpen(false) != Ok)
        return -1;
    PgResult r = run("SELECT count(*) FROM " + m_table, {});
    if (!r)
        return -1;
    ok();
    return std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
}

int PgTable::emptyTable()
{
    m_batchRecallable = false;
    if (requireOpen(true) != Ok)
        return err;
    PgParams p;
    p.add(m_oid);
    // Only rows of the table opened are deleted; a table made again under the name matches none.
    PgResult r = run("DELETE FROM " + m_table + " WHERE tableoid = ?::oid", p);
    if (!r)
        return err;
    if (QByteArray(PQcmdTuples(r.get())) == "0") {
        QString text;
        // No rows can also mean an empty table, so only a replaced table is reported.
        if (whyUnchanged(0, text) == AccessDenied)
            return TableImpl::fail(AccessDenied, text);
    }
    toEdge();
    return ok();
}

int PgTable::hold()
{
    if (requireCurrent(false) != Ok)
        return err;
    // A record this table already holds is taken again without a round trip.
    if (std::find(m_held.begin(), m_held.end(), m_rowid) != m_held.end())
        return ok();
    PgSession& session = PgSession::current();
    QDeadlineTimer deadline(recoveryWait());
    for (;;) {
        bool taken = false;
        if (const Status s = session.hold(m_name, m_rowid, this, taken); !s.ok())
            return fail(s);
        if (taken)
            break;
        if (deadline.hasExpired())
            return TableImpl::fail(RecordHeld, QStringLiteral("The record is held by another workstation"));
        QThread::msleep(50);
    }
    // Kept so that release and close can free every hold of this table.
    m_held.push_back(m_rowid);
    return ok();
}

void PgTable::release()
{
    PgSession& session = PgSession::current();
    // After a reconnect the server already dropped these locks, so only the local list is cleared.
    if (session.connected() && session.epoch() == m_epoch) {
        for (qint64 rowid : m_held)
            session.release(m_name, rowid, this);
    }
    m_held.clear();
}

int PgTable::stream()
{
    if (requireOpen(true) != Ok)
        return err;
    PgSession& session = PgSession::current();
    // Only a table that starts the stream itself owns it; a table joining it, or inside a
    // transaction, leaves commit to its owner.
    const bool mine = !session.inTransaction() && !session.streaming();
    if (const Status started = session.startStreaming(sqlTarget()); !started.ok())
        return fail(started);
    m_streaming = mine;
    return ok();
}

int PgTable::flush()
{
    if (!m_streaming)
        return ok();
    // Cleared first, so a failed commit is not retried by close.
    m_streaming = false;
    if (const Status stopped = PgSession::current().stopStreaming(); !stopped.ok())
        return fail(stopped);
    return ok();
}

int PgTable::rebuildKeys()
{
    if (requireOpen(true) != Ok)
        return err;
    if (const Status s = PgSession::current().exec("REINDEX TABLE " + m_table); !s.ok())
        return fail(s);
    return ok();
}

Status PgTable::rewrite(const std::vector<qint64>& positions, const Record& values, const std::vector<int>& fields,
                        qint64& done)
{
    done = 0;
    m_batchRecallable = false;
    if (requireOpen(true) != Ok)
        return Status(err, errText, engine);
    PgSession& session = PgSession::current();
    const QByteArray version = QByteArray("\"") + kVersionColumn + '"';
    QByteArray sql = "UPDATE " + m_table + " SET ";
    for (int field : fields)
        sql += m_columns[size_t(field)] + " = ?, ";
    // No version check here: each record is changed whatever it holds now, but holds and table
    // replacement still refuse it.
    sql += version + " = " + version + " + 1 WHERE " + kServerRowid
           + " = ? AND pg_try_advisory_xact_lock_shared(?::int, ?::int) AND tableoid = ?::oid";
    for (qint64 position : positions) {
        // Records held by this connection's other handles are checked here, since the server does
        // not refuse them.
        if (session.heldByOtherHandle(m_name, position, this))
            return Status(RecordHeld, QStringLiteral("The record is held by another workstation"));
        PgParams p;
        for (int field : fields)
            p.add(fieldText(def.fields[size_t(field)], values.num(field), values.utf8(field)));
        p.add(position);
        p.add(qint64(session.holdKey(m_name)));
        p.add(qint64(qint32(position)));
        p.add(m_oid);
        Status failure;
        PgResult r = session.run(sql, p, failure);
        if (!r)
            return failure.code == NoFile ? Status(AccessDenied, replacedText(), failure.engine) : failure;
        if (QByteArray(PQcmdTuples(r.get())) == "0") {
            QString text;
            const int code = whyUnchanged(position, text);
            // Without a version check, an unchanged row means the record is gone, reported as
            // NoRecord.
            return Status(code == RecordChanged ? NoRecord : code,
                          code == RecordChanged ? QStringLiteral("The record is no longer in %1").arg(def.name) : text);
        }
        // done counts the records changed before any failure; outside a transaction those changes
        // remain.
        ++done;
    }
    dropBatch();
    return {};
}

}  // namespace hal::store
