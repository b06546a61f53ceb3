#pragma once
// What the user form and the group form read when they open and write when OK is pressed, kept
// out of the windows so that the rules of the two forms can be checked without them.
#include "core/Operators.h"

#include <QString>
#include <utility>
#include <vector>

namespace hal::security {

// One operator or group as a form edits it.
struct OperatorEdit {
    bool group = false;
    bool insert = false;
    OperatorRow row;  // the record as it was when the form opened; on insert a fresh number
    QString login;    // the plain login typed (a user's insert; ignored otherwise)
    int level = 0;
    int defaultAccess = 3;  // 3 all access, 0 none, or a negated operator number to copy from
    int userGroup = 0;
    int workGroup = 0;
};

// The lists a form offers, built each time it opens.
struct OperatorEditChoices {
    QString appName;
    std::vector<std::pair<int, QString>> groups;       // "None" (0) first, then the groups by name
    std::vector<std::pair<int, QString>> copyChoices;  // Inquirers and Operators but the one edited
    int supervisors = 0;
    int users = 0;  // every user record, the edited one included
};

// The store's code of a write and, when it failed, what the person is told.
struct OperatorWrite {
    int code = 0;
    QString errorText;  // the table's error text
    QString keyName;    // the key a duplicate was refused by
};

// Reads the record and its rows in the application, or prepares an insert (default level:
// Operator for a group, No Access for a user).
OperatorEdit loadOperatorEdit(int app, int op, bool insert, bool group, OperatorEditChoices* choices);

// Adds or changes the record and stores its rows. A user added while the application has no
// Supervisor becomes its Supervisor whatever level was chosen. A change writes only what the
// forms edit onto the record as it is now, so a password changed meanwhile is kept.
OperatorWrite saveOperatorEdit(int app, const OperatorEdit& edit);

// Deletes the operator and its rows in the application.
OperatorWrite deleteOperatorRecord(int app, int op);

}  // namespace hal::security
