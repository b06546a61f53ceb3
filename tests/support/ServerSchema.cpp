/*
 * Gives each test object a schema of its own on the database server named by
 * HALLORANT_TEST_SERVER, points the store at it and drops it again at the end. The constructor
 * reads the connection string, either directly or from the file named after a leading '@', creates
 * a uniquely named schema, switches the store to a connection whose search path is that schema and
 * exports the same string for child processes. The destructor detaches the store, drops its
 * connection and then drops the schema. administer runs each schema command on its own short
 * connection and aborts the whole run if it fails.
 */
#include "ServerSchema.h"

#include "store/ServerStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>
#include <libpq-fe.h>

namespace hal::test {

namespace {
constexpr char kTestServer[] = "HALLORANT_TEST_SERVER";
constexpr char kStoreServer[] = "HALLORANT_STORE_SERVER";

// Runs one administrative command on the test server; a failure ends the run, since every
// later test would fail for the same reason.
void administer(const QByteArray& conninfo, const QByteArray& sql)
{
    PGconn* conn = PQconnectdb(conninfo.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "Cannot reach the test database server: %s\n", PQerrorMessage(conn));
        PQfinish(conn);
        std::abort();
    }
    PGresult* r = PQexec(conn, sql.constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s failed: %s\n", sql.constData(), PQerrorMessage(conn));
        std::abort();
    }
    PQclear(r);
    PQfinish(conn);
}
}  // namespace

// Asks the store itself, so the answer follows useServer calls made by the constructor or by
// useInheritedServer.
bool storeOnServer() { return store::serverInUse(); }

ServerSchema::ServerSchema() : m_base(qgetenv(kTestServer))
{
    // "@file": the connection string is in that file (the test script writes it there).
    if (m_base.startsWith('@')) {
        QFile file(QString::fromLocal8Bit(m_base.mid(1)));
        m_base = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        if (m_base.isEmpty()) {
            std::fprintf(stderr, "No test database server: %s cannot be read\n", qgetenv(kTestServer).constData());
            std::abort();
        }
    }
    // Without a server setting nothing is created, and the empty schema name later tells the
    // destructor to do nothing.
    if (m_base.isEmpty())
        return;
    // The process id plus random base-36 digits keep parallel runs apart: pid 4242 gives a name of
    // the form "t4242_" followed by those digits.
    m_schema = "t" + QByteArray::number(QCoreApplication::applicationPid()) + "_"
               + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    administer(m_base, "CREATE SCHEMA " + m_schema);
    // The search_path option makes unqualified table names resolve inside the new schema.
    const QByteArray conninfo = m_base + " options='-csearch_path=" + m_schema + "'";
    store::useServer(conninfo);
    // When this object goes, m_env puts back the value HALLORANT_STORE_SERVER had before.
    m_env.emplace(kStoreServer, conninfo);
}

ServerSchema::~ServerSchema()
{
    if (m_schema.isEmpty())
        return;
    // The store is detached and its connection dropped first, so the schema is not dropped while
    // the store still has a connection into it.
    store::useServer({});
    store::dropServerConnection();
    // Raising client_min_messages to warning keeps the CASCADE notices for each dropped object out
    // of the output.
    administer(m_base, "SET client_min_messages = warning; DROP SCHEMA " + m_schema + " CASCADE");
}

void useInheritedServer()
{
    const QByteArray conninfo = qgetenv(kStoreServer);
    // An empty or unset variable leaves the store as it is.
    if (!conninfo.isEmpty())
        store::useServer(conninfo);
}

}  // namespace hal::test
