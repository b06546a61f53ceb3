// What raising a message shows and returns, level by level, and how its placeholders are filled.
#include "ErrorsFixture.h"
#include "errors/StandardMessages.h"
#include "store/StoreError.h"

namespace hal::test {
namespace {

const QString kFatalEnding = QStringLiteral("  Press OK to end this application");

// One row of the level table: the message to raise, the button the scripted presenter answers
// with, the level the raise must return, the icon and button set shown, and whether the program
// ends.
struct LevelCase {
    const char* name;
    quint16 id;
    int answer;  // 0: no message expected
    Level expected;
    MessageIcon icon;
    // A bit mask of button flags, as in ButtonYes | ButtonNo; it is 0 where nothing is shown.
    int buttons;
    // When true, the shown text must end with kFatalEnding and exactly one exit code must be
    // recorded; when false, none may be.
    bool ends;
};

class RaiseLevels : public ErrorsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(RaiseLevels, ShowsAndReturnsAsTheLevelDemands)
{
    // Levels the standard table does not use, at ids of their own.
    manager->addMessage({900, 4, QStringLiteral("Cancel Level"), QStringLiteral("Stop now?"), {}});
    // By the last two table rows, id 901 (level 0) shows nothing and returns Benign, and id 902
    // (level 9) ends the program like a Fatal message.
    manager->addMessage({901, 0, QStringLiteral("Benign Level"), QStringLiteral("Nothing"), {}});
    manager->addMessage({902, 9, QStringLiteral("Odd Level"), QStringLiteral("Strange."), {}});

    const LevelCase& c = GetParam();
    // messageEntry returns an optional; the ASSERT stops the test before an empty one is
    // dereferenced for its title.
    const auto entry = manager->messageEntry(c.id);
    ASSERT_TRUE(entry.has_value());
    // An answer is scripted only when a message is expected, and it is matched by the entry's
    // title.
    if (c.answer != 0)
        script->expectMessage(entry->title, c.answer);

    EXPECT_EQ(manager->raiseWithFile(c.id, QStringLiteral("DIARY")), c.expected);

    // Level 0: the raise must not reach the presenter and must not end the program.
    if (c.answer == 0) {
        EXPECT_TRUE(script->shown().empty());
        EXPECT_TRUE(exitCodes.empty());
        return;
    }
    ASSERT_EQ(script->shown().size(), 1u);
    const Message& shown = script->shown()[0].message;
    EXPECT_EQ(shown.icon, c.icon);
    EXPECT_EQ(shown.buttons, c.buttons);
    EXPECT_EQ(shown.text.endsWith(kFatalEnding), c.ends) << shown.text.toStdString();
    EXPECT_EQ(exitCodes.size(), c.ends ? 1u : 0u);
}

// The rows show that Yes to a question returns Benign and No returns Cancel, and that OK on a
// notice returns Notify. The lambda names each test after its row's name field.
INSTANTIATE_TEST_SUITE_P(
    Table, RaiseLevels,
    ::testing::Values(
        LevelCase{"ConfirmDeleteYes", msg::ConfirmDelete, ButtonYes, Level::Benign, MessageIcon::Warning,
                  ButtonYes | ButtonNo, false},
        LevelCase{"ConfirmDeleteNo", msg::ConfirmDelete, ButtonNo, Level::Cancel, MessageIcon::Warning,
                  ButtonYes | ButtonNo, false},
        LevelCase{"AutoNumberNo", msg::AutoNumberFailed, ButtonNo, Level::Cancel, MessageIcon::Warning,
                  ButtonYes | ButtonNo, false},
        LevelCase{"RetryDeleteYes", msg::RetryDelete, ButtonYes, Level::Benign, MessageIcon::Warning,
                  ButtonYes | ButtonNo, false},
        LevelCase{"CancelLevelYes", 900, ButtonYes, Level::Benign, MessageIcon::Warning, ButtonYes | ButtonNo,
                  false},
        LevelCase{"CancelLevelNo", 900, ButtonNo, Level::Cancel, MessageIcon::Warning, ButtonYes | ButtonNo,
                  false},
        LevelCase{"NotifyOk", msg::AccessDenied, ButtonOk, Level::Notify, MessageIcon::Information, ButtonOk,
                  false},
        LevelCase{"RestrictDeleteOk", msg::RestrictDelete, ButtonOk, Level::Notify, MessageIcon::Information,
                  ButtonOk, false},
        LevelCase{"FatalEnds", msg::OpenError, ButtonOk, Level::Fatal, MessageIcon::Information, ButtonOk,
                  true},
        LevelCase{"ProgramEnds", msg::UsedBeforeOpen, ButtonOk, Level::Fatal, MessageIcon::Information,
                  ButtonOk, true},
        LevelCase{"OtherLevelEnds", 902, ButtonOk, Level::Fatal, MessageIcon::Information, ButtonOk, true},
        LevelCase{"BenignShowsNothing", 901, 0, Level::Benign, MessageIcon::None, 0, false}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST_F(ErrorsTest, FatalMessageIsShownInFullThenEndsTheProgram)
{
    // The store text "no such file" does not appear in the result: for this code the fixed wording
    // "File Not Found (2)" is used instead.
    manager->saveStoreError(store::NoFile, QStringLiteral("no such file"));
    script->expectMessage(QStringLiteral("File Access Error"), ButtonOk);
    EXPECT_EQ(manager->raiseWithFile(msg::OpenError, QStringLiteral("DIARY")), Level::Fatal);
    ASSERT_EQ(script->shown().size(), 1u);
    EXPECT_EQ(script->shown()[0].message.text,
              QStringLiteral("File DIARY could not be opened.  Error: File Not Found (2).  Press OK to end this "
                             "application"));
    // Exactly one exit, and it carries the fatal exit code.
    EXPECT_EQ(exitCodes, std::vector<int>{kFatalExitCode});
}

// Each bar becomes one line break, so "one||two" gives an empty line between the two words.
TEST_F(ErrorsTest, BarsBecomeLineBreaksInTheShownText)
{
    // A duplicate-key error with no store text still reads "Creates Duplicate Key (40)", as the
    // first shown text proves.
    manager->saveStoreError(store::DuplicateKey, QString());
    manager->setKey(QStringLiteral("DIA:ByDiaryID"));
    script->expectMessage(QStringLiteral("Auto Increment Error"), ButtonYes);
    // The returned level is not checked here; only the shown text matters.
    manager->raiseWithFile(msg::AutoNumberFailed, QStringLiteral("DIARY"));
    manager->addMessage({903, 5, QStringLiteral("Gap"), QStringLiteral("one||two"), {}});
    script->expectMessage(QStringLiteral("Gap"), ButtonOk);
    manager->raise(903);
    ASSERT_EQ(script->shown().size(), 2u);
    EXPECT_EQ(script->shown()[0].message.text,
              QStringLiteral("Attempts to automatically number this record have failed.\nFile: DIARY\nKey: "
                             "DIA:ByDiaryID\nError: Creates Duplicate Key (40).\nTry Again?"));
    EXPECT_EQ(script->shown()[1].message.text, QStringLiteral("one\n\ntwo"));
}

// After the change, answering No returns Cancel, so the new level and the new text both apply to
// the very next raise.
TEST_F(ErrorsTest, ChangedAndRemovedEntriesTakeEffectAtOnce)
{
    ASSERT_TRUE(manager->changeMessage(msg::AccessDenied, 1, QStringLiteral("Read-only %File?"), QStringLiteral("APP")));
    script->expectMessage(QStringLiteral("Access Denied"), ButtonNo);
    EXPECT_EQ(manager->raiseWithFile(msg::AccessDenied, QStringLiteral("TRUCK")), Level::Cancel);
    EXPECT_EQ(script->shown().back().message.text, QStringLiteral("Read-only TRUCK?"));

    // Once the entry is removed, the id can still be raised: an untitled message naming the id is
    // shown and Notify is returned, while compose reports it as not known.
    ASSERT_TRUE(manager->removeMessage(msg::AccessDenied));
    script->expectMessage(QString(), ButtonOk);
    EXPECT_EQ(manager->raise(msg::AccessDenied), Level::Notify);
    EXPECT_TRUE(script->shown().back().message.text.contains(QStringLiteral("Message 2 ")));
    EXPECT_FALSE(manager->compose(msg::AccessDenied).known);
    EXPECT_TRUE(exitCodes.empty());
}

// Silent: questions come back as Cancel and notices as Notify. A fatal message still records an
// exit even though nothing is shown.
TEST_F(ErrorsTest, SilentManagerShowsNothingAndDeclinesQuestions)
{
    manager->setSilent(true);
    EXPECT_EQ(manager->raise(msg::ConfirmDelete), Level::Cancel);
    EXPECT_EQ(manager->raise(msg::AccessDenied), Level::Notify);
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_EQ(manager->raise(msg::OpenError), Level::Fatal);
    EXPECT_EQ(exitCodes.size(), 1u);
    EXPECT_TRUE(script->shown().empty());
}

// ---- placeholders --------------------------------------------------------------------------

TEST_F(ErrorsTest, EveryPlaceholderIsFilledWithoutMixingUpNamesThatShareAStart)
{
    // The names overlap at the start (%FileErrorCode, %FileError, %File; %ErrorCode, %ErrorText,
    // %Error). The expected text proves that each whole name is matched, and that %Unknown and a
    // bare trailing % stay as written. The title is expanded too.
    manager->addMessage({910, 5, QStringLiteral("%File in %Procedure"),
                         QStringLiteral("FEC=%FileErrorCode FE=%FileError F=%File K=%Key EC=%ErrorCode "
                                        "ET=%ErrorText E=%Error M=%Message Fd=%Field P=%Procedure C=%Category "
                                        "Pv=%Previous %Unknown 100%"),
                         QStringLiteral("APP")});
    manager->setField(QStringLiteral("DIA:Driver1"));
    manager->setKey(QStringLiteral("DIA:ByDateTime"));
    manager->setMessage(QStringLiteral("DRIVER"));
    // Gives %ErrorCode 89, %Error "Changed" and %ErrorText "Changed (89)".
    manager->setError(store::RecordChanged, QStringLiteral("Changed"));
    // Feeds %FileErrorCode (19) and %FileError (constraint), apart from the %Error values.
    manager->setFileError(19, QStringLiteral("constraint"));
    manager->setFile(QStringLiteral("DIARY"));
    // Each scope pushes its name and pops it when it ends. %Procedure is the innermost one,
    // UpdateDIARY.
    ProcedureScope outer(QStringLiteral("BrowseDIARY"), *manager);
    ProcedureScope inner(QStringLiteral("UpdateDIARY"), *manager);

    script->expectMessage(QStringLiteral("Confirm Delete"), ButtonNo);
    // The text of the last raised message becomes %Previous; the No answer has no bearing on that.
    manager->raise(msg::ConfirmDelete);  // becomes %Previous

    // compose fills the entry without showing it or ending anything, so no answer is scripted.
    const ComposedMessage m = manager->compose(910);
    EXPECT_EQ(m.title, QStringLiteral("DIARY in UpdateDIARY"));
    EXPECT_EQ(m.text, QStringLiteral("FEC=19 FE=constraint F=DIARY K=DIA:ByDateTime EC=89 ET=Changed (89) "
                                     "E=Changed M=DRIVER Fd=DIA:Driver1 P=UpdateDIARY C=APP "
                                     "Pv=Are you sure you want to delete the highlighted record? %Unknown 100%"));
    EXPECT_EQ(m.category, QStringLiteral("APP"));
}

// Substitution is a single pass: "%File" put in by %FileError stays literal, and the %Key inside
// the file name is not replaced, even though a key is set.
TEST_F(ErrorsTest, ValuesPutInAreNotExpandedAgain)
{
    manager->setFile(QStringLiteral("A%KeyB"));
    manager->setKey(QStringLiteral("never"));
    manager->setFileError(0, QStringLiteral("%File"));
    manager->addMessage({911, 5, QStringLiteral("t"), QStringLiteral("%FileError/%File"), {}});
    EXPECT_EQ(manager->compose(911).text, QStringLiteral("%File/A%KeyB"));
}

// Only the engine-error and store-failure codes use the saved store text, followed by the engine
// code (11) or by 100. Every other code gets its fixed wording with the code in brackets, whatever
// the store text says.
TEST_F(ErrorsTest, ErrorTextUsesTheStoreTextOnlyForCodes90And100)
{
    struct Case {
        int code;
        int engineCode;
        const char* storeText;
        const char* expected;
    };
    const Case cases[] = {
        {store::NoFile, 0, "DATA/Diary.hdb missing", "File Not Found (2)"},
        {store::AccessDenied, 0, "locked by station 2", "Access Denied (5)"},
        {store::DuplicateKey, 0, "UNIQUE constraint failed", "Creates Duplicate Key (40)"},
        {store::RecordChanged, 0, "version mismatch", "Record Changed By Another Station (89)"},
        {store::EngineError, 11, "database disk image is malformed", "database disk image is malformed (11)"},
        {store::StoreFailure, 0, "container file is damaged", "container file is damaged (100)"},
    };
    for (const Case& c : cases) {
        // Each saveStoreError replaces the previous one, so every row is checked on its own.
        manager->saveStoreError(c.code, QLatin1String(c.storeText), c.engineCode);
        EXPECT_EQ(manager->compose(msg::UpdateError).text,
                  QStringLiteral("An error (%1) was experienced when making changes to the  file.")
                      .arg(QLatin1String(c.expected)))
            << c.code;
    }
    // The runtime wording is the caller's when it sets it directly.
    manager->setError(store::EngineError, QStringLiteral("ignored"));
    manager->setFileError(1, QStringLiteral("SQL logic error"));
    EXPECT_EQ(manager->compose(msg::CreateError).text, QStringLiteral("Error: (SQL logic error (1)) creating ."));
}

TEST_F(ErrorsTest, ProcedureStackFollowsWindowsOpeningAndClosing)
{
    manager->addMessage({912, 5, QStringLiteral("t"), QStringLiteral("[%Procedure]"), {}});
    EXPECT_EQ(manager->compose(912).text, QStringLiteral("[]"));
    {
        ProcedureScope main(QStringLiteral("BrowseDIARY"), *manager);
        {
            ProcedureScope form(QStringLiteral("UpdateDIARY"), *manager);
            EXPECT_EQ(manager->compose(912).text, QStringLiteral("[UpdateDIARY]"));
        }
        EXPECT_EQ(manager->compose(912).text, QStringLiteral("[BrowseDIARY]"));
    }
    EXPECT_EQ(manager->compose(912).text, QStringLiteral("[]"));
    // Popping an empty stack does nothing, and procedure() stays empty.
    manager->popProcedure();  // one pop too many is harmless
    EXPECT_EQ(manager->procedure(), QString());
}

}  // namespace
}  // namespace hal::test
