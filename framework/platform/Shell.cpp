#include "Shell.h"

#include "Paths.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <mutex>

namespace hal::platform {

namespace {

// A single drive letter before ":" is a Windows path, not a URL scheme.
QUrl urlFor(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(toLocalPath(target));
}

bool realOpen(const QString& target)
{
    if (target.trimmed().isEmpty())
        return false;
    return QDesktopServices::openUrl(urlFor(target));
}

bool realStart(const QString& program, const QStringList& args, const QString& workDir)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, args, workDir);
}

void realBeep()
{
    // Without a GUI application there is no platform to beep through.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

Launcher realLauncher() { return Launcher{realOpen, realStart, realBeep}; }

std::mutex& launcherMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const Launcher>& launcherSlot()
{
    static std::shared_ptr<const Launcher> slot = std::make_shared<const Launcher>(realLauncher());
    return slot;
}

// Calls run on a snapshot outside the lock, so a launcher may itself swap launchers and a
// slow start never holds up another thread's swap.
std::shared_ptr<const Launcher> currentLauncher()
{
    std::lock_guard<std::mutex> guard(launcherMutex());
    return launcherSlot();
}

void installLauncher(Launcher launcher)
{
    const Launcher real = realLauncher();
    if (!launcher.open)
        launcher.open = real.open;
    if (!launcher.start)
        launcher.start = real.start;
    if (!launcher.beep)
        launcher.beep = real.beep;
    auto replacement = std::make_shared<const Launcher>(std::move(launcher));
    std::lock_guard<std::mutex> guard(launcherMutex());
    launcherSlot().swap(replacement);
}

}  // namespace

QString newGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

void setLauncher(Launcher launcher) { installLauncher(std::move(launcher)); }

void resetLauncher() { installLauncher(Launcher{}); }

bool shellOpen(const QString& target) { return currentLauncher()->open(target); }

bool startProgram(const QString& program, const QStringList& args, const QString& workDir)
{
    return currentLauncher()->start(program, args, workDir);
}

void beep() { currentLauncher()->beep(); }

}  // namespace hal::platform
