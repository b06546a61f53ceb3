#pragma once
// What a form window needs of its primary table: prime a new record (taking its auto-number),
// write it, rewrite the record read, delete it, take back a primed record, read it again.
#include "errors/Level.h"
#include "store/Table.h"

#include <functional>

namespace hal::ui {

// How a form's write ended.
struct WriteOutcome {
    enum Kind {
        Written,
        // Another station changed the record: the message has been shown and the buffer holds
        // the values the form must show now.
        Conflict,
        // Refused and already reported (validation, relation rules): the form stays open.
        Refused,
        // A store failure the form offers to retry; `code` and the table's error text say why.
        Failed,
    };
    Kind kind = Written;
    int code = 0;
};

class FormTable {
public:
    virtual ~FormTable() = default;
    virtual store::Record& rec() = 0;
    virtual QString tableName() const = 0;
    // Initial values and auto-number; a table with an auto-numbered key adds the record at once.
    // With `keepBuffer` the values the caller put in the buffer stay (a list's range values).
    virtual Level prime(bool keepBuffer = false) = 0;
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
    // The form's OK: adds (insert) or rewrites the record. By default the quiet writes above,
    // with message 8 and the record read again when another station changed it.
    virtual WriteOutcome write(bool insert);
};

// A form table over a store handle: priming clears the buffer, calls the primer and, for a key
// marked auto-numbered, takes the highest number plus one and adds the record at once.
class StoreFormTable : public FormTable {
public:
    explicit StoreFormTable(store::Table& table) : m_table(table) {}
    std::function<void(store::Record&)> primer;

    store::Record& rec() override { return m_table.rec(); }
    QString tableName() const override { return m_table.def().name; }
    Level prime(bool keepBuffer = false) override;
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
