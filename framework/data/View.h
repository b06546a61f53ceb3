#pragma once
// A view reads one table through its manager's buffer on this thread, in the order of a key,
// limited by a range on the key's leading components and by a filter expression.
//
// The range is also turned into the leading filter text: "F = V" per fixed component joined
// by " AND ", and for a range between two values "F >= low AND (F <= high)", each side of a
// text component wrapped in "UPPER(" ... ")" when the key ignores case. Reading starts at
// the range's edge and stops where it ends, so a range costs no more than the records in it.
//
// A view whose filter or range cannot be compiled reports message 43 and reads without them.
#include "data/ExpressionVariables.h"
#include "data/FILEMANAGER.h"
#include "data/FilterExpression.h"

#include <QString>
#include <vector>

namespace hal::data {

// A range limit: a registered variable ("GLO:Date"), or a literal in the form
// store::Record::assignText takes (numbers as digits, text as is).
struct RangeValue {
    static RangeValue variable(const QString& name) { return {true, name}; }
    static RangeValue literal(const QString& value) { return {false, value}; }
    bool isVariable = false;
    QString text;
};

class View {
public:
    explicit View(FILEMANAGER& file);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    FILEMANAGER& file() const { return m_file; }

    // What to read; takes effect at open().
    void setOrder(int key);  // -1: physical order (no range then)
    int order() const { return m_key; }
    void setFilter(const QString& expression);
    const QString& filter() const { return m_filter; }
    // Equality on the first fixed.size() components of the key.
    void setRange(std::vector<RangeValue> fixed);
    // As above, and the next component between `low` and `high`.
    void setRange(std::vector<RangeValue> fixed, RangeValue low, RangeValue high);
    void clearRange();
    // How many leading key components the range holds to one value each.
    int fixedRangeParts() const { return int(m_fixed.size()); }
    // Read ahead in large batches (for bulk processes).
    void setQuickScan(bool on) { m_quickScan = on; }
    // The window's own (LOC:) variables, searched before the program's.
    ExpressionVariables& variables() { return m_variables; }

    // The leading filter text of the range, and the whole expression tested per record.
    QString rangeFilterText() const;
    QString filterText() const;

    // Compiles the filter and range (message 43 on failure: Notify, and the view reads
    // everything in key order) and starts reading from the beginning. The table must have
    // been opened on this thread.
    Level open();
    void close();
    bool isOpen() const { return m_open; }
    bool filterActive() const { return m_open && m_useFilter; }
    bool rangeActive() const { return m_open && m_useRange; }
    const FilterExpression& expression() const { return m_expr; }

    // Starts again at the beginning (for next) or the end (for previous) of the range. Range
    // limits taken from variables are read again.
    void reset();
    // Starts at the key value held in the buffer, kept within the range.
    void resetFromBuffer();
    // The next / previous record that passes; Ok, NoRecord past the end, or the store's
    // failure code.
    int next();
    int previous();
    // Reads the record at `position` in the view's order; reading continues from it. The
    // order is set again first, since others may have read through the same handle.
    int restore(qint64 position);
    // As restore(), but the record may come from the rows just read (Table::recall).
    int recall(qint64 position);
    // Puts the range's fixed values (variables as they are now) into `rec`, as a new record
    // of the view is primed.
    void putRange(store::Record& rec) const;
    // Whether a record lies within the range and passes the filter.
    bool passes(const store::Record& rec);

private:
    int readAt(qint64 position, bool recent);
    bool evaluateLimits();
    QString valueText(const RangeValue& v, int field) const;
    bool assignLimit(store::Record& rec, int field, const RangeValue& v) const;
    int start(int dir);
    bool pastEnd(const store::Record& rec, int dir) const;
    int step(int dir);

    FILEMANAGER& m_file;
    ExpressionVariables m_variables;
    FilterExpression m_expr;
    int m_key = -1;
    QString m_filter;
    std::vector<RangeValue> m_fixed;
    bool m_between = false;
    RangeValue m_low, m_high;
    bool m_quickScan = false;

    bool m_open = false;
    bool m_useFilter = false;
    bool m_useRange = false;
    int m_startDir = 0;  // 0: positioned; +1 / -1: the next read in that direction starts afresh
    bool m_fromBuffer = false;
    store::Record m_first;  // range components: first and last value in key order
    store::Record m_last;
    size_t m_rangeParts = 0;  // leading key components limited, by the range or the filter
    size_t m_fixedParts = 0;  // of which held to one value each
};

}  // namespace hal::data
