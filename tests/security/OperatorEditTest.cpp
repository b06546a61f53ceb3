// What the user and group forms read and write, checked without opening them.
#include "core/OperatorEdit.h"

#include "SecurityFixture.h"
#include "core/Access.h"
#include "core/Tables.h"
#include "errors/ScriptedPresenter.h"

using namespace hal;
using namespace hal::test;
using namespace hal::security;

namespace {

const char* App = "hallorant | BrowseDIARY";

// A new user as the form would be filled in.
OperatorEdit newUser(int app, const char* first, const char* surname, const char* login, int level)
{
    // The number 0 with true loads a blank form; as the group test shows, a true fourth argument
    // would make it a group form. Only the names, login and level are filled in afterwards.
    OperatorEdit edit = loadOperatorEdit(app, 0, true, false, nullptr);
    edit.row.firstName = QString::fromUtf8(first);
    edit.row.surname = QString::fromUtf8(surname);
    edit.login = QString::fromUtf8(login);
    edit.level = level;
    return edit;
}

// Keeps only the login of each pair, in the given order, so the choices can be compared as a
// QStringList.
QStringList logins(const std::vector<std::pair<int, QString>>& choices)
{
    QStringList out;
    for (const auto& [number, login] : choices)
        out << login;
    return out;
}

// The test reaches the library's own functions through its own copy of them, which keeps its
// own state: it works on the security file beside the library as a second station would, with
// message boxes scripted (none is expected).
class OperatorEditTest : public SecurityTest {
protected:
    void SetUp() override
    {
        SecurityTest::SetUp();
        // corePresenter is a raw pointer into the presenter that the library copy now owns. It
        // stays valid until TearDown installs nullptr.
        auto scripted = std::make_unique<ScriptedPresenter>();
        corePresenter = scripted.get();
        hal::setPresenter(std::move(scripted));
        State& s = state();
        s.ownerSet = true;
        s.owner1 = s.owner2 = QStringLiteral("0wner-Test");
        const QString folderName = QStringLiteral("DATA");
        // The folder name DATA matches the one the exported ds_SetPath gets elsewhere, so both
        // copies work on one security file.
        setPaths(&folderName, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Any problem the core presenter recorded is turned into text here, and the text must be
        // empty.
        EXPECT_EQ(corePresenter->problems().toStdString(), "");
        closeAllTables();
        // Tables are closed first. Then all of State is replaced except generation, which is
        // carried over and raised by one.
        const int generation = state().generation + 1;
        state() = State();
        state().generation = generation;
        hal::setPresenter(nullptr);
        SecurityTest::TearDown();
    }
    ScriptedPresenter* corePresenter = nullptr;
};

}  // namespace

TEST_F(OperatorEditTest, UserAddedWithoutASupervisorBecomesSupervisorAndLogsInWithItsLogin)
{
    createWithSupervisor();
    int other = 0;
    {
        // The library lock is held only for this block, while the area number is looked up.
        Guard guard(libraryLock());
        other = applicationNumber(QStringLiteral("other area"));
    }
    OperatorEditChoices choices;
    // A blank user form in an area with no users starts at no access and counts zero supervisors,
    // yet it already carries a record number.
    const OperatorEdit fresh = loadOperatorEdit(other, 0, true, false, &choices);
    EXPECT_EQ(fresh.level, DS_LEVEL_NO_ACCESS);
    EXPECT_EQ(choices.supervisors, 0);
    EXPECT_NE(fresh.row.number, 0);

    // The first name is given as " Fay ", and numberOf finds "Fay", so the stored name is expected
    // without the spaces.
    const OperatorWrite written = saveOperatorEdit(other, newUser(other, " Fay ", "First", "FAY", DS_LEVEL_OPERATOR));
    ASSERT_EQ(written.code, store::Ok) << written.errorText.toStdString();
    const int fay = numberOf(other, QStringLiteral("Fay"));
    // The form asked for operator, yet the first user of an area without a supervisor is stored as
    // supervisor.
    EXPECT_EQ(ds_GetAccessEx(other, fay, "LEVEL"), DS_LEVEL_SUPERVISOR);
    // The lower-case login "fay" verifies against the stored FAY.
    EXPECT_EQ(ds_VerifyLogin("other area", "fay", "FAY", 0), other);

    // With a Supervisor in place the chosen level stands.
    ASSERT_EQ(saveOperatorEdit(other, newUser(other, "Ina", "Inquiry", "INA", DS_LEVEL_INQUIRER)).code, store::Ok);
    EXPECT_EQ(ds_GetAccessEx(other, numberOf(other, QStringLiteral("Ina")), "LEVEL"), DS_LEVEL_INQUIRER);
}

TEST_F(OperatorEditTest, DuplicatesAreRefusedByTheKeyTheyClashOn)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Olly", "Other", "OLLY"), 0);
    const int olly = numberOf(app, QStringLiteral("Olly"));
    const struct {
        const char* what;
        OperatorEdit edit;
        const char* key;
    } cases[] = {
        {"a new user with a login in use", newUser(app, "Bob", "Builder", "boss", DS_LEVEL_OPERATOR), "OPE:LOGINKEY"},
        {"a new user with a name in use", newUser(app, "Bea", "Boss", "BEA", DS_LEVEL_OPERATOR), "OPE:KEY"},
        {"a change to a name in use",
         [&] {
             OperatorEdit e = loadOperatorEdit(app, olly, false, false, nullptr);
             e.row.firstName = QStringLiteral("Bea");
             e.row.surname = QStringLiteral("Boss");
             // The record keeps Olly's own login, so only the name clashes.
             e.login = e.row.plainLogin();
             return e;
         }(),
         "OPE:KEY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OperatorWrite written = saveOperatorEdit(app, c.edit);
        EXPECT_EQ(written.code, store::DuplicateKey);
        EXPECT_EQ(written.keyName, QLatin1String(c.key));
    }
    // Counting newlines shows that only the two users from before remain after the three refusals.
    EXPECT_EQ(take(ds_Users()).count(QLatin1Char('\n')), 2);
}

TEST_F(OperatorEditTest, ChangeWritesOnlyTheFormsFieldsAndKeepsAPasswordChangedMeanwhile)
{
    const int app = createWithSupervisor();
    // Work group 7 is given here, and the loaded form reads it back.
    ASSERT_EQ(ds_InsertUser(app, 1, 7, DS_LEVEL_OPERATOR, "Olly", "Other", "OLLY"), 0);
    const int olly = numberOf(app, QStringLiteral("Olly"));
    OperatorEdit edit = loadOperatorEdit(app, olly, false, false, nullptr);
    EXPECT_EQ(edit.level, DS_LEVEL_OPERATOR);
    EXPECT_EQ(edit.workGroup, 7);

    // Olly changes his password while the form is open.
    ASSERT_EQ(ds_LoginText(App, "OLLY", "OLLY", DS_LOGIN_AUTO_ARGUMENTS), app);
    // The password changes while the form loaded above is still held.
    ASSERT_EQ(ds_ChangePasswordEx(app, "OLLY", "movers1", "movers1", 1), 0);

    edit.row.firstName = QStringLiteral("Oliver");
    edit.level = DS_LEVEL_INQUIRER;
    edit.workGroup = 9;
    // Saving the held form writes the name, level and work group. The test then checks that the
    // password changed in the meantime still works.
    ASSERT_EQ(saveOperatorEdit(app, edit).code, store::Ok);
    EXPECT_EQ(ds_VerifyLogin(App, "OLLY", "movers1", 0), app);
    EXPECT_EQ(numberOf(app, QStringLiteral("Oliver")), olly);
    EXPECT_EQ(ds_GetAccessEx(app, olly, "LEVEL"), DS_LEVEL_INQUIRER);
    EXPECT_EQ(ds_GetWorkGroup(app, olly), 9);

    // Deleting also removes the login. A second delete, and a save of the held form, both give
    // NotFound.
    ASSERT_EQ(deleteOperatorRecord(app, olly).code, store::Ok);
    EXPECT_EQ(ds_VerifyLogin(App, "OLLY", "movers1", 0), 0);
    EXPECT_EQ(deleteOperatorRecord(app, olly).code, store::NotFound);
    edit.row.firstName = QStringLiteral("Ghost");
    EXPECT_EQ(saveOperatorEdit(app, edit).code, store::NotFound);
}

TEST_F(OperatorEditTest, GroupsGetALoginOfTheirOwnAndFormsOfferOnlyInquirersAndOperatorsToCopy)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Olly", "Other", "OLLY"), 0);
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_INQUIRER, "Ina", "Inquiry", "INA"), 0);
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_NO_ACCESS, "Nora", "None", "NORA"), 0);

    // A group form starts at operator level.
    OperatorEdit group = loadOperatorEdit(app, 0, true, true, nullptr);
    EXPECT_EQ(group.level, DS_LEVEL_OPERATOR);
    group.row.firstName = QStringLiteral("Porters");
    group.row.surname = QStringLiteral("ignored");
    ASSERT_EQ(saveOperatorEdit(app, group).code, store::Ok);
    // The group is found under a login made of UGP and its record number. The surname typed for it
    // is not kept.
    const OperatorRow stored = storedOperator(QStringLiteral("UGP%1").arg(group.row.number));
    EXPECT_EQ(stored.number, group.row.number);
    EXPECT_TRUE(stored.isGroup());
    EXPECT_EQ(stored.surname, QString());

    OperatorEditChoices choices;
    // For Olly's form the copy choices leave out Olly himself, Nora at no access, the supervisor
    // and the group, which leaves INA. The user count of 4 does not include the group.
    loadOperatorEdit(app, numberOf(app, QStringLiteral("Olly")), false, false, &choices);
    EXPECT_EQ(logins(choices.copyChoices), QStringList{QStringLiteral("INA")});
    EXPECT_EQ(choices.users, 4);
    EXPECT_EQ(choices.supervisors, 1);
    ASSERT_EQ(choices.groups.size(), 2u);
    EXPECT_EQ(choices.groups[1].second, QStringLiteral("Porters"));
    // On a blank user form Olly can be copied too, so the list is INA then OLLY.
    loadOperatorEdit(app, 0, true, false, &choices);
    EXPECT_EQ(logins(choices.copyChoices), (QStringList{QStringLiteral("INA"), QStringLiteral("OLLY")}));
}
