#pragma once
// The diary's managers on a fresh data folder with the security library set up as the program
// does it, answered by the scripted presenter; helpers to script the login.
#include "../appdata/DiaryFixture.h"
#include "diary/BrowseDIARY.h"
#include "platform/MachineSettings.h"
#include "platform/Shell.h"
#include "qelvix.h"
#include "qelvix_host.h"
#include "startup/Globals.h"
#include "startup/SecuritySetup.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace hal::test {

inline int g_securityExit = -1;
inline void recordSecurityExit(int code) { g_securityExit = code; }

class SessionTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        qelvix_Reset();
        qelvix_SetExitHook(&recordSecurityExit);
        qelvix_SetCommandLine("");
        g_securityExit = -1;
        app::setUpSecurity();
        app::globals() = app::Globals{};
        platform::Launcher fake;
        fake.start = [this](const QString& program, const QStringList& args, const QString&) {
            started << (program + (args.isEmpty() ? QString() : QStringLiteral(" ") + args.join(' ')));
            return true;
        };
        fake.open = [](const QString&) { return true; };
        fake.beep = [] {};
        platform::setLauncher(fake);
    }
    void TearDown() override
    {
        EXPECT_EQ(g_securityExit, -1);
        platform::resetLauncher();
        ds_CloseTables();
        qelvix_Reset();
        qelvix_SetPresenter(nullptr);
        qelvix_SetExitHook(nullptr);
        app::installLoginHandle(0);
        DiaryTest::TearDown();
    }

    // A security file whose first user (a Supervisor) is BOSS with the password BOSS.
    void createSupervisor()
    {
        ASSERT_EQ(ds_CreSec(), 0);
        ASSERT_EQ(ds_InsertFirstUser(app::kLoginApplication, "Bea", "Boss", "BOSS", 0), 0);
    }
    // An operator without any access rows, password = login.
    void addOperator(const char* login)
    {
        const int appNo = ds_VerifyLogin(app::kLoginApplication, "BOSS", "BOSS", 0);
        ASSERT_NE(appNo, 0);
        ASSERT_EQ(ds_InsertUser(appNo, 0, 0, DS_LEVEL_OPERATOR, "Olly", "Operator", login), 0);
    }
    // A first start without security tables: asked whether to add a user, who is then entered
    // as Fay First (login FAY).
    void expectFirstUser()
    {
        script->expectMessage(QStringLiteral("Security"), ButtonYes);  // no users yet: add one?
        script->expectDialog(QStringLiteral("UpdateUsers"), [](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("firstName"))->setText(QStringLiteral("Fay"));
            d.findChild<QLineEdit*>(QStringLiteral("surname"))->setText(QStringLiteral("First"));
            d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(QStringLiteral("FAY"));
            d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
            return d.result();
        });
    }
    // The next login window is answered with `login` / `password` and OK.
    void expectLogin(const QString& login, const QString& password)
    {
        script->expectDialog(QStringLiteral("User Login"), [login, password](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(login);
            d.findChild<QLineEdit*>(QStringLiteral("password"))->setText(password);
            d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
            return d.result();
        });
    }
    void expectCancelledLogin()
    {
        script->expectDialog(QStringLiteral("User Login"), [](QDialog& d) {
            d.reject();
            return d.result();
        });
    }
    static QString setting(const char* name) { return platform::MachineSettings::read(QString::fromLatin1(name)); }

    QStringList started;
};

// A session whose main window, when a test opened one, is closed the way a person leaves:
// yes to the exit question, no to the backup.
class MainWindowTest : public SessionTest {
protected:
    void TearDown() override
    {
        if (window && window->built() && window->isVisible()) {
            script->expectMessage(QString(), ButtonYes);  // exit?
            script->expectMessage(QStringLiteral("Backup"), ButtonNo);
            window->close();
        }
        window.reset();
        SessionTest::TearDown();
    }
    std::unique_ptr<app::BrowseDIARY> window;
};

}  // namespace hal::test
