#pragma once
// The paged reader under a list window: one table read in the order of a key, limited by a
// range on the key's leading components and by a filter. A list holds only the rows on screen
// and comes back here, by record position, for everything else.
#include "data/FilterExpression.h"
#include "store/Table.h"

#include <QString>

namespace hal::ui {

class ListSource {
public:
    virtual ~ListSource() = default;

    virtual const store::TableDef& def() const = 0;
    virtual store::Record& rec() = 0;  // the primary table's record buffer

    // Chooses the order; returns false when the filter cannot be used (the list then reads
    // without filter and range, after "View Open Error").
    virtual bool setOrder(int key, int fixedParts, const QString& filter) = 0;
    virtual int key() const = 0;
    virtual int fixedParts() const = 0;
    // The first key component the range leaves free (the locator and thumb write there); -1
    // when the range fixes every component.
    int freeField() const;

    // Positions before the first (dir > 0) or after the last (dir < 0) record.
    virtual int toEdge(int dir) = 0;
    // Positions at the key value in the buffer (the range's components are put back first):
    // next() reads the first record at or after it, previous() the last one before it.
    virtual int fromBuffer() = 0;
    // The next / previous record passing range and filter: Ok, NoRecord, or a store code.
    virtual int next() = 0;
    virtual int previous() = 0;
    virtual qint64 position() const = 0;
    // Reads the record at `position` into the buffer; reading continues from it.
    virtual int restore(qint64 position) = 0;
    // As restore(), for highlighting a row of the page just read: the record may come from the
    // rows read for the page rather than from the store again.
    virtual int recall(qint64 position) { return restore(position); }
    // Whether the buffer passes the range and the filter.
    virtual bool passes() = 0;
    virtual void setQuickScan(bool on) = 0;
    // Clears the buffer, keeping the range's fixed components.
    virtual void clearBuffer() = 0;

    virtual int errorCode() const = 0;
    virtual QString errorText() const = 0;

    // Column-header sorting: reads in the order of any fields, still within the range and past
    // the filter; an empty order goes back to the key. While it is in force key() is -1, so the
    // locator and the thumb have no key component to move.
    virtual void setFieldOrder(const store::Order& order) = 0;
    virtual const store::Order& fieldOrder() const = 0;
};

// A list source over a store table handle.
class TableListSource : public ListSource {
public:
    explicit TableListSource(store::Table& table, const data::ExpressionVariables* locals = nullptr);

    const store::TableDef& def() const override { return m_table.def(); }
    store::Record& rec() override { return m_table.rec(); }
    // The range's values are the buffer's fixed components at this call.
    bool setOrder(int key, int fixedParts, const QString& filter) override;
    int key() const override { return m_fieldOrder.empty() ? m_key : -1; }
    int fixedParts() const override { return m_fixed; }
    int toEdge(int dir) override;
    int fromBuffer() override;
    int next() override;
    int previous() override;
    qint64 position() const override { return m_table.position(); }
    int restore(qint64 position) override;
    int recall(qint64 position) override;
    bool passes() override;
    void setQuickScan(bool on) override;
    void clearBuffer() override;
    int errorCode() const override { return m_table.error(); }
    QString errorText() const override { return m_table.errorText(); }
    void setFieldOrder(const store::Order& order) override;
    const store::Order& fieldOrder() const override { return m_fieldOrder; }

private:
    void putRange();
    int read(int dir);
    // Puts the order and range in force before a record is read by position.
    int orderForPosition();
    store::Order m_fieldOrder;

    store::Table& m_table;
    const data::ExpressionVariables* m_locals;
    data::FilterExpression m_filter;
    int m_key = 0;
    int m_fixed = 0;
    store::Record m_range;
    int m_pendingEdge = 0;  // toEdge() has been asked; the order is set on the first read
    bool m_quickScan = false;
};

}  // namespace hal::ui
