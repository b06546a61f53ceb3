/*
 * Keeps one login entry per application number in the shared state and answers every question
 * about who is logged in from that entry. loginText runs the whole sequence. It opens the tables,
 * replaces any earlier entry and checks the host PINs. It then handles an application nobody may
 * use yet, tries automatic login and falls back to the login window before entering the operator.
 * The current* functions and allowed read the entry, looking the operator up again by its stored
 * login. runParameter and autoLoginOperator build and check the same HMAC code, bound to
 * application, operator and day number.
 */
#include "core/Login.h"

#include "core/Access.h"
#include "core/HostGui.h"
#include "core/Messages.h"
#include "core/Operators.h"
#include "core/PasswordHash.h"
#include "core/Scramble.h"
#include "core/State.h"
#include "core/Tables.h"
#include "platform/MachineSettings.h"
#include "qelvix.h"
#include "store/DayNumbers.h"
#include "windows/Windows.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <optional>

namespace hal::security {

using namespace store;

namespace {

// Option bits of loginText. OptNoUsersPass tests two bits, so options 1, 4 or 5 all let a login
// pass when no user has a level.
constexpr int OptNoUsersPass = 1 | 4;
constexpr int OptCaseless = 32;
constexpr int OptAutoCommandLine = 128;
constexpr int OptAutoArguments = 256;
constexpr int OptStrong = 1024;
constexpr int OptPasswordAge = 2048;
constexpr int OptAutoOnly = 32768;
constexpr int OptQuiet = 65536;

LoginEntry* entryOf(int app)
{
    auto it = state().logins.find(app);
    return it == state().logins.end() ? nullptr : &it->second;
}

// False for a missing entry or one without a stored login, as before enterLogin has run; otherwise
// the operator is read again from the table by that login.
bool loggedInOperator(int app, OperatorRow& row)
{
    Guard guard(libraryLock());
    const LoginEntry* entry = entryOf(app);
    if (!entry || entry->login.isEmpty())
        return false;
    TableUse use(Ope);
    return use.ok() && findByStoredLogin(entry->login, &row);
}

// The secret of this installation that makes automatic-login parameters unforgeable.
QByteArray autoLoginSecret()
{
    const QString name = QStringLiteral("SecurityAutoLoginSecret");
    QString secret = platform::MachineSettings::read(name);
    // 32 system-random bytes become 64 hex characters kept in the machine settings, so every
    // process of the installation signs with one key; a failed write leaves no secret and so no
    // automatic login.
    if (secret.isEmpty()) {
        QByteArray bytes(32, '\0');
        for (char& b : bytes)
            b = char(QRandomGenerator::system()->bounded(256));
        secret = QString::fromLatin1(bytes.toHex());
        if (!platform::MachineSettings::write(name, secret))
            return {};
        secret = platform::MachineSettings::read(name);  // another process may have won
    }
    return secret.toLatin1();
}

QString autoLoginCode(int app, int op, int day)
{
    const QByteArray secret = autoLoginSecret();
    if (secret.isEmpty())
        return {};
    // For application 3, operator 12 and day 45000 the message is "3|12|45000"; only the first 20
    // hex characters of the HMAC-SHA256 are kept, so a code holds for that day only.
    const QByteArray message = QByteArray::number(app) + '|' + QByteArray::number(op) + '|' + QByteArray::number(day);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha256).toHex().left(20));
}

QString processCommandLine()
{
    const State& s = state();
    // An explicitly set command line wins; then Qt's arguments joined by spaces; without a
    // QCoreApplication, /proc/self/cmdline with its NUL separators turned into spaces; empty when
    // none can be read.
    if (s.commandLineSet)
        return s.commandLine;
    if (QCoreApplication::instance())
        return QCoreApplication::arguments().join(QLatin1Char(' '));
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll().replace('\0', ' '));
}

// The entry a login attempt makes answers for nobody until the attempt succeeds: a refused or
// cancelled login must leave no level behind for ds_CurrentLevel and ds_Allowed to read.
class LoginAttempt {
public:
    explicit LoginAttempt(int app) : m_app(app) {}
    ~LoginAttempt()
    {
        if (m_succeeded)
            return;
        // Erasing by application number also removes an entry that enterLogin filled before a
        // later refusal.
        Guard guard(libraryLock());
        state().logins.erase(m_app);
    }
    LoginAttempt(const LoginAttempt&) = delete;
    LoginAttempt& operator=(const LoginAttempt&) = delete;
    int succeed()
    {
        m_succeeded = true;
        return m_app;
    }

private:
    int m_app;
    bool m_succeeded = false;
};

// OptQuiet hides the box but not the refusal itself.
void deniedBox(int options)
{
    if (!(options & OptQuiet))
        showMessage(QStringLiteral("AccessDenied"), MessageIcon::Critical);
}

}  // namespace

int logout(int app)
{
    Guard guard(libraryLock());
    // 0 when an entry was removed, 1 when the application had none.
    return state().logins.erase(app) ? 0 : 1;
}

int checkCredentials(int app, const QString& login, const QString& password, bool caseless, int* op)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    if (!use.ok())
        return 1;
    OperatorRow row;
    if (!findUserByLogin(login, &row) || !passwordMatches(row, password, caseless))
        return 1;
    // The operator number is filled even for result 2.
    if (op)
        *op = row.number;
    return accessValue(app, row.number, ItemLevel) == DS_LEVEL_NO_ACCESS ? 2 : 0;
}

// Does nothing when the table fails or the operator is unknown; otherwise makes the entry if
// needed and sets everything but its options.
void enterLogin(int app, int op)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    OperatorRow row;
    if (!use.ok() || !findByNumber(op, &row))
        return;
    LoginEntry& entry = state().logins[app];
    entry.app = app;
    entry.op = op;
    entry.level = accessValue(app, op, ItemLevel);
    entry.login = row.login;
}

// Returns the application number on success and 0 on every refusal. The lock is released around
// the no-user questions, the forms and the login window.
int loginText(const QString& appName, const QString* login, const QString* password, int options)
{
    int app = 0;
    int groups = 0, users = 0, usersWithLevel = 0;
    std::optional<LoginAttempt> attempt;
    {
        Guard guard(libraryLock());
        ensurePaths();
        TableUse ope(Ope);
        if (!ope.ok())
            return 0;
        app = applicationNumber(appName);
        if (app == 0)
            return 0;
        // Any earlier login of this application ends here; the fresh entry holds only the options
        // until enterLogin fills it.
        logout(app);
        LoginEntry entry;
        entry.app = app;
        entry.options = options;
        state().logins[app] = entry;
        attempt.emplace(app);
        TableUse acc(Acc, true);
        if (!acc.ok())
            return 0;

        // The host's PIN ties the security file to the host: a file without it serves no
        // application of this host.
        for (const PinEntry& pin : state().pins) {
            // Every registered PIN is compared with its application's value for operator -1, so
            // one mismatch refuses the login of any application.
            if (pin.pin != accessValue(pin.app, -1, ItemLevel)) {
                if (!(options & OptQuiet))
                    showMessage(QStringLiteral("InvalidPIN"), MessageIcon::Critical);
                deniedBox(options);
                return 0;
            }
        }

        // Groups are counted but decide nothing; users count apart from those whose level here is
        // not "no access".
        for (const OperatorRow& r : allOperators()) {
            if (r.isGroup()) {
                ++groups;
                continue;
            }
            ++users;
            if (accessValue(app, r.number, ItemLevel) != DS_LEVEL_NO_ACCESS)
                ++usersWithLevel;
        }
    }

    // Nobody can log in yet. An OptNoUsersPass bit, or OptQuiet with users present, succeeds with
    // no operator entered; otherwise the user may grant access or add a user.
    if (usersWithLevel == 0) {
        if (options & OptNoUsersPass)
            return attempt->succeed();
        bool askAdd = users == 0;
        if (!askAdd && (options & OptQuiet))
            return attempt->succeed();
        bool secondNo = false;
        bool haveUser = false;
        if (!askAdd) {
            if (showMessage(QStringLiteral("NoUsersExistGrant"), MessageIcon::Question, ButtonYes | ButtonNo, ButtonYes) ==
                ButtonYes) {
                haveUser = runUserPicker(app);
                // A cancelled picker leaves nobody with access: nothing more to do here.
                if (!haveUser) {
                    deniedBox(options);
                    return 0;
                }
            } else {
                // After a No to granting, a No to adding ends without the AccessDenied box.
                secondNo = true;
            }
        }
        while (!haveUser) {
            if (showMessage(QStringLiteral("NoUsersExistAdd"), MessageIcon::Question, ButtonYes | ButtonNo, ButtonYes) !=
                ButtonYes) {
                if (!secondNo)
                    deniedBox(options);
                return 0;
            }
            // The form repeats until it adds a user or the question is answered No.
            haveUser = runUserForm(app, RequestInsert, 0);
            // A host's presenter may answer the question where no form can open: asking again
            // would never end.
            if (!haveUser && !guiAvailable()) {
                deniedBox(options);
                return 0;
            }
        }
    }

    // Automatic login: the operator is known without the window.
    int op = 0;
    bool automatic = false;
    bool autoOk = false;
    // Any "AL=" makes the attempt automatic even when its code fails; an operator with "no access"
    // is refused outright rather than shown the window.
    if (options & OptAutoCommandLine) {
        const QString cmd = processCommandLine();
        if (cmd.contains(QLatin1String("AL="))) {
            automatic = true;
            Guard guard(libraryLock());
            op = autoLoginOperator(app, cmd);
            TableUse use(Ope);
            if (op != 0 && use.ok() && findByNumber(op, nullptr)) {
                if (accessValue(app, op, ItemLevel) == DS_LEVEL_NO_ACCESS) {
                    deniedBox(options);
                    return 0;
                }
                autoOk = true;
            }
        }
    }
    // Argument credentials are tried only when the command line gave no valid operator; a missing
    // login is tried as an empty one.
    if (!autoOk && (options & OptAutoArguments) && password && !password->isEmpty()) {
        automatic = true;
        const int rc = checkCredentials(app, login ? *login : QString(), *password, options & OptCaseless, &op);
        if (rc == 2) {
            deniedBox(options);
            return 0;
        }
        autoOk = rc == 0;
    }
    // A failed automatic attempt falls back to the login window unless OptAutoOnly or OptStrong
    // forbids it.
    if (automatic && !autoOk && (options & (OptAutoOnly | OptStrong))) {
        deniedBox(options);
        return 0;
    }
    if (!autoOk) {
        const LoginWindowResult result =
            runLoginWindow(app, options, login ? *login : QString(), QString());
        if (!result.accepted) {
            deniedBox(options);
            return 0;
        }
        op = result.op;
    }

    bool mustChange = false;
    {
        Guard guard(libraryLock());
        // enterLogin skips an unknown operator silently, so the entry must hold this operator;
        // otherwise 0 is returned and the attempt erases the entry.
        enterLogin(app, op);
        LoginEntry* entry = entryOf(app);
        if (!entry || entry->op != op)
            return 0;
        entry->options = options;
        // The strong-password rule is library-wide: the last successful login sets it for
        // changePasswordEx.
        state().strongPasswords = options & OptStrong;
        if (options & OptPasswordAge) {
            TableUse use(Ope);
            OperatorRow row;
            if (use.ok() && findByNumber(op, &row))
                mustChange = today() - row.lastPasswordChange > 30;
        }
    }
    if (mustChange)
        runPasswordChangeRequired(app);
    return attempt->succeed();
}

int verifyLogin(const QString& application, const QString& login, const QString& password, int options)
{
    Guard guard(libraryLock());
    ensurePaths();
    const int app = applicationFromText(application);
    if (app == 0)
        return 0;
    return checkCredentials(app, login, password, options & OptCaseless, nullptr) == 0 ? app : 0;
}

// Results: 1 old password wrong, nobody logged in or save failed; 2 new equals old as typed; 3
// repeat differs; 4 blank; 5 new matches the stored hash; 6 too simple. Bit 1 of options hides the
// boxes.
int changePasswordEx(int app, const QString& oldPassword, const QString& newPassword, const QString& again,
                     int options)
{
    Guard guard(libraryLock());
    const bool quiet = options & 1;
    auto refuse = [&](int code, const QString& id) {
        if (!quiet)
            showMessage(id);
        return code;
    };
    OperatorRow row;
    const LoginEntry* entry = entryOf(app);
    if (!entry || !loggedInOperator(app, row) || row.number != entry->op ||
        !passwordMatches(row, oldPassword, entry->options & OptCaseless))
        return refuse(1, QStringLiteral("BadOldPassword"));
    if (newPassword == oldPassword)
        return refuse(2, QStringLiteral("CantBeSame"));
    if (newPassword != again)
        return refuse(3, QStringLiteral("PasswordsMustMatch"));
    if (newPassword.isEmpty())
        return refuse(4, QStringLiteral("CantBeBlank"));
    if (verifyPassword(newPassword, row.password)) {
        if (!quiet)
            showBox(translate(QStringLiteral("Messages"), QStringLiteral("Password cannot be the same"),
                              QStringLiteral("CantBeSame")));
        return 5;
    }
    if (state().strongPasswords && !isStrongPassword(newPassword))
        return refuse(6, QStringLiteral("CantBeSimple"));
    TableUse use(Ope);
    if (!use.ok() || !findByStoredLogin(row.login))
        return 1;
    setPassword(row, newPassword);
    row.lastPasswordChange = today();
    writeOperator(table(Ope).rec(), row);
    return table(Ope).put() == Ok ? 0 : 1;
}

bool currentPasswordMatches(int app, const QString& typed)
{
    Guard guard(libraryLock());
    OperatorRow row;
    const LoginEntry* entry = entryOf(app);
    return entry && loggedInOperator(app, row) && row.number == entry->op &&
           passwordMatches(row, typed, entry->options & OptCaseless);
}

// Sets hook1 to 1 on the first operator whose plain login equals `login`, writing only when it
// differs; an unknown login changes nothing.
void setSuperUser(const QString& login)
{
    Guard guard(libraryLock());
    TableUse use(Ope);
    if (!use.ok())
        return;
    Table& ope = table(Ope);
    ope.setOrder(-1);
    while (ope.next() == Ok) {
        const OperatorRow r = readOperator(ope.rec());
        if (r.plainLogin() == login) {
            if (r.hook1 != 1) {
                ope.rec().setNum(OpeHook1, 1);
                ope.put();
            }
            return;
        }
    }
}

QString currentName(int app)
{
    struct Cache {
        int generation = -1;
        int app = 0;
        QString login;
        QString name;
    };
    // Per thread, the name is reused while generation, application and stored login are unchanged;
    // an empty name is cached too.
    thread_local Cache cache;
    Guard guard(libraryLock());
    const LoginEntry* entry = entryOf(app);
    if (!entry || entry->login.isEmpty())
        return {};
    if (cache.generation == state().generation && cache.app == app && cache.login == entry->login)
        return cache.name;
    OperatorRow row;
    QString name;
    if (loggedInOperator(app, row))
        name = (row.firstName + QLatin1Char(' ') + row.surname).left(255);
    cache = {state().generation, app, entry->login, name};
    return name;
}

QString currentLogin(int app)
{
    Guard guard(libraryLock());
    const LoginEntry* entry = entryOf(app);
    if (!entry || entry->login.isEmpty())
        return {};
    return plainFromStored(entry->login);
}

int currentLevel(int app)
{
    Guard guard(libraryLock());
    const LoginEntry* entry = entryOf(app);
    return entry ? entry->level : 0;
}

int currentOperatorNumber(int app)
{
    OperatorRow row;
    return loggedInOperator(app, row) ? row.number : 0;
}

// The group is operator 0's ItemUserGroup value: 0 gives "None", a number missing from the choices
// "Unknown".
QString currentUserGroup(int app)
{
    Guard guard(libraryLock());
    if (!entryOf(app))
        return {};
    const int group = accessValue(app, 0, ItemUserGroup);
    if (group == 0)
        return QStringLiteral("None");
    for (const auto& [number, name] : state().groupChoices) {
        if (number == group)
            return name;
    }
    return QStringLiteral("Unknown");
}

int currentLastPasswordChange(int app)
{
    OperatorRow row;
    return loggedInOperator(app, row) ? row.lastPasswordChange : 0;
}

int allowed(int app, int options, const QString& item)
{
    Guard guard(libraryLock());
    const LoginEntry* entry = entryOf(app);
    if (!entry)
        return 0;
    const State& s = state();
    // Full audit logs every check as action 5; check auditing logs only checks without bit 1, as
    // action 4.
    const bool audit = s.auditFull || (s.auditChecks && !(options & 1));
    int value = 0;
    int number = 0;
    // Supervisors get AllAccess for any item; their item number, which adds the item on first use,
    // is looked up only when an audit row needs it.
    if (entry->level == DS_LEVEL_SUPERVISOR) {
        value = AllAccess;
        if (audit)
            number = itemNumber(app, item);
    } else if (options & 1) {
        if (s.auditFull)
            writeAudit(itemNumber(app, item), 5, item);
        return 0;
    } else {
        // Others get the value stored for the item under their group, or under operator 0 when the
        // group is 0; a missing row is added with its default.
        number = itemNumber(app, item);
        const int group = accessValue(app, 0, ItemUserGroup);
        value = accessValue(app, group == 0 ? 0 : group, number);
    }
    if (s.auditFull)
        writeAudit(number, 5, item);
    else if (audit)
        writeAudit(number, 4, item);
    return value;
}

QString runParameter(int app)
{
    Guard guard(libraryLock());
    const LoginEntry* entry = entryOf(app);
    if (!entry || entry->op == 0)
        return {};
    const QString code = autoLoginCode(app, entry->op, today());
    if (code.isEmpty())
        return {};
    // For operator 12 this gives "AL=12:" plus today's 20-character code, accepted by
    // autoLoginOperator for the same application on the same day.
    return QStringLiteral("AL=%1:%2").arg(entry->op).arg(code);
}

int autoLoginOperator(int app, const QString& commandLine)
{
    const int at = commandLine.indexOf(QLatin1String("AL="));
    if (at < 0)
        return 0;
    // The token runs from after the first "AL=" to the next space: "prog AL=12:ab -x" gives
    // "12:ab", operator 12 and code "ab"; a missing or leading colon, a non-number or 0 gives 0.
    QString token = commandLine.mid(at + 3);
    const int space = token.indexOf(QLatin1Char(' '));
    if (space >= 0)
        token.truncate(space);
    const int colon = token.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return 0;
    bool ok = false;
    const int op = token.left(colon).toInt(&ok);
    if (!ok || op == 0)
        return 0;
    const QString expected = autoLoginCode(app, op, today());
    const QString given = token.mid(colon + 1);
    // An empty expected code means there is no secret; equal lengths let the loop below index both
    // strings.
    if (expected.isEmpty() || given.size() != expected.size())
        return 0;
    // Constant-time comparison.
    int diff = 0;
    for (int i = 0; i < given.size(); ++i)
        diff |= given[i].unicode() ^ expected[i].unicode();
    return diff == 0 ? op : 0;
}

}  // namespace hal::security
