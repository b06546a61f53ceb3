#pragma once
// This connection's file engine refuses one kind of change to a table, as a damaged page or a
// full disk would, until the guard is dropped. A temporary trigger is seen by this connection
// only, so other stations (and the checks a test makes through other processes) are unaffected.
#include "store/Session.h"
#include "store/Sql.h"
#include "store/Table.h"
#include "store/TableImpl.h"

#include <QByteArray>

namespace hal::test {

class EngineRefusal {
public:
    // `change` is INSERT, UPDATE or DELETE; `when` an optional condition on new./old. columns.
    EngineRefusal(store::Table& table, const QByteArray& change, const QByteArray& when = {})
    {
        const auto [schema, name] = store::TableAccess::impl(table)->sqlTarget();
        m_ok = store::execSql(store::Session::current().db(), "CREATE TEMP TRIGGER engine_refusal BEFORE " + change
                                                                  + " ON " + schema + "." + name
                                                                  + (when.isEmpty() ? QByteArray() : " WHEN " + when)
                                                                  + " BEGIN SELECT RAISE(ABORT, 'refused'); END")
               == SQLITE_OK;
    }
    ~EngineRefusal() { store::execSql(store::Session::current().db(), "DROP TRIGGER IF EXISTS temp.engine_refusal"); }
    EngineRefusal(const EngineRefusal&) = delete;
    EngineRefusal& operator=(const EngineRefusal&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

}  // namespace hal::test
