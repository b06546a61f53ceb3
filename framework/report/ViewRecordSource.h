#pragma once
// A record process or report reading through a data-layer view: the view's order, range and
// filter (with its bound variables) decide the records; progress follows the first key
// component the range leaves free.
#include "data/View.h"
#include "report/RecordSource.h"

#include <memory>

namespace hal::report {

class ViewRecordSource : public RecordSource {
public:
    // The view is set up by the caller and its table opened on this thread; start() opens it
    // when it is not open yet and closes it again at finish() in that case.
    explicit ViewRecordSource(data::View& view);
    ~ViewRecordSource() override;

    int start() override;
    int next() override;
    int progress() const override;
    void readAhead(int records) override;
    void finish() override;
    QString tableName() const override { return m_view.file().name(); }
    int errorCode() const override { return m_code != store::Ok ? m_code : m_view.file().table().error(); }
    QString errorText() const override { return m_view.file().table().errorText(); }

private:
    QVariant freeValue() const;
    int freeField() const;

    data::View& m_view;
    std::unique_ptr<ui::StepObject> m_step;
    bool m_openedHere = false;
    bool m_quickScan = false;
    int m_code = store::Ok;
};

}  // namespace hal::report
