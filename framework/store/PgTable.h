#pragma once
// A stored table on the database server: the same contract as the file store's tables, with
// the server's own means. Keys are indexes (lower() for case-insensitive parts, DESC where
// marked), reading in order is a keyset query on row values a batch at a time, the record
// watch is the version column, open modes and holds are advisory locks of the connection.
#include "store/KeysetQuery.h"
#include "store/PgSession.h"
#include "store/TableImpl.h"

#include <vector>

namespace hal::store {

class PgTable final : public TableImpl {
public:
    explicit PgTable(const TableDef& d);
    ~PgTable() override { close(); }

    bool isOpen() const override { return m_open; }
    int openMode() const override { return m_access; }
    // A transaction's target on the server names this schema.
    static constexpr char kServerTarget[] = "server";
    std::pair<QByteArray, QByteArray> sqlTarget() const override
    {
        return m_open ? std::make_pair(QByteArray(kServerTarget), m_table) : std::pair<QByteArray, QByteArray>{};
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
    int recall(qint64 position) override;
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

    // Sets `fields` of the records at `positions` to `values`' (the relation manager's
    // cascades); `done` counts the records rewritten before a failure.
    Status rewrite(const std::vector<qint64>& positions, const Record& values, const std::vector<int>& fields,
                   qint64& done);

    // The server's column types of a description, as the catalogue spells them.
    static QByteArray columnType(const FieldDef& f);
    // An integer in the server's text form: bare decimal digits, a minus sign the only extra.
    static qint64 integerValue(const char* text);
    // A field of a record in the server's text form, as every statement binds it.
    static QByteArray valueText(const Record& r, int field);

private:
    using Cells = std::vector<std::pair<qint64, QByteArray>>;

    int fail(const Status& status);
    using TableImpl::fail;
    PgResult run(const QByteArray& sql, const PgParams& params);
    int recoveryWait();
    int requireOpen(bool write);
    int requireCurrent(bool write);
    int requireChangeable();
    // Why a change by row id found nothing: the table is not the one opened (AccessDenied), the
    // record is held elsewhere (RecordHeld) or it was changed or deleted (RecordChanged).
    int whyUnchanged(qint64 rowid, QString& text);
    QString replacedText() const;
    Status checkLayout();
    QByteArray createSql() const;
    void makeChangeSql();
    std::vector<QByteArray> indexSql() const;
    void addValue(PgParams& p, int field, const Record& from) const;
    void addFields(PgParams& p) const;
    void readRow(const PGresult* r, int row, int firstColumn, Record& into, const std::vector<int>* fields) const;
    int readOne(const QByteArray& sql, const PgParams& p, int notFound, const QString& notFoundText);
    void setCurrent(qint64 rowid, qint64 version);
    int duplicateOnAdd();
    int keyFromProbe(qint64 exceptRowid);

    // Reading in order, a batch at a time.
    enum class Start { FromEdge, FromValue, AfterCurrent };
    void captureKey(Cells& into, const Record& from) const;
    void positionAt(const Record& r, qint64 rowid);
    void dropBatch();
    // Makes a row of a whole-record result current; reading goes on after it.
    void takeRow(const PGresult* r, int row);
    void toEdge();
    int fill(int dir);
    int step(int dir);

    std::vector<QByteArray> m_columns;
    QByteArray m_selectList;
    QByteArray m_insertSql;  // made once: a statement's text is its prepared name's key
    QByteArray m_putSql;
    // The last batch query and its values' sources, kept until the reading order, the fields
    // read or the kind of start changes.
    QByteArray m_batchSql;
    std::vector<int> m_batchBinds;
    int m_batchShape = -1;
    KeysetQuery m_query;

    bool m_open = false;
    int m_access = 0;
    QString m_name;      // upper-case table name
    QByteArray m_table;  // quoted
    // The server's number for the table opened: a table dropped and made again under the same
    // name has another, so changes aimed at the old one find nothing instead of a stranger.
    QByteArray m_oid;
    quint64 m_epoch = 0;
    int m_recoverMs = 0;
    bool m_streaming = false;

    bool m_haveCurrent = false;
    qint64 m_rowid = 0;
    qint64 m_version = 0;
    bool m_partial = false;
    std::vector<qint64> m_held;

    Order m_order;
    Start m_start = Start::FromEdge;
    Cells m_startKey;
    Cells m_currentKey;
    int m_fixed = 0;
    std::vector<int> m_fields;
    bool m_quickScan = false;
    PgResult m_batchResult;  // the last batch, as the server sent it
    size_t m_batchCount = 0;
    size_t m_batchPos = 0;
    int m_batchDir = 0;
    bool m_batchLast = false;
    bool m_batchPartial = false;
    // Whether recall() may take rows from the last batch: it was read whole, and nothing has
    // been changed through this handle since (whose own change would leave it a stale version).
    bool m_batchRecallable = false;
    // Of a batch read in part, the fields read: as a flag per field and as a list.
    std::vector<char> m_batchFields;
    std::vector<int> m_batchRead;
    int m_batchSize = 0;
};

std::unique_ptr<TableImpl> makePgTable(const TableDef& def);

}  // namespace hal::store
