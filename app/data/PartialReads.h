#pragma once
// Reads of a table handle limited to some fields for as long as the object lives. Windows and
// the job form share a table's handle on a thread, and they need whole records again after a
// bulk read (a week, an export) that only looked at some of the fields.
#include "store/Table.h"

#include <vector>

namespace hal::app {

class PartialReads {
public:
    PartialReads(store::Table& table, const std::vector<int>& fields) : m_table(table) { m_table.setFields(fields); }
    ~PartialReads() { m_table.setFields({}); }
    PartialReads(const PartialReads&) = delete;
    PartialReads& operator=(const PartialReads&) = delete;

private:
    store::Table& m_table;
};

}  // namespace hal::app
