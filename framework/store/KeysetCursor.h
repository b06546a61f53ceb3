#pragma once
// Reading a stored or memory table in an order, a batch at a time: each batch is one keyset
// query from the last record read (never OFFSET, never the whole table), the statement is reset
// as soon as the batch is in, and batches grow while a scan goes on.
#include "store/KeysetQuery.h"
#include "store/Record.h"

#include <functional>
#include <sqlite3.h>
#include <vector>

namespace hal::store {

class KeysetCursor {
public:
    using Start = KeysetQuery::Start;
    // Gives the prepared (cached) statement for a query; null when it cannot be prepared, the
    // failure then being the caller's to record.
    using Prepare = std::function<sqlite3_stmt*(const QByteArray& sql)>;

    // `columns` are the fields' quoted column names, `from` the qualified table.
    KeysetCursor(const TableDef& def, const std::vector<QByteArray>& columns);
    void setSource(const QByteArray& from) { m_from = from; }

    // A new order; reading starts at the key value of `start` when given, else at the edge.
    void setOrder(const Order& order, const Record* start);
    bool hasOrder() const { return !m_order.empty(); }
    // Holds the first `fixedParts` order parts to `buffer`'s values (or the start value).
    void setRange(int fixedParts, const Record& buffer);
    // Sequential reads fill only these fields and the order's; empty: all. The caller checks
    // the field numbers.
    void setFields(const std::vector<int>& fields);
    void setQuickScan(bool on) { m_quickScan = on; }

    // The record `rec` at `rowid` became current: reading goes on after it.
    void positionAt(const Record& rec, qint64 rowid);
    // The current record went away: reading goes on from where it stood. Records read ahead
    // after it stay in use, so a scan that deletes what it reads keeps its batches.
    void afterCurrent(qint64 rowid);
    void drop();
    // Reading starts again at the edge of the same order.
    void toEdge()
    {
        drop();
        m_start = Start::FromEdge;
    }

    enum class Read { Record, End, Failed };
    struct Step {
        Read read = Read::End;
        qint64 rowid = 0;
        qint64 version = 0;
        bool partial = false;  // the record was read in part
        int engine = 0;        // behind Failed: the engine's code, 0 when the query could not be prepared
    };
    // Moves the next record in direction `dir` (+1 the order's own, -1 against it) into `into`.
    Step step(int dir, Record& into, const Prepare& prepare);

private:
    int fill(int dir, const Prepare& prepare);
    void captureKey(std::vector<Record::Cell>& into, const Record& from) const;
    void bindSlots(sqlite3_stmt* st, int& index, const std::vector<int>& binds,
                   const std::vector<Record::Cell>& values) const;

    const TableDef& m_def;
    const std::vector<QByteArray>& m_columns;
    KeysetQuery m_query;
    QByteArray m_from;
    QByteArray m_selectAll;  // every column, made once

    Order m_order;
    Start m_start = Start::FromEdge;
    std::vector<Record::Cell> m_startKey;
    std::vector<Record::Cell> m_currentKey;
    qint64 m_rowid = 0;
    int m_fixed = 0;  // leading order parts held to the start value
    std::vector<int> m_fields;
    std::vector<int> m_readFields;  // m_fields with the order's fields, in select order
    bool m_quickScan = false;

    std::vector<Record> m_batch;
    std::vector<std::pair<qint64, qint64>> m_batchIds;  // rowid, version
    size_t m_batchPos = 0;
    int m_batchDir = 0;
    bool m_batchLast = false;
    bool m_batchPartial = false;
    int m_batchSize;
};

}  // namespace hal::store
