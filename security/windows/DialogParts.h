#pragma once
// Pieces the user-management dialogs share: buttons and lists made alike, level captions and
// the Supervisor check that guards the lists.
#include <QString>
#include <QStringList>

class QPushButton;
class QTableWidget;
class QWidget;

namespace hal::security {

// A button whose caption is translated with key "?" + name; the name is also its object name.
QPushButton* makeButton(QWidget* parent, const QString& group, const char* name, const char* text);
// A read-only list of whole rows with the given headings (object name "list").
QTableWidget* makeList(QWidget* parent, const QStringList& headings);
// Sets a cell's text; `data` is kept with it (the operator number in the first column).
void setCell(QTableWidget* list, int row, int column, const QString& text, int data = 0);
// The operator number of the current row; 0 when no row is current.
int selectedNumber(QTableWidget* list);
// "Supervisor", "Operator", "Inquirer" or "No Access", translated in the window's group.
QString levelName(const QString& group, int level);
// True for a logged-in Supervisor; anyone else is told "AccessRestricted".
bool loggedInSupervisor(int app);

}  // namespace hal::security
