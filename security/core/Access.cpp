/*
 * Maps application and item names to numbers kept in the Nam table, reads and writes per-operator
 * access values in Acc, appends audit rows to Log, and picks new operator numbers. Each public
 * function takes the library lock and a TableUse before it touches a table, so callers need hold
 * neither. A lookup that misses can write: applicationNumber adds a name row, itemNumber adds an
 * item row, and accessValue stores the default it worked out. An add that meets DuplicateKey is
 * treated as another station having just added the same row.
 */
#include "core/Access.h"

#include "core/Messages.h"
#include "core/Scramble.h"
#include "core/State.h"
#include "core/Tables.h"
#include "store/DayNumbers.h"

#include <QRandomGenerator>
#include <algorithm>

namespace hal::security {

using namespace store;

namespace {

// bounded() excludes its upper bound, so the +1 makes high reachable: randomBetween(1, 31000) can
// return 31000.
int randomBetween(int low, int high) { return int(QRandomGenerator::global()->bounded(low, high + 1)); }

// Positions at the first key at or after (number, empty name). The number is free only if there is
// no such row or that row belongs to another number. A failed setOrderFrom, or any error from next
// other than NoRecord, counts as not free.
bool applicationNumberFree(Table& names, int number)
{
    names.rec().clear();
    names.rec().setNum(NamAppNumber, number);
    names.rec().setText(NamName, QString());
    if (names.setOrderFrom(0) != Ok)
        return false;
    const int rc = names.next();
    if (rc == NoRecord)
        return true;
    return rc == Ok && names.rec().num(NamAppNumber) != number;
}

}  // namespace

int applicationNumber(const QString& name)
{
    Guard guard(libraryLock());
    // The cache is matched case-insensitively by upper-casing both sides, but it keeps the name as
    // the caller spelt it.
    const QString upper = name.toUpper();
    for (const auto& [number, known] : state().applications) {
        if (known.toUpper() == upper)
            return number;
    }
    TableUse use(Nam);
    if (!use.ok())
        return 0;
    Table& names = table(Nam);
    // Names are stored scrambled and upper-cased. Application rows are told apart from item rows
    // by a hash number of 0, and they are found by a full scan, not a keyed fetch.
    const QString stored = storedScrambled(upper, NameWidth);
    names.setOrder(-1);
    while (names.next() == Ok) {
        if (names.rec().num(NamHashNumber) == 0 && names.rec().text(NamName) == stored) {
            const int number = int(names.rec().num(NamAppNumber));
            state().applications[number] = name;
            return number;
        }
    }
    // A number no other application uses; 0 is never one, since it means "no login".
    int number = 0;
    // At most 100 draws. If none of them is free, the last drawn number is used anyway.
    for (int draw = 0; draw < 100; ++draw) {
        do
            number = randomBetween(-32000, 32000);
        while (number == 0);
        if (applicationNumberFree(names, number))
            break;
    }
    names.rec().clear();
    names.rec().setNum(NamAppNumber, number);
    names.rec().setText(NamName, stored);
    names.rec().setNum(NamHashNumber, 0);
    if (names.add() != Ok && names.error() != DuplicateKey)
        return 0;
    state().applications[number] = name;
    return number;
}

int itemNumber(int app, const QString& item)
{
    Guard guard(libraryLock());
    TableUse use(Nam);
    if (!use.ok())
        return 0;
    Table& names = table(Nam);
    const QString stored = storedScrambled(item.toUpper(), NameWidth);
    // On the first pass a miss adds the item, numbered one past the row count of the whole Nam
    // table, application rows included. For example, with 41 rows the new item gets 42. If that
    // add meets DuplicateKey, the second pass fetches the other row instead.
    for (int attempt = 0; attempt < 2; ++attempt) {
        names.rec().clear();
        names.rec().setNum(NamAppNumber, app);
        names.rec().setText(NamName, stored);
        if (names.fetch(0) == Ok)
            return int(names.rec().num(NamHashNumber));
        const int number = int(names.records()) + 1;
        names.rec().clear();
        names.rec().setNum(NamAppNumber, app);
        names.rec().setText(NamName, stored);
        names.rec().setNum(NamHashNumber, number);
        const int rc = names.add();
        if (rc == Ok)
            return number;
        if (rc != DuplicateKey)  // another station added it a moment ago: read theirs
            return 0;
    }
    return 0;
}

int accessValue(int app, int op, int item)
{
    Guard guard(libraryLock());
    // Operator 0 stands for whoever is logged in to this application. The level is answered from
    // the login itself, without reading the table. If there is no login, the operator stays 0.
    if (op == 0) {
        const auto it = state().logins.find(app);
        if (it != state().logins.end()) {
            if (item == ItemLevel)
                return it->second.level;
            op = it->second.op;
        }
    }
    TableUse use(Acc);
    if (!use.ok())
        return 0;
    Table& access = table(Acc);
    auto fetchRow = [&](int o, int i) {
        access.rec().clear();
        access.rec().setNum(AccApplication, app);
        access.rec().setNum(AccOperator, o);
        access.rec().setNum(AccHashNumber, i);
        return access.fetch(0);
    };
    if (fetchRow(op, item) == Ok)
        return int(access.rec().num(AccAccess));
    int value = 0;
    // When there is no row, the fallback is the operator's default-access row, where a stored 3
    // means AllAccess. Work group, user group and operator -1 get no fallback, so they default to
    // 0. Whatever is found is then written as a row, so the next read finds it directly.
    if (item != ItemWorkGroup && item != ItemUserGroup && op != -1) {
        if (fetchRow(op, ItemDefaultAccess) == Ok) {
            const int d = int(access.rec().num(AccAccess));
            value = d == 3 ? AllAccess : d;
        }
    }
    access.rec().clear();
    access.rec().setNum(AccApplication, app);
    access.rec().setNum(AccOperator, op);
    access.rec().setNum(AccHashNumber, item);
    access.rec().setNum(AccAccess, value);
    access.add();  // a row another station added meanwhile holds the same default
    return value;
}

void storeAccess(int app, int op, int item, int value)
{
    Guard guard(libraryLock());
    TableUse use(Acc);
    if (!use.ok())
        return;
    Table& access = table(Acc);
    auto setKey = [&] {
        access.rec().clear();
        access.rec().setNum(AccApplication, app);
        access.rec().setNum(AccOperator, op);
        access.rec().setNum(AccHashNumber, item);
    };
    // Fetch, or add and then fetch again, so that put updates a positioned record. Every failure
    // is reported with showBox and nothing is returned to the caller.
    setKey();
    int rc = access.fetch(0);
    if (rc == NotFound) {
        setKey();
        if (access.add() != Ok && access.error() != DuplicateKey) {
            showBox(QStringLiteral("Unable to Write modified access : ") + access.errorText());
            return;
        }
        setKey();
        if (access.fetch(0) != Ok) {
            showBox(QStringLiteral("Unable to Get modified access : ") + access.errorText());
            return;
        }
    } else if (rc != Ok) {
        showBox(QStringLiteral("Error Accessing file:Access ") + access.errorText());
        return;
    }
    access.rec().setNum(AccAccess, value);
    if (access.put() != Ok)
        showBox(QStringLiteral("Unable to write modified access : ") + access.errorText());
}

// Does nothing unless checks or full auditing is on. Each row gets application 0, an empty
// operator code and machine "0", and the description is cut to 40 characters.
void writeAudit(int item, int action, const QString& description)
{
    Guard guard(libraryLock());
    if (!state().auditChecks && !state().auditFull)
        return;
    TableUse use(Log, true);
    if (!use.ok())
        return;
    Table& log = table(Log);
    const DayAndTime now = stampNow();
    log.rec().clear();
    log.rec().setText(LogOperatorCode, QString());
    log.rec().setNum(LogApplication, 0);
    log.rec().setNum(LogWindowNumber, item);
    log.rec().setNum(LogAction, action);
    log.rec().setNum(LogDate, now.day);
    log.rec().setNum(LogTime, now.time);
    log.rec().setText(LogMachineName, QStringLiteral("0"));
    log.rec().setText(LogDescription, description.left(40));
    if (log.add() != Ok)
        showBox(QStringLiteral("Error adding to Audit Trail :") + log.errorText(), MessageIcon::Warning, ButtonOk,
                ButtonOk, QStringLiteral("Warning"));
}

void setAuditMode(int code)
{
    Guard guard(libraryLock());
    State& s = state();
    const bool wasOn = s.auditChecks || s.auditFull;
    // Codes 3 and 4 turn checks on and off, and 7 and 8 do the same for full auditing. Codes 1, 2,
    // 5 and 6 are only stored as securityFlags, and any other code is ignored.
    switch (code) {
    case 3: s.auditChecks = true; break;
    case 4: s.auditChecks = false; break;
    case 7: s.auditFull = true; break;
    case 8: s.auditFull = false; break;
    case 1: case 2: case 5: case 6: s.securityFlags = code; return;
    default: return;
    }
    const bool isOn = s.auditChecks || s.auditFull;
    // Log is opened only when auditing goes from off to on, and released only when it goes from on
    // to off. If the open fails, both modes are turned off again.
    if (isOn && !wasOn) {
        if (useTable(Log, true) != Ok) {
            s.auditChecks = s.auditFull = false;
        }
    } else if (!isOn && wasOn) {
        releaseTable(Log);
    }
}

// One past the highest number used, while that stays within 32000. For example, used {3, 7} gives
// 8, and no users gives 1; negative numbers never raise it above 0. Past 32000, the last candidate
// not in use wins, or 0 if every candidate is taken.
int chooseOperatorNumber(const std::vector<int>& used, const std::vector<int>& candidates)
{
    int highest = 0;
    for (int n : used)
        highest = std::max(highest, n);
    if (highest + 1 <= 32000)
        return highest + 1;
    int chosen = 0;
    for (int c : candidates) {
        if (std::find(used.begin(), used.end(), c) == used.end())
            chosen = c;
    }
    return chosen;
}

int newOperatorNumber()
{
    Guard guard(libraryLock());
    std::vector<int> candidates;
    for (int i = 0; i < 25; ++i)
        candidates.push_back(randomBetween(1, 31000));
    TableUse use(Ope);
    if (!use.ok())
        return 0;
    Table& ope = table(Ope);
    std::vector<int> used;
    ope.setOrder(-1);
    while (ope.next() == Ok)
        used.push_back(int(ope.rec().num(OpeNumber)));
    return chooseOperatorNumber(used, candidates);
}

int applicationFromText(const QString& text)
{
    bool numeric = false;
    // Trimmed numeric text is taken as the number itself, so " 12 " gives 12. Any other text goes
    // to the name lookup untrimmed.
    const int n = text.trimmed().toInt(&numeric);
    if (numeric)
        return n;
    return applicationNumber(text);
}

}  // namespace hal::security
