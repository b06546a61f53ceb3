#pragma once
// Applications, access items, access rows, operator numbers and the audit trail. Every
// function here expects the caller to hold the library lock.
#include <QString>
#include <vector>

namespace hal::security {

// The application's number, adding its name row the first time; 0 when the tables fail.
int applicationNumber(const QString& name);
// The access item's number within the application, added on first use; 0 when the tables fail.
int itemNumber(int app, const QString& item);
// The stored value; a missing row is added first with the value it defaults to.
int accessValue(int app, int op, int item);
void storeAccess(int app, int op, int item, int value);
// Adds an audit row while an audit mode is on.
void writeAudit(int item, int action, const QString& description);
void setAuditMode(int code);

// A fresh operator number: highest in use plus 1, or past 32000 one of the random candidates.
int newOperatorNumber();
// The choice itself: `used` in any order, `candidates` in draw order. 0 when nothing is free.
int chooseOperatorNumber(const std::vector<int>& used, const std::vector<int>& candidates);

// The application number for a text holding a number or a name.
int applicationFromText(const QString& text);

}  // namespace hal::security
