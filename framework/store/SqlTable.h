#pragma once
// Stored and memory tables over the engine: the handle's open state, its current record and
// the changes to it. Reading in order is the KeysetCursor's, the DDL and layout check the
// TableLayout's.
#include "store/KeysetCursor.h"
#include "store/LockFile.h"
#include "store/Sql.h"
#include "store/TableImpl.h"

#include <string>
#include <unordered_map>

namespace hal::store {

class SqlTable final : public TableImpl {
public:
    explicit SqlTable(const TableDef& d);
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
    sqlite3* db() const;
    int engineFail(int rc, int code = EngineError);
    int fail(const Status& status);
    using TableImpl::fail;
    sqlite3_stmt* statement(const QByteArray& sql);
    bool locate(QString& file, QByteArray& table);
    int createInMemory();
    int requireOpen(bool write);
    int requireCurrent(bool write);
    int requireChangeable();
    int duplicateFailure(int rc);
    int step(int dir);
    // Reads the one row a statement yields into the buffer and makes it current.
    int readOne(sqlite3_stmt* st, int notFound, const QString& notFoundText);
    void setCurrent(qint64 rowid, qint64 version);
    void bindFields(sqlite3_stmt* st);
    void resetReading();

    // State of an open table.
    bool m_open = false;
    int m_access = 0;
    QByteArray m_schema;
    QByteArray m_table;  // quoted
    QByteArray m_qualified;
    QString m_lockName;
    QString m_file;
    LockFile m_lock;
    int m_busyMs = 0;
    std::vector<QByteArray> m_columns;
    QByteArray m_selectList;
    std::unordered_map<std::string, Statement> m_statements;

    // The current record.
    bool m_haveCurrent = false;
    qint64 m_rowid = 0;
    qint64 m_version = 0;
    bool m_partial = false;  // it was read in part
    std::vector<qint64> m_held;

    KeysetCursor m_cursor;
    bool m_streaming = false;
};

}  // namespace hal::store
