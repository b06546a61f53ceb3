/* A host program in plain C, without any Qt application object: the library's functions that
   need a window must fail with their documented result (never end the process), and the
   others must work as in a GUI host. Arguments: a fresh folder for the security file, and
   --leave-open to end without closing the tables. */
#include "qelvix.h"

#include <stdio.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition)                                                     \
    do {                                                                     \
        if (!(condition)) {                                                  \
            printf("line %d: failed: %s\n", __LINE__, #condition);          \
            ++failures;                                                      \
        }                                                                    \
    } while (0)

/* Whether a text returned by the library equals `expected`; releases it. */
static int takeEquals(char* text, const char* expected)
{
    const int same = text != NULL && strcmp(text, expected) == 0;
    if (!same)
        printf("got \"%s\", expected \"%s\"\n", text ? text : "(null)", expected);
    ds_Free(text);
    return same;
}

int main(int argc, char** argv)
{
    const char* area = "plain host";
    if (argc < 2) {
        fprintf(stderr, "usage: qelvix_plain_host FOLDER\n");
        return 2;
    }
    ds_SetOwner("0wner-Plain", "other");
    ds_SetPath(argv[1], "Vantor.Irf", argv[1]);

    /* Set-up and user management need no window. */
    CHECK(ds_CreSec() == 0);
    CHECK(ds_InsertFirstUser(area, "Bea", "Boss", "BOSS", 0) == 0);
    const int app = ds_VerifyLogin(area, "boss", "BOSS", 0);
    CHECK(app != 0);
    CHECK(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Olly", "Other", "OLLY") == 0);
    CHECK(ds_CountUsers(area) == 2);
    CHECK(takeEquals(ds_Users(), "Bea\tBoss\tBOSS\t0\nOlly\tOther\tOLLY\t0\n"));

    /* The login window is wanted: no login. */
    CHECK(ds_LoginText(area, "BOSS", "BOSS", 0) == 0);
    CHECK(ds_login(area) == 0);
    CHECK(ds_CurrentLevel(app) == DS_LEVEL_NO_ACCESS);

    /* An area without users asks two questions; nobody can answer them, so nobody gets in. */
    CHECK(ds_LoginText("other area", "", "", 0) == 0);

    /* A login from the arguments needs no window. */
    CHECK(ds_LoginText(area, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS) == app);
    CHECK(takeEquals(ds_CurrentName(app), "Bea Boss"));
    CHECK(ds_CurrentLevel(app) == DS_LEVEL_SUPERVISOR);
    CHECK(ds_Allowed(app, 0, "Truck List") == DS_ALL_ACCESS);

    /* Each window call returns at once, its failure result where it has one. */
    ds_changepassword(app);
    CHECK(ds_VerifyLogin(area, "BOSS", "BOSS", 0) == app);
    CHECK(ds_ChangeLogin(app) == 1);
    CHECK(ds_ChangeLoginEx(app, "OLLY", "wrong", 0) == 1);
    CHECK(takeEquals(ds_CurrentLogin(app), "BOSS"));
    ds_LockScreen(app);
    ds_SetAccess(app, "Truck List", "Access|Change|View");
    ds_operatorbrowse(app);
    ds_SetDefaultFont(NULL, DS_OMITTED, DS_OMITTED, DS_OMITTED);
    ds_VantorMessage("a note from the host");

    /* Changes that need no window still work, and refusals are written out. */
    CHECK(ds_ChangeLoginEx(app, "olly", "OLLY", 0) == 0);
    CHECK(takeEquals(ds_CurrentLogin(app), "OLLY"));
    CHECK(ds_CurrentLevel(app) == DS_LEVEL_OPERATOR);
    ds_operatorbrowse(app); /* an Operator is told "AccessRestricted" */
    CHECK(ds_ChangePasswordEx(app, "wrong", "movers1", "movers1", 0) == 1);
    CHECK(ds_ChangePasswordEx(app, "OLLY", "movers1", "movers1", 1) == 0);
    CHECK(ds_VerifyLogin(area, "OLLY", "movers1", 0) == app);
    ds_SetAccessEx(app, ds_CurrentOperatorNumber(app), "Truck List", 5);
    CHECK(ds_Allowed(app, 0, "Truck List") == 5);

    /* Scrambling twice gives back the text padded with spaces to 256 bytes. */
    char* scrambled = ds_Crypt("abc");
    CHECK(scrambled != NULL && strlen(scrambled) == 256);
    char* back = ds_Crypt(scrambled);
    CHECK(back != NULL && strlen(back) == 256 && strncmp(back, "abc", 3) == 0 &&
          strspn(back + 3, " ") == 253);
    ds_Free(back);
    ds_Free(scrambled);

    CHECK(ds_Logout(app) == 0);
    CHECK(ds_Logout(app) == 1);
    /* A host may end without closing the tables; the library closes them on its way out. */
    if (argc < 3 || strcmp(argv[2], "--leave-open") != 0)
        ds_CloseTables();

    printf("plain host: %d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
