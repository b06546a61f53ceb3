#pragma once
// Desktop services: GUIDs, shell "open", starting other programs, beeps.
// Tests replace the launcher so that nothing is really opened or started.
#include <QString>
#include <QStringList>
#include <functional>

namespace hal::platform {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, 38 characters.
QString newGuidText();

struct Launcher {
    std::function<bool(const QString& target)> open;  // URL, file or folder
    std::function<bool(const QString& program, const QStringList& args, const QString& workDir)> start;
    std::function<void()> beep;
};

// The real launcher uses QDesktopServices, QProcess::startDetached and QApplication::beep.
void setLauncher(Launcher launcher);  // an empty member keeps the real behaviour
void resetLauncher();

bool shellOpen(const QString& target);
bool startProgram(const QString& program, const QStringList& args = {}, const QString& workDir = {});
void beep();

}  // namespace hal::platform
