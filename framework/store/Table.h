#pragma once
// One table as one thread sees it: its own record buffer, reading order and position.
// Every operation returns an error code (StoreError) and leaves it, with its text, for the
// error manager. Handles are used on the thread that opened them.
#include "store/Record.h"
#include "store/StoreError.h"
#include "store/Status.h"

#include <QString>
#include <memory>
#include <vector>

namespace hal::store {

// Access codes: an access part plus a sharing part.
enum Access : int {
    AccessRead = 0x00,
    AccessReadWrite = 0x02,
    ShareDenyAll = 0x10,
    ShareDenyWrite = 0x20,
    ShareDenyNone = 0x40,
    OpenShared = 0x42,     // read/write, others may do the same
    OpenDenyWrite = 0x22,  // read/write, others may only read
    OpenExclusive = 0x12,  // nobody else may have the table open
};

// A reading order: the key's components, or any fields (column-header sorting).
struct OrderPart {
    int field = 0;
    bool descending = false;
    bool caseSensitive = false;
};
using Order = std::vector<OrderPart>;

class TableImpl;

// Where a stored table lives: where start-up chose, or one of the two backends by name (moving
// an office's tables between a data folder and a server reads one and writes the other).
enum class Backend { Chosen, DataFolder, Server };

class Table {
public:
    explicit Table(const TableDef& def, Backend backend = Backend::Chosen);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const TableDef& def() const;
    Record& rec();
    const Record& rec() const;

    // The open name in force: the description's, or one set at run time (export files).
    void setName(const QString& openName);
    QString name() const;

    // Opening and closing. open() gives AlreadyOpen (52) when this handle is open already.
    int open(int access = OpenShared);
    // Creates the file (or the table inside a container file) empty, with its keys. The table
    // must not exist yet: an existing one is left alone and reported as AccessDenied.
    int create();
    void close();
    bool isOpen() const;
    int openMode() const;
    // Options: "Recover=N" (clear locks left by a stopped station, waiting up to N seconds),
    // "QUICKSCAN=on|off" (read ahead in large batches).
    int send(const QString& option);

    // Reading order. key -1 is the physical order. The "From" forms start at the key value held
    // in the buffer: next() then reads the first record at or after it, previous() the last
    // record at or before it.
    int setOrder(int key);
    int setOrderFrom(int key);
    int setOrder(const Order& order, bool fromBuffer);
    // Keeps the reading to records whose first `fixedParts` order components equal the
    // buffer's when the order was set; next() and previous() end there. Call after setOrder.
    int setRange(int fixedParts);
    // Sequential reads (next, previous) fill only these fields and the reading order's; the
    // others read as blank or 0. Empty: every field. A record read in part cannot be put back
    // until it is read again (fetch, reget, restore).
    int setFields(const std::vector<int>& fields);
    int next();
    int previous();
    // The record whose key components equal the buffer's; NotFound (35) when there is none.
    int fetch(int key);
    // Re-reads the current record (NoRecord when there is none or it has gone).
    int reget();
    // The current record's position; 0 when there is none.
    qint64 position() const;
    // Reads the record at `position`; the reading order continues from it.
    int restore(qint64 position);
    // As restore(), but the record may be taken from the rows this handle has just read in
    // order, as they were read, instead of being asked for again. For a list highlighting a row
    // of the page it has just read, which is no fresher. A later put() still fails with
    // RecordChanged when the record has changed since those rows were read; a change through
    // this handle makes them be read again.
    int recall(qint64 position);

    // Changes. put() rewrites the record last read; it fails with RecordChanged (89) when
    // another station changed or deleted it since then.
    int add();
    int put();
    int erase();
    qint64 records();
    int emptyTable();  // deletes every record

    // Holds keep other stations and threads from holding (and so changing through the data
    // layer) the current record. A holder that dies loses its holds.
    int hold();
    void release();

    // Streaming: adds are gathered into large transactions until flush() or close().
    int stream();
    int flush();

    // Rebuilds the keys of a damaged file.
    int rebuildKeys();

    int error() const;
    QString errorText() const;
    int engineCode() const;  // the engine's own code behind EngineError
    int errorKey() const;    // the key behind DuplicateKey, else -1

    // Transactions on this thread, over the files of `tables`; a begin that cannot get its locks
    // within `timeoutSeconds` fails with an error code and leaves no transaction. Code that
    // begins and ends within one scope uses a store::Transaction instead.
    static int begin(const std::vector<Table*>& tables, int timeoutSeconds);
    static int commit();
    static int rollback();
    static bool inTransaction();
    static QString lastTransactionError();

private:
    friend class Transaction;
    friend struct TableAccess;
    // The (schema, table) pairs of `tables` a transaction writes to.
    static Status targetsOf(const std::vector<Table*>& tables, std::vector<std::pair<QByteArray, QByteArray>>& targets);

    std::unique_ptr<TableImpl> d;
};

// True when `openName` can be opened exclusively right now, i.e. no other process or thread
// has it open. Leaves nothing open. Returns Ok, AccessDenied when in use, NoFile when missing.
int probeExclusive(const QString& openName, const QString& base = {});

}  // namespace hal::store
