/*
 * Keeps the process-wide choice of database server and builds its connection string from the
 * "Server=" setting. useServer writes the string under a mutex, sets the in-use flag and raises a
 * generation counter that other code can compare to see a change. serverFromSetting parses the
 * setting with libpq, refuses an inline password, adds the password or password file from machine
 * settings, and fills in sslmode, connect_timeout and application_name where they are missing.
 */
#include "store/ServerStore.h"

#include "platform/MachineSettings.h"

#include <QMutex>
#include <atomic>
#include <libpq-fe.h>
#include <map>
#include <string>

namespace hal::store {

namespace {
// The mutex guards g_conninfo. The flag and the counter are atomics, so they can be read without
// it.
QMutex g_mutex;
QByteArray g_conninfo;
std::atomic<quint64> g_generation{0};
std::atomic<bool> g_server{false};

// A comma-separated host list is local only when every entry is local. For example, "localhost,db"
// is not local, because "db" is neither a socket path nor a loopback name.
bool isLocalHost(const std::string& host)
{
    if (host.empty())
        return true;  // libpq's default: the local socket
    // Every host in a list must be local for the list to count as local.
    size_t start = 0;
    // The loop test uses <=, so a trailing comma yields an empty last entry, which counts as
    // local.
    while (start <= host.size()) {
        const size_t comma = host.find(',', start);
        const std::string one = host.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const bool local = one.empty() || one.front() == '/' || one.front() == '@' || one == "localhost"
                           || one == "127.0.0.1" || one == "::1";
        if (!local)
            return false;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return true;
}

// libpq's own quoting for a value in keyword/value form.
QByteArray quoted(const QByteArray& value)
{
    // Quotes and backslashes get a backslash, so it's becomes 'it\'s'.
    QByteArray out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}
}  // namespace

void useServer(const QByteArray& conninfo)
{
    QMutexLocker lock(&g_mutex);
    g_conninfo = conninfo;
    g_server = !conninfo.isEmpty();
    // The generation is raised on every call, even when the string is unchanged.
    ++g_generation;
}

bool serverInUse() { return g_server.load(std::memory_order_relaxed); }

QByteArray serverConninfo()
{
    QMutexLocker lock(&g_mutex);
    return g_conninfo;
}

quint64 serverGeneration() { return g_generation.load(); }

Status serverFromSetting(const QString& setting, QByteArray& conninfo)
{
    // conninfo is cleared first, so on failure, and for a blank setting, the caller gets an empty
    // string.
    conninfo.clear();
    const QByteArray text = setting.trimmed().toUtf8();
    if (text.isEmpty())
        return {};
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.constData(), &error);
    if (!options) {
        const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        return Status(StoreFailure, QStringLiteral("The database server setting cannot be read: %1").arg(why));
    }
    std::map<std::string, std::string> given;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (o->val && *o->val)
            given[o->keyword] = o->val;
    }
    PQconninfoFree(options);
    // The setting's own password is refused rather than ignored. The DatabasePassword machine
    // setting then supplies one if present.
    if (given.count("password"))
        return Status(StoreFailure, QStringLiteral("The database server setting holds a password. Remove it from the "
                                                   "setting and keep it in the machine settings or a password file."));
    const QString password = platform::MachineSettings::read(QStringLiteral("DatabasePassword"));
    if (!password.isEmpty())
        given["password"] = password.toStdString();
    const QString passFile = platform::MachineSettings::read(QStringLiteral("DatabasePassFile"));
    if (!passFile.isEmpty() && !given.count("passfile"))
        given["passfile"] = passFile.toStdString();
    std::string host = given.count("host") ? given["host"] : std::string();
    // hostaddr takes precedence over host for the locality test, because it is the address
    // actually dialled.
    if (given.count("hostaddr"))
        host = given["hostaddr"];
    // Encryption alone would still let anyone on the way pose as the server and collect the
    // office's password: a remote server must prove who it is unless the setting says otherwise.
    if (!given.count("sslmode") && !isLocalHost(host))
        given["sslmode"] = "verify-full";
    if (!given.count("connect_timeout"))
        given["connect_timeout"] = "10";
    if (!given.count("application_name"))
        given["application_name"] = "hallorant";
    // std::map yields the keys sorted, so the same setting always gives the same string. The final
    // chop removes the trailing space.
    for (const auto& [key, value] : given)
        conninfo += QByteArray::fromStdString(key) + '=' + quoted(QByteArray::fromStdString(value)) + ' ';
    conninfo.chop(1);
    return {};
}

}  // namespace hal::store
