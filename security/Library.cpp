// The exported ds_ functions: each converts its arguments, takes the library lock where it
// touches state (windows take it themselves, piecewise) and returns codes, never exceptions.
#include "core/Access.h"
#include "core/HostGui.h"
#include "core/Login.h"
#include "core/Messages.h"
#include "core/Scramble.h"
#include "core/State.h"
#include "core/Tables.h"
#include "core/Transfer.h"
#include "core/Users.h"
#include "errors/Presenter.h"
#include "platform/IniFile.h"
#include "qelvix.h"
#include "qelvix_host.h"
#include "windows/Windows.h"

#include <QString>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace hal::security;

namespace {

// text() turns null into an empty string. optional() keeps null apart from "", so a callee can
// tell "not given" from an empty value.
QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }
std::optional<QString> optional(const char* s)
{
    if (!s)
        return std::nullopt;
    return QString::fromUtf8(s);
}

// Returns a malloc'ed, NUL-terminated UTF-8 copy that the host releases with ds_Free, which uses
// the matching std::free. Returns null if the allocation fails.
char* copyOut(const QByteArray& bytes)
{
    char* out = static_cast<char*>(std::malloc(size_t(bytes.size()) + 1));
    if (!out)
        return nullptr;
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
    out[bytes.size()] = '\0';
    return out;
}
char* copyOut(const QString& s) { return copyOut(s.toUtf8()); }

// Forwards the library's presenter calls to the host's presenter object.
class HostPresenter : public hal::Presenter {
public:
    // m_host is not deleted here, so the host's presenter must stay alive for as long as this
    // wrapper is installed.
    explicit HostPresenter(hal::Presenter* host) : m_host(host) {}
    int message(const hal::Message& m) override { return m_host->message(m); }
    int exec(QDialog& d) override { return m_host->exec(d); }
    QString chooseFolder(QWidget* p, const QString& c, const QString& s) override { return m_host->chooseFolder(p, c, s); }
    QString openFileName(QWidget* p, const QString& c, const QString& s, const QString& f) override
    {
        return m_host->openFileName(p, c, s, f);
    }
    QString saveFileName(QWidget* p, const QString& c, const QString& s, const QString& f) override
    {
        return m_host->saveFileName(p, c, s, f);
    }

private:
    hal::Presenter* m_host;
};

}  // namespace

extern "C" {

// Only for strings returned by the ds_ functions; std::free ignores null.
void ds_Free(char* t) { std::free(t); }

void ds_SetOwner(const char* owner1, const char* owner2)
{
    Guard guard(libraryLock());
    State& s = state();
    // Only the first call takes effect, until qelvix_Reset replaces the state. Null names are
    // stored as empty strings.
    if (s.ownerSet)
        return;
    s.ownerSet = true;
    s.owner1 = text(owner1);
    s.owner2 = text(owner2);
}

void ds_SetPath(const char* folder, const char* languageFile, const char* languageFolder)
{
    Guard guard(libraryLock());
    const auto f = optional(folder), lf = optional(languageFile), lp = optional(languageFolder);
    // A null argument reaches setPaths as a null pointer rather than an empty string.
    setPaths(f ? &*f : nullptr, lf ? &*lf : nullptr, lp ? &*lp : nullptr);
}

void ds_SetDefaultFont(const char* name, int size, int colour, int style)
{
    // With every argument omitted, the font dialog opens. It runs without the lock here, since
    // windows take it themselves.
    if (!name && size == DS_OMITTED && colour == DS_OMITTED && style == DS_OMITTED) {
        runChooseFont();
        return;
    }
    // Otherwise only the parts given are overwritten. For example, (nullptr, 12, DS_OMITTED,
    // DS_OMITTED) changes only the size.
    Guard guard(libraryLock());
    State& s = state();
    if (name)
        s.fontName = text(name);
    if (size != DS_OMITTED)
        s.fontSize = size;
    if (colour != DS_OMITTED)
        s.fontColour = colour;
    if (style != DS_OMITTED)
        s.fontStyle = style;
}

void ds_SetLanguage(const char* languageFile)
{
    Guard guard(libraryLock());
    ensurePaths();
    State& s = state();
    s.languageFile = text(languageFile);
    // The language's display name comes from key sLanguage in section Intl of the file at
    // languageFilePath().
    s.languageName = hal::platform::IniFile(languageFilePath()).read(QStringLiteral("Intl"), QStringLiteral("sLanguage"));
}

void ds_SetLogo(const char* image, int number)
{
    Guard guard(libraryLock());
    state().logo = text(image);
    state().logoNumber = number;
}

void ds_SetDatabase(const char* name)
{
    Guard guard(libraryLock());
    // Lower-cased, then cut to 20 characters: "MyCompanyAccountsDatabase" becomes
    // "mycompanyaccountsdat".
    state().database = text(name).toLower().left(20);
}

void ds_UsePin(const char* application, int pin)
{
    Guard guard(libraryLock());
    ensurePaths();
    // Each call appends an entry, and repeated applications are not merged. The application number
    // is resolved now, which can add a Nam row.
    state().pins.push_back({text(application), pin, applicationNumber(text(application))});
}

void ds_SetPin(const char* application, int pin)
{
    Guard guard(libraryLock());
    ensurePaths();
    TableUse use(Acc, true);
    if (!use.ok())
        return;
    // The pin is stored as the level item of operator -1 for the application.
    storeAccess(applicationNumber(text(application)), -1, ItemLevel, pin);
}

// The first argument is ignored.
void ds_Security(int, int code)
{
    Guard guard(libraryLock());
    ensurePaths();
    setAuditMode(code);
}

void ds_VantorMakeover(ds_makeover_fn styler, void* context)
{
    Guard guard(libraryLock());
    state().styler = styler;
    state().stylerContext = context;
}

int ds_VantorVersion(void) { return 25; }

int ds_CreSec(void)
{
    Guard guard(libraryLock());
    ensurePaths();
    int result = 0;
    // Every table is tried even after a failure, and the result is the code of the last one that
    // failed.
    for (TableId id : {Ope, Acc, Nam, Log}) {
        const int rc = useTable(id, true);
        if (rc != 0)
            result = rc;
    }
    return result;
}

int ds_BuildKeys(void)
{
    Guard guard(libraryLock());
    ensurePaths();
    int result = 0;
    for (TableId id : {Ope, Nam, Acc}) {
        // The rebuild runs on a handle of its own; this thread's usual handle is closed first
        // and opened again afterwards, so its users carry on.
        hal::store::Table t(tableDef(id));
        if (table(id).isOpen())
            table(id).close();
        int rc = t.open(hal::store::OpenShared);
        // A table that cannot be opened is skipped, but the loop goes on with the next one and
        // keeps the error code.
        if (rc != 0) {
            showBox(QStringLiteral(" Error opening ") + t.def().name + QStringLiteral(" : ") + t.errorText());
            result = rc;
            continue;
        }
        rc = t.rebuildKeys();
        if (rc != 0) {
            showBox(QStringLiteral(" Error building ") + t.def().name + QStringLiteral(" : ") + t.errorText());
            result = rc;
        }
        t.close();
        // The usual handle is reopened only while something still counts the table open. An error
        // from that reopen is not reported.
        if (openCount(id) > 0)
            table(id).open(hal::store::OpenShared);
    }
    return result;
}

void ds_CloseTables(void)
{
    Guard guard(libraryLock());
    for (TableId id : {Ope, Acc, Nam, Log})
        releaseTable(id);
}

void ds_VantorClose(void) { closeAllTables(); }

int ds_LoginText(const char* application, const char* login, const char* password, int options)
{
    const auto l = optional(login), p = optional(password);
    // Null login or password reaches loginText as a null pointer. ds_LoginOpt and ds_login pass
    // "", so for them these are empty strings instead.
    return loginText(text(application), l ? &*l : nullptr, p ? &*p : nullptr, options);
}

int ds_LoginOpt(const char* application, int options) { return ds_LoginText(application, "", "", options); }

int ds_login(const char* application) { return ds_LoginText(application, "", "", 0); }

int ds_VerifyLogin(const char* application, const char* login, const char* password, int options)
{
    return verifyLogin(text(application), text(login), text(password), options);
}

int ds_Logout(int handle) { return logout(handle); }

void ds_SetSuperUser(const char* login) { setSuperUser(text(login)); }

void ds_changepassword(int handle) { runChangePassword(handle); }

int ds_ChangePasswordEx(int handle, const char* oldPassword, const char* newPassword, const char* again, int options)
{
    return changePasswordEx(handle, text(oldPassword), text(newPassword), text(again), options);
}

int ds_ChangeLoginEx(int handle, const char* login, const char* password, int silent)
{
    // Without both a login and a password, this goes straight to the change-login window.
    if (login && password) {
        int options = 0;
        {
            // The options recorded for this handle's login, or 0 if there is none, are read under
            // the lock. The lock is released before the credentials are checked.
            Guard guard(libraryLock());
            const auto it = state().logins.find(handle);
            if (it != state().logins.end())
                options = it->second.options;
        }
        int op = 0;
        // Bit 32 of the login's options is passed on to the credential check. On success, the
        // handle switches to the operator found.
        if (checkCredentials(handle, text(login), text(password), options & 32, &op) == 0) {
            enterLogin(handle, op);
            return 0;
        }
        // A silent failure returns 1. Otherwise the window opens so the user can try again.
        if (silent)
            return 1;
    }
    return runChangeLogin(handle);
}

int ds_ChangeLogin(int handle) { return ds_ChangeLoginEx(handle, nullptr, nullptr, 0); }

void ds_LockScreen(int handle) { runLockScreen(handle); }

// Each char* result is a copyOut string to be released with ds_Free.
char* ds_CurrentName(int handle) { return copyOut(currentName(handle)); }
char* ds_CurrentLogin(int handle) { return copyOut(currentLogin(handle)); }
int ds_CurrentLevel(int handle) { return currentLevel(handle); }
int ds_CurrentOperatorNumber(int handle) { return currentOperatorNumber(handle); }
char* ds_CurrentUserGroup(int handle) { return copyOut(currentUserGroup(handle)); }
int ds_CurrentWorkGroup(int handle)
{
    Guard guard(libraryLock());
    // Operator 0 makes accessValue use the operator logged in under this handle.
    return accessValue(handle, 0, ItemWorkGroup);
}
int ds_CurrentWorkGroupEx(int handle) { return ds_CurrentWorkGroup(handle); }
int ds_CurrentLastPasswordChange(int handle) { return currentLastPasswordChange(handle); }

int ds_Allowed(int handle, int options, const char* item) { return allowed(handle, options, text(item)); }

void ds_SetAccess(int handle, const char* item, const char* itemList) { runSetAccess(handle, text(item), text(itemList)); }

void ds_VantorMessage(const char* idOrText) { showMessage(text(idOrText), hal::MessageIcon::Information); }

int ds_GetAccessEx(int application, int operatorNumber, const char* item)
{
    Guard guard(libraryLock());
    const QString name = text(item);
    // "LEVEL" in any case maps to item 0. Any other name goes through itemNumber, which adds the
    // item if it is not there yet.
    const int number = name.compare(QLatin1String("LEVEL"), Qt::CaseInsensitive) == 0 ? 0 : itemNumber(application, name);
    return accessValue(application, operatorNumber, number);
}

void ds_SetAccessEx(int application, int operatorNumber, const char* item, int value)
{
    Guard guard(libraryLock());
    const QString name = text(item);
    const int number = name.compare(QLatin1String("LEVEL"), Qt::CaseInsensitive) == 0 ? 0 : itemNumber(application, name);
    storeAccess(application, operatorNumber, number, value);
}

int ds_GetWorkGroup(int application, int operatorNumber)
{
    Guard guard(libraryLock());
    return accessValue(application, operatorNumber, ItemWorkGroup);
}
int ds_GetWorkGroupEx(int application, int operatorNumber) { return ds_GetWorkGroup(application, operatorNumber); }

void ds_CopyAccess(int application, int targetOperator, int sourceOperator)
{
    copyAccess(application, targetOperator, sourceOperator);
}

void ds_operatorbrowse(int application) { runBrowseUsers(application); }

int ds_InsertUser(int application, int defaultAccess, int workGroup, int level, const char* firstName,
                  const char* surname, const char* login)
{
    // Same as ds_InsertUserEx with user group 0.
    return insertUserEx(application, defaultAccess, workGroup, level, 0, text(firstName), text(surname), text(login));
}

int ds_InsertUserEx(int application, int defaultAccess, int workGroup, int level, int userGroup, const char* firstName,
                    const char* surname, const char* login)
{
    return insertUserEx(application, defaultAccess, workGroup, level, userGroup, text(firstName), text(surname),
                        text(login));
}

int ds_ChangeUser(int application, int workGroup, int level, int userGroup, const char* firstName, const char* surname,
                  const char* login)
{
    return changeUser(application, workGroup, level, userGroup, text(firstName), text(surname), text(login));
}

int ds_DeleteUser(int application, const char* login) { return deleteUser(application, text(login)); }

int ds_InsertFirstUser(const char* application, const char* firstName, const char* surname, const char* login,
                       int operatorNumber)
{
    return insertFirstUser(text(application), text(firstName), text(surname), text(login), operatorNumber);
}

int ds_CountUsers(const char* application)
{
    Guard guard(libraryLock());
    return countUsers(applicationNumber(text(application)));
}

int ds_NumUsers(const char* application)
{
    Guard guard(libraryLock());
    return numUsers(applicationNumber(text(application)));
}

char* ds_Users(void) { return copyOut(usersText()); }
char* ds_UsersEx(int application) { return copyOut(usersExText(application)); }

int DS_GETNEWOPENUMBER(void) { return newOperatorNumber(); }

char* ds_Run(int application) { return copyOut(runParameter(application)); }

int ds_ExportTables(int ask) { return exportTables(ask != 0); }

int ds_ImportTables(int ask) { return importTables(ask != 0); }

// A null argument is scrambled as empty bytes.
char* ds_Crypt(const char* t) { return copyOut(dsCrypt(t ? QByteArray(t) : QByteArray())); }

// ---- host hooks ---------------------------------------------------------------------------

void qelvix_SetPresenter(void* presenter)
{
    Guard guard(libraryLock());
    // A non-null pointer is wrapped so the library's presenter calls reach the host's object,
    // while null uninstalls it. setHostPresenter records which of the two happened.
    if (presenter)
        hal::setPresenter(std::make_unique<HostPresenter>(static_cast<hal::Presenter*>(presenter)));
    else
        hal::setPresenter(nullptr);
    setHostPresenter(presenter != nullptr);
}

void qelvix_SetExitHook(qelvix_exit_fn hook)
{
    Guard guard(libraryLock());
    setExitHook(hook);
}

void qelvix_SetCommandLine(const char* commandLine)
{
    Guard guard(libraryLock());
    // commandLineSet keeps a null command line apart from an empty one.
    state().commandLineSet = commandLine != nullptr;
    state().commandLine = text(commandLine);
}

void qelvix_Reset(void)
{
    Guard guard(libraryLock());
    closeAllTables();
    State& s = state();
    // The generation is carried over and raised by one, so the new state differs from every
    // earlier one. Everything else comes from a default-constructed State, and the styler is left
    // null.
    const int generation = s.generation + 1;
    void (*styler)(void*, void*, int) = nullptr;
    s = State();
    s.styler = styler;
    s.generation = generation;
}

int qelvix_OpenCount(int t)
{
    // Out-of-range ids answer 0 instead of being cast to a TableId.
    if (t < 0 || t >= TableCount)
        return 0;
    return openCount(static_cast<TableId>(t));
}

}  // extern "C"
