// The security transfer file through the public interface: moving users, groups and rights to
// another installation, adding to one that has users already, and files that are empty, cut
// short, damaged or written under another installation's key.
#include "SecurityFixture.h"
#include "platform/MachineSettings.h"

#include <QDir>
#include <QFile>

using namespace hal;
using namespace hal::test;

namespace {

const char* App = "hallorant | BrowseDIARY";

class TransferTest : public SecurityTest {
protected:
    // Another installation: its own security folder, the library as if just loaded.
    void switchInstallation(const char* folderName)
    {
        ds_CloseTables();
        qelvix_Reset();
        QDir().mkpath(QString::fromLatin1(folderName));
        ds_SetOwner("0wner-Test", "other");
        ds_SetPath(folderName, nullptr, nullptr);
    }

    int add(int app, int group, const char* first, const char* surname, const char* login, int workGroup = 0)
    {
        EXPECT_EQ(ds_InsertUserEx(app, 0, workGroup, DS_LEVEL_OPERATOR, group, first, surname, login), 0) << login;
        return numberOf(app, QString::fromLatin1(first));
    }

    void changePassword(int app, const char* login, const char* password)
    {
        ASSERT_EQ(ds_LoginText(App, login, login, DS_LOGIN_AUTO_ARGUMENTS), app);
        ASSERT_EQ(ds_ChangePasswordEx(app, login, password, password, 1), 0);
        ds_Logout(app);
    }

    // The source installation: a Supervisor, a group "Packers" with its own rights, a member
    // JSMITH (work group 7, own password) and a user KLEE outside the group.
    int buildSource()
    {
        const int app = createWithSupervisor(App);
        const int packers = add(app, -1, "Packers", "", "");
        const int smith = add(app, packers, "Jo", "Smith", "JSMITH", 7);
        const int klee = add(app, 0, "Kay", "Lee", "KLEE");
        ds_SetAccessEx(app, packers, "Options", 3);
        ds_SetAccessEx(app, smith, "Diary Window", 5);
        ds_SetAccessEx(app, klee, "Diary Window", 1);
        changePassword(app, "JSMITH", "Van2Move");
        return app;
    }

    // Every user and group with what the library says of them, by names rather than numbers,
    // so that two installations can be compared.
    static QStringList describe(int app)
    {
        std::map<int, QString> groupNames;
        const QStringList lines = take(ds_UsersEx(app)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.value(3) == QLatin1String("-1"))
                groupNames[f.value(4).toInt()] = f.value(0);
        }
        QStringList out;
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char('\t'));
            const int op = f.value(4).toInt();
            const int group = f.value(3).toInt();
            const bool isGroup = group == -1;
            out << QStringList{f.value(0),
                               isGroup ? QStringLiteral("(group)") : f.value(1),
                               isGroup ? QString() : f.value(2),
                               group > 0 ? groupNames[group] : QString::number(group),
                               QString::number(ds_GetAccessEx(app, op, "LEVEL")),
                               QString::number(ds_GetWorkGroup(app, op)),
                               QString::number(ds_GetAccessEx(app, op, "Diary Window")),
                               QString::number(ds_GetAccessEx(app, op, "Options"))}
                       .join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }
};

TEST_F(TransferTest, MovesUsersGroupsPasswordsAndRightsToAnEmptyInstallation)
{
    const int sourceApp = buildSource();
    const QStringList source = describe(sourceApp);
    ASSERT_EQ(ds_ExportTables(0), 0);

    // Whole records; the header first; logins and password hashes never in plain sight.
    const QByteArray file = fileBytes(QStringLiteral("dsvt2.bin"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(file.size() % 1025, 0);
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(file[1], '2');
    EXPECT_FALSE(file.contains("JSMITH"));
    EXPECT_FALSE(file.contains("pbkdf2"));
    EXPECT_FALSE(file.contains("Van2Move"));

    switchInstallation("DATA2");
    ASSERT_EQ(ds_CreSec(), 0);
    ASSERT_EQ(ds_ImportTables(0), 0);
    const int app = appNumber(App);
    ASSERT_NE(app, 0);
    EXPECT_EQ(describe(app), source);
    EXPECT_NE(ds_VerifyLogin(App, "JSMITH", "Van2Move", 0), 0);
    EXPECT_EQ(ds_VerifyLogin(App, "JSMITH", "VAN2MOVE", 0), 0);
    EXPECT_NE(ds_VerifyLogin(App, "jsmith", "VAN2MOVE", DS_LOGIN_CASELESS), 0);
    EXPECT_NE(ds_VerifyLogin(App, "KLEE", "KLEE", 0), 0);
}

TEST_F(TransferTest, AHeaderOnlyFileImportsNothingAndSaysNothing)
{
    ASSERT_EQ(ds_CreSec(), 0);  // tables without a single row
    ASSERT_EQ(ds_ExportTables(0), 0);
    EXPECT_EQ(fileBytes(QStringLiteral("dsvt2.bin")).size(), 1025);

    switchInstallation("DATA2");
    const int app = createWithSupervisor(App);
    const QStringList before = describe(app);
    ASSERT_EQ(ds_ImportTables(0), 0);
    EXPECT_EQ(describe(app), before);
    EXPECT_TRUE(presenter->shown().empty());
}

// The target's operator numbers 1 to 3 are taken by other people: the imported users get free
// numbers and their rights follow them instead of landing on whoever holds the old numbers.
TEST_F(TransferTest, ImportOverExistingUsersPassesDuplicatesOverAndAddsTheRest)
{
    buildSource();
    ASSERT_EQ(ds_ExportTables(0), 0);

    switchInstallation("DATA2");
    const int app = createWithSupervisor(App);
    const int anna = add(app, 0, "Anna", "Ahl", "ANNA");
    add(app, 0, "Carl", "Cole", "CARL");
    add(app, 0, "Dora", "Dunn", "DORA");
    ds_SetAccessEx(app, anna, "Diary Window", 2);
    ASSERT_EQ(ds_ImportTables(0), 0);

    const QStringList after = describe(app);
    // BOSS keeps this installation's password; the Packers and both users arrive whole.
    EXPECT_NE(ds_VerifyLogin(App, "BOSS", "BOSS", 0), 0);
    EXPECT_TRUE(after.contains(QStringLiteral("Jo|Smith|JSMITH|Packers|2|7|5|0"))) << after.join('\n').toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("Packers|(group)||-1|2|0|0|3"))) << after.join('\n').toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("Kay|Lee|KLEE|0|2|0|1|0")));
    // Those who were here keep exactly their own rights.
    EXPECT_TRUE(after.contains(QStringLiteral("Anna|Ahl|ANNA|0|2|0|2|0")));
    EXPECT_TRUE(after.contains(QStringLiteral("Carl|Cole|CARL|0|2|0|0|0")));
    EXPECT_TRUE(after.contains(QStringLiteral("Dora|Dunn|DORA|0|2|0|0|0")));
    EXPECT_EQ(after.size(), 7);
    EXPECT_NE(ds_VerifyLogin(App, "JSMITH", "Van2Move", 0), 0);

    // A second import of the same file adds nothing at all.
    ASSERT_EQ(ds_ImportTables(0), 0);
    EXPECT_EQ(describe(app), after);
}

TEST_F(TransferTest, AFileWrittenUnderAnotherKeyIsRefusedWhole)
{
    buildSource();
    ASSERT_EQ(ds_ExportTables(0), 0);

    switchInstallation("DATA2");
    ASSERT_TRUE(
        platform::MachineSettings::write(QStringLiteral("SecurityTransferKey"), QStringLiteral("other office")));
    const int app = createWithSupervisor(App);
    const QStringList before = describe(app);
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    EXPECT_EQ(ds_ImportTables(0), 3);
    EXPECT_TRUE(presenter->shown().back().message.text.contains(QStringLiteral("Nothing was imported")));
    EXPECT_EQ(describe(app), before);
}

// Damage after the header costs only the damaged record (the last one: KLEE's); damage to the
// header, or a file too short to hold one, refuses the file.
TEST_F(TransferTest, DamagedFilesLoseOnlyTheDamagedRecordOrAreRefused)
{
    buildSource();
    ASSERT_EQ(ds_ExportTables(0), 0);
    const QByteArray good = fileBytes(QStringLiteral("dsvt2.bin"));
    ASSERT_GT(good.size(), 1025 * 3);

    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> damage;
        int result;
    } cases[] = {
        {"last record cut short", [](QByteArray b) { return b.left(b.size() - 300); }, 0},
        {"a byte of the last record changed",
         [](QByteArray b) {
             b[b.size() - 700] ^= 0x20;
             return b;
         },
         0},
        {"last record's type changed",
         [](QByteArray b) {
             b[b.size() - 1025] = 9;
             return b;
         },
         0},
        {"a byte of the header changed",
         [](QByteArray b) {
             b[1] = '3';
             return b;
         },
         3},
        {"header cut short", [](QByteArray b) { return b.left(600); }, 3},
        {"empty file", [](QByteArray) { return QByteArray(); }, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(QStringLiteral("dsvt2.bin"), c.damage(good));
        const QByteArray folder = "TARGET" + QByteArray::number(++n);
        switchInstallation(folder.constData());
        const int app = createWithSupervisor(App);
        presenter->expectMessage(c.result == 0 ? QStringLiteral("Note") : QStringLiteral("Security"), ButtonOk);
        EXPECT_EQ(ds_ImportTables(0), c.result);
        const QStringList after = describe(app);
        if (c.result == 0) {
            EXPECT_TRUE(after.contains(QStringLiteral("Jo|Smith|JSMITH|Packers|2|7|5|0")));
            EXPECT_EQ(after.size(), 3);  // BOSS, Packers, JSMITH
            EXPECT_EQ(ds_VerifyLogin(App, "KLEE", "KLEE", 0), 0);
        } else {
            EXPECT_EQ(after.size(), 1);
        }
    }
}

TEST_F(TransferTest, FileDialogsAndTheirCancellation)
{
    buildSource();
    presenter->expectSaveFile(QString());
    presenter->expectMessage(QStringLiteral("Note"), ButtonOk);
    EXPECT_EQ(ds_ExportTables(1), 1);
    EXPECT_EQ(presenter->shown().back().message.text, QStringLiteral("Export Security tables aborted"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("dsvt2.bin")));

    const QString chosen = QDir::current().filePath(QStringLiteral("moved.bin"));
    presenter->expectSaveFile(chosen);
    EXPECT_EQ(ds_ExportTables(1), 0);
    EXPECT_GT(fileBytes(chosen).size(), 1025);

    // A file that cannot be created is reported and the call fails.
    presenter->expectSaveFile(QDir::current().filePath(QStringLiteral("no/such/folder/dsvt2.bin")));
    presenter->expectMessage(QStringLiteral("Security"), ButtonOk);
    EXPECT_EQ(ds_ExportTables(1), 2);
    EXPECT_TRUE(presenter->shown().back().message.text.startsWith(QStringLiteral("Error Creating: ")));

    switchInstallation("DATA2");
    ASSERT_EQ(ds_CreSec(), 0);
    presenter->expectOpenFile(QString());
    presenter->expectMessage(QStringLiteral("Note"), ButtonOk);
    EXPECT_EQ(ds_ImportTables(1), 1);
    EXPECT_EQ(presenter->shown().back().message.text, QStringLiteral("Import of Security tables aborted"));
    presenter->expectOpenFile(chosen);
    EXPECT_EQ(ds_ImportTables(1), 0);
    EXPECT_NE(ds_VerifyLogin(App, "JSMITH", "Van2Move", 0), 0);
}

}  // namespace
