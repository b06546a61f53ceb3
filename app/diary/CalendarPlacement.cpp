/*
 * Moves the calendar to a point made from the owner window's position and the mouse pointer, each
 * scaled and offset by the global calendar settings.
 */
#include "diary/CalendarPlacement.h"

#include "startup/Globals.h"

#include <QCursor>
#include <QWidget>

namespace hal::app {

void placeCalendar(QWidget& calendar, const QWidget& owner)
{
    const Globals& g = globals();
    constexpr double windowFactor = 1.0;
    constexpr double mouseFactor = 1.0;
    const QPoint mouse = QCursor::pos();
    // With both scalers at 1 and no offset, owner x 50 and pointer x 600 give left 50 + 600 - 100
    // = 550.
    const int left = int(owner.x() * windowFactor * g.calendarPositionScaler + mouse.x() * mouseFactor * g.calendarSizeScaler)
                     - 100 + g.calendarXOffset;
    const int top = int(owner.y() * windowFactor * g.calendarPositionScaler + mouse.y() * mouseFactor * g.calendarSizeScaler)
                    + 40 + g.calendarYOffset;
    calendar.move(left, top);
}

}  // namespace hal::app
