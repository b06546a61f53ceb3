// Access masks, rows created on first look-up, user management rules, audit rows, messages.
#include "core/State.h"
#include "core/Tables.h"
#include "SecurityFixture.h"
#include "platform/IniFile.h"
#include "store/Table.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <thread>

using namespace hal;
using namespace hal::test;

namespace {

// The application name that the login, count and verify calls receive in every test.
const char* App = "hallorant | BrowseDIARY";

// Audit rows as the library left them, read through a description of the same table.
std::vector<std::pair<int, QString>> auditRows()
{
    // The library's paths are pointed at the DATA folder before the log table is opened. The other
    // two paths are passed as null.
    const QString folder = QStringLiteral("DATA");
    security::setPaths(&folder, nullptr, nullptr);
    store::Table log(security::tableDef(security::Log));
    std::vector<std::pair<int, QString>> rows;
    // If the log cannot be opened, the result is empty, so a missing log reads as no audit rows.
    if (log.open(store::AccessRead | store::ShareDenyNone) != store::Ok)
        return rows;
    // Order 0 walks the rows by the table's first key.
    log.setOrder(0);
    while (log.next() == store::Ok)
        rows.emplace_back(int(log.rec().num(security::LogAction)), log.rec().text(security::LogDescription));
    return rows;
}

}  // namespace

// A supervisor gets DS_ALL_ACCESS for both options. A group member gets the mask set on its group.
// For other users, option 1 returns 0.
TEST_F(SecurityTest, AllowedForSupervisorsGroupsAndOptionOne)
{
    const int app = createWithSupervisor();
    // Packers is inserted first so that its number, fetched next, can be passed as Pat's group in
    // the following call.
    ASSERT_EQ(ds_InsertUserEx(app, 0, 0, 2, -1, "Packers", "", ""), 0);
    const int packers = numberOf(app, QStringLiteral("Packers"));
    ASSERT_GT(packers, 0);
    ASSERT_EQ(ds_InsertUserEx(app, 1, 0, 2, packers, "Pat", "Packer", "PAT"), 0);
    ASSERT_EQ(ds_InsertUser(app, 0, 0, 2, "Olly", "Own", "OLLY"), 0);
    // The mask 5 is stored against the group's number, not against Pat's.
    ds_SetAccessEx(app, packers, "Truck List", 5);

    // BOSS is the supervisor that createWithSupervisor made.
    ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);
    EXPECT_EQ(ds_Allowed(app, 0, "Truck List"), DS_ALL_ACCESS);
    EXPECT_EQ(ds_Allowed(app, 1, "Truck List"), DS_ALL_ACCESS);

    // A group member gets the group's rights, not its own "all access" default.
    ASSERT_EQ(ds_LoginText(App, "PAT", "PAT", DS_LOGIN_AUTO_ARGUMENTS), app);
    EXPECT_EQ(ds_Allowed(app, 0, "Truck List"), 5);
    // The group's name comes from the list the user form builds, and no form has been open.
    EXPECT_EQ(take(ds_CurrentUserGroup(app)), QStringLiteral("Unknown"));

    // Option 1 answers 0 for others and creates no row: a later look-up shows the default.
    ASSERT_EQ(ds_LoginText(App, "OLLY", "OLLY", DS_LOGIN_AUTO_ARGUMENTS), app);
    const int olly = ds_CurrentOperatorNumber(app);
    EXPECT_EQ(ds_Allowed(app, 1, "Driver List"), 0);
    // Olly's own entry is set directly. Look-ups with option 0 then return it, and an unseen name
    // returns 0.
    ds_SetAccessEx(app, olly, "Diary Window", 6);
    EXPECT_EQ(ds_Allowed(app, 0, "Diary Window"), 6);
    EXPECT_EQ(ds_Allowed(app, 0, "Never Seen"), 0);
}

TEST_F(SecurityTest, LookUpsLeaveRowsFromTheDefaultAccess)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 1, 4, 2, "Alma", "All", "ALMA"), 0);
    ASSERT_EQ(ds_InsertUser(app, 0, 0, 2, "Ned", "None", "NED"), 0);
    const int alma = numberOf(app, QStringLiteral("Alma"));
    const int ned = numberOf(app, QStringLiteral("Ned"));
    // The first look-up creates the row from the user's default. Alma, inserted with 1 first,
    // reads all access. Ned, inserted with 0, reads 0.
    EXPECT_EQ(ds_GetAccessEx(app, alma, "New Window"), DS_ALL_ACCESS);
    EXPECT_EQ(ds_GetAccessEx(app, ned, "New Window"), 0);
    // The "level" entry reads back the 2 given at insertion, and the work group reads back the 4.
    EXPECT_EQ(ds_GetAccessEx(app, alma, "level"), 2);
    EXPECT_EQ(ds_GetWorkGroup(app, alma), 4);
    EXPECT_EQ(ds_GetWorkGroup(app, ned), 0);
    // Later changes of the default do not touch rows that exist.
    ASSERT_EQ(ds_ChangeUser(app, 4, 2, 0, "Alma", "All", "alma"), 0);
    ds_SetAccessEx(app, alma, "LEVEL", 1);
    // Alma's "New Window" row already existed, so it keeps DS_ALL_ACCESS after her details change.
    EXPECT_EQ(ds_GetAccessEx(app, alma, "New Window"), DS_ALL_ACCESS);
    EXPECT_EQ(ds_CountUsers(App), 2);  // BOSS and NED; ALMA is an Inquirer now
    // ds_NumUsers counts all three users, while ds_CountUsers left Alma out.
    EXPECT_EQ(ds_NumUsers(App), 3);
}

TEST_F(SecurityTest, InsertAndDeleteRules)
{
    const int app = createWithSupervisor();
    // These return codes are fixed by the assertions. An empty first name gives 1, a first
    // argument of 2 gives 1, and a login equal to "BOSS" apart from case gives 3.
    EXPECT_EQ(ds_InsertUser(app, 1, 0, 2, "", "X", "X1"), 1);
    EXPECT_EQ(ds_InsertUser(app, 2, 0, 2, "A", "X", "X1"), 1);
    EXPECT_EQ(ds_InsertUser(app, 1, 0, 2, "Bob", "Twin", "boss"), 3);
    ASSERT_EQ(ds_InsertUser(app, 1, 0, 2, "Olga", "Other", "OLGA"), 0);
    // Once users exist, a first-user insertion is refused with 1.
    EXPECT_EQ(ds_InsertFirstUser(App, "Late", "Comer", "LATE", 0), 1);

    // The last Supervisor stays while others have access; the super user is marked.
    EXPECT_EQ(ds_DeleteUser(app, "nobody"), 1);
    // Deleting BOSS returns 2 while Olga still has access. After Olga's LEVEL entry is set to 0
    // and she is deleted, BOSS can go and the user list is empty.
    EXPECT_EQ(ds_DeleteUser(app, "BOSS"), 2);
    ds_SetAccessEx(app, numberOf(app, QStringLiteral("Olga")), "LEVEL", 0);
    EXPECT_EQ(ds_DeleteUser(app, "OLGA"), 0);
    EXPECT_EQ(ds_DeleteUser(app, "BOSS"), 0);
    EXPECT_EQ(take(ds_Users()), QString());
}

TEST_F(SecurityTest, SetAccessDoesNothingForOperators)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 1, 0, 2, "Olga", "Other", "OLGA"), 0);
    ASSERT_EQ(ds_LoginText(App, "OLGA", "OLGA", DS_LOGIN_AUTO_ARGUMENTS), app);
    // This call runs as the operator Olga. The test would fail if it opened a window, since none
    // is scripted.
    ds_SetAccess(app, "Truck List", "Access|Change|View");  // no window is scripted: none may open
    // Messages are scripted before the call that shows them.
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    ds_operatorbrowse(app);
    EXPECT_EQ(presenter->shown().back().message.text,
              QStringLiteral("Your access to this part of the program has been restricted."));
}

TEST_F(SecurityTest, SetUserAccessFlipsBits)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 0, 0, 2, "Olga", "Other", "OLGA"), 0);
    const int olga = numberOf(app, QStringLiteral("Olga"));
    ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);
    // Auditing is switched on here, so each bit change in the dialog writes a log row.
    ds_Security(0, 3);
    presenter->expectDialog(QStringLiteral("Set User Access"), [](QDialog& d) {
        auto* list = d.findChild<QTableWidget*>(QStringLiteral("list"));
        EXPECT_TRUE(list->isColumnHidden(4));  // "|" entries past View are unused
        EXPECT_FALSE(list->isColumnHidden(3));
        // Rows in surname order: Boss, Other.
        EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("Olga Other"));
        EXPECT_EQ(list->item(1, 2)->text(), QStringLiteral("No"));
        list->setCurrentCell(1, 2);
        QTest::keyClick(list, Qt::Key_Space);
        list->setCurrentCell(1, 3);
        // In column 3, Ctrl+F8 followed by Return leaves the cell at No.
        QTest::keyClick(list, Qt::Key_F8, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_Return);
        list->setCurrentCell(1, 1);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(list->item(1, 2)->text(), QStringLiteral("Yes"));
        EXPECT_EQ(list->item(1, 3)->text(), QStringLiteral("No"));
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return d.result();
    });
    // The third argument gives the column names, separated by "|". The empty entries after View
    // produce the hidden columns.
    ds_SetAccess(app, "Truck List", "Access|Change|View||||||||||||||||||||||||||||");
    EXPECT_EQ(ds_GetAccessEx(app, olga, "Truck List"), 1 | 2);  // bits 0 and 1 on, bit 2 on then off
    // A look-up with different case finds the same row, and bit 2 is clear.
    EXPECT_EQ(ds_GetAccessEx(app, olga, "truck list") & 4, 0);
    const auto rows = auditRows();
    int changes = 0;
    for (const auto& [action, text] : rows)
        changes += action == 6;
    // Four action 6 rows are written: one each for bits 0 and 1, and two for bit 2 (on, then off).
    EXPECT_EQ(changes, 4);
}

TEST_F(SecurityTest, AuditModesWriteTheirRows)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 1, 0, 2, "Olga", "Other", "OLGA"), 0);
    ASSERT_EQ(ds_LoginText(App, "OLGA", "OLGA", DS_LOGIN_AUTO_ARGUMENTS), app);
    // Before any ds_Security call, a look-up writes no audit row.
    ds_Allowed(app, 0, "Not Audited");
    ds_Security(0, 3);
    // After mode 3, an option 0 look-up is logged with action 4, but an option 1 look-up is not.
    ds_Allowed(app, 0, "Checked");
    ds_Allowed(app, 1, "Option One");
    ds_Security(0, 4);
    ds_Security(0, 7);
    // After modes 4 and then 7, an option 1 look-up is logged with action 5.
    ds_Allowed(app, 1, "Full");
    ds_Security(0, 8);
    // After mode 8, this look-up writes nothing. That leaves exactly two rows.
    ds_Allowed(app, 0, "Off Again");
    const auto rows = auditRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::make_pair(4, QStringLiteral("Checked")));
    EXPECT_EQ(rows[1], std::make_pair(5, QStringLiteral("Full")));
}

TEST_F(SecurityTest, CurrentNameIsKeptPerThread)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 1, 0, 2, "Olga", "Other", "OLGA"), 0);
    ASSERT_EQ(ds_LoginText(App, "BOSS", "BOSS", DS_LOGIN_AUTO_ARGUMENTS), app);
    EXPECT_EQ(take(ds_CurrentName(app)), QStringLiteral("Bea Boss"));
    // Each thread writes only its own slot, so the threads share no string.
    QString seen[4];
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&seen, i, app] {
            for (int k = 0; k < 20; ++k)
                seen[i] = take(ds_CurrentName(app));
            ds_CloseTables();
        });
    for (auto& t : threads)
        t.join();
    for (const QString& s : seen)
        EXPECT_EQ(s, QStringLiteral("Bea Boss"));
    // Another operator takes over: every thread's cache notices.
    EXPECT_EQ(ds_ChangeLoginEx(app, "olga", "OLGA", 1), 0);
    // A new thread, started after the change, reads the new operator's name.
    std::thread([&] { seen[0] = take(ds_CurrentName(app)); ds_CloseTables(); }).join();
    EXPECT_EQ(seen[0], QStringLiteral("Olga Other"));
    EXPECT_EQ(take(ds_CurrentName(app)), QStringLiteral("Olga Other"));
    // A wrong password is refused with 1.
    EXPECT_EQ(ds_ChangeLoginEx(app, "olga", "wrong", 1), 1);
}

TEST_F(SecurityTest, MessagesFillTheLanguageFile)
{
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    // The lowercase key still resolves to the AccessRestricted text. An unknown key is shown as
    // the text itself.
    ds_VantorMessage("accessrestricted");
    ds_VantorMessage("Something else");
    EXPECT_EQ(presenter->shown()[0].message.text,
              QStringLiteral("Your access to this part of the program has been restricted."));
    EXPECT_EQ(presenter->shown()[1].message.text, QStringLiteral("Something else"));
    // Both messages were written to Vantor.Irf, in the folder that HALLORANT_WINDOWS_DIR names.
    // The unknown key is stored with itself as its text.
    platform::IniFile language(QDir(qEnvironmentVariable("HALLORANT_WINDOWS_DIR")).filePath(QStringLiteral("Vantor.Irf")));
    EXPECT_EQ(language.read(QStringLiteral("Messages"), QStringLiteral("AccessRestricted")),
              QStringLiteral("Your access to this part of the program has been restricted."));
    EXPECT_EQ(language.read(QStringLiteral("Messages"), QStringLiteral("Something else")), QStringLiteral("Something else"));
    // A translated text is used from then on.
    language.write(QStringLiteral("Messages"), QStringLiteral("AccessRestricted"), QStringLiteral("Kein Zugang"));
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    ds_VantorMessage("AccessRestricted");
    EXPECT_EQ(presenter->shown()[2].message.text, QStringLiteral("Kein Zugang"));
}

TEST_F(SecurityTest, MissingSecurityFileEndsTheHost)
{
    // The hook returns, so each table the call still tries reports the missing file.
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    // With no security file, the count is 0 and the exit hook records code 200. The file is not
    // created as a side effect.
    EXPECT_EQ(ds_CountUsers(App), 0);
    EXPECT_EQ(g_exitCode, 200);
    EXPECT_TRUE(presenter->shown()[0].message.text.startsWith(QStringLiteral("Unable to open Security Access file.")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("DATA/dsvt2.tps")));
}

TEST_F(SecurityTest, CloseTablesReleasesTheFile)
{
    ASSERT_EQ(ds_CreSec(), 0);
    // ds_CreSec leaves one file open, and ds_CountUsers reuses it rather than opening another.
    EXPECT_EQ(qelvix_OpenCount(0), 1);
    EXPECT_EQ(ds_CountUsers(App), 0);
    EXPECT_EQ(qelvix_OpenCount(0), 1);
    ds_CloseTables();
    // ds_CloseTables brings both counters to 0. A second call, with nothing open, leaves them at
    // 0.
    EXPECT_EQ(qelvix_OpenCount(0), 0);
    EXPECT_EQ(qelvix_OpenCount(1), 0);
    ds_CloseTables();
    EXPECT_EQ(qelvix_OpenCount(0), 0);
}
