#pragma once
// The table manager: one per table and per alias, created at start-up and shared by every
// thread. What a thread works with (its record buffer and position, how many times it has
// opened the table, its saved buffers) belongs to that thread alone, so two windows on two
// threads can browse the same table independently.
//
// Every operation returns a level code (hal::Level). Failures are reported through the error
// manager by message id with the table's name as %File; nothing throws.
#include "errors/ErrorManager.h"
#include "errors/Level.h"
#include "store/Record.h"
#include "store/Table.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace hal::data {

class DataUpgrade;
class RELATIONMANAGER;

class FILEMANAGER {
public:
    explicit FILEMANAGER(const store::TableDef& def, ErrorManager* errors = nullptr);
    virtual ~FILEMANAGER();
    FILEMANAGER(const FILEMANAGER&) = delete;
    FILEMANAGER& operator=(const FILEMANAGER&) = delete;

    // ---- Set up once at start-up, before threads use the manager --------------------------
    const store::TableDef& def() const { return m_def; }
    const QString& name() const { return m_def.name; }  // %File of its messages
    QString fileName() const;                          // FILENAMEVALUE, the open name
    // OPENMODE: 0x42 (read/write, shared) unless overridden.
    void setOpenMode(int access);
    int openMode() const { return m_openMode; }
    bool openModeOverridden() const { return m_openModeOverridden; }
    void setCreate(bool on) { m_create = on; }  // CREATE: a missing file is created on open
    bool createsMissing() const { return m_create; }
    void setLockRecover(int seconds) { m_lockRecover = seconds; }  // LOCKRECOVER
    int lockRecover() const { return m_lockRecover; }
    void setLazyOpen(bool on) { m_lazyOpen = on; }  // LAZYOPEN
    bool lazyOpen() const { return m_lazyOpen; }
    // The table's priming values, applied by prime() before auto-numbering.
    void setPrimer(std::function<void(store::Record&)> primer) { m_primer = std::move(primer); }
    // The upgrade-aware open; without one (or for a table it does not know) tables open as stored.
    void setUpgrade(DataUpgrade* upgrade) { m_upgrade = upgrade; }
    void setErrors(ErrorManager* errors) { m_errors = errors; }
    ErrorManager& errors() const;
    bool hasAutoInc() const { return m_autoKey >= 0; }  // HASAUTOINC
    int autoIncKey() const { return m_autoKey; }

    // ---- This thread --------------------------------------------------------------------
    // Counts one more user; the file is really opened by the first (or, when lazy, by the
    // first use). A failed open reports its message and counts nothing. `allowRepairs` lets a
    // damaged key be rebuilt.
    Level open(bool allowRepairs = true);
    // Counts one user less and closes the file when none is left (taking back a record the
    // auto-number step added for an insert that never came).
    Level close();
    // Makes sure the file is really open: message 42 when this thread never opened it.
    Level use();
    int usage() const;        // USED
    bool isOpened() const;    // OPENED: really open on this thread
    int accessInForce() const;  // the access the file was opened with (read-only after a fallback)

    // This thread's handle and record buffer (the handle exists before the table is opened).
    store::Table& table();
    store::Record& rec() { return table().rec(); }

    // Reading. fetch() and reget() show nothing: Benign when read, Notify otherwise.
    Level fetch(int key);
    Level reget();
    Level setOrder(int key);
    Level setOrderFrom(int key);
    // Benign for a record, Notify at the end; other failures report message 1.
    Level next();
    Level previous();

    // Changes.
    // Clears the buffer (unless keepBuffer), applies the priming values and takes the next
    // auto-number, adding the record at once so that the number is taken.
    Level prime(bool keepBuffer = false);
    // Validates and adds the buffer (rewriting the record the auto-number step added).
    // Message 15 on a duplicate key, 4 on other failures, 35 when numbering keeps failing.
    Level insert();
    // As insert() without messages: the store's code (DuplicateKey when numbering failed).
    int tryInsert();
    // Rewrites the current record. Changed by another station since it was read: message 7,
    // or 8 when `redisplay` (the other station's values are then left in the buffer), the
    // record is read and watched again, Notify. Other failures: message 28.
    Level update(bool redisplay = false);
    int tryUpdate();
    // Deletes the current record; with `ask`, message 11 first (No gives Cancel). Message 13
    // when the delete fails.
    Level deleteRecord(bool ask = false);
    int tryDelete();
    // Takes back the record the auto-number step added for a record that will not be inserted.
    Level cancelAutoInc();
    bool autoIncDone() const;  // AUTOINCDONE

    // BUFFERS: saves the buffer and returns its number; restore puts it back (or only drops
    // it) together with every buffer saved after it.
    int saveBuffer();
    void restoreBuffer(int id, bool apply = true);

    quint16 lastError() const;  // LASTERROR: the last message raised for this table

    // Validation of a record before it is added or rewritten; Benign when it may be stored.
    virtual Level validateRecord();

    // The message for a failed rewrite (as update() reports it), after the fact: used by the
    // relation manager, which reports once its transaction has ended.
    Level reportUpdateFailure(int code, const QString& text, int engine, bool redisplay);
    // Raises message `id` with this table as %File and the store failure given.
    Level raiseStore(quint16 id, int code, const QString& text, int engine = 0, int key = -1);
    // Raises message `id` with this table as %File and the failure of the last operation on
    // this thread's handle.
    Level raiseFromTable(quint16 id);

protected:
    // The first real open on a thread runs this (by default the upgrade-aware open).
    virtual int openFile(store::Table& table, int access, QString& failureText);
    // Rebuilds the keys of a file found damaged; the file is closed on entry.
    virtual int repairKeys(store::Table& table, int access);

private:
    friend class RELATIONMANAGER;
    struct ThreadState;
    ThreadState& state() const;
    ThreadState* existingState() const;
    Level reallyOpen(ThreadState& s);
    // A second handle of this thread for reading and rewriting other records (relations)
    // without moving the buffer and position windows rely on; nullptr when it cannot open.
    store::Table* scanHandle();
    // The handle whose failure explains a missing scan handle.
    store::Table& scanAttempt();
    int takeNumber(store::Table& t);
    struct Numbered {
        int code = store::Ok;
        Level level = Level::Benign;
    };
    Numbered numberAndAdd(bool ask);
    int rewriteNumbered(ThreadState& s);
    void forgetNumber(ThreadState& s);

    const store::TableDef m_def;
    const quint64 m_serial;
    ErrorManager* m_errors;
    DataUpgrade* m_upgrade = nullptr;
    std::function<void(store::Record&)> m_primer;
    int m_openMode = store::OpenShared;
    bool m_openModeOverridden = false;
    bool m_create = true;
    int m_lockRecover = 10;
    bool m_lazyOpen = false;
    int m_autoKey = -1;
};

}  // namespace hal::data
