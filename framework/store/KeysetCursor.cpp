/*
 * Reads a table's records in key order, in batches, each batch a query that continues from key
 * values rather than from an offset. setOrder, setRange and setFields say what to read and drop
 * any batch. step() hands out batch records one at a time and calls fill() when the direction
 * changes or the batch runs out. positionAt() keeps the last record's key and rowid so that the
 * next batch starts after it.
 */
#include "store/KeysetCursor.h"

#include "store/FieldBinding.h"
#include "store/Sql.h"
#include "store/SqlNames.h"

namespace hal::store {

namespace {
// Read-ahead: a list page fits the first batch; scans and ranges grow it.
constexpr int kFirstBatch = 24;
constexpr int kFirstRangeBatch = 64;
}  // namespace

KeysetCursor::KeysetCursor(const TableDef& def, const std::vector<QByteArray>& columns)
    : m_def(def), m_columns(columns), m_query(def, columns), m_batchSize(kFirstBatch)
{
}

void KeysetCursor::drop()
{
    // An empty batch makes m_batchPos >= m_batch.size() true, so the next step queries again.
    m_batchDir = 0;
    m_batch.clear();
    m_batchPos = 0;
}

void KeysetCursor::afterCurrent(qint64 rowid)
{
    // The batch survives only when rowid is the record step last handed out (index m_batchPos - 1)
    // and the cursor still stands on it, so the rest of the batch follows on.
    const bool lastRead = m_batchDir != 0 && m_batchPos > 0 && m_batchPos <= m_batchIds.size()
                          && m_batchIds[m_batchPos - 1].first == rowid && m_rowid == rowid;
    if (!lastRead)
        drop();
    m_start = Start::AfterCurrent;
}

void KeysetCursor::captureKey(std::vector<Record::Cell>& into, const Record& from) const
{
    // into[i] holds the value of order part i, the index bindSlots looks values up by.
    into.resize(m_order.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        into[i] = from.m_cells[size_t(m_order[i].field)];
}

void KeysetCursor::setOrder(const Order& order, const Record* start)
{
    m_order = order;
    drop();
    m_batchSize = kFirstBatch;
    m_fixed = 0;
    // A start record makes the first batch begin at its key; without one it begins at the order's
    // edge. The range is cleared because its part count belonged to the old order.
    if (start && !m_order.empty()) {
        captureKey(m_startKey, *start);
        m_start = Start::FromValue;
    } else {
        m_start = Start::FromEdge;
    }
}

void KeysetCursor::setRange(int fixedParts, const Record& buffer)
{
    // The range's values are the buffer's at the time the order was set.
    if (m_start == Start::FromEdge)
        captureKey(m_startKey, buffer);
    m_fixed = qBound(0, fixedParts, int(m_order.size()));
    m_batchSize = m_fixed > 0 ? kFirstRangeBatch : kFirstBatch;
    drop();
}

void KeysetCursor::setFields(const std::vector<int>& fields)
{
    m_fields = fields;
    drop();
}

void KeysetCursor::positionAt(const Record& rec, qint64 rowid)
{
    m_rowid = rowid;
    captureKey(m_currentKey, rec);
    m_start = Start::AfterCurrent;
}

void KeysetCursor::bindSlots(sqlite3_stmt* st, int& index, const std::vector<int>& binds,
                             const std::vector<Record::Cell>& values) const
{
    for (int part : binds) {
        // Each bind names an order part, or kRowid where the query wants the current rowid; the
        // batch size goes into the placeholder after them.
        if (part == KeysetQuery::kRowid) {
            sqlite3_bind_int64(st, index++, m_rowid);
            continue;
        }
        const Record::Cell& v = values[size_t(part)];
        bindField(st, index++, m_def.fields[size_t(m_order[size_t(part)].field)], v.n, v.t);
    }
}

// Returns the engine's result: SQLITE_DONE when the batch is in.
int KeysetCursor::fill(int dir, const Prepare& prepare)
{
    // Reading in part: the chosen fields plus the order's, which the position is kept by.
    m_readFields.clear();
    if (m_selectAll.isEmpty()) {
        m_selectAll = "rowid, " + QByteArray(kVersionColumn);
        for (const QByteArray& c : m_columns)
            m_selectAll += ", " + c;
    }
    QByteArray select = m_selectAll;
    // With m_fields {7} and an order on field 2, fields 2 and 7 are read; order fields are always
    // read so that positionAt can capture the key.
    if (!m_fields.empty()) {
        std::vector<char> wanted(m_def.fields.size(), 0);
        for (int f : m_fields)
            wanted[size_t(f)] = 1;
        for (const OrderPart& p : m_order)
            wanted[size_t(p.field)] = 1;
        select = "rowid, " + QByteArray(kVersionColumn);
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (wanted[i]) {
                m_readFields.push_back(int(i));
                select += ", " + m_columns[i];
            }
        }
    }
    std::vector<int> binds;
    sqlite3_stmt* st = prepare(m_query.batch(select, m_from, m_order, m_fixed, m_start, dir, binds));
    if (!st)
        return SQLITE_OK;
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
            m_batch.emplace_back(&m_def);
        // Columns 0 and 1 are the rowid and version, so fields begin at column 2. Batch records
        // are reused across fills.
        readRecord(st, 2, m_batch[count], m_readFields.empty() ? nullptr : &m_readFields);
        m_batchIds.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
        ++count;
    }
    if (rc != SQLITE_DONE) {
        drop();
        return rc;
    }
    m_batch.resize(count, Record(&m_def));
    m_batchPos = 0;
    m_batchDir = dir;
    // A short batch means this direction has no more rows, so step returns the empty Step without
    // another query.
    m_batchLast = int(count) < limit;
    m_batchPartial = !m_readFields.empty();
    // Plain reads grow 24, 48, 64; ranges or quick scan grow 64, 128, 256, 512.
    m_batchSize = qMin(m_batchSize * 2, m_quickScan || m_fixed > 0 ? 512 : 64);
    return SQLITE_DONE;
}

KeysetCursor::Step KeysetCursor::step(int dir, Record& into, const Prepare& prepare)
{
    Step out;
    if (m_batchDir != dir || m_batchPos >= m_batch.size()) {
        if (m_batchDir == dir && m_batchLast)
            return out;
        if (const int rc = fill(dir, prepare); rc != SQLITE_DONE) {
            out.read = Read::Failed;
            out.engine = rc;
            return out;
        }
        if (m_batch.empty())
            return out;
    }
    // swapValues hands the record over without copying; the caller's old values go into the batch
    // slot, which the next fill overwrites.
    into.swapValues(m_batch[m_batchPos]);
    out.read = Read::Record;
    out.rowid = m_batchIds[m_batchPos].first;
    out.version = m_batchIds[m_batchPos].second;
    out.partial = m_batchPartial;
    ++m_batchPos;
    positionAt(into, out.rowid);
    return out;
}

}  // namespace hal::store
