/*
 * Runs the update check, from the configured address to a kept installer. checkForUpdates first
 * reports the caller's version to the service, then saves and parses the version file and compares
 * versions in hundredths. For a newer version with a plain file name, a digest and an allowed
 * address, it asks Download or Skip, and fetchInstaller downloads the file, checks its SHA-256 and
 * writes it under the Updates folder. LastCheck keeps the day of the last successful check in the
 * options table. The installer path goes to the pendingInstaller global, and checkForUpdatesFrom
 * follows that by closing the main window.
 */
#include "update/UpdateCheck.h"

#include "data/DiaryData.h"
#include "diary/TwoChoiceQuestion.h"
#include "errors/Presenter.h"
#include "options/Blow64.h"
#include "startup/CompanyName.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"
#include "ui/WindowPlacement.h"
#include "update/DownloadWindow.h"
#include "update/LoadingImage.h"
#include "update/VersionFile.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <openssl/crypto.h>

namespace hal::app {

namespace {

constexpr int kAddressWidth = 500;
const QString kVersionFile = QStringLiteral("ver2dl.txt");
const QString kUpdatesFolder = QStringLiteral("Updates");
// These are the values askTwoChoice returns for the two buttons; any other result counts as Skip.
enum Answer { AnswerDownload = 2, AnswerSkip = 3 };

void tell(const QString& title, const QString& text, MessageIcon icon = MessageIcon::Information)
{
    Message m;
    m.title = title;
    m.text = expandLineBreaks(text);
    m.icon = icon;
    presenter().message(m);
}

// "Checking for updates..." with the loading image; it waits for nobody and closes itself.
class CheckingWindow : public QDialog {
public:
    // The window is shown without a modal loop as soon as it is built. It lives on
    // checkForUpdates' stack, so it disappears when that function returns, on any path.
    explicit CheckingWindow(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("CheckForUpdates"));
        setWindowTitle(QStringLiteral("Check for Updates"));
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(new LoadingImage(this));
        layout->addWidget(new QLabel(QStringLiteral("Checking for updates..."), this));
        show();
    }
};

}  // namespace

bool installerAddressAllowed(const QString& address)
{
    // A plain address on this machine itself crosses no network.
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    const QString host = url.host().toLower();
    // QHostAddress of a name that is not a literal IP is null and never loopback, so for http only
    // the name localhost or a loopback IP passes.
    return scheme == QLatin1String("http") && (host == QLatin1String("localhost") || QHostAddress(host).isLoopback());
}

namespace {

// The day of the last check that reached the version file, and storing today as that day.
class LastCheck {
public:
    explicit LastCheck(DiaryData& data) : m_options(data.access(optionsTable()))
    {
        m_open = m_options.open() == Level::Benign;
    }
    ~LastCheck()
    {
        if (m_open)
            m_options.close();
    }
    // This reads 0 when the table cannot be opened or read, so an automatic check then always
    // runs.
    int day() { return m_open && read() ? int(m_options.rec().num(OPT::DateLastCheckForUpdates)) : 0; }
    void storeToday()
    {
        if (!m_open || !read())
            return;
        m_options.rec().setNum(OPT::DateLastCheckForUpdates, store::today());
        m_options.update();
    }

private:
    // day() and storeToday both act on the first record read in order -1.
    bool read() { return m_options.setOrder(-1) == Level::Benign && m_options.next() == Level::Benign; }
    data::FILEMANAGER& m_options;
    bool m_open = false;
};

// Downloads, checks and keeps the installer; its full path, or empty with the reason told.
QString fetchInstaller(const QString& address, const VersionFile& version, QWidget* parent)
{
    const QString name = version.plainFileName();
    const Downloaded installer = download(parent, address + name);
    if (!installer.ok)
        return {};
    // The sizes are compared before CRYPTO_memcmp, whose running time does not depend on where the
    // bytes differ. An empty expected digest never matches a 32-byte SHA-256.
    const QByteArray digest = QCryptographicHash::hash(installer.data, QCryptographicHash::Sha256);
    const QByteArray expected = version.digest();
    if (digest.size() != expected.size()
        || CRYPTO_memcmp(digest.constData(), expected.constData(), size_t(digest.size())) != 0) {
        tell(QStringLiteral("Update Available"),
             QStringLiteral("The downloaded file %1 does not match the checksum the update service gives for it.||"
                            "It has not been kept and will not be started.")
                 .arg(name),
             MessageIcon::Warning);
        return {};
    }
    QDir().mkpath(kUpdatesFolder);
    const QString path = QDir::current().absoluteFilePath(kUpdatesFolder + QLatin1Char('/') + name);
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
    // no partial installer at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(installer.data) != installer.data.size() || !file.commit()) {
        tell(QStringLiteral("Update Available"),
             QStringLiteral("The new version could not be saved as %1:|%2").arg(path, file.errorString()),
             MessageIcon::Warning);
        return {};
    }
    // This adds execute permission for the owner, where the file system keeps such bits.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

}  // namespace

QString updateAddress()
{
    return ui::programSettings()
        .read(QStringLiteral("Updates"), QStringLiteral("Address"))
        .trimmed()
        .left(kAddressWidth);
}

bool checkForUpdates(DiaryData& data, bool automatic, QWidget* parent)
{
    const QString address = updateAddress();
    if (address.isEmpty())
        return false;
    LastCheck last(data);
    // Example: a stored day equal to today skips an automatic run, while a manual run (automatic
    // false) always continues.
    if (automatic && last.day() >= store::today())
        return false;

    CheckingWindow checking(parent);
    Globals& g = globals();
    const QString version = g.version.trimmed();
    const QString name = urlEncode(Blow64::program().encrypt(kCompanyNameWidth, g.companyName));
    // Who asks: the service's answer is not used, but a failure here means the service cannot
    // be reached, and the version file would only fail the same way.
    if (!download(parent, address + QStringLiteral("?name=") + name + QStringLiteral("&ver=") + version).ok)
        return false;
    // The version file is saved as ver2dl.txt in the current directory and read back from there.
    // If that read fails, parsing empty data gives version 0 and no offer.
    const Downloaded file = download(parent, address + kVersionFile, kVersionFile);
    if (!file.ok)
        return false;
    // Today is stored only after both requests succeeded, so a failed check is tried again on the
    // next automatic run the same day.
    last.storeToday();

    QFile local(kVersionFile);
    const VersionFile offered = VersionFile::parse(local.open(QIODevice::ReadOnly) ? local.readAll() : QByteArray());
    // Example: running 4.15 is 415 and offered 4.2 is 420, so 4.2 is offered. An unreadable
    // offered version is 0 and is never offered.
    if (versionHundredths(offered.ver) <= versionHundredths(version))
        return false;

    const QString news = QStringLiteral("There is a new version of ") + g.productName.trimmed()
                         + QStringLiteral(" available!||Your version: ") + version + QStringLiteral("|New version: ")
                         + offered.ver;
    QString refusal;
    if (offered.plainFileName().isEmpty())
        refusal = QStringLiteral("the update service names no installer, or a name that is not a plain file name.");
    else if (offered.digest().isEmpty())
        refusal = QStringLiteral("the update service gives no checksum (sha256) to check the installer against.");
    else if (!installerAddressAllowed(address))
        refusal = QStringLiteral("the update address is not a secure (https:) address.");
    if (!refusal.isEmpty()) {
        // The checking window is hidden before any message, so it does not stay over the message.
        checking.hide();
        tell(QStringLiteral("Update Available"),
             news + QStringLiteral("||It cannot be downloaded from here: ") + refusal);
        return false;
    }

    checking.hide();
    TwoChoiceQuestion question(QStringLiteral("UpdateAvailable"), QStringLiteral("Update Available"), news,
                               {QStringLiteral("Download"), QStringLiteral("download"), AnswerDownload},
                               {QStringLiteral("Skip"), QStringLiteral("skip"), AnswerSkip}, true, parent);
    if (askTwoChoice(question) != AnswerDownload)
        return false;
    const QString installer = fetchInstaller(address, offered, parent);
    if (installer.isEmpty())
        return false;
    // This is set only after the digest matched and the file was committed; a refused or failed
    // download leaves the global as it was.
    g.pendingInstaller = installer;
    return true;
}

void checkForUpdatesFrom(QWidget& mainWindow, DiaryData& data, bool automatic)
{
    if (!checkForUpdates(data, automatic, &mainWindow))
        return;
    QPointer<QWidget> window(&mainWindow);
    // The close is deferred to the event loop so the caller finishes its own work first. The
    // QPointer skips the close if the window was deleted meanwhile.
    QTimer::singleShot(0, &mainWindow, [window] {
        if (window)
            window->close();
    });
}

}  // namespace hal::app
