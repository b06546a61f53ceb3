#pragma once
// Where a date button's calendar opens: near the mouse pointer (to its left and below it, so
// the pointer does not cover the days), tuned by the calendar settings of the options for
// screens where that lands badly.
class QWidget;

namespace hal::app {

void placeCalendar(QWidget& calendar, const QWidget& owner);

}  // namespace hal::app
