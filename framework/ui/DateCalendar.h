#pragma once
// "Select a Date": the month calendar behind every date button.
#include <QDialog>

class QCalendarWidget;

namespace hal::ui {

class DateCalendar : public QDialog {
public:
    // `day` is a day number (0: today is shown).
    explicit DateCalendar(int day, QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return m_calendar; }
    int selectedDay() const;

private:
    QCalendarWidget* m_calendar;
};

// Runs the calendar through the presenter; returns the chosen day number, or `day` unchanged
// when the user cancels.
int selectDate(int day, QWidget* parent = nullptr);

}  // namespace hal::ui
