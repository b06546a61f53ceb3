// The main window's opening and closing without the window: login, workstation identity,
// OPTIONS, data version, login and logout records, closing questions.
#include "../diary/SessionFixture.h"
#include "startup/DiarySession.h"
#include "store/DayNumbers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>

using namespace hal;
using namespace hal::test;
using app::DiarySession;

namespace {


// Adds two readers of the stored tables to SessionTest, so the tests can check what opening and
// closing a session wrote rather than only what it returned.
class StartupTest : public SessionTest {
protected:
    // Reads every activity record in ByActivityID order, keeping only the four named fields; the
    // tests build their expected text with the same join, so a missing, extra or reordered record
    // changes the whole string.
    std::string activity()
    {
        return join(rows(app::activityTable(), app::ACT::ByActivityID,
                    {QStringLiteral("UserGUID"), QStringLiteral("UserName"), QStringLiteral("LoginDate"),
                     QStringLiteral("LogoutDate")}));
    }
    static std::string join(const QStringList& l) { return l.join(QStringLiteral(" / ")).toStdString(); }
    // Walks the whole options table and returns a copy of its first record; it keeps counting
    // after the first so that a second options record shows up in `count`. On an empty table it
    // returns a blank record on the options layout, with a count of 0.
    store::Record optionsRecord(int* count = nullptr)
    {
        store::Table t(app::optionsTable());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_EQ(t.open(), store::Ok);
        t.setOrder(-1);
        int n = 0;
        store::Record first(&app::optionsTable());
        while (t.next() == store::Ok) {
            if (n++ == 0)
                first = t.rec();
        }
        if (count)
            *count = n;
        return first;
    }
};

// Starts with no security file, so the first-user form comes before the login; the first login is
// typed in lower case and the later one in upper case, and both reach the user named Fay First.
TEST_F(StartupTest, FirstStartCreatesSecurityFirstUserIdentityOptionsAndLoginRecord)
{
    ASSERT_TRUE(app::securityFileMissing());
    expectFirstUser();
    expectLogin(QStringLiteral("fay"), QStringLiteral("FAY"));

    DiarySession session(*data);
    ASSERT_EQ(session.open(), DiarySession::Opened::Ready);
    EXPECT_FALSE(app::securityFileMissing());
    const QString guid = setting("UserGUID");
    // 38 is the length of a GUID written as text in braces; the same value becomes the workstation
    // identity in the globals.
    EXPECT_EQ(guid.size(), 38);
    EXPECT_EQ(app::globals().workstation, guid);
    EXPECT_EQ(setting("DataVerNo"), QStringLiteral("4.14"));
    EXPECT_FALSE(setting("ProgramPath").isEmpty());
    const QString today = QString::number(store::today());
    // While the session is open, the activity record's logout date is 0; closing the session fills
    // in today's day number.
    EXPECT_EQ(activity(), join({guid + QStringLiteral("|Fay First|") + today + QStringLiteral("|0")}));
    int count = 0;
    const store::Record options = optionsRecord(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(options.text(app::OPT::DataVerNo), QStringLiteral("4.14"));
    EXPECT_EQ(options.num(app::OPT::DefaultColour), app::OPT::defaultColours[0]);
    EXPECT_EQ(app::globals().colours[0], app::OPT::defaultColours[0]);
    EXPECT_EQ(app::globals().type, QStringLiteral("All"));
    EXPECT_EQ(app::globals().date, store::today());
    EXPECT_EQ(app::currentUserName(), QStringLiteral("Fay First"));

    // An empty callback is passed: nothing is saved on the way out, yet the close still succeeds
    // after a session opened as Ready.
    EXPECT_TRUE(session.closeSession({}));
    EXPECT_EQ(activity(), join({guid + QStringLiteral("|Fay First|") + today + QStringLiteral("|") + today}));

    // A second start on this workstation keeps its identity and its one activity record.
    expectLogin(QStringLiteral("FAY"), QStringLiteral("FAY"));
    DiarySession again(*data);
    ASSERT_EQ(again.open(), DiarySession::Opened::Ready);
    EXPECT_EQ(setting("UserGUID"), guid);
    EXPECT_EQ(rows(app::activityTable(), app::ACT::ByActivityID, {QStringLiteral("UserGUID")}).size(), 1);
    again.closeSession({});
}

// Each case stores a version and two column layouts, then opens a session. "3.02" and "" lose both
// layouts, while "3.10" and "4.14" keep them; in every case, opening writes "4.14" back to the
// settings and to the options record.
TEST_F(StartupTest, StoredDataVersionDecidesWhetherColumnLayoutsAreCleared)
{
    createSupervisor();
    struct Case {
        const char* stored;
        bool layoutsKept;
    };
    const Case cases[] = {{"3.02", false}, {"3.10", true}, {"", false}, {"4.14", true}};
    for (const Case& c : cases) {
        // Tags any failure inside the loop with the stored version, since all four cases run in
        // one test.
        SCOPED_TRACE(c.stored);
        platform::MachineSettings::write(QStringLiteral("DataVerNo"), QString::fromLatin1(c.stored));
        platform::MachineSettings::write(QStringLiteral("OrigBrowseFormat"), QStringLiteral("orig layout"));
        platform::MachineSettings::write(QStringLiteral("UserBrowseFormat"), QStringLiteral("user layout"));
        expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
        DiarySession session(*data);
        ASSERT_EQ(session.open(), DiarySession::Opened::Ready);
        EXPECT_EQ(setting("OrigBrowseFormat"), c.layoutsKept ? QStringLiteral("orig layout") : QString());
        EXPECT_EQ(setting("UserBrowseFormat"), c.layoutsKept ? QStringLiteral("user layout") : QString());
        EXPECT_EQ(setting("DataVerNo"), QStringLiteral("4.14"));
        EXPECT_EQ(optionsRecord().text(app::OPT::DataVerNo), QStringLiteral("4.14"));
        session.closeSession({});
    }
    // The threshold the cases straddle: "3.02" counts as lower than "3.03.000000" and "3.10" does
    // not, which matches the cleared and kept layouts above.
    EXPECT_TRUE(app::dataVersionLower(QStringLiteral("3.02"), QStringLiteral("3.03.000000")));
    EXPECT_FALSE(app::dataVersionLower(QStringLiteral("3.10"), QStringLiteral("3.03.000000")));
}

// An options record whose colour fields are all zero is repaired in place: the count stays at 1,
// the clash colour gets default 9, and the user type "Piano" survives both in the record and in
// the globals.
TEST_F(StartupTest, OptionsWithoutColoursAreRepairedAndOtherSettingsKept)
{
    createSupervisor();
    {
        store::Table t(app::optionsTable());
        ASSERT_EQ(t.create(), store::Ok);
        ASSERT_EQ(t.open(), store::Ok);
        app::setOptionsDefaults(t.rec(), QStringLiteral("4.14"));
        for (int f : app::OPT::colourFields)
            t.rec().setNum(f, 0);
        t.rec().setText(app::OPT::UserType1, QStringLiteral("Piano"));
        ASSERT_EQ(t.add(), store::Ok);
    }
    expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
    DiarySession session(*data);
    ASSERT_EQ(session.open(), DiarySession::Opened::Ready);
    int count = 0;
    const store::Record options = optionsRecord(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(options.num(app::OPT::ClashColour), app::OPT::defaultColours[9]);
    EXPECT_EQ(options.text(app::OPT::UserType1), QStringLiteral("Piano"));
    EXPECT_EQ(app::globals().userTypes[0], QStringLiteral("Piano"));
    session.closeSession({});
}

// A cancelled login leaves no trace. No identity or data version is written and no diary table
// file is created. Closing returns false without running the save callback, and the only message
// shown is the library's refusal.
TEST_F(StartupTest, CancelledLoginTouchesNothingAndAsksNothing)
{
    createSupervisor();
    expectCancelledLogin();
    script->expectMessage(QStringLiteral("Security"), ButtonOk);  // the library's "Access Denied"
    DiarySession session(*data);
    EXPECT_EQ(session.open(), DiarySession::Opened::LoginFailed);
    EXPECT_FALSE(session.loggedIn());
    bool noteSaved = false;
    EXPECT_FALSE(session.closeSession([&] { noteSaved = true; }));
    EXPECT_FALSE(noteSaved);
    EXPECT_TRUE(setting("UserGUID").isEmpty());
    EXPECT_TRUE(setting("DataVerNo").isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("DATA/Diary.hdb"))));
    // Exactly one message: neither the backup question nor the conversion question was asked on
    // close.
    EXPECT_EQ(script->shown().size(), 1u);  // neither closing question
}

// The login itself succeeds, so the session counts as logged in, but opening stops at NoAccess
// before the workstation identity is written, and closing reports false.
TEST_F(StartupTest, OperatorWithoutDiaryWindowAccessIsTurnedAway)
{
    createSupervisor();
    addOperator("OLLY");
    expectLogin(QStringLiteral("OLLY"), QStringLiteral("OLLY"));
    script->expectMessage(QString(), ButtonOk);  // AccessRestricted
    DiarySession session(*data);
    EXPECT_EQ(session.open(), DiarySession::Opened::NoAccess);
    EXPECT_TRUE(session.loggedIn());
    EXPECT_FALSE(session.closeSession({}));
    EXPECT_TRUE(setting("UserGUID").isEmpty());
}

// Three empty .TPS files are created, but only DIARY and TRUCK are deleted after the second Yes;
// KEEPME stays, so deletion is limited to the names the code knows. `started` lists the programs
// launched, in order: the backup tool, then the pending installer.
TEST_F(StartupTest, ClosingAsksBackupFirstThenDataConversionAndDeletesOnlyTheOldFiles)
{
    for (const char* name : {"DIARY.TPS", "TRUCK.TPS", "KEEPME.TPS"}) {
        QFile f(folder.file(QStringLiteral("DATA/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    script->expectMessage(QStringLiteral("Backup"), ButtonYes);
    script->expectMessage(QStringLiteral("Data Conversion"), ButtonYes);
    app::globals().pendingInstaller = QStringLiteral("/tmp/setup-new");
    DiarySession::closingQuestions();
    ASSERT_EQ(script->shown().size(), 2u);
    EXPECT_EQ(script->shown()[0].message.text,
              expandLineBreaks(QStringLiteral("It is important to back up your data on a regular basis.||Would you like to back up now?")));
    EXPECT_EQ(script->shown()[1].message.text,
              expandLineBreaks(QStringLiteral("Did your data convert correctly?||If yes, do you want to delete the old data files now?")));
    ASSERT_EQ(started.size(), 2);
    EXPECT_TRUE(started[0].endsWith(QStringLiteral("/quilsave")));
    EXPECT_EQ(started[1], QStringLiteral("/tmp/setup-new"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("DATA/DIARY.TPS"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("DATA/TRUCK.TPS"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("DATA/KEEPME.TPS"))));

    // Without the old files only the backup question is asked; No starts nothing.
    script->expectMessage(QStringLiteral("Backup"), ButtonNo);
    // The old files are gone now, so the conversion question is skipped; `shown` keeps every
    // message from the whole test, hence 3. Answering No to the backup question launches nothing,
    // so `started` stays at 2.
    DiarySession::closingQuestions();
    EXPECT_EQ(script->shown().size(), 3u);
    EXPECT_EQ(started.size(), 2);
}

}  // namespace

namespace {
// A diary table file of 8192 bytes of 'x' cannot be opened. Opening shows "File Access Error",
// returns TablesFailed and records one fatal exit code in `exitCodes` instead of ending the test
// process; closing afterwards reports false.
TEST_F(StartupTest, ATableThatCannotBeOpenedEndsTheProgram)
{
    createSupervisor();
    {
        QFile garbage(folder.file(QStringLiteral("DATA/Diary.hdb")));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));  // not a table file at all
    }
    expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
    script->expectMessage(QStringLiteral("File Access Error"), ButtonOk);
    DiarySession session(*data);
    EXPECT_EQ(session.open(), DiarySession::Opened::TablesFailed);
    ASSERT_FALSE(script->shown().empty());
    EXPECT_TRUE(script->shown().back().message.text.startsWith(QStringLiteral("File DIARY could not be opened.")));
    EXPECT_EQ(exitCodes, std::vector<int>{kFatalExitCode});
    EXPECT_FALSE(session.closeSession({}));
}
}  // namespace
