#pragma once
// A list source over a data-layer view: the list reads the primary table through its table
// manager's buffer on this thread, in key order, within a range, past a filter whose variables
// are read as each record is tested.
#include "data/View.h"
#include "ui/ListSource.h"

#include <map>
#include <vector>

namespace hal::ui {

class ViewListSource : public ListSource {
public:
    // The table must have been opened on this thread (FILEMANAGER::open) before the list fills.
    explicit ViewListSource(data::FILEMANAGER& file);
    ~ViewListSource() override;

    data::View& view() { return m_view; }
    data::FILEMANAGER& file() { return m_file; }
    // The window's own variables (LOC:) that filters may name.
    data::ExpressionVariables& variables() { return m_view.variables(); }
    // Range limits for an order of `key`, read again at every reset (for example "GLO:Date").
    // Without them the fixed components keep the values the buffer held when the order was
    // chosen, as for a table source.
    void bindRange(int key, std::vector<data::RangeValue> fixed);

    const store::TableDef& def() const override { return m_file.def(); }
    store::Record& rec() override { return m_file.rec(); }
    // Returns false, without showing anything, when the filter or range cannot be used: the
    // list then reports "View Open Error" and sets the order again without them.
    bool setOrder(int key, int fixedParts, const QString& filter) override;
    int key() const override { return m_fieldOrder.empty() ? m_key : -1; }
    int fixedParts() const override { return m_fixed; }
    int toEdge(int dir) override;
    int fromBuffer() override;
    int next() override;
    int previous() override;
    qint64 position() const override;
    int restore(qint64 position) override;
    int recall(qint64 position) override;
    bool passes() override;
    void setQuickScan(bool on) override;
    void clearBuffer() override;
    int errorCode() const override;
    QString errorText() const override;
    void setFieldOrder(const store::Order& order) override;
    const store::Order& fieldOrder() const override { return m_fieldOrder; }

private:
    void putRange();
    int readByFields(int dir);
    int readAt(qint64 position, bool recent);
    store::Order m_fieldOrder;
    int m_pendingEdge = 0;

    data::FILEMANAGER& m_file;
    data::View m_view;
    std::map<int, std::vector<data::RangeValue>> m_boundRanges;
    int m_key = 0;
    int m_fixed = 0;
    bool m_bound = false;  // the order's range comes from bound variables
    store::Record m_range;
    bool m_quickScan = false;
    int m_lastCode = store::Ok;  // a failure of the view itself (not open)
};

}  // namespace hal::ui
