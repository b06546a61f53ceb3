// A brand-new security file leads to the first user; two stations share one security file.
#include "SecurityFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

using namespace hal;
using namespace hal::test;

// Runs in a separate process as a second station. Argument 0 is the parent's application number.
// The child uses the same owner and DATA path, checks BOSS's login against that number and inserts
// Sid. It prints "done" only when both steps succeed, and flushes so the parent can see the line
// at once.
HAL_TEST_CHILD(securityStation)
{
    qelvix_Reset();
    // The exit hook records an exit instead of ending the child.
    qelvix_SetExitHook(&recordExit);
    ds_SetOwner("0wner-Test", "other");
    ds_SetPath("DATA", nullptr, nullptr);
    const int app = args.value(0).toInt();
    const bool sawBoss = ds_VerifyLogin(args.value(0).toUtf8().constData(), "boss", "BOSS", 0) == app;
    const int rc = ds_InsertUser(app, 1, 0, 2, "Sid", "Station", "SID");
    std::printf("%s\n", sawBoss && rc == 0 ? "done" : "failed");
    std::fflush(stdout);
    ds_CloseTables();
    return 0;
}

TEST_F(SecurityTest, FirstUserIsCreatedFromTheLoginAndBecomesSupervisor)
{
    ASSERT_EQ(ds_CreSec(), 0);
    // Answering Yes to the question about adding a user opens the user form.
    presenter->expectMessage(QStringLiteral("Security"), ButtonYes);  // NoUsersExistAdd
    presenter->expectDialog(QStringLiteral("UpdateUsers"), [](QDialog& d) {
        EXPECT_TRUE(d.windowTitle().startsWith(QStringLiteral("Update Users - ")));
        // The first user is the Supervisor whatever is chosen.
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("levelSupervisor"))->isChecked());
        EXPECT_FALSE(d.findChild<QRadioButton*>(QStringLiteral("levelOperator"))->isEnabled());
        d.findChild<QLineEdit*>(QStringLiteral("firstName"))->setText(QStringLiteral("Fay"));
        d.findChild<QLineEdit*>(QStringLiteral("surname"))->setText(QStringLiteral("First"));
        d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(QStringLiteral("FAY"));
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return d.result();
    });
    presenter->expectDialog(QStringLiteral("User Login"), [](QDialog& d) {
        // The lowercase "fay" is accepted because the login passes DS_LOGIN_CASELESS.
        d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(QStringLiteral("fay"));
        d.findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("FAY"));
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return d.result();
    });
    const int app = ds_LoginText("hallorant | BrowseDIARY", "", "", DS_LOGIN_CASELESS);
    ASSERT_NE(app, 0);
    EXPECT_EQ(ds_CurrentLevel(app), DS_LEVEL_SUPERVISOR);
    EXPECT_EQ(take(ds_CurrentName(app)), QStringLiteral("Fay First"));
    // The first message shown was the question about adding a new user.
    EXPECT_TRUE(presenter->shown()[0].message.text.contains(QStringLiteral("add a new user")));
}

TEST_F(SecurityTest, NoToBothQuestionsEndsWithoutAccessDenied)
{
    const int app = createWithSupervisor("other area");
    (void)app;
    // The area name differs from the login's, so two questions follow. Answering No to both makes
    // the login return 0, and no further message is shown.
    presenter->expectMessage(QStringLiteral("Security"), ButtonNo);  // NoUsersExistGrant
    presenter->expectMessage(QStringLiteral("Security"), ButtonNo);  // NoUsersExistAdd
    EXPECT_EQ(ds_LoginText("hallorant | BrowseDIARY", "", "", 0), 0);
    EXPECT_EQ(presenter->shown().size(), 2u);
}

TEST_F(SecurityTest, TwoStationsShareTheSecurityFile)
{
    const int app = createWithSupervisor();
    auto child = startChild(QStringLiteral("securityStation"), {QString::number(app)});
    // The parent waits for the child's "done" line before checking that the child's user is in the
    // shared file.
    ASSERT_TRUE(waitForLine(*child, QStringLiteral("done")));
    child->waitForFinished(20000);
    EXPECT_EQ(ds_VerifyLogin("hallorant | BrowseDIARY", "sid", "SID", 0), app);
    // The shared file now counts BOSS and the Sid added by the child.
    EXPECT_EQ(ds_CountUsers("hallorant | BrowseDIARY"), 2);
}
