// The rules that decide what a staging folder loses and what the command line means.
#include "BackupFixture.h"
#include "CleanFolder.h"
#include "CommandLine.h"

#include <QDir>
#include <QFileInfo>

namespace hal::backup::test {
namespace {

// The first list holds names that are blank, a bare separator, a drive letter with or without a
// slash, or paths that lead back to a root. The two deeper paths show that a drive letter or a
// slash inside a longer path does not cause a refusal.
TEST(CleanFolder, RefusesNamesThatCouldStandForAWholeDrive)
{
    for (const char* name : {"", "   ", "\\", "/", "C:", "c:\\", "D:/", "/tmp/..", "//"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(cleaningRefused(QString::fromLatin1(name)));
    }
    EXPECT_FALSE(cleaningRefused(QStringLiteral("/tmp/quilsave/quilsave")));
    EXPECT_FALSE(cleaningRefused(QStringLiteral("C:\\TEMP\\quilsave")));

    // Here "\" and "C:" name folders below the current one, so a refusal can be seen without
    // putting a real root folder at risk.
    hal::test::TempProgramFolder folder;
    // Each folder is given a file, so a clean that wrongly ran would have something to delete.
    for (const char* name : {"\\", "C:", "C:\\"}) {
        SCOPED_TRACE(name);
        QDir().mkpath(QLatin1String(name));
        writeFile(QString::fromLatin1(name) + QStringLiteral("/file.tps"), "kept");
        EXPECT_EQ(cleanFolder(QString::fromLatin1(name)), CleanResult::Refused);
        // The file still being there shows that the refusal happened before anything was touched,
        // not just that Refused was returned.
        EXPECT_TRUE(QFileInfo::exists(QString::fromLatin1(name) + QStringLiteral("/file.tps")));
    }
}

// The hidden dot-file is deleted too. The .chm files survive whatever the case of their extension.
TEST(CleanFolder, DeletesFilesButKeepsHelpFilesAndSubfolders)
{
    hal::test::TempProgramFolder folder;
    const QString staging = folder.file(QStringLiteral("staging"));
    QDir().mkpath(staging + QStringLiteral("/DATA"));
    for (const char* name : {"Diary.hdb", "old.zip", ".hidden", "Manual.CHM", "guide.chm", "DATA/Diary.hdb"})
        writeFile(staging + QLatin1Char('/') + QLatin1String(name), "x");

    EXPECT_EQ(cleanFolder(staging), CleanResult::Cleaned);
    // QDir::Hidden makes .hidden show up if it survived. The name-sorted list must then be exactly
    // the two help files.
    EXPECT_EQ(QDir(staging).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("Manual.CHM"), QStringLiteral("guide.chm")}));
    // A Diary.hdb inside DATA survives while the top-level one is gone, so cleaning does not go
    // into subfolders.
    EXPECT_TRUE(QFileInfo::exists(staging + QStringLiteral("/DATA/Diary.hdb")));
}

TEST(CommandLine, ReadsChainAndPassword)
{
    // Empty braces expect an empty QString. Together the rows show several things: key names match
    // in any case, and surrounding quotes are stripped. Unknown words are ignored, and a trailing
    // blank in the password is kept. Seventy characters are cut to 64, and an empty value stays
    // empty.
    const struct {
        QStringList args;
        QString chain;
        QString password;
    } cases[] = {
        {{}, {}, {}},
        {{QStringLiteral("CHAIN=\"/opt/hallorant/hallorant\"")}, QStringLiteral("/opt/hallorant/hallorant"), {}},
        {{QStringLiteral("chain=/opt/hallorant/hallorant")}, QStringLiteral("/opt/hallorant/hallorant"), {}},
        // A quoted path with blanks that reached us split up.
        {{QStringLiteral("CHAIN=\"/opt/removal"), QStringLiteral("diary/hallorant\""), QStringLiteral("Password=x")},
         QStringLiteral("/opt/removal diary/hallorant"),
         QStringLiteral("x")},
        {{QStringLiteral("Password=two words "), QStringLiteral("unknown")}, {}, QStringLiteral("two words ")},
        {{QStringLiteral("PASSWORD=") + QString(70, QLatin1Char('p'))}, {}, QString(64, QLatin1Char('p'))},
        {{QStringLiteral("Password=")}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // In the split row, the two pieces of the quoted chain are joined with one blank, and
        // parsing then goes on to Password.
        const CommandLine parsed = CommandLine::parse(c.args);
        EXPECT_EQ(parsed.chain, c.chain);
        EXPECT_EQ(parsed.password, c.password);
    }
}

}  // namespace
}  // namespace hal::backup::test
