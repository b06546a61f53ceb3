// main() of every test executable: runs a child role when asked to, else the tests.
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace hal::test {
std::map<QString, ChildMain>& children();
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The whole run gets settings locations of its own before any code can read them (table
    // descriptions read the machine settings when first built, before a test may have made
    // its program folder), so no test reads or writes the user's real files, whatever the
    // environment says. A child keeps the locations its parent hands down.
    const bool child = argc >= 3 && std::strcmp(argv[1], "--child") == 0;
    std::optional<QTemporaryDir> settingsFolder;
    std::optional<hal::test::SettingsIn> settings;
    std::optional<hal::test::ScopedEnv> config;
    if (!child) {
        settingsFolder.emplace();
        if (!settingsFolder->isValid()) {
            std::fprintf(stderr, "No temporary folder for the test settings: %s\n",
                         qPrintable(settingsFolder->errorString()));
            return 98;
        }
        settings.emplace(settingsFolder->path());
        // Qt's and any other library's own settings stay out of the user's config folder too.
        config.emplace("XDG_CONFIG_HOME", QDir(settingsFolder->path()).filePath(QStringLiteral("config")).toUtf8());
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (child) {
        auto& roles = hal::test::children();
        hal::test::useInheritedServer();
        auto it = roles.find(args[2]);
        if (it == roles.end())
            return 99;
        return it->second(args.mid(3));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
