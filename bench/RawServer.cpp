/*
 * Implements the raw side of the server benchmarks: one libpq connection plus helpers that
 * prepare, run and query statements, and free functions that convert and hash result rows. The
 * constructor ends the run if the connection fails and silences server notices. check and run end
 * the benchmark on any unexpected status. prepare, exec and number clear their own results, while
 * run and query hand theirs to the caller. readRows fills a Record from each row, adds the row id
 * and a record hash to a Digest, then clears the result.
 */
#include "RawServer.h"

#include "store/PgTable.h"
#include "store/SqlNames.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace hal::bench {

using namespace hal::store;

RawServer::RawServer(const QByteArray& conninfo) : m_conn(PQconnectdb(conninfo.constData()))
{
    // PQconnectdb returns a connection object even when it fails, so the status is tested rather
    // than the pointer.
    if (PQstatus(m_conn) != CONNECTION_OK)
        fail(QStringLiteral("raw: cannot connect: %1").arg(QString::fromUtf8(PQerrorMessage(m_conn))));
    // "does not exist, skipping" and the like say nothing about the measurement.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
}

RawServer::~RawServer() { PQfinish(m_conn); }

void RawServer::prepare(const char* name, const QByteArray& sql)
{
    // On success the empty command result is freed here; on any other status check has already
    // ended the run.
    PQclear(check(PQprepare(m_conn, name, sql.constData(), 0, nullptr), PGRES_COMMAND_OK, sql));
}

PGresult* RawServer::run(const char* name, const std::vector<QByteArray>& values)
{
    std::vector<const char*> p;
    p.reserve(values.size());
    for (const QByteArray& v : values)
        p.push_back(v.constData());
    // Null lengths and formats send every value as text, so the strings in values must stay alive
    // until this call returns.
    PGresult* r = PQexecPrepared(m_conn, name, int(p.size()), p.data(), nullptr, nullptr, 0);
    const ExecStatusType s = PQresultStatus(r);
    // Both statuses are accepted so one call serves both SELECT and write statements.
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK)
        fail(QStringLiteral("raw %1 failed: %2").arg(QLatin1String(name), QString::fromUtf8(PQerrorMessage(m_conn))));
    return r;
}

void RawServer::exec(const QByteArray& sql) { PQclear(check(PQexec(m_conn, sql.constData()), PGRES_COMMAND_OK, sql)); }

PGresult* RawServer::query(const QByteArray& sql)
{
    return check(PQexec(m_conn, sql.constData()), PGRES_TUPLES_OK, sql);
}

qint64 RawServer::number(const QByteArray& sql)
{
    PGresult* r = query(sql);
    // An empty result or a NULL gives 0; for example, max() over an empty table returns one NULL
    // row, giving 0.
    const qint64 n = PQntuples(r) && !PQgetisnull(r, 0, 0) ? std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10) : 0;
    PQclear(r);
    return n;
}

void RawServer::showPlan(const char* name, const QByteArray& values)
{
    // A failed EXPLAIN is not fatal; the loop condition simply prints nothing.
    PGresult* r = PQexec(m_conn, "EXPLAIN EXECUTE " + QByteArray(name) + "(" + values + ")");
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
        std::printf("      %s\n", PQgetvalue(r, i, 0));
    PQclear(r);
}

PGresult* RawServer::check(PGresult* r, ExecStatusType wanted, const QByteArray& sql)
{
    if (PQresultStatus(r) != wanted)
        fail(QStringLiteral("raw: %1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(PQerrorMessage(m_conn))));
    return r;
}

void readRows(PGresult* r, const TableDef& def, Record& into, Digest& d, qint64 limit)
{
    const int rows = int(qMin<qint64>(PQntuples(r), limit));
    for (int row = 0; row < rows; ++row) {
        for (int f = 0; f < int(def.fields.size()); ++f) {
            const FieldDef& field = def.fields[size_t(f)];
            // Field f is read from column f + 1, because column 0 holds the row id.
            const char* v = PQgetvalue(r, row, f + 1);
            // Converted with the store's own means, so that both sides do the same work alike.
            if (field.isText())
                into.setUtf8(f, v, PQgetlength(r, row, f + 1));
            else
                into.setNum(f, PgTable::integerValue(v));
        }
        d.add(PgTable::integerValue(PQgetvalue(r, row, 0)), touchRecord(into));
    }
    PQclear(r);
}

quint64 touchRow(const PGresult* r, int row, int firstColumn)
{
    // The server's type numbers of its integers: bigint, smallint, integer.
    constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23;
    quint64 h = 0;
    for (int c = firstColumn; c < PQnfields(r); ++c) {
        const Oid type = PQftype(r, c);
        const char* v = PQgetvalue(r, row, c);
        if (type == kInt8 || type == kInt2 || type == kInt4) {
            h = hashNumber(h, PgTable::integerValue(v));
        } else {
            // Text is copied before hashing, so each row pays for the copy as the store would.
            const std::string copy(v, size_t(PQgetlength(r, row, c)));
            h = hashText(h, copy.data(), copy.size());
        }
    }
    return h;
}

QByteArray quotedColumns(const TableDef& def)
{
    QByteArray cols;
    for (const FieldDef& f : def.fields)
        cols += (cols.isEmpty() ? "" : ", ") + columnName(f);
    return cols;
}

}  // namespace hal::bench
