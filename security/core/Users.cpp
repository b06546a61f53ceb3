/*
 * Maintains operators, users and groups alike, in the operator table, with their per-application
 * settings kept as access rows. Each public function takes the library lock and keeps the tables
 * it needs open through TableUse for its own duration. Level, default access, user group and work
 * group live in access rows keyed by application, operator number and item; accessValue reads them
 * and storeAccess writes them. Groups are operator rows whose userGroup is -1, and most counts and
 * listings skip them through isGroup.
 */
#include "core/Users.h"

#include "core/Access.h"
#include "core/State.h"
#include "core/Tables.h"
#include "qelvix.h"
#include "store/DayNumbers.h"

#include <algorithm>

namespace hal::security {

using namespace store;

namespace {

// An operator's level for an application is the value of its ItemLevel access row.
int levelOf(int app, int op) { return accessValue(app, op, ItemLevel); }

}  // namespace

int addOperator(OperatorRow& row)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    if (!use.ok())
        return use.result();
    Table& ope = table(Ope);
    // With no password, a user gets one set from its plain login and a group gets an empty one.
    if (row.password.isEmpty())
        setPassword(row, row.isGroup() ? QString() : row.plainLogin());
    ope.rec().clear();
    writeOperator(ope.rec(), row);
    return ope.add();
}

// Returns NotOpen, NotFound, the erase's error, or Ok; only the access rows of the given
// application are removed.
int eraseOperator(int app, int op)
{
    Guard guard(libraryLock());
    TableUse ope(Ope), acc(Acc);
    if (!ope.ok() || !acc.ok())
        return NotOpen;
    if (!findByNumber(op))
        return NotFound;
    const int rc = table(Ope).erase();
    if (rc != Ok)
        return rc;
    // Rows left behind would hand their rights to whoever gets this number next.
    Table& access = table(Acc);
    std::vector<int> items;
    access.rec().clear();
    access.rec().setNum(AccApplication, app);
    access.rec().setNum(AccOperator, op);
    // Starts the key scan below every item of (app, op), so the first row found is that operator's
    // lowest item.
    access.rec().setNum(AccHashNumber, -2147483647);
    access.setOrderFrom(0);
    // Stops at the first row of another application or operator, and collects items first so that
    // erasing does not disturb the scan.
    while (access.next() == Ok && access.rec().num(AccApplication) == app && access.rec().num(AccOperator) == op)
        items.push_back(int(access.rec().num(AccHashNumber)));
    for (int item : items) {
        access.rec().clear();
        access.rec().setNum(AccApplication, app);
        access.rec().setNum(AccOperator, op);
        access.rec().setNum(AccHashNumber, item);
        // Each row is fetched again by its full key before it is erased.
        if (access.fetch(0) == Ok)
            access.erase();
    }
    return Ok;
}

void storeUserRows(int app, int op, int level, int defaultAccess, int userGroup, int workGroup)
{
    Guard guard(libraryLock());
    storeAccess(app, op, ItemLevel, level);
    // A negative value names the operator to copy from: -12 copies operator 12's access rows
    // instead of storing a default.
    if (defaultAccess < 0)
        copyAccess(app, op, -defaultAccess);
    else
        storeAccess(app, op, ItemDefaultAccess, defaultAccess);
    storeAccess(app, op, ItemUserGroup, userGroup);
    storeAccess(app, op, ItemWorkGroup, workGroup);
}

// Returns 1 for bad input (empty first name, users without surname or login, defaultAccess other
// than 0 or 1), 3 for a login already in use, another nonzero code when a table fails, 0 when
// done.
int insertUserEx(int app, int defaultAccess, int workGroup, int level, int userGroup, const QString& firstName,
                 const QString& surname, const QString& login)
{
    Guard guard(libraryLock());
    const bool group = userGroup == -1;
    if (firstName.trimmed().isEmpty() || (!group && surname.trimmed().isEmpty()) ||
        (!group && login.trimmed().isEmpty()) || (defaultAccess != 0 && defaultAccess != 1))
        return 1;
    TableUse use(Ope);
    if (!use.ok())
        return use.result();
    if (!login.trimmed().isEmpty() && findUserByLogin(login))
        return 3;
    OperatorRow row;
    row.number = newOperatorNumber();
    row.firstName = firstName.trimmed();
    row.surname = group ? QString() : surname.trimmed();
    row.userGroup = group ? -1 : userGroup;
    // A group without a login gets one built from "UGP" and its number, so every operator row has
    // a login.
    const QString plain = login.trimmed().isEmpty() ? QStringLiteral("UGP%1").arg(row.number) : login.trimmed();
    row.login = storedLogin(plain);
    if (findByStoredLogin(row.login))
        return 3;
    setPassword(row, plain);
    const int rc = addOperator(row);
    if (rc != Ok)
        return rc == DuplicateKey ? 3 : rc;
    // A default access of 1 is stored as 3 and 0 as 0; groups store user group 0.
    storeUserRows(app, row.number, level, defaultAccess == 1 ? 3 : 0, group ? 0 : userGroup, workGroup);
    return 0;
}

// Returns 1 when the table cannot be opened or no operator matches, 2 when the rewrite fails, 0
// when done.
int changeUser(int app, int workGroup, int level, int userGroup, const QString& firstName, const QString& surname,
               const QString& login)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    if (!use.ok())
        return 1;
    OperatorRow row;
    // Groups are found by the stored form of the trimmed login, users through findUserByLogin.
    const bool found = userGroup == -1 ? findByStoredLogin(storedLogin(login.trimmed()), &row)
                                       : findUserByLogin(login, &row);
    if (!found)
        return 1;
    row.firstName = firstName.trimmed();
    row.surname = surname.trimmed();
    row.userGroup = userGroup;
    // The changed row is written over the operator record the lookup found and put back.
    writeOperator(table(Ope).rec(), row);
    if (table(Ope).put() != Ok)
        return 2;
    storeAccess(app, row.number, ItemLevel, level);
    storeAccess(app, row.number, ItemUserGroup, userGroup == -1 ? 0 : userGroup);
    storeAccess(app, row.number, ItemWorkGroup, workGroup);
    return 0;
}

int supervisorCount(int app)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    int n = 0;
    for (const OperatorRow& r : allOperators()) {
        // Counts only users whose level for this application is supervisor.
        if (!r.isGroup() && levelOf(app, r.number) == DS_LEVEL_SUPERVISOR)
            ++n;
    }
    return n;
}

// Returns 4 when a table cannot be opened, 1 when no user matches, 2 when the last supervisor
// would go while others still have access, 3 when the user has a nonzero level in another
// application, 0 when erased.
int deleteUser(int app, const QString& login)
{
    Guard guard(libraryLock());
    TableUse ope(Ope), acc(Acc);
    if (!ope.ok() || !acc.ok())
        return 4;
    OperatorRow row;
    if (!findUserByLogin(login, &row))
        return 1;
    // The last supervisor may go only when no other user has a level other than no access.
    if (levelOf(app, row.number) == DS_LEVEL_SUPERVISOR && supervisorCount(app) == 1) {
        int others = 0;
        for (const OperatorRow& r : allOperators()) {
            if (!r.isGroup() && r.number != row.number && levelOf(app, r.number) != DS_LEVEL_NO_ACCESS)
                ++others;
        }
        if (others > 0)
            return 2;
    }
    Table& access = table(Acc);
    access.rec().clear();
    access.rec().setNum(AccApplication, app);
    access.rec().setNum(AccOperator, -2147483647);
    access.rec().setNum(AccHashNumber, -2147483647);
    access.setOrderFrom(0);
    while (access.next() == Ok) {
        // Any other application's nonzero level row for this operator keeps it, since its operator
        // row serves every application.
        if (access.rec().num(AccApplication) != app && access.rec().num(AccOperator) == row.number &&
            access.rec().num(AccHashNumber) == ItemLevel && access.rec().num(AccAccess) != 0)
            return 3;
    }
    return eraseOperator(app, row.number) == Ok ? 0 : 4;
}

// Unlike numUsers, only operator and supervisor levels count here.
int countUsers(int app)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    int n = 0;
    for (const OperatorRow& r : allOperators()) {
        if (r.isGroup())
            continue;
        const int level = levelOf(app, r.number);
        if (level == DS_LEVEL_OPERATOR || level == DS_LEVEL_SUPERVISOR)
            ++n;
    }
    return n;
}

int numUsers(int app)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    int n = 0;
    for (const OperatorRow& r : allOperators()) {
        if (!r.isGroup() && levelOf(app, r.number) != DS_LEVEL_NO_ACCESS)
            ++n;
    }
    return n;
}

int insertFirstUser(const QString& appName, const QString& firstName, const QString& surname, const QString& login,
                    int opNumber)
{
    Guard guard(libraryLock());
    const int app = applicationNumber(appName);
    // Returns 1 when the application is unknown or already has operator or supervisor users.
    if (app == 0 || countUsers(app) != 0)
        return 1;
    // A given operator number is only made supervisor; no new user is created.
    if (opNumber != 0) {
        storeAccess(app, opNumber, ItemLevel, DS_LEVEL_SUPERVISOR);
        return 0;
    }
    // Default access 1 is stored as 3 by insertUserEx.
    return insertUserEx(app, 1, 0, DS_LEVEL_SUPERVISOR, 0, firstName, surname, login);
}

QString usersText()
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    QString out;
    for (const OperatorRow& r : allOperators()) {
        // One tab-separated line per operator: first name, surname (or, for a group, its number),
        // plain login, userGroup; cut to 20, 20 and 12 characters.
        out += r.firstName.left(20) + QLatin1Char('\t') +
               (r.isGroup() ? QString::number(r.number) : r.surname.left(20)) + QLatin1Char('\t') +
               r.plainLogin().left(12) + QLatin1Char('\t') + QString::number(r.userGroup) + QLatin1Char('\n');
    }
    return out;
}

QString usersExText(int app)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    QString out;
    for (const OperatorRow& r : allOperators()) {
        // A user's group comes from its access row for this application; groups show -1.
        const int group = r.isGroup() ? -1 : accessValue(app, r.number, ItemUserGroup);
        // Nine tab-separated columns; groups show their stored login, users their plain login.
        out += QStringList{r.firstName.left(40), r.surname.left(40), r.isGroup() ? r.login : r.plainLogin(),
                           QString::number(group), QString::number(r.number), QString::number(r.lastPasswordChange),
                           QStringLiteral("0"), QString(), QStringLiteral("0")}
                   .join(QLatin1Char('\t')) +
               QLatin1Char('\n');
    }
    return out;
}

// Source rows are collected before writing; only items the target lacks are added, and its
// existing values are kept.
void copyAccess(int app, int target, int source)
{
    Guard guard(libraryLock());
    TableUse use(Acc);
    if (!use.ok())
        return;
    Table& access = table(Acc);
    std::vector<std::pair<int, int>> rows;
    access.rec().clear();
    access.rec().setNum(AccApplication, app);
    access.rec().setNum(AccOperator, source);
    access.rec().setNum(AccHashNumber, -2147483647);
    access.setOrderFrom(0);
    while (access.next() == Ok && access.rec().num(AccApplication) == app && access.rec().num(AccOperator) == source)
        rows.emplace_back(int(access.rec().num(AccHashNumber)), int(access.rec().num(AccAccess)));
    for (const auto& [item, value] : rows) {
        access.rec().clear();
        access.rec().setNum(AccApplication, app);
        access.rec().setNum(AccOperator, target);
        access.rec().setNum(AccHashNumber, item);
        if (access.fetch(0) == NotFound) {
            access.rec().setNum(AccAccess, value);
            access.add();
        }
    }
}

std::vector<OperatorRow> listOperators()
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    return use.ok() ? allOperators() : std::vector<OperatorRow>();
}

bool isSuperUser(int op)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    OperatorRow row;
    // An operator is a super user when its hook1 is 1; false as well when the table cannot be
    // opened or the number is unknown.
    return use.ok() && findByNumber(op, &row) && row.hook1 == 1;
}

void grantSupervisor(int app, int op)
{
    Guard guard(libraryLock());
    storeAccess(app, op, ItemLevel, DS_LEVEL_SUPERVISOR);
}

bool toggleAccessEntry(int app, int op, int item, int entry)
{
    Guard guard(libraryLock());
    // Entry 1 is bit 0: entry 3 flips the value 4.
    const int bit = 1 << (entry - 1);
    const int value = accessValue(app, op, item) ^ bit;
    const bool on = value & bit;
    storeAccess(app, op, item, value);
    if (state().auditChecks) {
        QString login;
        TableUse use(Ope);
        OperatorRow row;
        if (use.ok() && findByNumber(op, &row))
            login = row.login;
        // The audit text uses the stored login, the entry number and the new state.
        writeAudit(item, 6, login + QLatin1Char(' ') + QString::number(entry) + QStringLiteral("  ") +
                                (on ? QStringLiteral("Yes") : QStringLiteral("No")));
    }
    return on;
}

std::vector<std::pair<int, QString>> buildGroupChoices()
{
    Guard guard(libraryLock());
    std::vector<std::pair<int, QString>> groups;
    TableUse use(Ope);
    if (use.ok()) {
        for (const OperatorRow& r : allOperators()) {
            if (r.isGroup())
                groups.emplace_back(r.number, r.firstName);
        }
    }
    // Groups are sorted by first name without regard to case, then "None" with number 0 goes
    // first; the list is also kept in the shared state.
    std::sort(groups.begin(), groups.end(),
              [](const auto& a, const auto& b) { return a.second.compare(b.second, Qt::CaseInsensitive) < 0; });
    groups.insert(groups.begin(), {0, QStringLiteral("None")});
    state().groupChoices = groups;
    return groups;
}

}  // namespace hal::security
