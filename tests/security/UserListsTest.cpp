// The management lists: "Browse Users" with its two orders and delete protections, "Browse
// User Groups" with the group form, and the picker "List of Users" of the first login.
#include "SecurityFixture.h"
#include "core/Scramble.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <algorithm>

using namespace hal;
using namespace hal::test;

namespace {

// Same application text as the fixture's default in createWithSupervisor, so a login through App
// returns the number that createWithSupervisor gave back.
const char* App = "hallorant | BrowseDIARY";

// Each lookup goes by Qt object name through findChild, which yields nullptr when the dialog has
// no such child; callers use the pointer at once, so each tested dialog must keep these object
// names.
QTableWidget* listOf(QDialog& d) { return d.findChild<QTableWidget*>(QStringLiteral("list")); }
QPushButton* buttonOf(QDialog& d, const char* name) { return d.findChild<QPushButton*>(QLatin1String(name)); }
QLineEdit* entryOf(QDialog& d, const char* name) { return d.findChild<QLineEdit*>(QLatin1String(name)); }

// The list's rows as texts, cells joined by "|".
QStringList rowsOf(QTableWidget* t)
{
    // A missing item becomes an empty cell, so every row text has the same number of "|"
    // separators. For example, cells "Bea Boss", "BOSS" and an absent item join to "Bea
    // Boss|BOSS|".
    QStringList rows;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Reads a header item for every column, so each column of a tested list needs one.
QStringList headingsOf(QTableWidget* t)
{
    QStringList h;
    for (int c = 0; c < t->columnCount(); ++c)
        h << t->horizontalHeaderItem(c)->text();
    return h;
}

// Makes the row whose first cell starts with `text` the current one; false when none does.
bool selectRow(QTableWidget* t, const QString& text)
{
    // Compares only the first column, by prefix: "Olly" matches "Olly Other". The first matching
    // row wins, and the false result lets a test check that a row is gone after a delete.
    for (int r = 0; r < t->rowCount(); ++r) {
        if (t->item(r, 0)->text().startsWith(text)) {
            t->setCurrentCell(r, 0);
            return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(SecurityTest, UserListsOpenOnlyForASupervisor)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Olly", "Other", "OLLY"), 0);
    // OLLY, an Operator and not a Supervisor, is the current login when the browse opens; the
    // refusal message is queued before the call, because the presenter answers only scripted
    // steps.
    ASSERT_EQ(ds_LoginText(App, "OLLY", "OLLY", DS_LOGIN_AUTO_ARGUMENTS), app);
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    ds_operatorbrowse(app);
    EXPECT_EQ(presenter->shown().back().message.text,
              QStringLiteral("Your access to this part of the program has been restricted."));
}

TEST_F(SecurityTest, BrowseUsersListsUsersOnlyByNameAndByStoredLogin)
{
    const int app = createWithSupervisor();
    // A user group of -1 with an empty surname and login makes a group rather than a user.
    ASSERT_EQ(ds_InsertUserEx(app, 0, 0, DS_LEVEL_OPERATOR, -1, "Packers", "", ""), 0);
    const int packers = numberOf(app, QStringLiteral("Packers"));
    ASSERT_EQ(ds_InsertUserEx(app, 1, 7, DS_LEVEL_OPERATOR, packers, "Pat", "Packer", "PAT"), 0);
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_INQUIRER, "Olly", "Other", "OLLY"), 0);
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Ann", "Zed", "ANN"), 0);
    // Group 999 is not an existing group, so the list shows "Unknown" for Ann, at level No Access.
    ASSERT_EQ(ds_ChangeUser(app, 0, DS_LEVEL_NO_ACCESS, 999, "Ann", "Zed", "ANN"), 0);  // a group that is gone
    // The browse needs a Supervisor as the current login (see the test above).
    ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);

    // Ordered by surname (Boss, Other, Packer, Zed); the Packers group appears in no row, since
    // this list shows users only.
    const QStringList byName{
        QStringLiteral("Bea Boss|BOSS|Supervisor|None|0"),
        QStringLiteral("Olly Other|OLLY|Inquirer|None|0"),
        QStringLiteral("Pat Packer|PAT|Operator|Packers|7"),
        QStringLiteral("Ann Zed|ANN|No Access|Unknown|0"),
    };
    // The expected login order is built from security::storedLogin of each login, not from the
    // plain texts, so the test holds whatever order the stored forms give.
    QStringList byLogin = byName;
    std::sort(byLogin.begin(), byLogin.end(), [](const QString& a, const QString& b) {
        return security::storedLogin(a.section(QLatin1Char('|'), 1, 1)) <
               security::storedLogin(b.section(QLatin1Char('|'), 1, 1));
    });
    // The lambda drives the dialog while ds_operatorbrowse shows it, then returns the dialog's
    // result as the presenter's answer.
    presenter->expectDialog(QStringLiteral("Browse Users"), [&](QDialog& d) {
        auto* tabs = d.findChild<QTabBar*>(QStringLiteral("tabs"));
        EXPECT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Order by Operator"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Order by Login Code"));
        EXPECT_EQ(headingsOf(listOf(d)), (QStringList{QStringLiteral("Operator"), QStringLiteral("Login Code"),
                                                      QStringLiteral("Level"), QStringLiteral("User Group"),
                                                      QStringLiteral("Work Group")}));
        EXPECT_EQ(rowsOf(listOf(d)), byName);
        // Changing the tab reorders the same rows; it does not change which rows appear.
        tabs->setCurrentIndex(1);
        EXPECT_EQ(rowsOf(listOf(d)), byLogin);
        EXPECT_NE(d.findChild<QWidget*>(QStringLiteral("logo")), nullptr);
        buttonOf(d, "close")->click();
        return d.result();
    });
    ds_operatorbrowse(app);
}

TEST_F(SecurityTest, BrowseUsersDeleteProtectsTheSuperUserAndTheLastSupervisor)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Olly", "Other", "OLLY"), 0);
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Sue", "Support", "SUE"), 0);
    // SUE becomes the super user, the case that the first delete must refuse.
    ds_SetSuperUser("SUE");
    ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);

    // Each case: the row deleted; what happens; whether the user is gone afterwards.
    enum Outcome { SuperUser, LastSupervisor, AskedNo, AskedYes };
    // Olly comes twice: the first answer No must leave him in place for the second, which answers
    // Yes and removes him, so the order of these cases matters.
    const struct {
        const char* row;
        const char* login;
        Outcome outcome;
    } cases[] = {
        {"Sue", "SUE", SuperUser},
        {"Bea", "BOSS", LastSupervisor},
        {"Olly", "OLLY", AskedNo},
        {"Olly", "OLLY", AskedYes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Capturing c by reference works because the scripted dialog runs inside ds_operatorbrowse
        // within this same loop pass.
        presenter->expectDialog(QStringLiteral("Browse Users"), [&c](QDialog& d) {
            EXPECT_TRUE(selectRow(listOf(d), QLatin1String(c.row)));
            buttonOf(d, "delete")->click();
            EXPECT_EQ(selectRow(listOf(d), QLatin1String(c.row)), c.outcome != AskedYes);
            buttonOf(d, "close")->click();
            return d.result();
        });
        // The protected deletes give one Security message and no form; the others open the
        // read-only form and then ask a Yes/No question.
        if (c.outcome == SuperUser || c.outcome == LastSupervisor) {
            presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
        } else {
            presenter->expectDialog(QStringLiteral("UpdateUsers"), [](QDialog& d) {
                // Nothing but OK and Cancel may be used on a delete.
                EXPECT_FALSE(entryOf(d, "firstName")->isEnabled());
                EXPECT_FALSE(entryOf(d, "login")->isEnabled());
                EXPECT_FALSE(d.findChild<QRadioButton*>(QStringLiteral("levelOperator"))->isEnabled());
                EXPECT_EQ(entryOf(d, "login")->text(), QStringLiteral("OLLY"));
                buttonOf(d, "ok")->click();
                return d.result();
            });
            presenter->expectMessage(QString(), c.outcome == AskedYes ? ButtonYes : ButtonNo);
        }
        // Each call must add exactly one entry to shown(); its last entry is the message checked
        // below.
        const size_t before = presenter->shown().size();
        ds_operatorbrowse(app);
        ASSERT_EQ(presenter->shown().size(), before + 1);
        const QString text = presenter->shown().back().message.text;
        switch (c.outcome) {
        case SuperUser: EXPECT_TRUE(text.startsWith(QStringLiteral("This is a super user"))); break;
        case LastSupervisor: EXPECT_TRUE(text.startsWith(QStringLiteral("You cannot delete the last supervisor"))); break;
        default: EXPECT_EQ(text, QStringLiteral("Do you want to delete the record ?"));
        }
        const QByteArray login(c.login);
        // BOSS and OLLY still have their logins as passwords, so ds_VerifyLogin returns app
        // exactly while the user still exists.
        EXPECT_EQ(ds_VerifyLogin(App, login.constData(), login.constData(), 0) == app, c.outcome != AskedYes);
    }
}

TEST_F(SecurityTest, BrowseUsersInsertsAUserIntoAGroupMadeFromTheGroupList)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUserEx(app, 0, 0, DS_LEVEL_OPERATOR, -1, "Packers", "", ""), 0);
    ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);

    // Dialogs are consumed in the order they open, nested ones included: the group list opens
    // inside this lambda and runs the three group forms and the delete question before "insert"
    // opens the user form.
    presenter->expectDialog(QStringLiteral("Browse Users"), [](QDialog& d) {
        buttonOf(d, "groups")->click();
        buttonOf(d, "insert")->click();
        EXPECT_TRUE(rowsOf(listOf(d)).contains(QStringLiteral("Dan Driver|DAN|Operator|Lorry Drivers|0")))
            << rowsOf(listOf(d)).join(QLatin1Char('\n')).toStdString();
        buttonOf(d, "close")->click();
        return d.result();
    });
    presenter->expectDialog(QStringLiteral("Browse User Groups"), [](QDialog& d) {
        EXPECT_EQ(headingsOf(listOf(d)), (QStringList{QStringLiteral("User Group"), QStringLiteral("Level")}));
        EXPECT_EQ(rowsOf(listOf(d)), QStringList{QStringLiteral("Packers|Operator")});
        buttonOf(d, "insert")->click();
        // The new group is added at No Access and sorts before Packers.
        EXPECT_EQ(rowsOf(listOf(d)), (QStringList{QStringLiteral("Drivers|No Access"), QStringLiteral("Packers|Operator")}));
        EXPECT_TRUE(selectRow(listOf(d), QStringLiteral("Drivers")));
        buttonOf(d, "change")->click();
        EXPECT_TRUE(selectRow(listOf(d), QStringLiteral("Packers")));
        buttonOf(d, "delete")->click();
        // Drivers has been renamed and raised to Operator by the second form, and Packers is
        // deleted after the third form and the Yes answer.
        EXPECT_EQ(rowsOf(listOf(d)), QStringList{QStringLiteral("Lorry Drivers|Operator")});
        buttonOf(d, "close")->click();
        return d.result();
    });
    // First group form, opened by "insert" in the group list.
    presenter->expectDialog(QStringLiteral("UpdateUserGroups"), [](QDialog& d) {
        EXPECT_TRUE(d.windowTitle().startsWith(QStringLiteral("Update Users - ")));
        // A group has a name and only the levels Operator and No Access.
        EXPECT_FALSE(entryOf(d, "surname")->isVisible());
        EXPECT_FALSE(entryOf(d, "login")->isVisible());
        EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("levelSupervisor")), nullptr);
        EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("levelInquirer")), nullptr);
        entryOf(d, "firstName")->setText(QStringLiteral("Drivers"));
        d.findChild<QRadioButton*>(QStringLiteral("levelNoAccess"))->click();
        // At No Access the default access choice is disabled; choosing Operator enables it again.
        EXPECT_FALSE(d.findChild<QComboBox*>(QStringLiteral("defaultAccess"))->isEnabled());
        d.findChild<QSpinBox*>(QStringLiteral("workGroup"))->setValue(3);
        buttonOf(d, "ok")->click();
        return d.result();
    });
    presenter->expectDialog(QStringLiteral("UpdateUserGroups"), [](QDialog& d) {
        EXPECT_EQ(entryOf(d, "firstName")->text(), QStringLiteral("Drivers"));
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("levelNoAccess"))->isChecked());
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("workGroup"))->value(), 3);
        entryOf(d, "firstName")->setText(QStringLiteral("Lorry Drivers"));
        d.findChild<QRadioButton*>(QStringLiteral("levelOperator"))->click();
        EXPECT_TRUE(d.findChild<QComboBox*>(QStringLiteral("defaultAccess"))->isEnabled());
        buttonOf(d, "ok")->click();
        return d.result();
    });
    // Third group form, shown read-only for the delete of Packers; OK leads to the confirmation
    // answered below.
    presenter->expectDialog(QStringLiteral("UpdateUserGroups"), [](QDialog& d) {
        buttonOf(d, "ok")->click();
        return d.result();
    });
    presenter->expectMessage(QString(), ButtonYes);  // Do you want to delete the record ?
    // The group choice lists "None" and then the existing groups, so Packers, already deleted, no
    // longer appears and index 1 is Lorry Drivers.
    presenter->expectDialog(QStringLiteral("UpdateUsers"), [](QDialog& d) {
        auto* groups = d.findChild<QComboBox*>(QStringLiteral("userGroup"));
        QStringList choices;
        for (int i = 0; i < groups->count(); ++i)
            choices << groups->itemText(i);
        EXPECT_EQ(choices, (QStringList{QStringLiteral("None"), QStringLiteral("Lorry Drivers")}));
        entryOf(d, "firstName")->setText(QStringLiteral("Dan"));
        entryOf(d, "surname")->setText(QStringLiteral("Driver"));
        entryOf(d, "login")->setText(QStringLiteral("DAN"));
        d.findChild<QRadioButton*>(QStringLiteral("levelOperator"))->click();
        groups->setCurrentIndex(1);
        buttonOf(d, "ok")->click();
        return d.result();
    });
    ds_operatorbrowse(app);

    // The group keeps "UGP" and its number as its login, its level and its work group.
    const int drivers = numberOf(app, QStringLiteral("Lorry Drivers"));
    ASSERT_GT(drivers, 0);
    // storedOperator returns a row numbered 0 when no record has this login, so matching the
    // number proves that the record exists.
    const security::OperatorRow group = storedOperator(QStringLiteral("UGP%1").arg(drivers));
    EXPECT_EQ(group.number, drivers);
    // -1 in userGroup marks a group, as with the -1 passed when creating one.
    EXPECT_EQ(group.userGroup, -1);
    EXPECT_EQ(ds_GetAccessEx(app, drivers, "LEVEL"), DS_LEVEL_OPERATOR);
    EXPECT_EQ(ds_GetWorkGroup(app, drivers), 3);
    // numberOf gives 0 when no name matches, which shows that Packers was deleted.
    EXPECT_EQ(numberOf(app, QStringLiteral("Packers")), 0);
    EXPECT_EQ(ds_GetAccessEx(app, numberOf(app, QStringLiteral("Dan")), "LEVEL"), DS_LEVEL_OPERATOR);
}

TEST_F(SecurityTest, FirstLoginOfAnAreaGrantsAnExistingUserOrAddsOne)
{
    // Users exist, but none in this area yet.
    const int other = createWithSupervisor("other area");
    // All users belong to "other area", so each new area below starts with no users of its own.
    ASSERT_EQ(ds_InsertUser(other, 1, 0, DS_LEVEL_OPERATOR, "Olly", "Other", "OLLY"), 0);
    ASSERT_EQ(ds_InsertUser(other, 1, 0, DS_LEVEL_OPERATOR, "Ann", "Zed", "ANN"), 0);

    enum Path { Pick, CancelPick, Add };
    const struct {
        Path path;
        const char* login;  // who logs in afterwards
    } cases[] = {{CancelPick, nullptr}, {Pick, "OLLY"}, {Add, "NEWT"}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.path));
        // Each round uses a fresh area, "area 1" to "area 3", so a grant made in one round never
        // changes the first-login path of the next.
        const QByteArray area = QStringLiteral("area %1").arg(++round).toUtf8();
        // Yes chooses to grant an existing user through the picker; No goes on to the question
        // about adding a new user.
        presenter->expectMessage(QStringLiteral("Security"), c.path == Add ? ButtonNo : ButtonYes);  // NoUsersExistGrant
        if (c.path == Add) {
            presenter->expectMessage(QStringLiteral("Security"), ButtonYes);  // NoUsersExistAdd
            presenter->expectDialog(QStringLiteral("UpdateUsers"), [](QDialog& d) {
                entryOf(d, "firstName")->setText(QStringLiteral("Newt"));
                entryOf(d, "surname")->setText(QStringLiteral("New"));
                entryOf(d, "login")->setText(QStringLiteral("NEWT"));
                buttonOf(d, "ok")->click();
                return d.result();
            });
        } else {
            presenter->expectDialog(QStringLiteral("List of Users"), [&c](QDialog& d) {
                EXPECT_EQ(headingsOf(listOf(d)), (QStringList{QStringLiteral("First Name"), QStringLiteral("Surname")}));
                // The picker lists every user from the other area, by surname: Boss, Other, Zed.
                EXPECT_EQ(rowsOf(listOf(d)), (QStringList{QStringLiteral("Bea|Boss"), QStringLiteral("Olly|Other"),
                                                                   QStringLiteral("Ann|Zed")}));
                if (c.path == CancelPick) {
                    buttonOf(d, "cancel")->click();
                } else {
                    EXPECT_TRUE(selectRow(listOf(d), QStringLiteral("Olly")));
                    buttonOf(d, "select")->click();
                }
                return d.result();
            });
        }
        // After a grant or an add the library asks for a login; each user's password is still
        // their login.
        if (c.login) {
            presenter->expectDialog(QStringLiteral("User Login"), [&c](QDialog& d) {
                entryOf(d, "login")->setText(QLatin1String(c.login));
                entryOf(d, "password")->setText(QLatin1String(c.login));
                buttonOf(d, "ok")->click();
                return d.result();
            });
        } else {
            // A cancelled pick ends in an access-denied message instead of a login dialog.
            presenter->expectMessage(QStringLiteral("Security"), ButtonOk);  // Access Denied
        }
        // Empty login and password texts with flags 0 leave the library to ask through its own
        // messages and dialogs.
        const int app = ds_LoginText(area.constData(), "", "", 0);
        // Every scripted step must have been used, in order.
        EXPECT_TRUE(presenter->scriptDone());
        if (!c.login) {
            EXPECT_EQ(app, 0);
            // Cancelling the picker leaves the area without any user.
            EXPECT_EQ(ds_CountUsers(area.constData()), 0);
            continue;
        }
        ASSERT_NE(app, 0);
        EXPECT_EQ(take(ds_CurrentLogin(app)), QLatin1String(c.login));
        // The granted or added user becomes the area's Supervisor and its only user.
        EXPECT_EQ(ds_CurrentLevel(app), DS_LEVEL_SUPERVISOR);
        EXPECT_EQ(ds_CountUsers(area.constData()), 1);
    }
}
