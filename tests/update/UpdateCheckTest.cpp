// The update check against a real HTTP server on 127.0.0.1: once a day at start-up and again
// from the menu, the notification and the version file, errors and time-outs, the offer, the
// checked installer, Cancel mid-download, and installers that must not be trusted.
#include "update/UpdateCheck.h"

#include "../appdata/DiaryFixture.h"
#include "HttpTestServer.h"
#include "options/Blow64.h"
#include "platform/Shell.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "ui/WindowPlacement.h"
#include "update/DownloadWindow.h"
#include "update/VersionFile.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace hal;
using namespace hal::app;
using namespace hal::test;

namespace {

// These paths follow the server's base() address and the names the update check asks for.
const QByteArray kVersionPath = "/updates/ver2dl.txt";
const QByteArray kNoticePath = "/updates/";
const QByteArray kInstallerPath = "/updates/setup-4.15.bin";

// Builds a deterministic byte pattern of the given size, so the test can compare the saved file
// and its checksum byte for byte.
QByteArray installerBytes(qint64 size)
{
    QByteArray b(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 1000) & 0xFF);
    return b;
}

// Gives the digest as lower-case hex, the form written after "sha256=" in the version files below.
QByteArray sha256Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

class UpdateCheckTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        ASSERT_TRUE(server.listening());
        // Globals are reset so a pendingInstaller or company name from an earlier test cannot
        // carry over.
        globals() = Globals{};
        globals().companyName = QStringLiteral("Swift & Sons Removals");
        // One options record holding version 4.14, the installed version that every offered
        // version is compared with.
        store::Table t(optionsTable());
        ASSERT_EQ(t.create(), store::Ok);
        ASSERT_EQ(t.open(), store::Ok);
        setOptionsDefaults(t.rec(), QStringLiteral("4.14"));
        ASSERT_EQ(t.add(), store::Ok);
        // Points the check at this test's server instead of a real address.
        setting("Updates", "Address", server.base());
        platform::Launcher quiet;
        quiet.beep = [] {};
        platform::setLauncher(quiet);
        // The notification page is answered in every test; each test sets the version file itself
        // through offer().
        server.route(kNoticePath, {200, "thanks", -1});
    }
    void TearDown() override
    {
        platform::resetLauncher();
        DiaryTest::TearDown();
    }

    static void setting(const char* section, const char* key, const QString& value)
    {
        platform::IniFile ini = ui::programSettings();
        ASSERT_TRUE(ini.write(QString::fromLatin1(section), QString::fromLatin1(key), value));
    }

    void offer(const QByteArray& versionFile) { server.route(kVersionPath, {200, versionFile, -1}); }

    // Opens its own handle so it sees what the check stored; 0 means no day was recorded.
    int lastCheckDay()
    {
        store::Table t(optionsTable());
        EXPECT_EQ(t.open(), store::Ok);
        t.setOrder(-1);
        EXPECT_EQ(t.next(), store::Ok);
        return int(t.rec().num(OPT::DateLastCheckForUpdates));
    }

    // The next download window runs to its end; every progress text it showed is kept.
    void expectDownload(QStringList* progress = nullptr)
    {
        // Each call consumes the next DownloadWindow the check opens, in order; the label is
        // polled until the window hides, keeping each changed text, with a 20 second limit.
        script->expectDialog(QStringLiteral("DownloadWindow"), [progress](QDialog& d) {
            auto& w = static_cast<DownloadWindow&>(d);
            const bool ended = QTest::qWaitFor(
                [&] {
                    if (progress && (progress->isEmpty() || progress->back() != w.progressLabel()->text()))
                        *progress << w.progressLabel()->text();
                    return !w.isVisible();
                },
                20000);
            EXPECT_TRUE(ended) << "the download window never closed";
            if (progress)
                *progress << w.progressLabel()->text();
            // The window's own result is returned so the check sees how the download ended.
            return w.result();
        });
    }
    void expectOffer(int choice)
    {
        // Choice 1 clicks "download"; any other value clicks "skip". The offer text is kept for
        // checks afterwards.
        script->expectDialog(QStringLiteral("UpdateAvailable"), [this, choice](QDialog& d) {
            offerText = d.findChild<QLabel*>(QStringLiteral("text"))->text();
            d.findChild<QPushButton*>(choice == 1 ? QStringLiteral("download") : QStringLiteral("skip"))->click();
            return d.result();
        });
    }
    QStringList updatesFolder() const
    {
        // Hidden files are included so a leftover partial download would also show.
        return QDir(QStringLiteral("Updates")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    HttpTestServer server;
    QString offerText;
};

// Each check opens two download windows, first the notification and then the version file; an
// offered version equal to 4.14 offers nothing and returns false.
TEST_F(UpdateCheckTest, OnceADayAtStartAndAgainFromTheMenuWithNothingToOffer)
{
    offer("ver=4.14\nfilename=setup-4.14.bin\n");
    expectDownload();
    expectDownload();
    // true marks the start-up call, which runs at most once a day.
    EXPECT_FALSE(checkForUpdates(*data, true, nullptr));
    ASSERT_EQ(server.requests().size(), 2);

    // The notification: the company name through Blow64 and the URL encoding, and the version.
    const QByteArray notice = server.requests()[0].target;
    const QRegularExpression form(QStringLiteral("^/updates/\\?name=([^&]*)&ver=4\\.14$"));
    const auto match = form.match(QString::fromLatin1(notice));
    ASSERT_TRUE(match.hasMatch()) << notice.toStdString();
    const QString name = match.captured(1);
    // None of '+', '/', '=' or space survives, so the name is URL-encoded after Blow64.
    EXPECT_FALSE(name.contains(QRegularExpression(QStringLiteral("[+/= ]"))));
    // Percent-decoding and then decrypting the captured name gives back the company name set in
    // SetUp.
    EXPECT_EQ(Blow64::program().decrypt(1000, QUrl::fromPercentEncoding(name.toLatin1())), globals().companyName);
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.headers.value("pragma"), "no-cache");
        EXPECT_EQ(r.headers.value("cache-control"), "No-Cache");
    }
    EXPECT_EQ(server.requests()[1].target, kVersionPath);
    // The version file is kept in the current folder as it arrived.
    EXPECT_EQ(fileBytes(QStringLiteral("ver2dl.txt")), "ver=4.14\nfilename=setup-4.14.bin\n");
    EXPECT_EQ(lastCheckDay(), store::today());

    // A second start on the same day asks nothing; the menu asks again.
    EXPECT_FALSE(checkForUpdates(*data, true, nullptr));
    EXPECT_EQ(server.requests().size(), 2);
    expectDownload();
    expectDownload();
    // false marks the menu call, which runs whatever day was stored.
    EXPECT_FALSE(checkForUpdates(*data, false, nullptr));
    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_TRUE(updatesFolder().isEmpty());
}

TEST_F(UpdateCheckTest, ABlankAddressSendsNothing)
{
    setting("Updates", "Address", QString());
    offer("ver=9.99\n");
    EXPECT_FALSE(checkForUpdates(*data, false, nullptr));
    EXPECT_TRUE(server.requests().isEmpty());
    // With no address nothing is sent, no window opens and no day is stored.
    EXPECT_EQ(lastCheckDay(), 0);
}

TEST_F(UpdateCheckTest, FailuresShowTheErrorAndStoreNoDate)
{
    // The server answers the version file with an error.
    server.route(kVersionPath, {500, "broken", -1});
    // The notification still succeeds, so both windows open before the version file fails.
    expectDownload();
    expectDownload();
    script->expectMessage(QStringLiteral("Error downloading file"), ButtonOk);
    EXPECT_FALSE(checkForUpdates(*data, true, nullptr));
    EXPECT_EQ(script->shown().back().message.text,
              expandLineBreaks(QStringLiteral(
                  "This file could not be downloaded.||Error 500 = Internal Server Error||Press \"OK\" to continue.")));
    EXPECT_EQ(lastCheckDay(), 0);
    // A failed version file leaves no file behind.
    EXPECT_FALSE(QFile::exists(QStringLiteral("ver2dl.txt")));

    // The version file stops arriving: the inactivity time-out of the settings file ends it.
    setting("Downloads", "InActiveTimeout", QStringLiteral("30"));
    // 10 of 100 bytes arrive; the declared length keeps the client waiting until the time-out.
    server.route(kVersionPath, {200, QByteArray(100, 'x'), 10});
    expectDownload();
    expectDownload();
    script->expectMessage(QStringLiteral("Error downloading file"), ButtonOk);
    EXPECT_FALSE(checkForUpdates(*data, true, nullptr));
    EXPECT_TRUE(script->shown().back().message.text.contains(
        QStringLiteral("Error 4 = No data from the server within 0.3 seconds")));
    EXPECT_EQ(lastCheckDay(), 0);

    // Nobody listens: one message for the notification, and the check ends there.
    server.close();
    expectDownload();
    script->expectMessage(QStringLiteral("Error downloading file"), ButtonOk);
    EXPECT_FALSE(checkForUpdates(*data, true, nullptr));
    EXPECT_TRUE(script->shown().back().message.text.contains(QStringLiteral("Connection refused")));
    EXPECT_EQ(lastCheckDay(), 0);
}

TEST_F(UpdateCheckTest, AHigherVersionDownloadsTheCheckedInstallerShowingKB)
{
    const QByteArray installer = installerBytes(1536 * 1024);
    // Spaces around '=' and CRLF line ends in the version file must still be read as version 4.15.
    offer("ver = 4.15\r\nfilename=setup-4.15.bin\r\nsha256=" + sha256Hex(installer) + "\r\n");
    server.route(kInstallerPath, {200, installer, -1});
    QStringList progress;
    expectDownload();
    expectDownload();
    expectOffer(1);
    expectDownload(&progress);
    EXPECT_TRUE(checkForUpdates(*data, true, nullptr));

    EXPECT_EQ(offerText,
              expandLineBreaks(QStringLiteral(
                  "There is a new version of Hallorant Pro available!||Your version: 4.14|New version: 4.15")));
    const QRegularExpression inKB(QStringLiteral("^Downloaded \\d+KB of 1536KB setup-4\\.15\\.bin$"));
    // At least two texts in KB must appear, proving progress was shown while bytes arrived and not
    // only at the end.
    EXPECT_GE(progress.filter(inKB).size(), 2) << progress.join('\n').toStdString();
    EXPECT_EQ(progress.back(), QStringLiteral("Downloaded 1536KB of 1536KB setup-4.15.bin"));

    const QString path = QDir::current().absoluteFilePath(QStringLiteral("Updates/setup-4.15.bin"));
    // The path is stored, not started; the installer runs later.
    EXPECT_EQ(globals().pendingInstaller, path);
    EXPECT_EQ(fileBytes(path), installer);
    EXPECT_TRUE(QFileInfo(path).isExecutable());
}

// First pass: skip, so the installer is never fetched. Second pass: it is downloaded, fails the
// checksum, is reported and removed.
TEST_F(UpdateCheckTest, SkipAndAWrongChecksumLeaveNothingToStart)
{
    const QByteArray installer = installerBytes(40000);
    offer("ver=4.15\nfilename=setup-4.15.bin\nsha256=" + sha256Hex("something else") + "\n");
    server.route(kInstallerPath, {200, installer, -1});

    expectDownload();
    expectDownload();
    expectOffer(2);
    EXPECT_FALSE(checkForUpdates(*data, false, nullptr));
    EXPECT_EQ(server.requestsFor(kInstallerPath), 0);

    expectDownload();
    expectDownload();
    expectOffer(1);
    expectDownload();
    script->expectMessage(QStringLiteral("Update Available"), ButtonOk);
    EXPECT_FALSE(checkForUpdates(*data, false, nullptr));
    EXPECT_EQ(server.requestsFor(kInstallerPath), 1);
    EXPECT_TRUE(script->shown().back().message.text.contains(QStringLiteral("does not match the checksum")));
    EXPECT_TRUE(globals().pendingInstaller.isEmpty());
    EXPECT_TRUE(updatesFolder().isEmpty());
}

TEST_F(UpdateCheckTest, CancelMidDownloadLeavesNoPartialInstaller)
{
    const QByteArray installer = installerBytes(1536 * 1024);
    offer("ver=4.15\nfilename=setup-4.15.bin\nsha256=" + sha256Hex(installer) + "\n");
    // Stalled well past the start: Qt's network layer here held back a stall at 300 KB until the
    // inactivity time-out, so the window would have shown no progress to cancel on.
    server.route(kInstallerPath, {200, installer, 1100 * 1024});
    expectDownload();
    expectDownload();
    expectOffer(1);
    // Waits until some bytes show as received, then cancels while the server is stalled past 1100
    // KB.
    script->expectDialog(QStringLiteral("DownloadWindow"), [](QDialog& d) {
        auto& w = static_cast<DownloadWindow&>(d);
        // Some of the installer has arrived, not all of it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QString text = w.progressLabel()->text();
                return !text.isEmpty() && !text.startsWith(QStringLiteral("Downloaded 0KB"));
            },
            20000));
        w.cancelButton()->click();
        // The click itself stops the transfer, before the dialog returns.
        EXPECT_FALSE(w.client().running());
        return w.result();
    });
    EXPECT_FALSE(checkForUpdates(*data, false, nullptr));
    EXPECT_TRUE(globals().pendingInstaller.isEmpty());
    EXPECT_TRUE(updatesFolder().isEmpty());
}

// The installer is not offered when its name could leave the "Updates" folder or when the
// version file gives nothing to check it against; the person is told why.
TEST_F(UpdateCheckTest, InstallersThatCannotBeCheckedAreNotOffered)
{
    // A full-length digest of any data passes the checksum-form test; "12ab" is too short and
    // counts as no checksum.
    const QByteArray digest = sha256Hex("x");
    const struct {
        QByteArray versionFile;
        const char* reason;
    } cases[] = {
        {"ver=4.15\nfilename=setup-4.15.bin\n", "no checksum"},
        {"ver=4.15\nfilename=setup-4.15.bin\nsha256=12ab\n", "no checksum"},
        {"ver=4.15\nfilename=../setup-4.15.bin\nsha256=" + digest, "not a plain file name"},
        {"ver=4.15\nfilename=bin/setup-4.15.bin\nsha256=" + digest, "not a plain file name"},
        {"ver=4.15\nfilename=bin\\setup.bin\nsha256=" + digest, "not a plain file name"},
        {"ver=4.15\nsha256=" + digest, "not a plain file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.versionFile.toStdString());
        offer(c.versionFile);
        expectDownload();
        expectDownload();
        script->expectMessage(QStringLiteral("Update Available"), ButtonOk);
        EXPECT_FALSE(checkForUpdates(*data, false, nullptr));
        EXPECT_TRUE(script->shown().back().message.text.contains(QString::fromLatin1(c.reason)));
    }
    // Each case makes exactly two requests, so no installer was ever fetched.
    EXPECT_EQ(server.requests().size(), 2 * int(std::size(cases)));
    EXPECT_TRUE(globals().pendingInstaller.isEmpty());
    // The "Updates" folder is not even created.
    EXPECT_FALSE(QDir(QStringLiteral("Updates")).exists());
}

// "4.2" beats "4.14" because it reads as 4.20; "4.1" reads as 4.10; empty or non-numeric text
// never counts as higher; surrounding spaces are ignored.
TEST(UpdateRules, VersionsCompareAsNumbersWithTwoDecimals)
{
    const struct {
        const char* offered;
        bool higher;
    } cases[] = {{"4.15", true}, {"4.2", true}, {"10.00", true}, {"4.14", false}, {"4.140", false},
                 {"4.1", false}, {"", false},   {"abc", false},  {"4.13", false}, {" 4.15 ", true}};
    for (const auto& c : cases)
        EXPECT_EQ(versionHundredths(QString::fromLatin1(c.offered)) > versionHundredths(QStringLiteral("4.14")),
                  c.higher)
            << c.offered;
}

// Trailing spaces are dropped, inner spaces become %20, and non-ASCII text is encoded as its UTF-8
// bytes, so ö gives %C3%B6.
TEST(UpdateRules, UrlEncodingKeepsOnlyUnreservedVisibleCharacters)
{
    EXPECT_EQ(urlEncode(QStringLiteral("Swift Sons  ")), QStringLiteral("Swift%20Sons"));
    EXPECT_EQ(urlEncode(QStringLiteral("a+b/c=d")), QStringLiteral("a%2Bb%2Fc%3Dd"));
    EXPECT_EQ(urlEncode(QStringLiteral("*$&,:;?@\"<>#%{}|\\^~[]`")),
              QStringLiteral("%2A%24%26%2C%3A%3B%3F%40%22%3C%3E%23%25%7B%7D%7C%5C%5E%7E%5B%5D%60"));
    EXPECT_EQ(urlEncode(QStringLiteral("Az09-_.!'()")), QStringLiteral("Az09-_.!'()"));
    EXPECT_EQ(urlEncode(QStringLiteral("\tö")), QStringLiteral("%09%C3%B6"));
}

// The unit follows the total: 2047 bytes stays in bytes and 2048 shows KB; 1.5 MB stays in KB and
// 2 MB shows MB. Values are truncated, so 3000000 shows 2MB and 5000000 shows 4MB.
TEST(UpdateRules, ProgressTextUnitsAndTimeLeft)
{
    const struct {
        qint64 received, total;
        const char* text;
    } cases[] = {
        {786432, 1572864, "Downloaded 768KB of 1536KB a.bin"},  // 1.5 MB counts in KB
        {1048576, 2097152, "Downloaded 1MB of 2MB a.bin"},     {3000000, 5000000, "Downloaded 2MB of 4MB a.bin"},
        {1000, 2048, "Downloaded 0KB of 2KB a.bin"},           {50, 2047, "Downloaded 50 bytes of 2047 bytes a.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadWindow::progressText(c.received, c.total, QStringLiteral("a.bin")),
                  QString::fromLatin1(c.text));

    // The cases fit a × (100 − b) / b seconds: 7 × 90 / 10 = 63 gives "1 minutes 3 seconds"; b of
    // 0 gives empty text.
    EXPECT_EQ(DownloadWindow::timeLeftText(10, 25), QStringLiteral("(Estimated time left: 30 seconds )"));
    EXPECT_EQ(DownloadWindow::timeLeftText(30, 20), QStringLiteral("(Estimated time left: 2 minutes 0 seconds )"));
    EXPECT_EQ(DownloadWindow::timeLeftText(7, 10), QStringLiteral("(Estimated time left: 1 minutes 3 seconds )"));
    EXPECT_EQ(DownloadWindow::timeLeftText(3, 0), QString());
}

// HTTPS is accepted for any host and in any letter case; plain HTTP only for the loopback address
// or localhost, not for a host name that merely begins with loopback digits; other schemes are
// refused.
TEST(UpdateRules, InstallersComeOverTlsOrFromThisMachineOnly)
{
    EXPECT_TRUE(installerAddressAllowed(QStringLiteral("https://updates.example.com/hallorant/")));
    EXPECT_TRUE(installerAddressAllowed(QStringLiteral("HTTPS://updates.example.com/")));
    EXPECT_TRUE(installerAddressAllowed(QStringLiteral("http://127.0.0.1:8080/u/")));
    EXPECT_TRUE(installerAddressAllowed(QStringLiteral("http://localhost/u/")));
    EXPECT_FALSE(installerAddressAllowed(QStringLiteral("http://updates.example.com/hallorant/")));
    EXPECT_FALSE(installerAddressAllowed(QStringLiteral("http://127.0.0.1.example.com/")));
    EXPECT_FALSE(installerAddressAllowed(QStringLiteral("ftp://127.0.0.1/")));
}

// With no settings file the defaults apply: proxy on, open time-out 1000, inactivity time-out 500;
// written keys replace each one.
TEST(UpdateRules, WebSettingsDefaultsAndValues)
{
    TempProgramFolder folder;
    platform::IniFile ini(folder.file(QStringLiteral("hallorant.ini")));
    const WebSettings defaults = readWebSettings(ini);
    EXPECT_TRUE(defaults.useProxy);
    EXPECT_EQ(defaults.openTimeout, 1000);
    EXPECT_EQ(defaults.inactiveTimeout, 500);
    ini.write(QStringLiteral("Proxy"), QStringLiteral("Use HTTP Proxy"), QStringLiteral("0"));
    ini.write(QStringLiteral("Downloads"), QStringLiteral("AsyncOpenTimeOut"), QStringLiteral("250"));
    ini.write(QStringLiteral("Downloads"), QStringLiteral("InActiveTimeout"), QStringLiteral("75"));
    const WebSettings set = readWebSettings(ini);
    EXPECT_FALSE(set.useProxy);
    EXPECT_EQ(set.openTimeout, 250);
    EXPECT_EQ(set.inactiveTimeout, 75);
}

}  // namespace
