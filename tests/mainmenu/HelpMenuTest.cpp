// The "&Help" menu: the addresses from the settings (a blank or non-web one hides its item),
// pages opened through the desktop, the About window; and the van icon.
#include "mainmenu/HelpMenu.h"

#include "TestSupport.h"
#include "errors/ScriptedPresenter.h"
#include "mainmenu/AboutWindow.h"
#include "mainmenu/ProductIcon.h"
#include "platform/IniFile.h"
#include "platform/Shell.h"
#include "startup/Globals.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace hal;
using namespace hal::app;

namespace {

// SetUp installs a scripted presenter, resets the globals, and swaps in a launcher that records
// every target and returns openWorks. TearDown fails the test on any script problem, then restores
// the launcher and removes the presenter.
class HelpMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ScriptedPresenter>();
        script = scripted.get();
        setPresenter(std::move(scripted));
        globals() = Globals{};
        platform::Launcher fake;
        // openWorks is read on each call, so a test can make later opens fail.
        fake.open = [this](const QString& target) {
            opened << target;
            return openWorks;
        };
        platform::setLauncher(fake);
    }
    void TearDown() override
    {
        EXPECT_TRUE(script->problems().isEmpty()) << script->problems().toStdString();
        platform::resetLauncher();
        setPresenter(nullptr);
    }
    // Finds a menu item by its object name, not by its text.
    QAction* item(QMenu& menu, const char* name) { return menu.findChild<QAction*>(QString::fromLatin1(name)); }

    test::TempProgramFolder folder;
    ScriptedPresenter* script = nullptr;
    QStringList opened;
    bool openWorks = true;
};

// A missing key gives the default address; blank or all-space values give empty. Surrounding
// spaces are trimmed. File URLs, plain paths, other schemes and an https address with no host all
// give empty.
TEST_F(HelpMenuTest, AddressesComeFromTheSettingsAndOnlyWebPagesAreOpened)
{
    platform::IniFile ini = ui::programSettings();
    struct Case {
        const char* value;  // nullptr: no entry
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, kDefaultWebsite},
        {"", ""},
        {"   ", ""},
        {"https://movers.example.org/help", "https://movers.example.org/help"},
        {" http://intranet/diary ", "http://intranet/diary"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
        {"https://", ""},
    };
    for (const Case& c : cases) {
        // The key is removed first, so the nullptr row really has no entry and no row sees the one
        // before it.
        ini.removeKey(QString::fromLatin1(kHelpSection), QString::fromLatin1(kWebsiteKey));
        if (c.value)
            ini.write(QString::fromLatin1(kHelpSection), QString::fromLatin1(kWebsiteKey),
                      QString::fromLatin1(c.value));
        EXPECT_EQ(helpAddress(ini, kWebsiteKey, kDefaultWebsite), QString::fromLatin1(c.expected))
            << (c.value ? c.value : "(none)");
    }
}

// The blank Website item still exists but is hidden; the version-history item opens its address
// through the launcher.
TEST_F(HelpMenuTest, BlankAddressHidesItsItemAndTheOtherOpensInTheBrowser)
{
    platform::IniFile ini = ui::programSettings();
    ini.write(QString::fromLatin1(kHelpSection), QString::fromLatin1(kWebsiteKey), QString());
    ini.write(QString::fromLatin1(kHelpSection), QString::fromLatin1(kVersionHistoryKey),
              QStringLiteral("https://movers.example.org/changes"));
    QMainWindow window;
    QMenu help;
    fillHelpMenu(&help, &window);
    ASSERT_NE(item(help, "Website"), nullptr);
    EXPECT_FALSE(item(help, "Website")->isVisible());
    QAction* history = item(help, "VersionHistory");
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->text(), QStringLiteral("Version History"));
    EXPECT_TRUE(history->isVisible());
    history->trigger();
    // The launcher was called exactly once, with the address from the settings.
    EXPECT_EQ(opened, QStringList{"https://movers.example.org/changes"});

    // A desktop that cannot open it says so instead of doing nothing.
    openWorks = false;
    // When the launcher returns false, a message titled like the item is shown, and its text ends
    // with the address.
    script->expectMessage(QStringLiteral("Version History"), ButtonOk);
    history->trigger();
    EXPECT_TRUE(script->shown().back().message.text.endsWith(QStringLiteral("https://movers.example.org/changes")));
}

// The dialog is handled by the scripted presenter, which checks its labels and icon, clicks OK and
// returns the result. scriptDone confirms that the dialog was used.
TEST_F(HelpMenuTest, AboutShowsTheProductAndVersionWithTheIcon)
{
    globals().companyName = QStringLiteral("Acme Removals");
    QMainWindow window;
    QMenu help;
    fillHelpMenu(&help, &window);
    QAction* about = item(help, "About");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QStringLiteral("About Hallorant Pro"));
    script->expectDialog(QStringLiteral("About"), [](QDialog& d) {
        auto& w = static_cast<AboutWindow&>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("About Hallorant Pro"));
        EXPECT_EQ(w.productLabel()->text(), QStringLiteral("Hallorant Pro"));
        EXPECT_EQ(w.versionLabel()->text(), QStringLiteral("Version 4.14"));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Company"))->text(), QStringLiteral("Set up for Acme Removals"));
        EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("Icon"))->pixmap().isNull());
        d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return d.result();
    });
    about->trigger();
    EXPECT_TRUE(script->scriptDone());
}

// applyProductIcon gives new windows the icon at four sizes. At size 16 the opaque pixel checked
// is (4, 8).
TEST_F(HelpMenuTest, EveryWindowTakesTheVanIconAtEachSize)
{
    applyProductIcon();
    QMainWindow window;
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        // Drawn, not blank: the middle of the van is opaque, the top corner transparent.
        const QImage image = icon.pixmap(size, size).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(size / 4, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
    // Clears the application icon so later tests start without it.
    QApplication::setWindowIcon(QIcon());
}

}  // namespace
