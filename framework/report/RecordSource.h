#pragma once
// Where a record process gets its records: one reading order over one table, limited by a
// range and a filter. A list's view can feed a process as well as a table can.
#include "data/FilterExpression.h"
#include "store/Record.h"
#include "store/Table.h"
#include "ui/ThumbStep.h"

#include <QString>
#include <memory>

namespace hal::report {

class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Positions before the first record. Returns a store code (Ok on success).
    virtual int start() = 0;
    // Reads the next record that passes the range and the filter into the table's buffer:
    // Ok, NoRecord at the end, or another store code on a read error.
    virtual int next() = 0;
    // 0-100: how far the current record lies through the order.
    virtual int progress() const = 0;
    // Asks the store to read ahead about `records` records; optional.
    virtual void readAhead(int records) { (void)records; }
    // The run is over: read-ahead off, nothing left open that the source opened itself.
    virtual void finish() {}
    // For messages: the table's name, the last error's code and text.
    virtual QString tableName() const = 0;
    virtual int errorCode() const = 0;
    virtual QString errorText() const = 0;
};

// A store table read through one of its keys. The leading `fixedParts` key components are held
// to the values the table's buffer holds when the source is made; `filter` (expression text)
// passes over the records it rejects. Progress comes from a step object on the first free key
// component: letters and digits for text, linear for numbers and dates.
class TableSource : public RecordSource {
public:
    TableSource(store::Table& table, int key, int fixedParts = 0, const QString& filter = {},
                const data::ExpressionVariables* locals = nullptr);

    int start() override;
    int next() override;
    int progress() const override;
    void readAhead(int records) override;
    void finish() override;
    QString tableName() const override;
    int errorCode() const override { return m_table.error(); }
    QString errorText() const override { return m_table.errorText(); }

    bool filterCompiled() const { return m_filter.errorText().isEmpty(); }

private:
    int setOrder();
    QVariant freeValue() const;

    store::Table& m_table;
    int m_key;
    int m_fixed;
    store::Record m_rangeValues;
    data::FilterExpression m_filter;
    std::unique_ptr<ui::StepObject> m_step;
    bool m_quickScan = false;
};

}  // namespace hal::report
