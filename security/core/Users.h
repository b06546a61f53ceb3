#pragma once
// Operators and groups managed without a window, and the helpers the user windows share.
#include "core/Operators.h"

#include <QString>

namespace hal::security {

int insertUserEx(int app, int defaultAccess, int workGroup, int level, int userGroup, const QString& firstName,
                 const QString& surname, const QString& login);
int changeUser(int app, int workGroup, int level, int userGroup, const QString& firstName, const QString& surname,
               const QString& login);
int deleteUser(int app, const QString& login);
int insertFirstUser(const QString& appName, const QString& firstName, const QString& surname, const QString& login,
                    int opNumber);
int countUsers(int app);  // users with level 2 or 3
int numUsers(int app);    // users with a level other than 0
int supervisorCount(int app);
QString usersText();
QString usersExText(int app);
void copyAccess(int app, int target, int source);

// Default access as the forms keep it: 3 all access, 0 none, or (negative) the operator
// number whose rows are copied, negated.
void storeUserRows(int app, int op, int level, int defaultAccess, int userGroup, int workGroup);
// Adds the record; a new user's first password is its login. Returns the store's code.
int addOperator(OperatorRow& row);
// Deletes the operator and its rows in the application.
int eraseOperator(int app, int op);

// Every operator and group record, ordered by surname and first name; empty when the table
// cannot be opened.
std::vector<OperatorRow> listOperators();
// Whether the operator is the developer's super user, whom no list may delete.
bool isSuperUser(int op);
// Makes the operator a Supervisor of the application (the picker of the first login).
void grantSupervisor(int app, int op);
// Turns entry `entry` (1 to 32) of the item's access mask over for the operator, writes the
// audit row when checks are audited, and returns whether the entry is now on.
bool toggleAccessEntry(int app, int op, int item, int entry);

// "None" (0) first, then every group by name; also kept for ds_CurrentUserGroup.
std::vector<std::pair<int, QString>> buildGroupChoices();

}  // namespace hal::security
