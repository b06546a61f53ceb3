// Every window of the library, opened the way a host opens it, shows its captions without a
// stray '&': an ampersand in a caption is a mnemonic only on a label that has a buddy.
#include "SecurityFixture.h"
#include "store/DayNumbers.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace hal;
using namespace hal::test;

namespace {

const char* App = "hallorant | BrowseDIARY";

// The text a label draws: with a buddy "&x" is an underlined x and "&&" one ampersand; without
// one, and in rich text, every ampersand is drawn as it stands.
QString shownText(const QLabel& label)
{
    const QString text = label.text();
    const bool rich =
        label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!label.buddy() || rich)
        return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// The visible labels of a window that show an ampersand, as "window: text".
QStringList strayAmpersands(QDialog& window)
{
    QStringList found;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&window) && shownText(*label).contains(QLatin1Char('&')))
            found << window.objectName() + QStringLiteral(": ") + label->text();
    }
    return found;
}

}  // namespace

TEST(WindowCaptions, ShownTextFollowsTheBuddyRule)
{
    QLineEdit entry;
    const struct {
        const char* text;
        bool buddy;
        const char* shown;
    } cases[] = {
        {"&Login ", false, "&Login "},
        {"&Login ", true, "Login "},
        {"Fish && Chips", true, "Fish & Chips"},
        {"Le&vel", true, "Level"},
        {"<b>&Level</b>", true, "<b>&Level</b>"},
    };
    for (const auto& c : cases) {
        QLabel label(QString::fromUtf8(c.text));
        if (c.buddy)
            label.setBuddy(&entry);
        EXPECT_EQ(shownText(label), QString::fromUtf8(c.shown)) << c.text;
    }
}

TEST_F(SecurityTest, NoWindowShowsAnAmpersandInItsCaptions)
{
    QStringList stray;
    // Looks at the window, then leaves it as Cancel would.
    const auto look = [&stray](QDialog& d) {
        stray << strayAmpersands(d);
        return int(QDialog::Rejected);
    };

    // A new security file: the first-user form, then the login window.
    ASSERT_EQ(ds_CreSec(), 0);
    presenter->expectMessage(QStringLiteral("Security"), ButtonYes);  // NoUsersExistAdd
    presenter->expectDialog(QStringLiteral("UpdateUsers"), [&stray](QDialog& d) {
        stray << strayAmpersands(d);
        d.findChild<QLineEdit*>(QStringLiteral("firstName"))->setText(QStringLiteral("Bea"));
        d.findChild<QLineEdit*>(QStringLiteral("surname"))->setText(QStringLiteral("Boss"));
        d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(QStringLiteral("BOSS"));
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return d.result();
    });
    presenter->expectDialog(QStringLiteral("User Login"), [&stray](QDialog& d) {
        stray << strayAmpersands(d);
        d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(QStringLiteral("BOSS"));
        d.findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("BOSS"));
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return d.result();
    });
    const int app = ds_LoginText(App, "", "", 0);
    ASSERT_NE(app, 0);
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Olly", "Other", "OLLY"), 0);

    // The windows of the logged-in operator.
    presenter->expectDialog(QStringLiteral("Change User Password"), look);
    ds_changepassword(app);
    presenter->expectDialog(QStringLiteral("Change User Login"), look);
    EXPECT_EQ(ds_ChangeLogin(app), 1);
    presenter->expectDialog(QStringLiteral("User Screen Lock"), look);
    ds_LockScreen(app);
    ASSERT_TRUE(editOperator(QStringLiteral("BOSS"), [](store::Record& rec) {
        rec.setNum(security::OpeLastPasswordChange, store::today() - 40);
    }));
    presenter->expectDialog(QStringLiteral("Password Change Required"), look);
    EXPECT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS | DS_LOGIN_PASSWORD_AGE), app);

    // The Supervisor's windows, each list with its form.
    presenter->expectDialog(QStringLiteral("Set User Access"), look);
    ds_SetAccess(app, "Truck List", "Access|Change|View");
    const auto openFrom = [&stray](const char* button) {
        return [&stray, button](QDialog& d) {
            stray << strayAmpersands(d);
            QTableWidget* list = d.findChild<QTableWidget*>(QStringLiteral("list"));
            if (list->rowCount() > 0)
                list->setCurrentCell(list->rowCount() - 1, 0);
            d.findChild<QPushButton*>(QLatin1String(button))->click();
            return int(QDialog::Rejected);
        };
    };
    presenter->expectDialog(QStringLiteral("Browse Users"), openFrom("change"));
    presenter->expectDialog(QStringLiteral("UpdateUsers"), look);
    ds_operatorbrowse(app);
    presenter->expectDialog(QStringLiteral("Browse Users"), openFrom("groups"));
    presenter->expectDialog(QStringLiteral("Browse User Groups"), openFrom("insert"));
    presenter->expectDialog(QStringLiteral("UpdateUserGroups"), look);
    ds_operatorbrowse(app);

    // An area nobody has access to yet offers the picker.
    presenter->expectMessage(QStringLiteral("Security"), ButtonYes);  // NoUsersExistGrant
    presenter->expectDialog(QStringLiteral("List of Users"), look);
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);  // AccessDenied
    EXPECT_EQ(ds_LoginText("other area", "", "", 0), 0);

    EXPECT_TRUE(presenter->scriptDone());
    EXPECT_EQ(stray.join(QLatin1Char('\n')).toStdString(), "");
}
