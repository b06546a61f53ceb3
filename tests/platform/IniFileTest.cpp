/*
 * Tests IniFile, a reader and writer for INI files with case-insensitive names, on files in a
 * temporary program folder. The tests cover defaults for missing files and values read back
 * exactly. They also cover how a rewrite keeps comments, unknown lines, order and line ends, how a
 * section named twice behaves, and refused names and values. Encoding tests check single-byte
 * files against files that start with a UTF-8 byte order mark. Child processes started with
 * startChild check that concurrent readers and writers never see a partial file or lose keys.
 */
#include "platform/IniFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <cstdio>
#include <gtest/gtest.h>

using hal::platform::IniFile;

namespace {

// These wrappers read and write raw bytes, so expectations cover line ends and encoding exactly.
QByteArray contents(const QString& path) { return hal::test::fileBytes(path); }
void store(const QString& path, const QByteArray& bytes) { hal::test::writeBytes(path, bytes); }

class IniFileTest : public ::testing::Test {
protected:
    // Declared before path, because members are initialised in declaration order and path is built
    // from the folder.
    hal::test::TempProgramFolder folder;
    QString path = folder.file("hallorant.INI");
};

TEST_F(IniFileTest, MissingFileReadsAsDefaultsAndIsNotCreatedByRemovals)
{
    // A const object shows that every read works on a file that does not exist.
    const IniFile ini(path);
    EXPECT_EQ(ini.read("Window", "Left", "def"), "def");
    EXPECT_EQ(ini.readInt("Window", "Left", -3), -3);
    EXPECT_FALSE(ini.contains("Window", "Left"));
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_TRUE(ini.keys("Window").isEmpty());

    IniFile writable(path);
    // Removing from a missing file counts as success and does not create the file.
    EXPECT_TRUE(writable.removeKey("Window", "Left"));
    EXPECT_TRUE(writable.removeSection("Window"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(IniFileTest, WriteCreatesFolderFileAndSectionAndLeavesNothingElseBehind)
{
    const QString nested = folder.file("settings/deeper/Vantor.Ini");
    IniFile ini(nested);
    // The write creates both missing folders. The contents check pins the "\n" line ends of a new
    // file.
    ASSERT_TRUE(ini.write("Security", "Language", "Vantor.Irf"));
    EXPECT_EQ(contents(nested), QByteArray("[Security]\nLanguage=Vantor.Irf\n"));
    // The listing includes hidden files, so it also shows that no temporary or lock file is left
    // beside the INI file.
    EXPECT_EQ(QDir(folder.file("settings/deeper")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Vantor.Ini"});
}

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling)
{
    IniFile ini(path);
    // Later writes in other spellings update the same key. The section and each key keep the
    // spelling of their first write.
    ASSERT_TRUE(ini.write("BrowseDIARY", "Width", "640"));
    ASSERT_TRUE(ini.write("browsediary", "WIDTH", "800"));
    ASSERT_TRUE(ini.write("BROWSEDIARY", "height", "600"));
    EXPECT_EQ(ini.read("browseDiary", "width"), "800");
    EXPECT_EQ(ini.readInt("BrowseDiary", "HEIGHT", 0), 600);
    EXPECT_TRUE(ini.contains("BROWSEdiary", "wIdTh"));
    EXPECT_EQ(ini.sections(), QStringList{"BrowseDIARY"});
    EXPECT_EQ(ini.keys("browsediary"), (QStringList{"Width", "height"}));
    EXPECT_EQ(contents(path), QByteArray("[BrowseDIARY]\nWidth=800\nheight=600\n"));
}

TEST_F(IniFileTest, ValuesComeBackExactlyAsWritten)
{
    IniFile ini(path);
    // Covers blanks at either end, characters with meaning in INI syntax, an empty value and
    // non-ASCII text. Each value is read back from the same object after its write.
    const QString values[] = {
        "trailing   ",
        "  leading and inner  spaces ",
        "a=b;c \"quoted\" \\back\\slash",
        "",
        "Müller – ünïcödé",
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(ini.write("Values", "Text", value));
        EXPECT_EQ(ini.read("Values", "Text", "missing"), value);
    }
    // A key written with nothing after "=" exists: it reads as empty, not as the default.
    EXPECT_TRUE(ini.contains("Values", "Text"));
}

TEST_F(IniFileTest, RewritesKeepCommentsUnknownLinesOrderAndLineEnds)
{
    // A hand-written file with CRLF ends, comments, a key before any section, blanks around "="
    // and a line that is neither key nor section.
    store(path,
          "; Settings for the diary\r\n"
          "stray=before any section\r\n"
          "\r\n"
          "[Window]\r\n"
          "Left=10\r\n"
          "; remembered per workstation\r\n"
          "Top = 20\r\n"
          "this line means nothing\r\n"
          "\r\n"
          "[Proxy]\r\n"
          "Server=proxy.local  \r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.read("proxy", "SERVER"), "proxy.local  ");
    EXPECT_EQ(ini.readInt("Window", "Top", 0), 20);
    EXPECT_EQ(ini.read("Window", "Top"), " 20");  // hand-written blank after "=" is part of the value
    // A key above the first section belongs to no section, so it is not found under Window.
    EXPECT_EQ(ini.read("Window", "stray", "none"), "none");

    // The rewrite turns "Top = 20" into "Top=30" and keeps the spelling "Top". A new key goes
    // after the section's last key line, before the unknown line. A new section is added after a
    // blank line. New lines take the file's CRLF ends.
    ASSERT_TRUE(ini.write("WINDOW", "top", "30"));
    ASSERT_TRUE(ini.write("window", "Width", "640"));
    ASSERT_TRUE(ini.write("Updates", "Address", " http://example.invalid/ "));
    EXPECT_EQ(contents(path), QByteArray("; Settings for the diary\r\n"
                                         "stray=before any section\r\n"
                                         "\r\n"
                                         "[Window]\r\n"
                                         "Left=10\r\n"
                                         "; remembered per workstation\r\n"
                                         "Top=30\r\n"
                                         "Width=640\r\n"
                                         "this line means nothing\r\n"
                                         "\r\n"
                                         "[Proxy]\r\n"
                                         "Server=proxy.local  \r\n"
                                         "\r\n"
                                         "[Updates]\r\n"
                                         "Address= http://example.invalid/ \r\n"));
}

TEST_F(IniFileTest, SectionNamedTwiceActsAsOneAndRemovalsTakeEveryCopy)
{
    // Section A appears twice, as [A] and [a]. Reads treat both copies as one section, and for a
    // key present in both copies the first value ("1") wins.
    store(path, "[A]\nx=1\n; about B\n[B]\ny=2\n[a]\nX=3\nz=4\n");
    IniFile ini(path);
    EXPECT_EQ(ini.sections(), (QStringList{"A", "B"}));
    EXPECT_EQ(ini.keys("a"), (QStringList{"x", "z"}));
    EXPECT_EQ(ini.read("A", "X"), "1");
    EXPECT_EQ(ini.read("A", "Z"), "4");

    // Both copies of the key are removed. The comment line stays.
    ASSERT_TRUE(ini.removeKey("a", "X"));
    EXPECT_EQ(contents(path), QByteArray("[A]\n; about B\n[B]\ny=2\n[a]\nz=4\n"));
    EXPECT_FALSE(ini.contains("A", "x"));
    // Removing a section takes every copy with all its lines, including the comment that sits
    // inside the first copy.
    ASSERT_TRUE(ini.removeSection("A"));
    EXPECT_EQ(contents(path), QByteArray("[B]\ny=2\n"));
    // Removing a section or key that is not there succeeds and leaves the file unchanged.
    EXPECT_TRUE(ini.removeSection("Nothing"));
    EXPECT_TRUE(ini.removeKey("B", "nothing"));
    EXPECT_EQ(contents(path), QByteArray("[B]\ny=2\n"));
}

TEST_F(IniFileTest, ReadIntTakesLeadingDigitsElseTheDefault)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Leading blanks and a sign are accepted, and parsing stops at the first non-digit, so "4 2"
    // gives 4. Text with no digits gives the default -1. Values past the int range are clamped to
    // INT_MAX or INT_MIN.
    const Case cases[] = {
        {"42", 42},     {"  42", 42},        {"42abc", 42},  {"-7", -7},
        {"+5", 5},      {"007", 7},          {"abc", -1},    {"", -1},
        {"-", -1},      {"4 2", 4},          {"0", 0},       {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    IniFile ini(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(ini.write("Numbers", "N", c.text));
        EXPECT_EQ(ini.readInt("Numbers", "N", -1), c.expected);
    }
}

// Each refused write returns false and leaves the file byte for byte as before.
TEST_F(IniFileTest, NamesAndValuesThatWouldBreakTheFileAreRefused)
{
    IniFile ini(path);
    ASSERT_TRUE(ini.write("Safe", "Key", "value"));
    const QByteArray before = contents(path);
    // Line breaks in a value, "=" in a key, an empty name, a key starting with ";", "]" in a
    // section name and a line break in a section name would each change the file's structure.
    EXPECT_FALSE(ini.write("Safe", "Key", "one\n[Injected]\nKey=x"));
    EXPECT_FALSE(ini.write("Safe", "Key", "carriage\rreturn"));
    EXPECT_FALSE(ini.write("Safe", "a=b", "v"));
    EXPECT_FALSE(ini.write("Safe", "", "v"));
    EXPECT_FALSE(ini.write("Safe", ";comment", "v"));
    EXPECT_FALSE(ini.write("Sa]fe", "Key", "v"));
    EXPECT_FALSE(ini.write("", "Key", "v"));
    EXPECT_FALSE(ini.write("Two\nLines", "Key", "v"));
    EXPECT_EQ(contents(path), before);
}

TEST_F(IniFileTest, WriteReportsAFolderThatCannotBeCreated)
{
    // A plain file sits where a folder must be created, so the write has to report failure.
    store(folder.file("plain.txt"), "not a folder");
    IniFile ini(folder.file("plain.txt/sub/x.ini"));
    EXPECT_FALSE(ini.write("S", "k", "v"));
}

TEST_F(IniFileTest, OldAnsiFilesStayAnsiAndMarkedUtf8FilesKeepTheirMark)
{
    // This file contains a byte that is not valid UTF-8 and is read as a single-byte file. The
    // written value must use the same encoding.
    store(path, "[Staff]\nName=M\xFCller\n");
    IniFile ansi(path);
    EXPECT_EQ(ansi.read("Staff", "Name"), QString::fromUtf8("Müller"));
    ASSERT_TRUE(ansi.write("Staff", "Town", "Köln"));
    EXPECT_EQ(contents(path), QByteArray("[Staff]\nName=M\xFCller\nTown=K\xF6ln\n"));

    const QString marked = folder.file("marked.ini");
    // The byte order mark is not part of the first section name. It is kept on rewrite, and new
    // text is written as UTF-8.
    store(marked, "\xEF\xBB\xBF[Staff]\nName=Jo\n");
    IniFile utf8(marked);
    EXPECT_EQ(utf8.sections(), QStringList{"Staff"});
    ASSERT_TRUE(utf8.write("Staff", "Town", "Köln"));
    EXPECT_EQ(contents(marked), QByteArray("\xEF\xBB\xBF[Staff]\nName=Jo\nTown=K\xC3\xB6ln\n"));
}

TEST_F(IniFileTest, AnAnsiFileWhoseOnlyNonUtf8ByteIsRewrittenKeepsItsOtherTexts)
{
    // An old file is read as ANSI because somewhere it is not valid UTF-8. When a write
    // replaces the only such byte, the rest, written back as ANSI, could read as UTF-8 the next
    // time and change: "\xC3\xA9" is two ANSI characters but one in UTF-8.
    const struct {
        QByteArray file;
        QString section, key;  // what is written, with the value "plain"
        QString otherKey;      // what must read as before
    } cases[] = {
        {"[S]\nk=\xE9\nl=\xC3\xA9\n", "S", "k", "l"},
        {"[N]\nk-\xC3\xA9=\xE9\n", "N", QString::fromUtf8("k-\xC3\x83\xC2\xA9"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        store(path, c.file);
        IniFile ini(path);
        // The other key's value is read before the write, so any change to it during the rewrite
        // is caught.
        const QString other = c.otherKey.isEmpty() ? QString() : ini.read(c.section, c.otherKey);
        ASSERT_TRUE(ini.write(c.section, c.key, "plain"));
        EXPECT_EQ(ini.read(c.section, c.key), "plain");
        EXPECT_EQ(ini.keys(c.section).size(), c.otherKey.isEmpty() ? 1 : 2);
        if (!c.otherKey.isEmpty()) {
            EXPECT_EQ(ini.read(c.section, c.otherKey), other);
        }
    }
}

// --- Several processes on one file -------------------------------------------------------

const QString kBigA(30000, 'a');
const QString kBigB(30000, 'b');

// Rewrites one large value over and over, alternating between two full texts.
HAL_TEST_CHILD(IniFlipper)
{
    // Prints "started" and flushes, so the parent begins reading only once the child is running.
    // It exits with 2 on a failed write.
    IniFile ini(args.value(0));
    const int rounds = args.value(1).toInt();
    printf("started\n");
    fflush(stdout);
    for (int i = 0; i < rounds; ++i) {
        // Even rounds write the B text and odd rounds the A text, so the value keeps changing
        // between two complete texts.
        if (!ini.write("Big", "Value", (i % 2) ? kBigA : kBigB))
            return 2;
    }
    return 0;
}

// Writes its own keys, one write per key.
HAL_TEST_CHILD(IniKeyWriter)
{
    // Writes the keys prefix0 to prefix(count - 1) in section Shared, each with its own number as
    // the value.
    IniFile ini(args.value(0));
    const QString prefix = args.value(1);
    const int count = args.value(2).toInt();
    for (int i = 0; i < count; ++i) {
        if (!ini.write("Shared", prefix + QString::number(i), QString::number(i)))
            return 2;
    }
    return 0;
}

TEST_F(IniFileTest, AReaderNeverSeesAHalfWrittenFile)
{
    // 200 padding keys of 100 characters each enlarge the file, so a partly written file would
    // show up as a missing key or a cut-off value.
    QByteArray padding = "[Padding]\n";
    for (int i = 0; i < 200; ++i)
        padding += "Key" + QByteArray::number(i) + "=" + QByteArray(100, 'p') + "\n";
    store(path, padding);
    IniFile ini(path);
    ASSERT_TRUE(ini.write("Big", "Value", kBigA));

    auto child = hal::test::startChild("IniFlipper", {path, "300"});
    ASSERT_TRUE(hal::test::waitForLine(*child, "started"));
    int reads = 0;
    int bad = 0;
    // A read counts as bad when the value is neither full text or the padding has lost keys.
    // waitForFinished(0) refreshes the child's state without blocking.
    while (child->state() != QProcess::NotRunning) {
        const QString value = ini.read("Big", "Value", "missing");
        if (value != kBigA && value != kBigB)
            ++bad;
        if (ini.keys("Padding").size() != 200)
            ++bad;
        ++reads;
        child->waitForFinished(0);
    }
    ASSERT_EQ(child->exitCode(), 0);
    EXPECT_EQ(bad, 0) << "out of " << reads << " reads";
    // More than 10 reads shows that the reader actually overlapped the writes.
    EXPECT_GT(reads, 10);
}

TEST_F(IniFileTest, TwoProcessesWritingDifferentKeysLoseNothing)
{
    const int count = 40;
    // Both children write to the same section at the same time. A final count of 2 * count keys,
    // each with its number, shows that no write dropped a key added by the other.
    auto first = hal::test::startChild("IniKeyWriter", {path, "A", QString::number(count)});
    auto second = hal::test::startChild("IniKeyWriter", {path, "B", QString::number(count)});
    ASSERT_TRUE(first->waitForFinished(60000));
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(second->exitCode(), 0);

    const IniFile ini(path);
    EXPECT_EQ(ini.keys("Shared").size(), 2 * count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(ini.readInt("Shared", "A" + QString::number(i), -1), i);
        EXPECT_EQ(ini.readInt("Shared", "B" + QString::number(i), -1), i);
    }
}

}  // namespace
