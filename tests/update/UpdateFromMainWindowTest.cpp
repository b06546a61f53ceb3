// The update check as the main window runs it: at opening, from "&Check for Updates" on the
// same day, and the downloaded installer started only once the window has really closed.
#include "../diary/SessionFixture.h"
#include "HttpTestServer.h"
#include "diary/BrowseDIARY.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace hal;
using namespace hal::test;
using app::BrowseDIARY;

namespace {

class UpdateFromMainWindowTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        createSupervisor();
        ASSERT_TRUE(server.listening());
        platform::IniFile ini = ui::programSettings();
        // Points the window's start-up check at this test's server.
        ASSERT_TRUE(ini.write(QStringLiteral("Updates"), QStringLiteral("Address"), server.base()));
        server.route("/updates/", {200, "thanks", -1});
    }
    void TearDown() override
    {
        // The window is destroyed before the session it uses is torn down.
        window.reset();
        SessionTest::TearDown();
    }

    void expectDownloads(int count)
    {
        for (int i = 0; i < count; ++i)
            script->expectDialog(QStringLiteral("DownloadWindow"), [](QDialog& d) {
                // Each download window closes itself when its transfer ends; the handler only
                // waits for that.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 20000));
                return d.result();
            });
    }
    // `duringOpening` scripts what the start-up check shows after the login.
    void openWindow(const std::function<void()>& duringOpening)
    {
        // Login and the start-up check both run inside openWindow(), so their dialogs are scripted
        // beforehand.
        expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
        duringOpening();
        window = std::make_unique<BrowseDIARY>(*data);
        // A no-op, so closing the window does not end the test process.
        window->endProgram = [] {};
        ASSERT_TRUE(window->openWindow()) << script->problems().toStdString();
        window->show();
    }
    void closeWindow()
    {
        // Closing asks to confirm (Yes) and whether to back up (No).
        script->expectMessage(QStringLiteral("Hallorant Pro"), ButtonYes);
        script->expectMessage(QStringLiteral("Backup"), ButtonNo);
        EXPECT_TRUE(window->close());
    }

    HttpTestServer server;
    std::unique_ptr<BrowseDIARY> window;
};

TEST_F(UpdateFromMainWindowTest, TheMenuChecksAgainOnTheDayOfTheStartUpCheck)
{
    server.route("/updates/ver2dl.txt", {200, "ver=4.14\n", -1});
    // The start-up check makes two requests while the window opens.
    openWindow([this] { expectDownloads(2); });
    EXPECT_EQ(server.requests().size(), 2);

    expectDownloads(2);
    window->action(QStringLiteral("CheckForUpdates"))->trigger();
    EXPECT_EQ(server.requests().size(), 4);
    // Lets any queued work from the menu check run before the window's state is checked.
    QTest::qWait(20);
    EXPECT_TRUE(window->isVisible());
    closeWindow();
    // No program from the "Updates" folder was started, since nothing was downloaded.
    EXPECT_TRUE(started.filter(QStringLiteral("Updates")).isEmpty());
}

TEST_F(UpdateFromMainWindowTest, TheInstallerStartsAfterTheWindowHasClosed)
{
    const QByteArray installer(300000, 'i');
    server.route("/updates/ver2dl.txt",
                 {200,
                  "ver=4.15\nfilename=setup.bin\nsha256="
                      + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() + "\n",
                  -1});
    server.route("/updates/setup.bin", {200, installer, -1});
    openWindow([this] {
        expectDownloads(2);
        script->expectDialog(QStringLiteral("UpdateAvailable"), [](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("download"))->click();
            return d.result();
        });
        expectDownloads(1);
        // The window asks to close as soon as it runs; No keeps it open and the installer waiting.
        script->expectMessage(QStringLiteral("Hallorant Pro"), ButtonNo);
    });
    // Gives the queued close request time to arrive; the scripted No keeps the window open.
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(started.isEmpty());

    closeWindow();
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("Updates/setup.bin"));
    // The installer is started exactly once, by its absolute path, and only after the window has
    // closed.
    EXPECT_EQ(started, QStringList{path});
}

}  // namespace
