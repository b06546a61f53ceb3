/*
 * Tests how Windows-style names map to real paths in a temporary program folder that is also the
 * current folder. Separators, "." and ".." are normalised, and existing components are matched
 * case-insensitively. The tests also cover splitting a table name off a container file, refusing
 * names that leave a folder, and dropping ".exe" from programs. The last test checks the order in
 * which the temporary folder is chosen from the environment.
 */
#include "platform/Paths.h"

#include "ScopedEnv.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hal::platform;

namespace {

// Creates the parent folders first, then an empty file. An ASSERT in a void helper ends only the
// helper, not the test.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A program folder with a few files in mixed case, as an installation on Windows would have.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // root is the current folder, which the fixture's TempProgramFolder member has already set
        // up before SetUp runs.
        root = QDir::currentPath();
        touch(root + "/DATA/Diary.hdb");
        touch(root + "/Reports/Day.TXT");
        touch(root + "/quilsave");
        // Two folders whose names differ only in case, used by the exact-spelling cases.
        QDir(root).mkpath("Both");
        QDir(root).mkpath("BOTH");
    }

    hal::test::TempProgramFolder folder;
    QString root;
};

TEST_F(PathsTest, WindowsNamesMapOntoExistingFilesWhateverTheirCase)
{
    struct Case {
        QString name;
        QString base;  // relative to the program folder; empty: the current folder
        QString expected;
    };
    // Components that exist take their real spelling whatever the case. Repeated separators, "."
    // and a trailing separator disappear, and an empty name means the base folder itself. A name
    // that matches neither "Both" nor "BOTH" exactly resolves to "BOTH".
    const Case cases[] = {
        {"DATA\\Diary.hdb", "", "DATA/Diary.hdb"},
        {"data\\DIARY.HDB", "", "DATA/Diary.hdb"},
        {"Data/diary.Hdb", "", "DATA/Diary.hdb"},
        {".\\data\\.\\diary.hdb", "", "DATA/Diary.hdb"},
        {"data\\\\diary.hdb", "", "DATA/Diary.hdb"},
        {"DATA\\", "", "DATA"},
        {"", "", ""},
        {"reports\\day.txt", "", "Reports/Day.TXT"},
        {"diary.HDB", "DATA", "DATA/Diary.hdb"},
        {"..\\REPORTS\\DAY.txt", "DATA", "Reports/Day.TXT"},
        // Components that do not exist yet keep the spelling they were given.
        {"reports\\New Folder\\Out.CSV", "", "Reports/New Folder/Out.CSV"},
        {"Archive\\2024\\Jobs.hdb", "", "Archive/2024/Jobs.hdb"},
        {"NewDir\\..\\data\\Export.Csv", "", "DATA/Export.Csv"},
        {"DATA\\Diary.hdb\\inner", "", "DATA/Diary.hdb/inner"},
        // A drive letter alone leaves a name relative to the current folder.
        {"c:data\\diary.hdb", "", "DATA/Diary.hdb"},
        // The exact spelling wins over other names that differ only in case.
        {"Both", "", "Both"},
        {"BOTH", "", "BOTH"},
        {"both", "", "BOTH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // An empty base is passed as a null string, which means the current folder.
        const QString base = c.base.isEmpty() ? QString() : root + "/" + c.base;
        const QString expected = c.expected.isEmpty() ? root : root + "/" + c.expected;
        EXPECT_EQ(toLocalPath(c.name, base), expected);
    }
}

TEST_F(PathsTest, AbsoluteNamesWithDriveAndBackslashesAreResolvedFromTheRoot)
{
    // A drive letter, upper-case root and backslashes still resolve to the real spelling. An
    // absolute name ignores the base, and "C:\" alone becomes "/".
    QString windowsRoot = root.toUpper();
    windowsRoot.replace('/', '\\');
    EXPECT_EQ(toLocalPath("C:" + windowsRoot + "\\DATA\\DIARY.HDB"), root + "/DATA/Diary.hdb");
    EXPECT_EQ(toLocalPath(root + "/data/diary.hdb", "/nowhere"), root + "/DATA/Diary.hdb");
    EXPECT_EQ(toLocalPath("C:\\"), "/");
}

TEST_F(PathsTest, TableAddressesSplitOffTheTableInsideTheContainer)
{
    struct Case {
        QString name;
        QString file;
        QString table;
    };
    // The table is split off only when a "!" starts the last component after a container file. A
    // "!" inside a name or on a folder with more components after it stays part of the path, and
    // the table is then empty.
    const Case cases[] = {
        {"DATA\\Diary.hdb\\!DIARY", "DATA/Diary.hdb", "DIARY"},
        {"data\\diary.hdb\\!Absence", "DATA/Diary.hdb", "Absence"},
        {"DATA/Diary.hdb/!DAYNOTE", "DATA/Diary.hdb", "DAYNOTE"},
        {"DATA\\Archive.hdb\\!DIARY", "DATA/Archive.hdb", "DIARY"},
        {"DATA\\BACKHIST", "DATA/BACKHIST", ""},
        {"DATA\\Odd!Name.hdb", "DATA/Odd!Name.hdb", ""},
        {"DATA\\!Folder\\Diary.hdb", "DATA/!Folder/Diary.hdb", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const TablePath path = toTablePath(c.name);
        EXPECT_EQ(path.file, root + "/" + c.file);
        EXPECT_EQ(path.table, c.table);
    }
}

// Drive letters are refused like any other absolute name: a name from outside input that
// names a drive is not meant to be inside the folder, even though the drive is dropped on
// this system.
TEST_F(PathsTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // One link points to an existing folder outside and the other to a target that does not exist
    // yet. Names through either link must be refused in any case.
    ASSERT_TRUE(QFile::link(outside.path(), root + "/DATA/Elsewhere"));
    ASSERT_TRUE(QFile::link(outside.path() + "/not-yet", root + "/DATA/Dangling"));

    // The list covers blank names, climbing above the folder, absolute and network names, drive
    // letters, and the links.
    const QString refused[] = {
        "",
        "   ",
        "..",
        "..\\x",
        "../x",
        "a\\..\\..\\x",
        "a/b/../../../x",
        "..\\DATA\\x",
        "x\\..\\..\\DATA\\x",  // back inside, but only by climbing above the folder
        "/etc/passwd",
        "\\etc\\passwd",
        "\\\\server\\share\\x",
        "C:\\x",
        "c:x",
        "Elsewhere\\x",
        "ELSEWHERE",
        "elsewhere\\new\\file.txt",
        "Dangling",
    };
    const QString data = root + "/DATA";
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(resolveInside(data, name).has_value());
    }
    // Shows that no refused name created anything outside the folder.
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/x"));
}

TEST_F(PathsTest, NamesInsideTheFolderResolveLikeLocalPaths)
{
    struct Case {
        QString name;
        QString expected;  // relative to DATA
    };
    // Names that stay inside resolve like toLocalPath, including ".." that does not climb above
    // the folder and new components. "." is the folder itself.
    const Case cases[] = {
        {"diary.HDB", "Diary.hdb"},
        {".\\DIARY.hdb", "Diary.hdb"},
        {"a\\..\\x", "x"},
        {"new\\deep\\File.TXT", "new/deep/File.TXT"},
        {".", ""},
    };
    const QString data = root + "/DATA";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto resolved = resolveInside(data, c.name);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(*resolved, c.expected.isEmpty() ? data : data + "/" + c.expected);
    }
}

TEST_F(PathsTest, ResolveInsideTakesTheFolderCaseInsensitivelyToo)
{
    // The folder is passed in its real spelling while the name uses other cases, and the result
    // takes the real spellings.
    const auto resolved = resolveInside(root, "data\\diary.hdb");
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(*resolved, root + "/DATA/Diary.hdb");
}

TEST_F(PathsTest, ExecutablesDropTheirWindowsExtension)
{
    // A final ".exe" in any case is dropped, but only at the end of the name. An empty folder
    // means the current folder.
    EXPECT_EQ(executablePath(root, "quilsave.exe"), root + "/quilsave");
    EXPECT_EQ(executablePath(root, "QUILSAVE.EXE"), root + "/quilsave");
    EXPECT_EQ(executablePath(root, "hallorant.Exe"), root + "/hallorant");
    EXPECT_EQ(executablePath(root, "hallorant"), root + "/hallorant");
    EXPECT_EQ(executablePath(root, "setup.exe.txt"), root + "/setup.exe.txt");
    EXPECT_EQ(executablePath({}, "quilsave.exe"), root + "/quilsave");
}

TEST_F(PathsTest, ProgramFolderIsTheCurrentFolder)
{
    // Canonical paths are compared so links within the temporary path do not cause a mismatch.
    EXPECT_EQ(QFileInfo(programFolder()).canonicalFilePath(), QFileInfo(folder.path()).canonicalFilePath());
}

TEST(TempFolder, TempThenTmpThenTheSystemFolder)
{
    QTemporaryDir a;
    QTemporaryDir b;
    {
        hal::test::ScopedEnv temp("TEMP", a.path().toUtf8());
        hal::test::ScopedEnv tmp("TMP", b.path().toUtf8());
        // TEMP is taken before TMP even when both are set.
        EXPECT_EQ(tempFolder(), a.path());
    }
    {
        auto temp = hal::test::ScopedEnv::cleared("TEMP");
        hal::test::ScopedEnv tmp("TMP", (b.path() + "/").toUtf8());
        // A trailing separator is removed from the value.
        EXPECT_EQ(tempFolder(), b.path());
    }
    {
        auto temp = hal::test::ScopedEnv::cleared("TEMP");
        auto tmp = hal::test::ScopedEnv::cleared("TMP");
        hal::test::ScopedEnv tmpdir("TMPDIR", a.path().toUtf8());
        // With TEMP and TMP both cleared, the system temporary folder is used, which here follows
        // TMPDIR.
        EXPECT_EQ(tempFolder(), a.path());
    }
}

}  // namespace
