/*
 * Builds the "Multi-day Job" window: a day count from 1 to 999 and tick boxes for Saturdays and
 * Sundays, with an OK button that accepts. askSpanDays runs it modally through the presenter and
 * reads the answer only when the window was accepted.
 */
#include "jobform/SpanDays.h"

#include "errors/Presenter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace hal::app {

SpanDays::SpanDays(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SpanDays"));
    setWindowTitle(QStringLiteral("Multi-day Job"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("How many days do you want this job to run for?"), this));
    auto* row = new QHBoxLayout;
    m_days = new QSpinBox(this);
    m_days->setObjectName(QStringLiteral("LOC:SpanDays"));
    // The spin box never goes below 1, so the answer always has at least one day.
    m_days->setRange(1, 999);
    m_days->setValue(1);
    row->addWidget(m_days);
    row->addWidget(new QLabel(QStringLiteral("days"), this));
    row->addStretch();
    layout->addLayout(row);
    m_saturday = new QCheckBox(QStringLiteral("Include Saturdays"), this);
    m_saturday->setObjectName(QStringLiteral("LOC:SpanSaturday"));
    m_sunday = new QCheckBox(QStringLiteral("Include Sundays"), this);
    m_sunday->setObjectName(QStringLiteral("LOC:SpanSunday"));
    layout->addWidget(m_saturday);
    layout->addWidget(m_sunday);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    // There is no Cancel button, so closing the window is the only way to decline. That gives
    // std::nullopt and stops the save.
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The fields follow SpanAnswer's order: days, then Saturday, then Sunday.
SpanAnswer SpanDays::answer() const { return {m_days->value(), m_saturday->isChecked(), m_sunday->isChecked()}; }

std::optional<SpanAnswer> askSpanDays(QWidget* parent)
{
    SpanDays window(parent);
    if (presenter().exec(window) != QDialog::Accepted)
        return std::nullopt;
    return window.answer();
}

}  // namespace hal::app
