#pragma once
// How the activity list shows an ACTIVITY record: its column captions and values, and whether
// the record belongs to a workstation that is still logged in.
#include <QString>
#include <QStringList>

namespace hal::store {
class Record;
}

namespace hal::app {

// Day/month/year with four-digit year; blank for no date.
QString activityDateText(int day);
// Hours:minutes:seconds. A time of 0 is "no time": blank when `blankWhenZero`, otherwise it
// shows as the start of the day, as the logout column always has.
QString activityTimeText(int time, bool blankWhenZero);

// "User GUID", "Username", "Login Date", "Login Time", "Logout Date", "Logout Time".
QStringList activityHeaders();
// The six column values of one record.
QStringList activityValues(const store::Record& activity);

// The last login came after the last logout: the workstation is in use, or it ended without
// closing the main window.
bool stillLoggedIn(const store::Record& activity);

}  // namespace hal::app
