/*
 * Tests MachineSettings, static functions that keep machine-wide values in one "Hallorant" section
 * of an ordinary INI file. The file's path comes from HALLORANT_MACHINE_SETTINGS, which
 * TempProgramFolder points into its own folder, or else from the user's config folder under
 * XDG_CONFIG_HOME. windowsFolder follows the same pattern with its own variable and creates the
 * folder it returns. The last test checks that the test run as a whole uses private locations
 * under the temporary folder.
 */
#include "platform/MachineSettings.h"

#include "ScopedEnv.h"
#include "TestSupport.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hal::platform::MachineSettings;

namespace {

TEST(MachineSettings, LiveInTheFileNamedByTheEnvironment)
{
    hal::test::TempProgramFolder folder;
    // Creating a TempProgramFolder points the settings file at machine.ini inside it.
    EXPECT_EQ(MachineSettings::filePath(), folder.file("machine.ini"));

    EXPECT_FALSE(MachineSettings::contains("ProgramPath"));
    EXPECT_EQ(MachineSettings::read("ProgramPath", "unset"), "unset");
    ASSERT_TRUE(MachineSettings::write("ProgramPath", folder.path()));
    ASSERT_TRUE(MachineSettings::write("UserGUID", "{0A1B2C3D-0000-4000-8000-000000000001}"));
    // Names are found whatever their case, as in IniFile.
    EXPECT_EQ(MachineSettings::read("programpath"), folder.path());
    EXPECT_TRUE(MachineSettings::contains("USERGUID"));

    // The values are those of one section of an ordinary INI file.
    const hal::platform::IniFile file(folder.file("machine.ini"));
    EXPECT_EQ(file.sections(), QStringList{"Hallorant"});
    EXPECT_EQ(file.keys("Hallorant"), (QStringList{"ProgramPath", "UserGUID"}));

    // Removal is also case-insensitive and touches only the named key.
    ASSERT_TRUE(MachineSettings::remove("PROGRAMPATH"));
    EXPECT_FALSE(MachineSettings::contains("ProgramPath"));
    EXPECT_TRUE(MachineSettings::contains("UserGUID"));
}

TEST(MachineSettings, DefaultToTheUsersConfigFolder)
{
    QTemporaryDir config;
    // ScopedEnv sets a variable for this scope and cleared removes one. With the override gone,
    // the path falls back to hallorant/machine.ini under XDG_CONFIG_HOME.
    hal::test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toUtf8());
    auto overridden = hal::test::ScopedEnv::cleared("HALLORANT_MACHINE_SETTINGS");
    const QString expected = config.path() + "/hallorant/machine.ini";
    EXPECT_EQ(MachineSettings::filePath(), expected);
    ASSERT_TRUE(MachineSettings::write("DataVerNo", "7"));
    EXPECT_TRUE(QFileInfo::exists(expected));
    // The section is found under any spelling of its name.
    EXPECT_EQ(hal::platform::IniFile(expected).read("HALLORANT", "datavernO"), "7");
}

TEST(WindowsFolder, ComesFromTheEnvironmentElseTheConfigFolderAndIsCreated)
{
    QTemporaryDir scratch;
    {
        const QString wanted = scratch.path() + "/win/dir";
        // The folder named by the variable is returned as given and created on the way.
        hal::test::ScopedEnv env("HALLORANT_WINDOWS_DIR", wanted.toUtf8());
        EXPECT_EQ(hal::platform::windowsFolder(), wanted);
        EXPECT_TRUE(QFileInfo(wanted).isDir());
    }
    {
        hal::test::ScopedEnv xdg("XDG_CONFIG_HOME", (scratch.path() + "/config").toUtf8());
        // Without the variable, the folder is hallorant under the config folder, and it is created
        // as well.
        auto env = hal::test::ScopedEnv::cleared("HALLORANT_WINDOWS_DIR");
        const QString expected = scratch.path() + "/config/hallorant";
        EXPECT_EQ(hal::platform::windowsFolder(), expected);
        EXPECT_TRUE(QFileInfo(expected).isDir());
    }
}

}  // namespace

// The test main gives the whole run settings locations of its own, and a program folder's
// last only as long as the folder, so no test reaches the user's own files.
TEST(MachineSettings, TestsRunOnPrivateLocationsThatOutliveEachProgramFolder)
{
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    const QString run = MachineSettings::filePath();
    const QString runWindows = hal::platform::windowsFolder();
    // Every location for the run lies under the system temporary folder.
    EXPECT_TRUE(run.startsWith(temp)) << run.toStdString();
    EXPECT_TRUE(runWindows.startsWith(temp)) << runWindows.toStdString();
    EXPECT_TRUE(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(temp));
    {
        hal::test::TempProgramFolder folder;
        // Inside a program folder both locations move into it. When the folder goes, the run-wide
        // values come back and the settings folder still exists.
        EXPECT_EQ(MachineSettings::filePath(), folder.file("machine.ini"));
        EXPECT_EQ(hal::platform::windowsFolder(), folder.file("windows"));
    }
    EXPECT_EQ(MachineSettings::filePath(), run);
    EXPECT_EQ(qEnvironmentVariable("HALLORANT_WINDOWS_DIR"), runWindows);
    EXPECT_TRUE(QFileInfo(QFileInfo(run).path()).isDir());
}
