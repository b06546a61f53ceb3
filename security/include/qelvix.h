#ifndef QELVIX_H
#define QELVIX_H
/*
 * QELVIX - the login-security library's interface for host programs.
 *
 * Rules that hold for every function below:
 *
 *  - Only 32-bit integers and texts cross this interface. Texts are NUL-terminated UTF-8.
 *
 *  - A text argument may be omitted by passing NULL where the description says so. An omitted
 *    text is not the same as an empty one (""): ds_SetPath(NULL, NULL, NULL) asks for the
 *    defaults, ds_SetPath("", ...) names the current folder.
 *    An integer argument that may be omitted takes DS_OMITTED instead.
 *
 *  - Every text the library returns (char*) is a fresh copy that the caller owns and must
 *    release with ds_Free(). The library never keeps a pointer to it and never returns NULL
 *    from a text function (an empty answer is ""), except where stated.
 *
 *  - Texts handed to the library are copied before the call returns; the caller may release
 *    them afterwards.
 *
 *  - Nothing is thrown across this interface. Results are the codes listed per function;
 *    0 means success unless stated otherwise. Refusals the person must see are shown as
 *    message boxes by the library itself.
 *
 *  - Every function may be called from any thread. One lock inside the library serialises
 *    them; windows release it while they wait for the person. The library's windows must be
 *    opened from the thread that runs the host's GUI.
 *
 *  - Windows and message boxes need the host's GUI: a Qt application object (QApplication)
 *    and a call from the thread that runs it. Without it (a plain C program, a service, a
 *    worker thread) no window opens: a function that needs one writes a line beginning
 *    "QELVIX: " to standard error and returns its failure result as described below; a
 *    function without a result returns having done nothing. A message box is written to
 *    standard error instead and answered with Cancel, else No, else OK (the first it offers),
 *    so that no question goes ahead unseen. A host that handed over its own presenter
 *    (qelvix_host.h) receives the message boxes itself. Functions without windows work alike
 *    with or without a GUI.
 *
 *  - The login handle returned by ds_LoginText is the application number; every later call
 *    about the logged-in operator passes it.
 */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QELVIX_BUILDING)
#define DS_EXPORT __attribute__((visibility("default")))
#else
#define DS_EXPORT
#endif

/* Marks an omitted integer argument. */
#define DS_OMITTED ((int)0x80000000)

/* Every bit of an access mask: what a Supervisor holds. */
#define DS_ALL_ACCESS 2147483647

/* Levels. */
#define DS_LEVEL_NO_ACCESS 0
#define DS_LEVEL_INQUIRER 1
#define DS_LEVEL_OPERATOR 2
#define DS_LEVEL_SUPERVISOR 3

/* Releases a text returned by the library. NULL is ignored. */
DS_EXPORT void ds_Free(char* text);

/* ---- Set-up, in this order, before the login ---------------------------------------- */

/* Owner values (passwords of the security tables). The first call wins. */
DS_EXPORT void ds_SetOwner(const char* owner1, const char* owner2);
/* Security folder, language file name, language folder; each may be NULL. Effective once per
   process: every operation that reads the tables applies the defaults first. */
DS_EXPORT void ds_SetPath(const char* folder, const char* languageFile, const char* languageFolder);
/* Font for the library's windows. name may be NULL, the numbers DS_OMITTED; with all four
   omitted the font-choice dialog opens (without a GUI the font stays as it was). */
DS_EXPORT void ds_SetDefaultFont(const char* name, int size, int colour, int style);
/* Optional set-up. */
DS_EXPORT void ds_SetLanguage(const char* languageFile);
DS_EXPORT void ds_SetLogo(const char* image, int number);
DS_EXPORT void ds_SetDatabase(const char* name);
DS_EXPORT void ds_UsePin(const char* application, int pin);
DS_EXPORT void ds_SetPin(const char* application, int pin);
/* code 3/4: audit of checks on/off; 7/8: full audit on/off. */
DS_EXPORT void ds_Security(int ignored, int code);
/* Registers the host's window styling: called with stage 0 when a library window opens, 1 for
   each of its events, 2 when it closes. window is the QWidget*. NULL removes it. */
typedef void (*ds_makeover_fn)(void* context, void* window, int stage);
DS_EXPORT void ds_VantorMakeover(ds_makeover_fn styler, void* context);
DS_EXPORT int ds_VantorVersion(void);

/* ---- Tables -------------------------------------------------------------------------- */

/* Opens the security tables, creating each that is missing. 0 when all are open. */
DS_EXPORT int ds_CreSec(void);
/* Rebuilds the keys of the operators, names and access tables. 0 when all were rebuilt. */
DS_EXPORT int ds_BuildKeys(void);
/* Drops one use of every security table and closes those no longer used. */
DS_EXPORT void ds_CloseTables(void);
/* Closes every security table at once. */
DS_EXPORT void ds_VantorClose(void);

/* ---- Login ----------------------------------------------------------------------------- */

/* Login options (may be combined). */
#define DS_LOGIN_NO_USERS_PASS 1       /* also 4 */
#define DS_LOGIN_CASELESS 32
#define DS_LOGIN_THREE_TRIES 64
#define DS_LOGIN_AUTO_COMMAND_LINE 128
#define DS_LOGIN_AUTO_ARGUMENTS 256
#define DS_LOGIN_STRONG 1024
#define DS_LOGIN_PASSWORD_AGE 2048
#define DS_LOGIN_AUTO_ONLY 32768
#define DS_LOGIN_QUIET 65536

/* Returns the login handle (the application number), 0 on failure or cancel. login and
   password may be NULL or empty. The login window opens unless an automatic option logs the
   operator in; without a GUI that window cannot open and the result is 0. */
DS_EXPORT int ds_LoginText(const char* application, const char* login, const char* password, int options);
DS_EXPORT int ds_LoginOpt(const char* application, int options);
DS_EXPORT int ds_login(const char* application);
/* application: a number as text, or a name. No window, no login entry. */
DS_EXPORT int ds_VerifyLogin(const char* application, const char* login, const char* password, int options);
/* 0 = logged out, 1 = nobody was logged in. */
DS_EXPORT int ds_Logout(int handle);
DS_EXPORT void ds_SetSuperUser(const char* login);

/* Opens "Change User Password" for the logged-in operator; without a GUI nothing changes. */
DS_EXPORT void ds_changepassword(int handle);
/* options 1: no messages. 0 = changed; 1 wrong old password; 2 new equals old as typed;
   3 the two new passwords differ; 4 new password empty; 5 new password is the stored one;
   6 not strong enough. */
DS_EXPORT int ds_ChangePasswordEx(int handle, const char* oldPassword, const char* newPassword,
                                  const char* newPasswordAgain, int options);
/* login and password may be NULL. Right credentials log the other operator in without a
   window; otherwise "Change User Login" opens (unless silent). 0 = another operator is now
   logged in, 1 = not changed (also when the window cannot open). */
DS_EXPORT int ds_ChangeLoginEx(int handle, const char* login, const char* password, int silent);
/* As ds_ChangeLoginEx(handle, NULL, NULL, 0). */
DS_EXPORT int ds_ChangeLogin(int handle);
/* Covers the screen until the operator's password is typed. Without a GUI the screen cannot
   be locked and the call returns at once. */
DS_EXPORT void ds_LockScreen(int handle);

/* ---- The logged-in operator ----------------------------------------------------------- */

DS_EXPORT char* ds_CurrentName(int handle);
DS_EXPORT char* ds_CurrentLogin(int handle);
DS_EXPORT int ds_CurrentLevel(int handle);
DS_EXPORT int ds_CurrentOperatorNumber(int handle);
DS_EXPORT char* ds_CurrentUserGroup(int handle);
DS_EXPORT int ds_CurrentWorkGroup(int handle);
DS_EXPORT int ds_CurrentWorkGroupEx(int handle);
DS_EXPORT int ds_CurrentLastPasswordChange(int handle);

/* ---- Access ------------------------------------------------------------------------- */

/* options 1: answer only for a Supervisor (others get 0). Bit k answers entry k+1 of the item
   list given to ds_SetAccess for the same item. */
DS_EXPORT int ds_Allowed(int handle, int options, const char* item);
/* Opens "Set User Access" for a logged-in Supervisor (nothing for anyone else, nor without a
   GUI). itemList: up to 32 entries separated by "|"; empty entries are unused. */
DS_EXPORT void ds_SetAccess(int handle, const char* item, const char* itemList);
/* Shows a message box. A catalogue id ("AccessRestricted", ...) in any letter case, or any
   text. */
DS_EXPORT void ds_VantorMessage(const char* idOrText);
/* item "LEVEL" (any case) reads the level. */
DS_EXPORT int ds_GetAccessEx(int application, int operatorNumber, const char* item);
DS_EXPORT void ds_SetAccessEx(int application, int operatorNumber, const char* item, int value);
DS_EXPORT int ds_GetWorkGroup(int application, int operatorNumber);
DS_EXPORT int ds_GetWorkGroupEx(int application, int operatorNumber);
/* Adds the source operator's rows of the application that the target lacks. */
DS_EXPORT void ds_CopyAccess(int application, int targetOperator, int sourceOperator);

/* ---- Users and groups ------------------------------------------------------------------ */

/* Opens "Browse Users" for a logged-in Supervisor; anyone else is told "AccessRestricted".
   Without a GUI nothing opens. */
DS_EXPORT void ds_operatorbrowse(int application);
/* 0 = added; 1 = a name or the login is empty, or defaultAccess is not 0 or 1; 3 = the login
   exists; anything else is the record store's error code. */
DS_EXPORT int ds_InsertUser(int application, int defaultAccess, int workGroup, int level,
                            const char* firstName, const char* surname, const char* login);
/* userGroup -1 creates a group (login may then be empty). */
DS_EXPORT int ds_InsertUserEx(int application, int defaultAccess, int workGroup, int level, int userGroup,
                              const char* firstName, const char* surname, const char* login);
/* 0 = changed; 1 = login not found; 2 = write failed. */
DS_EXPORT int ds_ChangeUser(int application, int workGroup, int level, int userGroup,
                            const char* firstName, const char* surname, const char* login);
/* 0 = deleted; 1 = not found; 2 = the last Supervisor while others exist; 3 = the user has a
   level in another application; 4 = delete failed. */
DS_EXPORT int ds_DeleteUser(int application, const char* login);
/* 0 = done; 1 = the application has users already; otherwise the insert's code. */
DS_EXPORT int ds_InsertFirstUser(const char* application, const char* firstName, const char* surname,
                                 const char* login, int operatorNumber);
DS_EXPORT int ds_CountUsers(const char* application);
DS_EXPORT int ds_NumUsers(const char* application);
/* One line per operator record, fields separated by a tab, lines ended by "\n":
   first name, surname (a group's number for a group), login, user group. */
DS_EXPORT char* ds_Users(void);
/* As ds_Users with: first name, surname, login (a group's as stored), group in the application
   (-1 for a group), operator number, last password-change date, 0, "", "0". */
DS_EXPORT char* ds_UsersEx(int application);
DS_EXPORT int DS_GETNEWOPENUMBER(void);

/* ---- Transfer file -------------------------------------------------------------------- */

/* The transfer file ("dsvt2.bin") carries every user, group, application and item name and
   access row of one installation to another. Passwords travel as the stored hashes, never in
   a form that gives them back. Records are enciphered and sealed with the installation's
   transfer key (machine setting "SecurityTransferKey"); a file written under another key is
   refused as a whole and adds nothing, and a damaged record is passed over on its own.
   ask 0 uses "dsvt2.bin" in the current folder; otherwise a file dialog chooses (without a
   GUI or host presenter the call fails with 1). Results: 0 done; 1 cancelled ("aborted" is
   shown); 2 the file could not be created, written or read; 3 the file was refused; 4 the
   security tables could not be opened. */
DS_EXPORT int ds_ExportTables(int ask);
/* Adds the file's rows to the tables; nothing is cleared first. Applications and access items
   are matched by name. A user or group whose login or name already exists is passed over
   together with its rights; an operator number already in use here is replaced by a free one.
   Any other add that fails is passed over and the import goes on. */
DS_EXPORT int ds_ImportTables(int ask);

/* ---- Other ---------------------------------------------------------------------------- */

/* The command-line parameter that logs the current operator of the application in again
   automatically (login option 128); valid on the day it was made. */
DS_EXPORT char* ds_Run(int application);
/* The exported scrambling routine: always 256 bytes, followed by a NUL. Applying it to its own
   result gives back the input padded with spaces. */
DS_EXPORT char* ds_Crypt(const char* text);

#ifdef __cplusplus
}
#endif

#endif /* QELVIX_H */
