#pragma once
// Operator and group records of the operators table. Callers hold the library lock and a use
// of the operators table.
#include "store/Record.h"

#include <QString>
#include <vector>

namespace hal::security {

struct OperatorRow {
    QString login;  // as stored (scrambled)
    QString firstName;
    QString surname;
    QString password;        // hash
    QString passwordNoCase;  // hash of the upper-cased password
    int number = 0;
    int userGroup = 0;  // -1: this row is a group
    int lastPasswordChange = 0;
    int hook1 = 0;  // 1: super user
    QString hook2;

    bool isGroup() const { return userGroup == -1; }
    QString plainLogin() const;
    QString fullName() const;  // first name, a space, surname
};

OperatorRow readOperator(const store::Record& rec);
void writeOperator(store::Record& rec, const OperatorRow& row);
// Sets both password hashes.
void setPassword(OperatorRow& row, const QString& password);
bool passwordMatches(const OperatorRow& row, const QString& typed, bool caseless);
QString storedLogin(const QString& plain);

// Each positions the operators table on the record found (for put/erase).
bool findUserByLogin(const QString& plainLogin, OperatorRow* row = nullptr);  // not groups, case ignored
bool findByStoredLogin(const QString& stored, OperatorRow* row = nullptr);
bool findByNumber(int number, OperatorRow* row = nullptr);
std::vector<OperatorRow> allOperators();

}  // namespace hal::security
