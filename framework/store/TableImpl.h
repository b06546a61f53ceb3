#pragma once
// The kinds of table behind a Table handle share this interface; operations a kind cannot do
// answer Unsupported.
#include "store/Table.h"

#include <QByteArray>
#include <utility>

namespace hal::store {

class TableImpl {
public:
    explicit TableImpl(const TableDef& d) : def(d), rec(&def) {}
    virtual ~TableImpl() = default;

    const TableDef def;  // the handle's own copy, so descriptions may be temporaries
    Record rec;
    int err = Ok;
    QString errText;
    int engine = 0;
    int errKey = -1;
    QString name;  // open name in force (the description's, or one set at run time)

    int ok()
    {
        err = Ok;
        errText.clear();
        engine = 0;
        errKey = -1;
        return Ok;
    }
    int fail(int code, const QString& text, int engineCode = 0)
    {
        err = code;
        errText = text;
        engine = engineCode;
        return code;
    }
    int unsupported(const char* what)
    {
        return fail(Unsupported, QStringLiteral("%1 is not available for %2").arg(QLatin1String(what), def.name));
    }

    virtual int open(int access) = 0;
    virtual int create() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int openMode() const = 0;
    virtual int send(const QString& option) = 0;
    virtual int setOrder(const Order& order, bool physical, bool fromBuffer) = 0;
    virtual int setRange(int fixedParts) { (void)fixedParts; return unsupported("A key range"); }
    virtual int setFields(const std::vector<int>& fields) { (void)fields; return unsupported("Reading in part"); }
    virtual int next() = 0;
    virtual int previous() = 0;
    virtual int fetch(int key) { (void)key; return unsupported("Fetch by key"); }
    virtual int reget() { return unsupported("Re-reading"); }
    virtual qint64 position() const = 0;
    virtual int restore(qint64 position) = 0;
    // A folder's engine reads a row by position locally, so there is nothing to save.
    virtual int recall(qint64 position) { return restore(position); }
    virtual int add() = 0;
    virtual int put() { return unsupported("Rewriting a record"); }
    virtual int erase() { return unsupported("Deleting a record"); }
    virtual qint64 records() = 0;
    virtual int emptyTable() = 0;
    virtual int hold() { return unsupported("Holding a record"); }
    virtual void release() {}
    virtual int stream() { return ok(); }
    virtual int flush() { return ok(); }
    virtual int rebuildKeys() { return ok(); }
    // The (schema, table) a transaction must lock; empty for tables that take no part.
    virtual std::pair<QByteArray, QByteArray> sqlTarget() const { return {}; }
};

// The store's own helpers reach a handle's implementation through this.
struct TableAccess {
    static TableImpl* impl(Table& t) { return t.d.get(); }
};

std::unique_ptr<TableImpl> makeSqlTable(const TableDef& def);
std::unique_ptr<TableImpl> makeTextTable(const TableDef& def);

// The reading order of a key.
Order orderOfKey(const TableDef& def, int key);

}  // namespace hal::store
