#pragma once
// The raw side of the benchmarks on a database server: one libpq connection, prepared
// statements, every value read in the server's text form and converted as a program must.
#include "BenchSupport.h"
#include "store/Record.h"

#include <QByteArray>
#include <libpq-fe.h>
#include <vector>

namespace hal::bench {

class RawServer {
public:
    explicit RawServer(const QByteArray& conninfo);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    PGconn* conn() const { return m_conn; }
    // Prepares `sql` ($n placeholders) under `name`, or ends the benchmark with the server's message.
    void prepare(const char* name, const QByteArray& sql);
    // Runs a prepared statement; the caller clears the result. A failure ends the benchmark.
    PGresult* run(const char* name, const std::vector<QByteArray>& values);
    void exec(const QByteArray& sql);
    PGresult* query(const QByteArray& sql);
    // The first value of a one-number query, 0 when it returns none.
    qint64 number(const QByteArray& sql);
    // Prints how the server runs the prepared statement `name` with these values.
    void showPlan(const char* name, const QByteArray& values);

private:
    PGresult* check(PGresult* r, ExecStatusType wanted, const QByteArray& sql);
    PGconn* m_conn;
};

// Reads every row of `r` as the store must, each column from `firstColumn` on converted into
// the record buffer `into`, the row id from column 0; clears `r`.
void readRows(PGresult* r, const store::TableDef& def, store::Record& into, Digest& d, qint64 limit = 1 << 30);

// Reads the columns of a row from `firstColumn` on as a program must (numbers converted, text
// copied) and returns a hash of the values.
quint64 touchRow(const PGresult* r, int row, int firstColumn);

// A table's columns as the server names them, comma-separated, in field order.
QByteArray quotedColumns(const store::TableDef& def);

}  // namespace hal::bench
