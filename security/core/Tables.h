#pragma once
// The four security tables. Each thread has its own handles; each handle keeps an open count.
#include "store/Table.h"

namespace hal::security {

enum TableId : int { Ope = 0, Acc = 1, Nam = 2, Log = 3, TableCount = 4 };

enum OpeField : int { OpeLogin, OpeFirstName, OpeSurname, OpePassword, OpeNumber, OpeUserGroup,
                      OpeLastPasswordChange, OpeHook1, OpeHook2, OpePasswordNoCase };
enum OpeKey : int { OpeKeyName, OpeLoginKey };
enum AccField : int { AccApplication, AccOperator, AccHashNumber, AccAccess, AccMoreAccess, AccEvenMoreAccess };
enum NamField : int { NamAppNumber, NamName, NamHashNumber };
enum LogField : int { LogOperatorCode, LogApplication, LogWindowNumber, LogAction, LogDate, LogTime,
                      LogMachineName, LogDescription };

// Special access items.
inline constexpr int ItemLevel = 0;
inline constexpr int ItemDefaultAccess = -1;
inline constexpr int ItemUserGroup = -9;
inline constexpr int ItemWorkGroup = -10;
inline constexpr int AllAccess = 2147483647;

// Descriptions with the open names and owner in force. Caller holds the lock.
store::TableDef tableDef(TableId id);

// The calling thread's handle (not opened by this call).
store::Table& table(TableId id);

// Counts one use of the table on this thread, opening it when the count was 0. On failure
// the open-failure handling has run (and may have ended the host) and the count is unchanged.
// With `create` a missing table is created first instead of being a failure.
int useTable(TableId id, bool create = false);
// Drops one use; the table closes when the count reaches 0.
void releaseTable(TableId id);
int openCount(TableId id);
// Closes every table of this thread at once.
void closeAllTables();

// One use for the life of a scope. The first use on a thread stays counted until
// ds_CloseTables, so that a session does not pay a key derivation for every operation.
class TableUse {
public:
    explicit TableUse(TableId id, bool create = false);
    ~TableUse();
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;
    bool ok() const { return m_result == 0; }
    int result() const { return m_result; }

private:
    TableId m_id;
    int m_result;
};

}  // namespace hal::security
