#pragma once
// What a form window needs of its primary table: prime a new record (taking its auto-number),
// write it, rewrite the record read, delete it, take back a primed record, read it again.
#include "errors/Level.h"
#include "store/Table.h"

#include <functional>

namespace hal::ui {

class FormTable {
public:
    virtual ~FormTable() = default;
    virtual store::Record& rec() = 0;
    virtual QString tableName() const = 0;
    // Initial values and auto-number; a table with an auto-numbered key adds the record at once.
    virtual Level prime() = 0;
    // Quiet writes: a store code (RecordChanged when another station changed the record).
    virtual int tryInsert() = 0;
    virtual int tryUpdate() = 0;
    // Deletes the current record; with `ask` "Confirm Delete" first (No gives Cancel). Failures
    // are reported here.
    virtual Level remove(bool ask) = 0;
    // Deletes the record priming added, giving its number back.
    virtual Level cancelPrime() = 0;
    // Reads the current record again (after another station changed it).
    virtual int reget() = 0;
    virtual QString errorText() const = 0;
};

// A form table over a store handle: priming clears the buffer, calls the primer and, for a key
// marked auto-numbered, takes the highest number plus one and adds the record at once.
class StoreFormTable : public FormTable {
public:
    explicit StoreFormTable(store::Table& table) : m_table(table) {}
    std::function<void(store::Record&)> primer;

    store::Record& rec() override { return m_table.rec(); }
    QString tableName() const override { return m_table.def().name; }
    Level prime() override;
    int tryInsert() override;
    int tryUpdate() override;
    Level remove(bool ask) override;
    Level cancelPrime() override;
    int reget() override { return m_table.reget(); }
    QString errorText() const override { return m_table.errorText(); }

private:
    store::Table& m_table;
    bool m_primedAdded = false;
};

}  // namespace hal::ui
