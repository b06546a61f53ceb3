#pragma once
// The library's windows. Each runs modally through the presenter, holds the library lock only
// around its table access, and takes every text through translate() with its own group.
#include <QPixmap>
#include <QString>

class QWidget;

namespace hal::security {

struct LoginWindowResult {
    bool accepted = false;
    int op = 0;
    bool denied = false;  // right credentials, level 0
};
// "User Login". `login` and `password` prefill the entries.
LoginWindowResult runLoginWindow(int app, int options, const QString& login, const QString& password);
void runPasswordChangeRequired(int app);
void runChangePassword(int app);
// Returns 0 when another operator is now logged in, 1 otherwise.
int runChangeLogin(int app);
void runLockScreen(int app);
void runSetAccess(int app, const QString& item, const QString& itemList);
void runBrowseUsers(int app);
void runBrowseGroups(int app);
// What a list asks of a form.
enum Request : int { RequestInsert = 1, RequestChange = 2, RequestDelete = 3 };
// Returns true when the record was saved or deleted.
bool runUserForm(int app, Request request, int opNumber);
bool runGroupForm(int app, Request request, int opNumber);
// "List of Users": the picked user becomes Supervisor of the application.
bool runUserPicker(int app);
// The font-choice dialog for ds_SetDefaultFont.
void runChooseFont();

// Applies the library's font and the host's styling to a window and puts the logo in it.
void prepareWindow(QWidget& window);

// The picture ds_SetLogo chose: the library's own mark by default, null when hidden.
QPixmap logoPixmap();
// The logo area of a window (object name "logo"); hidden when the logo is hidden.
QWidget* makeLogo(QWidget* parent);
// The about box that a click on the logo opens, unless ds_SetLogo's number was -1.
void showAbout();

}  // namespace hal::security
