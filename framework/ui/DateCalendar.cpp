/*
 * Builds the date picker dialog around a calendar widget and converts between the store's day
 * numbers and dates at both ends. The constructor selects the given day or today, and selectedDay
 * converts the selection back. selectDate runs the dialog through the presenter and gives back the
 * original day when it is not accepted.
 */
#include "ui/DateCalendar.h"

#include "errors/Presenter.h"
#include "store/DayNumbers.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace hal::ui {

DateCalendar::DateCalendar(int day, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectDate"));
    setWindowTitle(QStringLiteral("Select a Date"));
    auto* layout = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    // Monday is set as the first day, so each row of the calendar runs Monday to Sunday.
    m_calendar->setFirstDayOfWeek(Qt::Monday);  // diary weeks run Monday to Sunday
    // Day 0 shows today; a day number that gives an invalid date leaves the widget's own default
    // selection.
    const QDate shown = day ? store::dateOfDay(day) : QDate::currentDate();
    if (shown.isValid())
        m_calendar->setSelectedDate(shown);
    layout->addWidget(m_calendar);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a date, or pressing Enter on it, accepts the dialog at once.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

int DateCalendar::selectedDay() const { return store::dayNumber(m_calendar->selectedDate()); }

int selectDate(int day, QWidget* parent)
{
    DateCalendar calendar(day, parent);
    // Any result other than Accepted, whether Cancel, Escape or the close box, returns the day
    // passed in.
    if (presenter().exec(calendar) != QDialog::Accepted)
        return day;
    return calendar.selectedDay();
}

}  // namespace hal::ui
