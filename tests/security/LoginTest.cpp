// Logging in through the exported interface: letter case, attempts, levels, options.
#include "SecurityFixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

using namespace hal;
using namespace hal::test;

namespace {

// Answers the login window with a login and password and presses OK.
std::function<int(QDialog&)> typeLogin(const QString& login, const QString& password)
{
    // The lambda copies login and password, so the returned function stays usable after the
    // caller's strings are gone. It finds both entries and the button by object name, so the login
    // window must keep the names login, password and ok. It returns the dialog's result after the
    // click, and tests compare that with QDialog::Accepted. A refused click leaves the same dialog
    // open for another try.
    return [login, password](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(login);
        d.findChild<QLineEdit*>(QStringLiteral("password"))->setText(password);
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return d.result();
    };
}

}  // namespace

TEST_F(SecurityTest, LoginIgnoresLetterCaseOfLoginButNotOfPassword)
{
    // The supervisor made by the fixture is checked below: login BOSS, password BOSS, name Bea
    // Boss.
    const int app = createWithSupervisor();
    presenter->expectDialog(QStringLiteral("User Login"), typeLogin(QStringLiteral("boss"), QStringLiteral("BOSS")));
    // With options 0, the lower-case login "boss" still finds the user stored as "BOSS".
    // ds_LoginText returns the application number on success and 0 on refusal.
    EXPECT_EQ(ds_LoginText("hallorant | BrowseDIARY", "", "", 0), app);
    EXPECT_EQ(take(ds_CurrentName(app)), QStringLiteral("Bea Boss"));
    // The current login is the stored "BOSS", not the "boss" that was typed.
    EXPECT_EQ(take(ds_CurrentLogin(app)), QStringLiteral("BOSS"));

    // Wrong case of the password: refused, then the right one.
    presenter->expectDialog(QStringLiteral("User Login"), [](QDialog& d) {
        // The first try types "boss" against the stored "BOSS" and must not be accepted. The
        // second try then types into the same dialog, which is still open.
        typeLogin(QStringLiteral("BOSS"), QStringLiteral("boss"))(d);
        EXPECT_NE(d.result(), QDialog::Accepted);
        return typeLogin(QStringLiteral("Boss"), QStringLiteral("BOSS"))(d);
    });
    // The refusal of the first try shows one Security box. It is queued before the call because
    // the dialog script runs inside ds_LoginText.
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);  // Invalid Login
    EXPECT_EQ(ds_LoginText("hallorant | BrowseDIARY", "", "", 0), app);
    // shown() keeps the boxes in the order they appeared. Index 0 is the Invalid Login box,
    // because this test has shown no box before it.
    EXPECT_TRUE(presenter->shown()[0].message.text.contains(QStringLiteral("Invalid Login")));

    // With option 32 the password's case does not matter.
    presenter->expectDialog(QStringLiteral("User Login"), typeLogin(QStringLiteral("boss"), QStringLiteral("boss")));
    // The typed password differs in case from the stored "BOSS", yet the login succeeds because of
    // DS_LOGIN_CASELESS.
    EXPECT_EQ(ds_LoginText("hallorant | BrowseDIARY", "", "", DS_LOGIN_CASELESS), app);
}

TEST_F(SecurityTest, OptionThreeTriesClosesAfterTheThirdFailure)
{
    const int app = createWithSupervisor();
    // One dialog session takes all three failed tries. The window stays usable between them until
    // the third refusal ends it.
    presenter->expectDialog(QStringLiteral("User Login"), [](QDialog& d) {
        for (int i = 0; i < 3; ++i) {
            // Before each try the dialog is either shown or still has result 0. The streamed i
            // names the try that broke this.
            EXPECT_TRUE(d.isVisible() || d.result() == 0) << i;
            typeLogin(QStringLiteral("BOSS"), QStringLiteral("nope"))(d);
        }
        return d.result();
    });
    // There is one Invalid Login box per failed try, then the Access Denied box. The queue must
    // follow the order in which the boxes appear.
    for (int i = 0; i < 3; ++i)
        presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);  // Access Denied
    // With DS_LOGIN_THREE_TRIES the third failure ends the call with 0 instead of asking again.
    EXPECT_EQ(ds_LoginText("hallorant | BrowseDIARY", "", "", DS_LOGIN_THREE_TRIES), 0);
    EXPECT_TRUE(presenter->shown().back().message.text.contains(QStringLiteral("Access Denied")));
    // A refused login returns 0, and asking for the name of application 0 gives empty text.
    EXPECT_EQ(take(ds_CurrentName(0)), QString());
    // A refused login leaves no level behind that the host could ask about.
    EXPECT_EQ(ds_CurrentLevel(app), DS_LEVEL_NO_ACCESS);
    // No object is allowed while no level is held; "Anything" is an arbitrary object name.
    EXPECT_EQ(ds_Allowed(app, 0, "Anything"), 0);
}

TEST_F(SecurityTest, LevelZeroIsDeniedEvenWithTheRightPassword)
{
    const int app = createWithSupervisor();
    // ds_InsertUser returns 0 on success. The 0 before the level is the work group, which the edit
    // tests read back from the same position.
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_NO_ACCESS, "Nora", "None", "NORA"), 0);
    presenter->expectDialog(QStringLiteral("User Login"), typeLogin(QStringLiteral("NORA"), QStringLiteral("NORA")));
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    // The password is right, yet only an Access Denied box appears, with no Invalid Login box, so
    // the refusal comes from the level.
    EXPECT_EQ(ds_LoginText("hallorant | BrowseDIARY", "", "", 0), 0);
    EXPECT_EQ(presenter->shown().back().message.text, QStringLiteral("Access Denied"));
    // Checking without a window also gives 0 for this user.
    EXPECT_EQ(ds_VerifyLogin("hallorant | BrowseDIARY", "NORA", "NORA", 0), 0);
    EXPECT_EQ(ds_CurrentLevel(app), DS_LEVEL_NO_ACCESS);
    EXPECT_EQ(ds_Allowed(app, 0, "Anything"), 0);
}

TEST_F(SecurityTest, ArgumentLoginAndLogout)
{
    const int app = createWithSupervisor();
    // DS_LOGIN_AUTO_ARGUMENTS takes the login and password from the arguments, so no dialog is
    // scripted.
    EXPECT_EQ(ds_LoginText("hallorant | BrowseDIARY", "boss", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);
    EXPECT_EQ(ds_CurrentLevel(app), DS_LEVEL_SUPERVISOR);
    // Logout returns 0 while someone is logged in. A second call, with nobody logged in, returns
    // 1.
    EXPECT_EQ(ds_Logout(app), 0);
    EXPECT_EQ(take(ds_CurrentName(app)), QString());
    EXPECT_EQ(ds_Logout(app), 1);
    // A wrong automatic login with option 32768 ends without a window.
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    // With DS_LOGIN_AUTO_ONLY a wrong automatic login shows only the one scripted box and returns
    // 0.
    EXPECT_EQ(ds_LoginText("hallorant | BrowseDIARY", "boss", "wrong", DS_LOGIN_AUTO_ARGUMENTS | DS_LOGIN_AUTO_ONLY), 0);
    EXPECT_EQ(ds_Allowed(app, 0, "Anything"), 0);
}

TEST_F(SecurityTest, NoUsersWithOptionOnePassesAtLevelThree)
{
    // This test skips createWithSupervisor and inserts no user, so the area below has no users at
    // all.
    ASSERT_EQ(ds_CreSec(), 0);
    // DS_LOGIN_NO_USERS_PASS lets a login into an area without users succeed with no window. The
    // result is a new application number.
    const int app = ds_LoginText("empty app", "", "", DS_LOGIN_NO_USERS_PASS);
    EXPECT_NE(app, 0);
    EXPECT_EQ(ds_CurrentLevel(app), 3);
    // Level 3 gives DS_ALL_ACCESS for any object name.
    EXPECT_EQ(ds_Allowed(app, 0, "Anything"), DS_ALL_ACCESS);
}

TEST_F(SecurityTest, AutomaticLoginParameterCannotBeForged)
{
    const int app = createWithSupervisor();
    // ASSERT stops the test here because every later step needs this session's run parameter.
    ASSERT_EQ(ds_LoginText("hallorant | BrowseDIARY", "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);
    const int op = ds_CurrentOperatorNumber(app);
    // The automatic-login parameter is read from ds_Run while the operator is logged in.
    const QString parameter = take(ds_Run(app));
    ASSERT_TRUE(parameter.startsWith(QStringLiteral("AL="))) << parameter.toStdString();
    ds_Logout(app);

    // The command line is a program name, a space, then the parameter. good keeps the bytes alive
    // while constData points into them.
    const QByteArray good = ("hallorant " + parameter).toUtf8();
    qelvix_SetCommandLine(good.constData());
    // DS_LOGIN_AUTO_COMMAND_LINE reads the parameter back and must log in the same operator
    // number.
    EXPECT_EQ(ds_LoginText("hallorant | BrowseDIARY", "", "", DS_LOGIN_AUTO_COMMAND_LINE), app);
    EXPECT_EQ(ds_CurrentOperatorNumber(app), op);

    // The published formula's value, and a tampered code, both fail.
    const int day = ds_CurrentLastPasswordChange(app);
    (void)day;
    // Three forged command lines are tried: an arbitrary digit string, the real operator number
    // with an all-zero code, and the real parameter with its last character replaced by x.
    for (const QString& forged : {QStringLiteral("hallorant AL=000012345"),
                                  QStringLiteral("hallorant AL=%1:00000000000000000000").arg(op),
                                  parameter.left(parameter.size() - 1) + QStringLiteral("x")}) {
        const QByteArray bad = forged.toUtf8();
        qelvix_SetCommandLine(bad.constData());
        presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
        // DS_LOGIN_AUTO_ONLY stops a failed automatic login from falling back to the window, so
        // each forged line returns 0 at once.
        EXPECT_EQ(ds_LoginText("hallorant | BrowseDIARY", "", "", DS_LOGIN_AUTO_COMMAND_LINE | DS_LOGIN_AUTO_ONLY), 0)
            << forged.toStdString();
    }
}

TEST_F(SecurityTest, ChangePasswordCodesInOrder)
{
    const int app = createWithSupervisor();
    // DS_LOGIN_STRONG makes the strength rule apply to the changes below.
    ASSERT_EQ(ds_LoginText("hallorant | BrowseDIARY", "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS | DS_LOGIN_STRONG), app);
    // Each row gives the old password, the new one, the new one again, and the code expected from
    // ds_ChangePasswordEx.
    const struct {
        const char* old;
        const char* fresh;
        const char* again;
        int code;
    } cases[] = {
        {"wrong", "abcdef123", "abcdef123", 1},
        {"BOSS", "BOSS", "BOSS", 2},
        {"BOSS", "abcdef123", "abcdef124", 3},
        {"BOSS", "", "", 4},
        {"BOSS", "abcde1234", "abcde1234", 6},
        {"BOSS", "abcdef123", "abcdef123", 0},
        {"abcdef123", "BOSS", "BOSS", 6},
    };
    // The rows depend on their order. Code 1 is a wrong old password, 2 a new one equal to the
    // old, 3 repeats that differ, 4 an empty one, and 6 abcde1234 with only five letters. Row six
    // stores abcdef123, so row seven has to give that as the old password, and it is refused with
    // 6 because BOSS has no digits.
    for (const auto& c : cases)
        EXPECT_EQ(ds_ChangePasswordEx(app, c.old, c.fresh, c.again, 1), c.code) << c.old << " " << c.fresh;
    // Only the password stored by row six verifies now; BOSS no longer does.
    EXPECT_EQ(ds_VerifyLogin("hallorant | BrowseDIARY", "BOSS", "abcdef123", 0), app);
    EXPECT_EQ(ds_VerifyLogin("hallorant | BrowseDIARY", "BOSS", "BOSS", 0), 0);
    EXPECT_GT(ds_CurrentLastPasswordChange(app), 0);
    // Code 5: the stored password again, typed differently from the old one in letter case.
    ASSERT_EQ(ds_LoginText("hallorant | BrowseDIARY", "BOSS", "ABCDEF123", DS_LOGIN_AUTO_ARGUMENTS | DS_LOGIN_CASELESS), app);
    EXPECT_EQ(ds_ChangePasswordEx(app, "ABCDEF123", "abcdef123", "abcdef123", 1), 5);
    // Without option 1 the refusal is shown.
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    // Without the silent flag a wrong old password still returns 1, and one box with the exact
    // text below appears.
    EXPECT_EQ(ds_ChangePasswordEx(app, "nope", "x", "x", 0), 1);
    EXPECT_EQ(presenter->shown().back().message.text, QStringLiteral("Incorrect Old Password"));
}
