#pragma once
// Login, logout, the logged-in operator and access checks.
#include <QString>

namespace hal::security {

// `login` / `password` null: not given.
int loginText(const QString& appName, const QString* login, const QString* password, int options);
int verifyLogin(const QString& application, const QString& login, const QString& password, int options);
int logout(int app);

// 0 = valid; 1 = no such user or wrong password; 2 = the user's level is 0. Fills `op`.
int checkCredentials(int app, const QString& login, const QString& password, bool caseless, int* op);
// Makes `op` the logged-in operator of the application's login entry.
void enterLogin(int app, int op);

int changePasswordEx(int app, const QString& oldPassword, const QString& newPassword, const QString& again,
                     int options);
// The logged-in operator's stored password check, for the change-password and lock windows.
bool currentPasswordMatches(int app, const QString& typed);

void setSuperUser(const QString& login);

QString currentName(int app);
QString currentLogin(int app);
int currentLevel(int app);
int currentOperatorNumber(int app);
QString currentUserGroup(int app);
int currentLastPasswordChange(int app);

int allowed(int app, int options, const QString& item);

// The automatic-login parameter for the logged-in operator, and its check.
QString runParameter(int app);
// The operator number the parameter in `commandLine` vouches for today; 0 when none is valid.
int autoLoginOperator(int app, const QString& commandLine);

}  // namespace hal::security
