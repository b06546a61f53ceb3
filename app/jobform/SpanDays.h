#pragma once
// "Multi-day Job": how many days a new job runs for, and whether Saturdays and Sundays count.
#include "jobform/JobDays.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QSpinBox;

namespace hal::app {

class SpanDays : public QDialog {
public:
    explicit SpanDays(QWidget* parent = nullptr);
    SpanAnswer answer() const;
    QSpinBox* daysBox() const { return m_days; }
    QCheckBox* saturdayBox() const { return m_saturday; }
    QCheckBox* sundayBox() const { return m_sunday; }

private:
    QSpinBox* m_days;
    QCheckBox* m_saturday;
    QCheckBox* m_sunday;
};

// Runs the window through the presenter; nothing when it was closed without OK.
std::optional<SpanAnswer> askSpanDays(QWidget* parent);

}  // namespace hal::app
