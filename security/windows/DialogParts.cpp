/*
 * Builds the parts the user-management dialogs share, so they look and behave alike. Captions and
 * lists are translated in the window's group. A list keeps the operator number in the user data of
 * each first cell, and selectedNumber reads it back. loggedInSupervisor is the gate the lists pass
 * before opening.
 */
#include "windows/DialogParts.h"

#include "core/Login.h"
#include "core/Messages.h"
#include "qelvix.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace hal::security {

QPushButton* makeButton(QWidget* parent, const QString& group, const char* name, const char* text)
{
    // The translation key is "?" followed by the object name; for example, name "add" gives key
    // "?add".
    auto* b = new QPushButton(translate(group, QLatin1String(text), QLatin1Char('?') + QLatin1String(name)), parent);
    b->setObjectName(QLatin1String(name));
    // With auto-default off, Enter does not press a button merely because it has focus.
    b->setAutoDefault(false);
    return b;
}

QTableWidget* makeList(QWidget* parent, const QStringList& headings)
{
    auto* t = new QTableWidget(0, int(headings.size()), parent);
    t->setObjectName(QStringLiteral("list"));
    t->setHorizontalHeaderLabels(headings);
    // Selection is by whole rows, one row at a time, and cells cannot be edited.
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    return t;
}

void setCell(QTableWidget* t, int row, int column, const QString& text, int data)
{
    auto* item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, data);
    t->setItem(row, column, item);
}

int selectedNumber(QTableWidget* t)
{
    const int row = t->currentRow();
    // With no current row, or no item in the first column, the result is 0.
    if (row < 0 || !t->item(row, 0))
        return 0;
    return t->item(row, 0)->data(Qt::UserRole).toInt();
}

QString levelName(const QString& group, int level)
{
    // Any level other than 3, 2 or 1, negative numbers included, is shown as "No Access".
    switch (level) {
    case DS_LEVEL_SUPERVISOR: return translate(group, QStringLiteral("Supervisor"), QStringLiteral("Supervisor"));
    case DS_LEVEL_OPERATOR: return translate(group, QStringLiteral("Operator"), QStringLiteral("Operator"));
    case DS_LEVEL_INQUIRER: return translate(group, QStringLiteral("Inquirer"), QStringLiteral("Inquirer"));
    default: return translate(group, QStringLiteral("No Access"), QStringLiteral("No Access"));
    }
}

bool loggedInSupervisor(int app)
{
    // Only level 3 passes. The refusal is shown here, so a caller only has to return on false.
    if (currentLevel(app) == DS_LEVEL_SUPERVISOR)
        return true;
    showMessage(QStringLiteral("AccessRestricted"), MessageIcon::Information);
    return false;
}

}  // namespace hal::security
