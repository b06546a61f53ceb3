/*
 * Decides whether the library may create widgets and, when it may not, reports on standard error
 * instead. Windows are refused with a line that names them, and message boxes are written as one
 * line and answered without asking. The host-presenter flag is atomic, so any thread may set or
 * read it.
 */
#include "core/HostGui.h"

#include "errors/Presenter.h"

#include <QApplication>
#include <QThread>
#include <atomic>
#include <cstdio>

namespace hal::security {

namespace {

std::atomic<bool> g_hostPresenter{false};

void writeLine(const QString& line)
{
    // Each line carries the same prefix and is flushed at once, so it reaches standard error even
    // if the process ends right after.
    const QByteArray bytes = (QStringLiteral("QELVIX: ") + line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

bool guiAvailable()
{
    // Only a QApplication can hold widgets; a QCoreApplication or QGuiApplication cannot.
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

bool mayOpenWindow(const QString& caption)
{
    if (guiAvailable())
        return true;
    writeLine(QStringLiteral("the window \"%1\" cannot open: no QApplication runs on the calling thread; "
                             "the call fails.")
                  .arg(caption));
    return false;
}

void setHostPresenter(bool handedOver) { g_hostPresenter = handedOver; }

bool hostPresenter() { return g_hostPresenter; }

int unattendedAnswer(int buttons, int defaultButton)
{
    // The order decides the answer: with Yes|No offered, No is returned; with only Yes, no safe
    // button is offered, so the default comes back.
    for (int safe : {ButtonCancel, ButtonNo, ButtonOk}) {
        if (buttons & safe)
            return safe;
    }
    return defaultButton;
}

void writeUnshownMessage(const QString& caption, const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    writeLine(caption + QStringLiteral(": ") + line.simplified());
}

}  // namespace hal::security
