// Stored and memory tables over the engine. Reading in key order is a keyset query from the
// last record read, in batches that grow while a scan goes on; the statement is reset as soon
// as a batch is read, so no read keeps another station waiting.
#include "platform/Paths.h"
#include "store/LockFile.h"
#include "store/Session.h"
#include "store/TableImpl.h"

#include <QFileInfo>
#include <unordered_map>

namespace hal::store {

namespace {

constexpr QByteArrayView kVersionColumn = "HALVERSION_";

QByteArray declaredType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Long: return "INTEGER";
    case FieldType::Byte: return "BYTEINT";
    case FieldType::Date: return "DATEINT";
    case FieldType::Time: return "TIMEINT";
    case FieldType::Text: return "CHAR(" + QByteArray::number(f.width) + ")";
    case FieldType::Memo: return "TEXT(" + QByteArray::number(f.width) + ")";
    case FieldType::Decimal:
        return "REAL(" + QByteArray::number(f.width) + "," + QByteArray::number(f.places) + ")";
    }
    return "INTEGER";
}

QByteArray columnName(const FieldDef& f) { return quoteIdent(f.bareName().toUpper()); }

double scaleOf(int places)
{
    double s = 1;
    for (int i = 0; i < places; ++i)
        s *= 10;
    return s;
}

struct KeyValue {
    qint64 n = 0;
    QByteArray t;
};

enum class Start { FromEdge, FromValue, AfterCurrent };

// Read-ahead: a list page fits the first batch; scans and ranges grow it.
constexpr int kFirstBatch = 24;
constexpr int kFirstRangeBatch = 64;

// Memory tables live while some handle of the thread has them open.
std::unordered_map<std::string, int>& memoryUsers()
{
    thread_local std::unordered_map<std::string, int> users;
    return users;
}

}  // namespace

class SqlTable final : public TableImpl {
public:
    explicit SqlTable(const TableDef& d) : TableImpl(d)
    {
        for (const FieldDef& f : d.fields)
            m_columns.push_back(columnName(f));
        QByteArray list = "rowid, " + QByteArray(kVersionColumn.data(), kVersionColumn.size());
        for (const QByteArray& c : m_columns)
            list += ", " + c;
        m_selectList = list;
    }
    ~SqlTable() override { close(); }

    bool isOpen() const override { return m_open; }
    int openMode() const override { return m_access; }
    std::pair<QByteArray, QByteArray> sqlTarget() const override
    {
        return m_open ? std::make_pair(m_schema, m_table) : std::pair<QByteArray, QByteArray>{};
    }

    int open(int access) override;
    int create() override;
    void close() override;
    int send(const QString& option) override;
    int setOrder(const Order& order, bool physical, bool fromBuffer) override;
    int setRange(int fixedParts) override;
    int setFields(const std::vector<int>& fields) override;
    int next() override { return step(+1); }
    int previous() override { return step(-1); }
    int fetch(int key) override;
    int reget() override;
    qint64 position() const override { return m_haveCurrent ? m_rowid : 0; }
    int restore(qint64 position) override;
    int add() override;
    int put() override;
    int erase() override;
    qint64 records() override;
    int emptyTable() override;
    int hold() override;
    void release() override;
    int stream() override;
    int flush() override;
    int rebuildKeys() override;

private:
    bool memory() const { return def.kind == TableKind::Memory; }
    int engineFail(int rc, int code);
    sqlite3_stmt* statement(const QByteArray& sql);
    bool locate(QString& file, QByteArray& table);
    int checkLayout();
    QByteArray createSql() const;
    std::vector<QByteArray> indexSql() const;
    int requireOpen(bool write);
    int requireCurrent(bool write);
    int requireChangeable();
    int duplicateFailure(int rc);

    QByteArray orderExpr(const OrderPart& p) const;
    QByteArray orderBy(int dir) const;
    // The condition "after (or at) the given key and row in the reading direction". `binds`
    // receives, in placeholder order, the order part whose value each placeholder takes (-1:
    // the row id).
    QByteArray seekCondition(int dir, bool inclusive, bool withRowid, std::vector<int>& binds,
                             bool fixedOnly = false) const;
    void bindSlots(sqlite3_stmt* st, int& index, const std::vector<int>& binds,
                   const std::vector<KeyValue>& values) const;
    bool rowidDescending() const
    {
        bool all = !m_order.empty();
        for (const OrderPart& p : m_order)
            all = all && p.descending;
        return all;
    }
    void captureKey(std::vector<KeyValue>& into, const Record& from) const;
    // Loads a row; with `fields`, only those (in select order) and blanks the rest.
    void loadRow(sqlite3_stmt* st, Record& into, const std::vector<int>* fields = nullptr);
    void setCurrent(qint64 rowid, qint64 version);
    int step(int dir);
    int fillBatch(int dir);
    void dropBatch() { m_batchDir = 0; m_batch.clear(); m_batchPos = 0; }
    void bindFields(sqlite3_stmt* st);

    // State of an open table.
    bool m_open = false;
    int m_access = 0;
    QByteArray m_schema;
    QByteArray m_table;    // quoted
    QByteArray m_qualified;
    QString m_lockName;
    QString m_file;
    LockFile m_lock;
    int m_busyMs = 0;
    std::vector<QByteArray> m_columns;
    QByteArray m_selectList;
    std::unordered_map<std::string, Statement> m_statements;

    // Reading order and position.
    Order m_order;
    bool m_physical = true;
    Start m_start = Start::FromEdge;
    std::vector<KeyValue> m_startKey;
    std::vector<KeyValue> m_currentKey;
    bool m_haveCurrent = false;
    qint64 m_rowid = 0;
    qint64 m_version = 0;
    std::vector<qint64> m_held;
    std::vector<int> m_fields;     // fields sequential reads fill; empty: all
    std::vector<int> m_readFields; // m_fields with the order's fields, in select order
    bool m_partial = false;        // the current record was read in part
    bool m_batchPartial = false;

    // Read-ahead.
    std::vector<Record> m_batch;
    std::vector<std::pair<qint64, qint64>> m_batchIds;  // rowid, version
    size_t m_batchPos = 0;
    int m_batchDir = 0;
    bool m_batchLast = false;
    int m_batchSize = kFirstBatch;
    int m_fixed = 0;  // leading order parts held to the start value
    bool m_quickScan = false;
    bool m_streaming = false;
};

std::unique_ptr<TableImpl> makeSqlTable(const TableDef& def) { return std::make_unique<SqlTable>(def); }

int SqlTable::engineFail(int rc, int code)
{
    const EngineFailure f = Session::current().failureFromEngine(rc, code);
    const int primary = rc & 0xFF;
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && !m_schema.isEmpty() && m_schema != "main")
        Session::current().markDamaged(m_schema);
    if (primary == SQLITE_CORRUPT)
        return fail(BadKey, f.text, rc);
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM)
        return fail(AccessDenied, f.text, rc);
    return fail(f.code, f.text, rc);
}

sqlite3_stmt* SqlTable::statement(const QByteArray& sql)
{
    const std::string key = sql.toStdString();
    auto it = m_statements.find(key);
    if (it == m_statements.end()) {
        Statement st(Session::current().db(), sql);
        if (!st.valid()) {
            engineFail(st.prepareError(), EngineError);
            return nullptr;
        }
        it = m_statements.emplace(key, std::move(st)).first;
    }
    return it->second.get();
}

bool SqlTable::locate(QString& file, QByteArray& table)
{
    if (memory()) {
        table = quoteIdent(name.toUpper());
        return true;
    }
    const platform::TablePath where = platform::toTablePath(name);
    file = where.file;
    m_lockName = where.table.isEmpty() ? QFileInfo(file).completeBaseName().toUpper() : where.table.toUpper();
    table = quoteIdent(m_lockName);
    return !file.isEmpty();
}

QByteArray SqlTable::createSql() const
{
    QByteArray sql = "CREATE TABLE " + m_qualified + " (";
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        sql += m_columns[i] + " " + declaredType(f);
        sql += f.isText() ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0";
        sql += ", ";
    }
    sql += QByteArray(kVersionColumn.data(), kVersionColumn.size()) + " INTEGER NOT NULL DEFAULT 1)";
    return sql;
}

std::vector<QByteArray> SqlTable::indexSql() const
{
    std::vector<QByteArray> out;
    for (const KeyDef& k : def.keys) {
        if (k.parts.empty())
            continue;
        const QString bare = k.name.mid(k.name.indexOf(QLatin1Char(':')) + 1).toUpper();
        bool allDescending = true;
        for (const KeyPart& p : k.parts)
            allDescending = allDescending && p.descending;
        QByteArray sql = k.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        sql += (m_schema == "main" ? QByteArray() : m_schema + ".")
               + quoteIdent(m_lockName.isEmpty() ? name.toUpper() + "_" + bare : m_lockName + "_" + bare);
        sql += " ON " + m_table + " (";
        for (size_t i = 0; i < k.parts.size(); ++i) {
            const KeyPart& p = k.parts[i];
            const FieldDef& f = def.fields[p.field];
            if (i)
                sql += ", ";
            sql += m_columns[p.field];
            if (f.isText() && !k.caseSensitive)
                sql += " COLLATE NOCASE";
            // A key descending throughout is read by walking an ascending index backwards.
            if (p.descending && !allDescending)
                sql += " DESC";
        }
        sql += ")";
        out.push_back(sql);
    }
    return out;
}

int SqlTable::checkLayout()
{
    sqlite3_stmt* st = statement("PRAGMA " + m_schema + ".table_info(" + m_table + ")");
    if (!st)
        return err;
    ResetGuard guard(st);
    std::vector<std::pair<QByteArray, QByteArray>> stored;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        stored.emplace_back(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                            QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
    }
    if (rc != SQLITE_DONE)
        return engineFail(rc, EngineError);
    if (stored.empty())
        return fail(NoFile, QStringLiteral("Table %1 not found in %2").arg(m_lockName, m_file));
    bool same = stored.size() == def.fields.size() + 1;
    for (size_t i = 0; same && i < def.fields.size(); ++i) {
        same = ('"' + stored[i].first.toUpper() + '"') == m_columns[i]
               && stored[i].second.toUpper() == declaredType(def.fields[i]);
    }
    if (!same)
        return fail(BadLayout, QStringLiteral("The stored layout of %1 differs from this program's").arg(def.name));
    return ok();
}

int SqlTable::open(int access)
{
    QString file;
    QByteArray table;
    if (!locate(file, table))
        return fail(NoFile, QStringLiteral("No file name for %1").arg(def.name));
    Session& session = Session::current();
    m_access = access;
    m_table = table;
    if (memory()) {
        m_schema = "main";
        m_qualified = "main." + m_table;
        const int rc = execSql(session.db(), "SELECT 1 FROM " + m_qualified + " LIMIT 0");
        if (rc != SQLITE_OK) {
            if (int c = execSql(session.db(), createSql()); c != SQLITE_OK)
                return engineFail(c, EngineError);
            for (const QByteArray& sql : indexSql())
                execSql(session.db(), sql);
        }
        ++memoryUsers()[m_qualified.toStdString()];
        m_open = true;
        m_order.clear();
        m_physical = true;
        m_start = Start::FromEdge;
        m_haveCurrent = false;
        dropBatch();
        return ok();
    }
    m_file = file;
    if (!QFileInfo::exists(file)) {
        const bool folder = QFileInfo(QFileInfo(file).path()).isDir();
        return fail(folder ? NoFile : NoPath, QStringLiteral("File not found: %1").arg(file));
    }
    if (!m_lock.attach(file))
        return fail(AccessDenied, QStringLiteral("Cannot open %1").arg(file));
    if (!m_lock.acquireOpen(m_lockName, access)) {
        m_lock.detach();
        return fail(AccessDenied, QStringLiteral("%1 is in use by another workstation").arg(def.name));
    }
    if (m_busyMs > 0)
        sqlite3_busy_timeout(session.db(), m_busyMs);
    EngineFailure failure;
    const bool attached = session.attach(file, def.owner.toUtf8(), false, m_schema, failure);
    if (m_busyMs > 0)
        sqlite3_busy_timeout(session.db(), session.defaultBusyMs());
    m_busyMs = 0;
    if (!attached) {
        m_lock.detach();
        return fail(failure.code, failure.text, failure.engine);
    }
    m_qualified = m_schema + "." + m_table;
    m_open = true;
    if (checkLayout() != Ok) {
        const int code = err;
        const QString text = errText;
        close();
        return fail(code, text);
    }
    m_order.clear();
    m_physical = true;
    m_start = Start::FromEdge;
    m_haveCurrent = false;
    dropBatch();
    return ok();
}

int SqlTable::create()
{
    QString file;
    QByteArray table;
    if (!locate(file, table))
        return fail(NoFile, QStringLiteral("No file name for %1").arg(def.name));
    if (memory())
        return open(OpenShared) == Ok ? (close(), ok()) : err;
    Session& session = Session::current();
    EngineFailure failure;
    QByteArray schema;
    if (!session.attach(file, def.owner.toUtf8(), true, schema, failure))
        return fail(failure.code, failure.text, failure.engine);
    m_schema = schema;
    m_table = table;
    m_qualified = m_schema + "." + m_table;
    m_file = file;
    int result = Ok;
    {
        sqlite3* db = session.db();
        Statement exists(db, "SELECT 1 FROM " + m_schema + ".sqlite_master WHERE type='table' AND name=?1");
        if (exists.valid()) {
            ResetGuard guard(exists.get());
            const QByteArray bare = m_lockName.toUtf8();
            sqlite3_bind_text(exists.get(), 1, bare.constData(), int(bare.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(exists.get()) == SQLITE_ROW)
                result = fail(AccessDenied, QStringLiteral("%1 exists already in %2").arg(m_lockName, file));
        }
        if (result == Ok) {
            const bool own = !session.inTransaction() && !session.streaming();
            // A deferred begin: the first write locks only this file, not every file attached.
            int rc = own ? execSql(db, "BEGIN") : SQLITE_OK;
            if (rc == SQLITE_OK)
                rc = execSql(db, createSql());
            for (const QByteArray& sql : indexSql()) {
                if (rc == SQLITE_OK)
                    rc = execSql(db, sql);
            }
            if (rc == SQLITE_OK && own)
                rc = execSql(db, "COMMIT");
            if (rc != SQLITE_OK) {
                result = engineFail(rc, EngineError);
                if (own)
                    execSql(db, "ROLLBACK");
            }
        }
    }
    m_statements.clear();
    session.release(m_schema);
    return result == Ok ? ok() : result;
}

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
            execSql(session.db(), "DROP TABLE IF EXISTS " + m_qualified);
        }
    } else {
        session.release(m_schema);
        m_lock.detach();
    }
    m_open = false;
    m_haveCurrent = false;
    dropBatch();
}

int SqlTable::send(const QString& option)
{
    const QString key = option.section(QLatin1Char('='), 0, 0).trimmed();
    const QString value = option.section(QLatin1Char('='), 1).trimmed();
    if (key.compare(QLatin1String("Recover"), Qt::CaseInsensitive) == 0) {
        // Locks of a stopped station are the kernel's and vanish with it; what remains to wait
        // for is an engine lock being recovered, so the next open may wait this long.
        m_busyMs = qBound(0, value.toInt(), 600) * 1000;
        return ok();
    }
    if (key.compare(QLatin1String("QUICKSCAN"), Qt::CaseInsensitive) == 0) {
        m_quickScan = value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0;
        return ok();
    }
    return fail(Unsupported, QStringLiteral("Unknown option %1").arg(option));
}

int SqlTable::requireOpen(bool write)
{
    if (!m_open)
        return fail(NotOpen, QStringLiteral("%1 is not open").arg(def.name));
    if (write && !(m_access & AccessReadWrite))
        return fail(AccessDenied, QStringLiteral("%1 is open read-only").arg(def.name));
    return ok();
}

QByteArray SqlTable::orderExpr(const OrderPart& p) const
{
    QByteArray e = m_columns[p.field];
    if (def.fields[p.field].isText() && !p.caseSensitive)
        e += " COLLATE NOCASE";
    return e;
}

// dir +1 reads in the order's own direction, -1 against it.
QByteArray SqlTable::orderBy(int dir) const
{
    QByteArray sql = " ORDER BY ";
    bool allDescending = !m_order.empty();
    for (const OrderPart& p : m_order) {
        const bool desc = p.descending != (dir < 0);
        sql += orderExpr(p) + (desc ? " DESC, " : ", ");
        allDescending = allDescending && p.descending;
    }
    const bool rowidDesc = allDescending != (dir < 0);
    sql += rowidDesc ? "rowid DESC" : "rowid";
    return sql;
}

QByteArray SqlTable::seekCondition(int dir, bool inclusive, bool withRowid, std::vector<int>& binds,
                                   bool fixedOnly) const
{
    binds.clear();
    // In the reading direction, is "after" greater for a component of this direction?
    auto op = [&](bool descending, bool orEqual) {
        const bool greater = descending == (dir < 0);
        return QByteArray(greater ? ">" : "<") + (orEqual ? "=" : "");
    };
    const bool rowidDesc = rowidDescending();
    QByteArray sql;
    // Fixed leading components: equalities the index seeks on directly.
    const int fixed = qMin(m_fixed, int(m_order.size()));
    for (int i = 0; i < fixed; ++i) {
        sql += (i ? " AND " : "") + orderExpr(m_order[size_t(i)]) + " = ?";
        binds.push_back(i);
    }
    // The rest: the parts after the fixed ones, then the row id when the position is a row.
    if (fixedOnly)
        return sql.isEmpty() ? QByteArray("1") : sql;
    std::vector<int> rest;
    for (int i = fixed; i < int(m_order.size()); ++i)
        rest.push_back(i);
    if (withRowid)
        rest.push_back(-1);
    if (rest.empty())
        return sql.isEmpty() ? QByteArray("1") : sql;
    auto descOf = [&](int part) { return part < 0 ? rowidDesc : m_order[size_t(part)].descending; };
    auto exprOf = [&](int part) { return part < 0 ? QByteArray("rowid") : orderExpr(m_order[size_t(part)]); };
    bool uniform = true;
    for (int part : rest)
        uniform = uniform && descOf(part) == descOf(rest.front());
    if (!sql.isEmpty())
        sql += " AND ";
    if (uniform) {
        // One row-value comparison: the engine seeks straight to it in the key's index.
        QByteArray left, right;
        for (size_t i = 0; i < rest.size(); ++i) {
            left += (i ? ", " : "") + exprOf(rest[i]);
            right += i ? ", ?" : "?";
            binds.push_back(rest[i]);
        }
        return sql + "(" + left + ") " + op(descOf(rest.front()), inclusive) + " (" + right + ")";
    }
    // Mixed directions: seek on the first component, then decide component by component.
    sql += exprOf(rest[0]) + " " + op(descOf(rest[0]), true) + " ? AND (";
    binds.push_back(rest[0]);
    for (size_t i = 0; i < rest.size(); ++i) {
        sql += i ? " OR (" : "(";
        for (size_t j = 0; j < i; ++j) {
            sql += exprOf(rest[j]) + " = ? AND ";
            binds.push_back(rest[j]);
        }
        const bool last = i + 1 == rest.size();
        sql += exprOf(rest[i]) + " " + op(descOf(rest[i]), last && inclusive) + " ?)";
        binds.push_back(rest[i]);
    }
    return sql + ")";
}

void SqlTable::bindSlots(sqlite3_stmt* st, int& index, const std::vector<int>& binds,
                         const std::vector<KeyValue>& values) const
{
    for (int part : binds) {
        if (part < 0) {
            sqlite3_bind_int64(st, index++, m_rowid);
            continue;
        }
        const FieldDef& f = def.fields[m_order[size_t(part)].field];
        const KeyValue& v = values[size_t(part)];
        if (f.isText())
            sqlite3_bind_text(st, index++, v.t.constData(), int(v.t.size()), SQLITE_STATIC);
        else if (f.type == FieldType::Decimal)
            sqlite3_bind_double(st, index++, double(v.n) / scaleOf(f.places));
        else
            sqlite3_bind_int64(st, index++, v.n);
    }
}

void SqlTable::captureKey(std::vector<KeyValue>& into, const Record& from) const
{
    into.resize(m_order.size());
    for (size_t i = 0; i < m_order.size(); ++i) {
        into[i].n = from.m_cells[m_order[i].field].n;
        into[i].t = from.m_cells[m_order[i].field].t;
    }
}

void SqlTable::loadRow(sqlite3_stmt* st, Record& into, const std::vector<int>* fields)
{
    const int n = fields ? int(fields->size()) : int(def.fields.size());
    if (fields) {
        for (Record::Cell& cell : into.m_cells) {
            cell.n = 0;
            cell.t.clear();
        }
    }
    for (int j = 0; j < n; ++j) {
        const int i = fields ? (*fields)[size_t(j)] : j;
        const FieldDef& f = def.fields[size_t(i)];
        Record::Cell& cell = into.m_cells[size_t(i)];
        const int col = j + 2;
        if (f.isText()) {
            const int len = sqlite3_column_bytes(st, col);
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            if (len == 0)
                cell.t.clear();
            else
                cell.t = QByteArray(p, len);
        } else if (f.type == FieldType::Decimal) {
            cell.n = qRound64(sqlite3_column_double(st, col) * scaleOf(f.places));
        } else {
            cell.n = sqlite3_column_int64(st, col);
        }
    }
}

int SqlTable::setFields(const std::vector<int>& fields)
{
    m_fields.clear();
    for (int f : fields) {
        if (f < 0 || f >= int(def.fields.size()))
            return fail(StoreFailure, QStringLiteral("%1 has no field number %2").arg(def.name).arg(f));
        m_fields.push_back(f);
    }
    dropBatch();
    return ok();
}

void SqlTable::setCurrent(qint64 rowid, qint64 version)
{
    m_partial = false;
    m_haveCurrent = true;
    m_rowid = rowid;
    m_version = version;
    captureKey(m_currentKey, rec);
    m_start = Start::AfterCurrent;
}

int SqlTable::setOrder(const Order& order, bool physical, bool fromBuffer)
{
    if (requireOpen(false) != Ok)
        return err;
    m_order = physical ? Order{} : order;
    m_physical = physical;
    dropBatch();
    m_batchSize = kFirstBatch;
    m_fixed = 0;
    m_haveCurrent = false;
    if (fromBuffer && !m_order.empty()) {
        captureKey(m_startKey, rec);
        m_start = Start::FromValue;
    } else {
        m_start = Start::FromEdge;
    }
    return ok();
}

int SqlTable::setRange(int fixedParts)
{
    if (requireOpen(false) != Ok)
        return err;
    // The range's values are the buffer's at the time the order was set.
    if (m_start == Start::FromEdge)
        captureKey(m_startKey, rec);
    m_fixed = qBound(0, fixedParts, int(m_order.size()));
    m_batchSize = m_fixed > 0 ? kFirstRangeBatch : kFirstBatch;
    dropBatch();
    return ok();
}

int SqlTable::fillBatch(int dir)
{
    // Reading in part: the chosen fields plus the order's, which the position is kept by.
    m_readFields.clear();
    QByteArray select = m_selectList;
    if (!m_fields.empty()) {
        std::vector<char> wanted(def.fields.size(), 0);
        for (int f : m_fields)
            wanted[size_t(f)] = 1;
        for (const OrderPart& p : m_order)
            wanted[size_t(p.field)] = 1;
        select = "rowid, " + QByteArray(kVersionColumn.data(), kVersionColumn.size());
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (wanted[i]) {
                m_readFields.push_back(int(i));
                select += ", " + m_columns[i];
            }
        }
    }
    QByteArray sql = "SELECT " + select + " FROM " + m_qualified;
    std::vector<int> binds;
    if (m_start == Start::AfterCurrent)
        sql += " WHERE " + seekCondition(dir, false, true, binds);
    else if (m_start == Start::FromValue || m_fixed > 0)
        sql += " WHERE " + seekCondition(dir, true, false, binds, m_start == Start::FromEdge);
    sql += orderBy(dir) + " LIMIT ?";
    sqlite3_stmt* st = statement(sql);
    if (!st)
        return err;
    ResetGuard guard(st);
    int index = 1;
    bindSlots(st, index, binds, m_start == Start::AfterCurrent ? m_currentKey : m_startKey);
    const int limit = m_batchSize;
    sqlite3_bind_int(st, index, limit);
    m_batchIds.clear();
    size_t count = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (m_batch.size() <= count)
            m_batch.emplace_back(&def);
        loadRow(st, m_batch[count], m_readFields.empty() ? nullptr : &m_readFields);
        m_batchIds.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
        ++count;
    }
    if (rc != SQLITE_DONE) {
        dropBatch();
        return engineFail(rc, EngineError);
    }
    m_batch.resize(count, Record(&def));
    m_batchPos = 0;
    m_batchDir = dir;
    m_batchLast = int(count) < limit;
    m_batchPartial = !m_readFields.empty();
    m_batchSize = qMin(m_batchSize * 2, m_quickScan || m_fixed > 0 ? 512 : 64);
    return ok();
}

int SqlTable::step(int dir)
{
    if (requireOpen(false) != Ok)
        return err;
    if (m_batchDir != dir || m_batchPos >= m_batch.size()) {
        if (m_batchDir == dir && m_batchLast)
            return fail(NoRecord, QStringLiteral("No more records in %1").arg(def.name));
        if (fillBatch(dir) != Ok)
            return err;
        if (m_batch.empty())
            return fail(NoRecord, QStringLiteral("No more records in %1").arg(def.name));
    }
    rec.swapValues(m_batch[m_batchPos]);
    const auto [rowid, version] = m_batchIds[m_batchPos];
    ++m_batchPos;
    setCurrent(rowid, version);
    m_partial = m_batchPartial;
    return ok();
}

int SqlTable::fetch(int key)
{
    if (requireOpen(false) != Ok)
        return err;
    const KeyDef& k = def.keys[key];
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
    for (const KeyPart& p : k.parts) {
        const FieldDef& f = def.fields[p.field];
        const auto& cell = rec.m_cells[p.field];
        if (f.isText())
            sqlite3_bind_text(st, index++, cell.t.constData(), int(cell.t.size()), SQLITE_STATIC);
        else if (f.type == FieldType::Decimal)
            sqlite3_bind_double(st, index++, double(cell.n) / scaleOf(f.places));
        else
            sqlite3_bind_int64(st, index++, cell.n);
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return fail(NotFound, QStringLiteral("No record with that %1 value").arg(k.name));
    if (rc != SQLITE_ROW)
        return engineFail(rc, EngineError);
    loadRow(st, rec);
    dropBatch();
    setCurrent(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
    return ok();
}

int SqlTable::restore(qint64 position)
{
    if (requireOpen(false) != Ok)
        return err;
    sqlite3_stmt* st = statement("SELECT " + m_selectList + " FROM " + m_qualified + " WHERE rowid = ?");
    if (!st)
        return err;
    ResetGuard guard(st);
    sqlite3_bind_int64(st, 1, position);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return fail(NoRecord, QStringLiteral("The record is no longer in %1").arg(def.name));
    if (rc != SQLITE_ROW)
        return engineFail(rc, EngineError);
    loadRow(st, rec);
    dropBatch();
    setCurrent(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
    return ok();
}

int SqlTable::reget()
{
    if (!m_haveCurrent)
        return fail(NoRecord, QStringLiteral("No current record in %1").arg(def.name));
    return restore(m_rowid);
}

void SqlTable::bindFields(sqlite3_stmt* st)
{
    const int n = int(def.fields.size());
    for (int i = 0; i < n; ++i) {
        const FieldDef& f = def.fields[i];
        const auto& cell = rec.m_cells[i];
        if (f.isText())
            sqlite3_bind_text(st, i + 1, cell.t.constData(), int(cell.t.size()), SQLITE_STATIC);
        else if (f.type == FieldType::Decimal)
            sqlite3_bind_double(st, i + 1, double(cell.n) / scaleOf(f.places));
        else
            sqlite3_bind_int64(st, i + 1, cell.n);
    }
}

int SqlTable::duplicateFailure(int rc)
{
    // The engine names the columns; the key is the unique one over exactly those columns.
    const QString text = QString::fromUtf8(sqlite3_errmsg(Session::current().db()));
    QStringList cols = text.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& c : cols)
        c = c.trimmed().section(QLatin1Char('.'), -1).toUpper();
    int keyIndex = -1;
    for (int k = 0; k < int(def.keys.size()) && keyIndex < 0; ++k) {
        const KeyDef& key = def.keys[k];
        if (!key.unique || int(key.parts.size()) != cols.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < key.parts.size(); ++i)
            same = same && def.fields[key.parts[i].field].bareName().toUpper() == cols[int(i)];
        if (same)
            keyIndex = k;
    }
    fail(DuplicateKey,
         keyIndex >= 0 ? QStringLiteral("Creates Duplicate Key: %1").arg(def.keys[keyIndex].name)
                       : QStringLiteral("Creates Duplicate Key"),
         rc);
    errKey = keyIndex;
    return DuplicateKey;
}

int SqlTable::add()
{
    if (requireOpen(true) != Ok)
        return err;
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
        if ((rc & 0xFF) == SQLITE_CONSTRAINT)
            return duplicateFailure(rc);
        return engineFail(rc, EngineError);
    }
    dropBatch();
    setCurrent(sqlite3_last_insert_rowid(Session::current().db()), 1);
    return ok();
}

// The current record may be rewritten or deleted: the table is writable, there is a record,
// and no other handle holds it.
int SqlTable::requireCurrent(bool write)
{
    if (requireOpen(write) != Ok)
        return err;
    if (!m_haveCurrent)
        return fail(NoRecord, QStringLiteral("No current record in %1").arg(def.name));
    return ok();
}

int SqlTable::requireChangeable()
{
    if (requireCurrent(true) != Ok)
        return err;
    if (!memory() && m_lock.heldByOthers(m_lockName, m_rowid))
        return fail(RecordHeld, QStringLiteral("The record is held by another workstation"));
    return ok();
}

int SqlTable::put()
{
    if (requireChangeable() != Ok)
        return err;
    if (m_partial)
        return fail(StoreFailure, QStringLiteral("The record of %1 was read in part and cannot be rewritten; "
                                                 "read it again first").arg(def.name));
    QByteArray sql = "UPDATE " + m_qualified + " SET ";
    for (size_t i = 0; i < m_columns.size(); ++i)
        sql += m_columns[i] + " = ?, ";
    const QByteArray version(kVersionColumn.data(), kVersionColumn.size());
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
        if ((rc & 0xFF) == SQLITE_CONSTRAINT)
            return duplicateFailure(rc);
        return engineFail(rc, EngineError);
    }
    if (sqlite3_changes(Session::current().db()) == 0)
        return fail(RecordChanged, QStringLiteral("The record was changed or deleted by another workstation"));
    dropBatch();
    // The sequence goes on from where the record stood when it was read.
    ++m_version;
    return ok();
}

int SqlTable::erase()
{
    if (requireChangeable() != Ok)
        return err;
    sqlite3_stmt* st = statement("DELETE FROM " + m_qualified + " WHERE rowid = ?");
    if (!st)
        return err;
    ResetGuard guard(st);
    sqlite3_bind_int64(st, 1, m_rowid);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        return engineFail(rc, EngineError);
    dropBatch();
    // The sequence goes on from where the deleted record stood.
    m_start = Start::AfterCurrent;
    return ok();
}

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
        engineFail(rc, EngineError);
        return -1;
    }
    ok();
    return sqlite3_column_int64(st, 0);
}

int SqlTable::emptyTable()
{
    if (requireOpen(true) != Ok)
        return err;
    const int rc = execSql(Session::current().db(), "DELETE FROM " + m_qualified);
    if (rc != SQLITE_OK)
        return engineFail(rc, EngineError);
    dropBatch();
    m_haveCurrent = false;
    m_start = Start::FromEdge;
    return ok();
}

int SqlTable::hold()
{
    if (requireCurrent(false) != Ok)
        return err;
    if (memory())
        return ok();
    if (std::find(m_held.begin(), m_held.end(), m_rowid) != m_held.end())
        return ok();
    if (!m_lock.hold(m_lockName, m_rowid))
        return fail(RecordHeld, QStringLiteral("The record is held by another workstation"));
    m_held.push_back(m_rowid);
    return ok();
}

void SqlTable::release()
{
    for (qint64 rowid : m_held)
        m_lock.release(m_lockName, rowid);
    m_held.clear();
}

int SqlTable::stream()
{
    if (requireOpen(true) != Ok || memory())
        return err;
    EngineFailure failure;
    Session& session = Session::current();
    const bool mine = !session.inTransaction() && !session.streaming();
    if (!session.startStreaming(m_schema, m_table, failure))
        return fail(failure.code, failure.text, failure.engine);
    m_streaming = mine;
    return ok();
}

int SqlTable::flush()
{
    if (!m_streaming)
        return ok();
    m_streaming = false;
    EngineFailure failure;
    if (!Session::current().stopStreaming(failure))
        return fail(failure.code, failure.text, failure.engine);
    return ok();
}

int SqlTable::rebuildKeys()
{
    if (requireOpen(true) != Ok)
        return err;
    const int rc = execSql(Session::current().db(), "REINDEX " + m_qualified);
    if (rc != SQLITE_OK)
        return engineFail(rc, EngineError);
    return ok();
}

}  // namespace hal::store
