#pragma once
// The security library as the diary uses it: its set-up before the login, the built-in values
// that are machine settings, and the current user and access checks the windows ask.
#include <QString>

namespace hal::app {

// Machine settings whose defaults are the built-in values.
QString securityOwner();  // "SecurityOwner"
QString supportLogin();   // "SupportLogin": the login marked as super user

// The application name the main window logs in with.
inline constexpr const char* kLoginApplication = "hallorant | BrowseDIARY";

// Owner values, the security folder "DATA" and the default font; routes the library's windows
// through the program's presenter.
void setUpSecurity();

// True when the data folder holds no security file yet.
bool securityFileMissing();

// After a login: the current user and the access checks of every window answer for `handle`
// (0 removes them).
void installLoginHandle(int handle);

// The current user's name and login of `handle`.
QString securityName(int handle);
QString securityLogin(int handle);

}  // namespace hal::app
