/*
 * Wraps the engine calls the store uses. A move-only Statement owns one prepared statement and
 * finalizes it once, execSql runs a single statement without collecting rows, and quoteIdent turns
 * a name into a double-quoted identifier.
 */
#include "store/Sql.h"

#include <utility>

namespace hal::store {

Statement::Statement(sqlite3* db, const QByteArray& sql)
{
    m_prepareError = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr);
    // On a failed prepare the handle is dropped, so valid() reports false and only prepareError
    // keeps the engine's code.
    if (m_prepareError != SQLITE_OK && m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_prepareError(other.m_prepareError)
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        // Taking the handle leaves the source holding null, so only this object finalizes it.
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_prepareError = other.m_prepareError;
    }
    return *this;
}

int execSql(sqlite3* db, const QByteArray& sql)
{
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

QByteArray quoteIdent(const QString& name)
{
    QByteArray out = name.toUtf8();
    // Doubled quotes keep a name inside one identifier: a"b becomes "a""b".
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

}  // namespace hal::store
