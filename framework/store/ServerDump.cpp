/*
 * Backs up and restores the current server schema by running pg_dump or pg_restore as a child
 * process. toolConnection parses the chosen connection string, sets the password apart and
 * rebuilds the rest with libpq quoting. It then connects once to learn the schema name. runTool
 * finds the program, hands it the password through PGPASSWORD, and waits for it up to a fixed
 * limit, turning any start failure, time-out or non-zero exit into a StoreFailure status carrying
 * the tool's error output.
 */
#include "store/ServerDump.h"

#include "store/ServerStore.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <libpq-fe.h>

namespace hal::store {

namespace {
// The longest a dump or restore may run is thirty minutes, in milliseconds.
constexpr int kToolMs = 30 * 60 * 1000;

// The server's own tool: on the PATH, else the newest installed.
QString toolPath(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorting is numeric, so "16" ranks above "9". A folder name that is not a number counts as 0
    // and is tried last.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(*it, name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

// The connection string without its password, which goes to the tool through its
// environment instead: a command line is visible to every user of the machine.
struct ToolConnection {
    QByteArray conninfo;
    QByteArray password;
    QString schema;
};

Status toolConnection(ToolConnection& out)
{
    const QByteArray conninfo = serverConninfo();
    if (conninfo.isEmpty())
        return Status(StoreFailure, QStringLiteral("No database server is chosen"));
    PQconninfoOption* options = PQconninfoParse(conninfo.constData(), nullptr);
    if (!options)
        return Status(StoreFailure, QStringLiteral("The database server setting cannot be read"));
    // The option array ends at the entry with a null keyword. Options left empty are skipped, so
    // libpq defaults are not written out.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        if (QByteArray(o->keyword) == "password") {
            out.password = o->val;
            continue;
        }
        QByteArray value = o->val;
        // Backslashes are doubled before quotes are escaped. In the other order, the backslash
        // added before a quote would itself be doubled. For example, a'b becomes 'a\'b'.
        value.replace('\\', "\\\\").replace('\'', "\\'");
        out.conninfo += QByteArray(o->keyword) + "='" + value + "' ";
    }
    PQconninfoFree(options);
    // This connection uses the full string, password included, to ask which schema the tables live
    // in.
    PGconn* conn = PQconnectdb(conninfo.constData());
    PGresult* r = PQstatus(conn) == CONNECTION_OK ? PQexec(conn, "SELECT current_schema()") : nullptr;
    const bool ok = r && PQresultStatus(r) == PGRES_TUPLES_OK && !PQgetisnull(r, 0, 0);
    if (ok)
        out.schema = QString::fromUtf8(PQgetvalue(r, 0, 0));
    // The error text is read before PQfinish releases the connection. A failed connection and a
    // failed query share this path.
    const QString why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    PQclear(r);
    PQfinish(conn);
    if (!ok)
        return Status(EngineError, QStringLiteral("Cannot reach the database server: %1").arg(why));
    return {};
}

Status runTool(const QString& name, const QStringList& arguments, const ToolConnection& connection)
{
    const QString program = toolPath(name);
    if (program.isEmpty())
        return Status(StoreFailure, QStringLiteral("%1 is not installed (Debian package postgresql-client)").arg(name));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!connection.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(connection.password));
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForStarted())
        return Status(StoreFailure, QStringLiteral("%1 could not be started: %2").arg(name, tool.errorString()));
    // On time-out the tool is killed and waited for, so no child outlives the call.
    if (!tool.waitForFinished(kToolMs)) {
        tool.kill();
        tool.waitForFinished();
        return Status(StoreFailure, QStringLiteral("%1 did not finish").arg(name));
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return Status(
            StoreFailure,
            QStringLiteral("%1 failed: %2").arg(name, QString::fromLocal8Bit(tool.readAllStandardError()).trimmed()));
    return {};
}
}  // namespace

Status dumpServer(const QString& file)
{
    ToolConnection connection;
    if (const Status s = toolConnection(connection); !s.ok())
        return s;
    // The name is double-quoted, with inner quotes doubled, so pg_dump takes it with its case kept
    // rather than folded.
    QString pattern = connection.schema;
    pattern.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return runTool(QStringLiteral("pg_dump"),
                   {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                    QStringLiteral("--schema=\"%1\"").arg(pattern), QStringLiteral("--file=") + file,
                    QStringLiteral("--dbname=") + QString::fromUtf8(connection.conninfo)},
                   connection);
}

Status restoreServer(const QString& file)
{
    ToolConnection connection;
    if (const Status s = toolConnection(connection); !s.ok())
        return s;
    // Each table of the dump replaces its namesake; one transaction, so a failure leaves the
    // tables as they were.
    return runTool(QStringLiteral("pg_restore"),
                   {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                    QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"),
                    QStringLiteral("--schema=") + connection.schema,
                    QStringLiteral("--dbname=") + QString::fromUtf8(connection.conninfo), file},
                   connection);
}

}  // namespace hal::store
