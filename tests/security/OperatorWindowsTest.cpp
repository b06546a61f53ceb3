// The windows that act on the logged-in operator: change password, change login, the screen
// lock and the forced change after 30 days; and the PIN that ties a security file to its host.
#include "SecurityFixture.h"
#include "store/DayNumbers.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <thread>

using namespace hal;
using namespace hal::test;

namespace {

const char* App = "hallorant | BrowseDIARY";

QLineEdit* entryOf(QDialog& d, const char* name) { return d.findChild<QLineEdit*>(QLatin1String(name)); }
// Both helpers look widgets up by object name, so the windows must use those names.
QPushButton* buttonOf(QDialog& d, const char* name) { return d.findChild<QPushButton*>(QLatin1String(name)); }

// Types into an entry and accepts it with Enter, as the operator does.
void typeAndEnter(QLineEdit* e, const QString& text)
{
    // Pressing Return is what moves the change-password window on to its next step.
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

// Searches every top-level widget by object name and returns nullptr when none matches, so the
// cover can be checked after it has gone.
QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

}  // namespace

TEST_F(SecurityTest, ChangePasswordWindowOpensEachStepOnlyAfterTheOneBefore)
{
    const int app = createWithSupervisor();
    // Each case: old, new, again as typed; the message expected (empty: none); whether OK ends
    // enabled; whether pressing it stores the new password.
    const struct {
        const char* old;
        const char* fresh;
        const char* again;
        const char* message;
        bool okEnabled;
        bool stored;
    } cases[] = {
        {"boss", nullptr, nullptr, "Incorrect Old Password", false, false},
        {"BOSS", "BOSS", nullptr, "cannot be the same", false, false},
        {"BOSS", "movers1", "movers2", "New passwords must match.", false, false},
        {"BOSS", "movers1", "movers1", "", true, true},
    };
    for (const auto& c : cases) {
        // Each row is labelled by its new password, or by the old one when no new password is
        // typed.
        SCOPED_TRACE(c.fresh ? c.fresh : c.old);
        // Logging in before each row gives ds_changepassword a current operator. Only the last row
        // changes the password, so BOSS still works for the rows before it.
        ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);
        presenter->expectDialog(QStringLiteral("Change User Password"), [&c](QDialog& d) {
            QLineEdit* old = entryOf(d, "oldPassword");
            QLineEdit* fresh = entryOf(d, "newPassword");
            QLineEdit* again = entryOf(d, "newPasswordAgain");
            QPushButton* ok = buttonOf(d, "ok");
            // When the window opens, only the old-password entry can be used.
            EXPECT_TRUE(old->isEnabled());
            EXPECT_FALSE(fresh->isEnabled());
            EXPECT_FALSE(again->isEnabled());
            EXPECT_FALSE(ok->isEnabled());
            // The right old password disables its entry and opens the next one. A wrong one leaves
            // the first step as it was.
            typeAndEnter(old, QLatin1String(c.old));
            if (c.fresh) {
                EXPECT_FALSE(old->isEnabled());
                EXPECT_TRUE(fresh->isEnabled());
                typeAndEnter(fresh, QLatin1String(c.fresh));
            } else {
                EXPECT_TRUE(old->isEnabled());
                EXPECT_FALSE(fresh->isEnabled());
            }
            if (c.again) {
                typeAndEnter(again, QLatin1String(c.again));
                // When the two new passwords differ, both entries are cleared so that both are
                // typed again.
                if (!c.okEnabled) {
                    EXPECT_EQ(fresh->text(), QString());
                    EXPECT_EQ(again->text(), QString());
                }
            } else if (c.fresh && *c.message) {
                EXPECT_EQ(fresh->text(), QString());
            }
            EXPECT_EQ(ok->isEnabled(), c.okEnabled);
            // OK is pressed if enabled and Cancel otherwise, so every row ends the window and the
            // call returns.
            if (ok->isEnabled())
                ok->click();
            else
                buttonOf(d, "cancel")->click();
            return d.result();
        });
        // The box is queued before the call because the window runs inside it.
        if (*c.message)
            presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
        const size_t before = presenter->shown().size();
        ds_changepassword(app);
        if (*c.message) {
            ASSERT_EQ(presenter->shown().size(), before + 1);
            EXPECT_TRUE(presenter->shown().back().message.text.contains(QLatin1String(c.message)))
                << presenter->shown().back().message.text.toStdString();
        }
        // Only the last row stores movers1.
        EXPECT_EQ(ds_VerifyLogin(App, "BOSS", "movers1", 0) == app, c.stored);
    }
    EXPECT_EQ(ds_CurrentLastPasswordChange(app), store::today());
}

TEST_F(SecurityTest, ChangePasswordWindowRefusesAWeakPasswordAndStaysOpen)
{
    const int app = createWithSupervisor();
    // DS_LOGIN_STRONG makes the window apply the strength rule.
    ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS | DS_LOGIN_STRONG), app);
    presenter->expectDialog(QStringLiteral("Change User Password"), [](QDialog& d) {
        typeAndEnter(entryOf(d, "oldPassword"), QStringLiteral("BOSS"));
        typeAndEnter(entryOf(d, "newPassword"), QStringLiteral("abcde1234"));
        typeAndEnter(entryOf(d, "newPasswordAgain"), QStringLiteral("abcde1234"));
        // abcde1234 has five letters and four digits, so OK is refused. The window stays open and
        // focus returns to the new entry; the test also accepts having no active window.
        buttonOf(d, "ok")->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(entryOf(d, "newPassword")->hasFocus() || !QApplication::activeWindow());
        // Typed without Enter, because the later steps are already open.
        entryOf(d, "newPassword")->setText(QStringLiteral("abcdef123"));
        entryOf(d, "newPasswordAgain")->setText(QStringLiteral("abcdef123"));
        buttonOf(d, "ok")->click();
        return d.result();
    });
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    ds_changepassword(app);
    // The only box shown is the strength refusal; the accepted change shows none.
    EXPECT_EQ(presenter->shown().back().message.text, QStringLiteral("Password must contain 6 Alpha and 3 Numeric characters"));
    EXPECT_EQ(ds_VerifyLogin(App, "BOSS", "abcdef123", 0), app);
}

TEST_F(SecurityTest, ChangeLoginWindowCannotBeClosedUntilSomeoneLogsIn)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Olly", "Other", "OLLY"), 0);
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_NO_ACCESS, "Nora", "None", "NORA"), 0);
    ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);

    // Both given and right: no window.
    EXPECT_EQ(ds_ChangeLoginEx(app, "olly", "OLLY", 0), 0);
    EXPECT_EQ(take(ds_CurrentLogin(app)), QStringLiteral("OLLY"));
    EXPECT_EQ(ds_CurrentLevel(app), DS_LEVEL_OPERATOR);
    // Wrong and silent: no window, nothing changed.
    EXPECT_EQ(ds_ChangeLoginEx(app, "BOSS", "wrong", 1), 1);
    EXPECT_EQ(take(ds_CurrentLogin(app)), QStringLiteral("OLLY"));

    // Wrong and not silent: the window, which neither Esc nor closing ends.
    presenter->expectDialog(QStringLiteral("Change User Login"), [](QDialog& d) {
        // The window has no cancel button, and Esc, close and reject below all leave it open.
        EXPECT_EQ(buttonOf(d, "cancel"), nullptr);
        QTest::keyClick(&d, Qt::Key_Escape);
        d.close();
        d.reject();
        EXPECT_TRUE(d.isVisible());
        const struct {
            const char* login;
            const char* password;
        } refused[] = {{"BOSS", "boss"}, {"NORA", "NORA"}, {"nobody", "x"}};
        for (const auto& r : refused) {
            entryOf(d, "login")->setText(QLatin1String(r.login));
            entryOf(d, "password")->setText(QLatin1String(r.password));
            buttonOf(d, "ok")->click();
            EXPECT_TRUE(d.isVisible()) << r.login;
            EXPECT_EQ(entryOf(d, "login")->text(), QString());
            EXPECT_EQ(entryOf(d, "password")->text(), QString());
        }
        entryOf(d, "login")->setText(QStringLiteral("boss"));
        entryOf(d, "password")->setText(QStringLiteral("BOSS"));
        buttonOf(d, "ok")->click();
        return d.result();
    });
    for (int i = 0; i < 3; ++i)
        presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    // The arguments are wrong, but the window ends with a good login, so the call returns 0.
    EXPECT_EQ(ds_ChangeLoginEx(app, "BOSS", "wrong", 0), 0);
    const auto& shown = presenter->shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].message.text, QStringLiteral("Invalid Login"));
    // Nora's refusal is a different box, whose text mentions "restricted".
    EXPECT_TRUE(shown[1].message.text.contains(QStringLiteral("restricted")));
    EXPECT_EQ(shown[2].message.text, QStringLiteral("Invalid Login"));
    EXPECT_EQ(take(ds_CurrentLogin(app)), QStringLiteral("BOSS"));
    // The successful login in the window brings back the supervisor's level.
    EXPECT_EQ(ds_CurrentLevel(app), DS_LEVEL_SUPERVISOR);
}

TEST_F(SecurityTest, LockScreenCoversTheScreenUntilThePasswordIsTyped)
{
    const struct {
        int options;
        const char* wrong;
        const char* right;
    } cases[] = {
        {0, "boss", "BOSS"},                  // letter case counts
        {DS_LOGIN_CASELESS, "BOS", "boss"},  // unless the operator logged in without it
    };
    const int app = createWithSupervisor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS | c.options), app);
        presenter->expectDialog(QStringLiteral("User Screen Lock"), [&c](QDialog& d) {
            // The cover is a separate black top-level widget the size of the primary screen.
            QWidget* cover = topLevel(QStringLiteral("Locked"));
            EXPECT_NE(cover, nullptr);
            if (cover) {
                EXPECT_TRUE(cover->isVisible());
                EXPECT_EQ(cover->geometry(), QGuiApplication::primaryScreen()->geometry());
                EXPECT_EQ(cover->palette().color(QPalette::Window), QColor(Qt::black));
            }
            QLineEdit* current = entryOf(d, "currentLogin");
            EXPECT_EQ(current->text(), QStringLiteral("BOSS"));
            EXPECT_TRUE(current->isReadOnly());

            // The window wanders on its timer, within its bounds.
            auto* timer = d.findChild<QTimer*>(QStringLiteral("wander"));
            EXPECT_NE(timer, nullptr);
            // Sending timer events straight to the timer moves the window 30 times without
            // waiting. After each move its position must stay within x 1 to 185 and y 1 to 140.
            for (int i = 0; timer && i < 30; ++i) {
                QTimerEvent tick(timer->timerId());
                QCoreApplication::sendEvent(timer, &tick);
                EXPECT_GE(d.x(), 1);
                EXPECT_LE(d.x(), 185);
                EXPECT_GE(d.y(), 1);
                EXPECT_LE(d.y(), 140);
            }

            // Escape, Alt+F4, close and the endTask button all leave the lock open.
            QTest::keyClick(&d, Qt::Key_Escape);
            QTest::keyClick(&d, Qt::Key_F4, Qt::AltModifier);
            d.close();
            buttonOf(d, "endTask")->click();
            EXPECT_TRUE(d.isVisible());
            // A wrong password clears the entry and brings the single Invalid Password box checked
            // after the call.
            entryOf(d, "password")->setText(QLatin1String(c.wrong));
            buttonOf(d, "ok")->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(entryOf(d, "password")->text(), QString());
            entryOf(d, "password")->setText(QLatin1String(c.right));
            buttonOf(d, "ok")->click();
            return d.result();
        });
        presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
        ds_LockScreen(app);
        EXPECT_EQ(presenter->shown().back().message.text, QStringLiteral("Invalid Password"));
        QWidget* cover = topLevel(QStringLiteral("Locked"));
        // After the right password the cover is gone or hidden.
        EXPECT_TRUE(!cover || !cover->isVisible());
    }
}

TEST_F(SecurityTest, PasswordOlderThanThirtyDaysMustBeChangedWithOption2048)
{
    const int app = createWithSupervisor();
    const int today = store::today();
    // Each row moves the last change the given number of days back. A change is forced only above
    // 30 days and only with DS_LOGIN_PASSWORD_AGE, so 30 days is not forced, and 31 days is forced
    // only with the option.
    const struct {
        int daysAgo;
        int options;
        bool forced;
    } cases[] = {
        {30, DS_LOGIN_PASSWORD_AGE, false},
        {31, 0, false},
        {31, DS_LOGIN_PASSWORD_AGE, true},
        {400, DS_LOGIN_PASSWORD_AGE | DS_LOGIN_CASELESS, true},
    };
    // password follows the stored password across rows, because each forced row changes it.
    QString password = QStringLiteral("BOSS");
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        // The supervisor's record is edited directly to move the last change day back before each
        // login.
        ASSERT_TRUE(editOperator(QStringLiteral("BOSS"),
                                 [&](store::Record& rec) { rec.setNum(security::OpeLastPasswordChange, today - c.daysAgo); }));
        // round runs from 1 to 4, so the fourth row, which is forced, leaves moved4 stored.
        const QString fresh = QStringLiteral("moved%1").arg(++round);
        if (c.forced) {
            presenter->expectDialog(QStringLiteral("Password Change Required"), [](QDialog& d) {
                QStringList texts;
                for (QLabel* l : d.findChildren<QLabel*>())
                    texts << l->text();
                EXPECT_TRUE(texts.contains(QStringLiteral("It has been 30 days (or more) since your last password change.")));
                EXPECT_TRUE(texts.contains(QStringLiteral("Click on OK to change your password.")));
                buttonOf(d, "ok")->click();
                return d.result();
            });
            // The change window comes after the notice inside the same login call, and the old
            // password given is the one the login used.
            presenter->expectDialog(QStringLiteral("Change User Password"), [&](QDialog& d) {
                typeAndEnter(entryOf(d, "oldPassword"), password);
                typeAndEnter(entryOf(d, "newPassword"), fresh);
                typeAndEnter(entryOf(d, "newPasswordAgain"), fresh);
                buttonOf(d, "ok")->click();
                return d.result();
            });
        }
        const QByteArray typed = password.toUtf8();
        // typed keeps the bytes alive for the duration of the call.
        EXPECT_EQ(ds_LoginText(App, "BOSS", typed.constData(), DS_LOGIN_AUTO_ARGUMENTS | c.options), app);
        // Every queued window must have been used.
        EXPECT_TRUE(presenter->scriptDone());
        if (c.forced) {
            password = fresh;
            // A forced change records today. Otherwise the day that was moved back stays.
            EXPECT_EQ(ds_CurrentLastPasswordChange(app), today);
        } else {
            EXPECT_EQ(ds_CurrentLastPasswordChange(app), today - c.daysAgo);
        }
    }
    EXPECT_EQ(ds_VerifyLogin(App, "BOSS", "moved4", 0), app);
}

TEST_F(SecurityTest, PinTiesTheSecurityFileToTheHost)
{
    const int app = createWithSupervisor();
    // The security file now holds a PIN for App.
    ds_SetPin(App, 4711);
    const struct {
        const char* application;  // of the PIN registered by the host; null: none
        int pin;
        int options;
        bool passes;
        // Each row gives the area the host registers a PIN for (null means none), the PIN, the
        // options, whether the login passes, and how many boxes appear. A host that registers no
        // PIN passes. A wrong PIN, or the right PIN under another area, fails with two boxes, and
        // DS_LOGIN_QUIET fails with none.
        int boxes;  // "InvalidPIN" then "Access Denied"
    } cases[] = {
        {nullptr, 0, 0, true, 0},
        {App, 4711, 0, true, 0},
        {App, 4712, 0, false, 2},
        {App, 4712, DS_LOGIN_QUIET, false, 0},
        {"other area", 4711, 0, false, 2},  // no PIN stored for that area
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pin);
        // Host state is reset for each row, so the owner and path are set again before any PIN is
        // registered.
        qelvix_Reset();
        ds_SetOwner("0wner-Test", "other");
        ds_SetPath("DATA", nullptr, nullptr);
        if (c.application)
            ds_UsePin(c.application, c.pin);
        for (int i = 0; i < c.boxes; ++i)
            presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
        const size_t before = presenter->shown().size();
        EXPECT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS | c.options), c.passes ? app : 0);
        ASSERT_EQ(presenter->shown().size(), before + size_t(c.boxes));
        if (c.boxes) {
            // The first box this row adds is the PIN message and the last is Access Denied.
            EXPECT_EQ(presenter->shown()[before].message.text, QStringLiteral("Invalid Security file : PIN missing."));
            EXPECT_EQ(presenter->shown().back().message.text, QStringLiteral("Access Denied"));
        }
    }
}

TEST_F(SecurityTest, WindowsAskedForFromAnotherThreadFailWithoutOpening)
{
    // Widgets belong to the GUI thread; asked for from any other, the calls fail with their
    // failure results and nothing opens (the scripted presenter expects no window).
    const int app = createWithSupervisor();
    // Logging in on this thread first gives the worker's calls an operator to act on.
    ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);
    // The worker shows a single box, the Access Denied from its refused login.
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);  // Access Denied
    // Both results start at -1, which neither call returns.
    int changeLogin = -1, login = -1;
    // The worker is joined at once. ds_ChangeLogin returns 1 and ds_LoginText returns 0 there.
    std::thread([&] {
        changeLogin = ds_ChangeLogin(app);
        ds_changepassword(app);
        ds_LockScreen(app);
        ds_operatorbrowse(app);
        login = ds_LoginText(App, "", "", 0);
        ds_CloseTables();
    }).join();
    EXPECT_EQ(changeLogin, 1);
    EXPECT_EQ(login, 0);
    EXPECT_EQ(presenter->shown().back().message.text, QStringLiteral("Access Denied"));
    // The session on the main thread is untouched, and its password still verifies.
    EXPECT_EQ(ds_VerifyLogin(App, "BOSS", "BOSS", 0), app);

    // An area without users: the host's presenter says yes to the picker and to a new user,
    // neither can open, and the login ends instead of asking again.
    presenter->expectMessage(QStringLiteral("Security"), ButtonYes);  // NoUsersExistGrant
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);   // Access Denied
    presenter->expectMessage(QStringLiteral("Security"), ButtonNo);   // NoUsersExistGrant
    presenter->expectMessage(QStringLiteral("Security"), ButtonYes);  // NoUsersExistAdd
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);   // Access Denied
    std::thread([&] {
        EXPECT_EQ(ds_LoginText("other area", "", "", 0), 0);
        EXPECT_EQ(ds_LoginText("other area", "", "", 0), 0);
        ds_CloseTables();
    }).join();
    EXPECT_TRUE(presenter->scriptDone());
    // Neither path added a user.
    EXPECT_EQ(ds_CountUsers("other area"), 0);
}
