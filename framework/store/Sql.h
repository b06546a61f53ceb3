#pragma once
// Thin RAII over the engine's C interface: prepared statements that are reset as soon as the
// caller's scope ends, so no read keeps a file's shared lock while the program waits.
#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace hal::store {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QByteArray& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return m_stmt != nullptr; }
    int prepareError() const { return m_prepareError; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_prepareError = SQLITE_OK;
};

// Resets and unbinds a statement when the scope ends.
class ResetGuard {
public:
    explicit ResetGuard(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~ResetGuard()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

// Executes one statement without results; returns the engine's result code.
int execSql(sqlite3* db, const QByteArray& sql);

QByteArray quoteIdent(const QString& name);

}  // namespace hal::store
