#pragma once
// Shared by every test executable: a QApplication on the offscreen platform, private settings
// locations for the whole run and for each temporary program folder, and child processes of the
// test binary itself for multi-workstation tests.
#include "ScopedEnv.h"
#include "ServerSchema.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace hal::test {

// A child role: the test binary started as "<binary> --child NAME args..." runs the registered
// function instead of the tests and exits with its return value.
using ChildMain = std::function<int(const QStringList& args)>;
void registerChild(const QString& name, ChildMain main);

#define HAL_TEST_CHILD(name)                                                                   \
    static int halChild_##name([[maybe_unused]] const QStringList& args);                                     \
    static const bool halChildRegistered_##name = [] {                                         \
        ::hal::test::registerChild(QStringLiteral(#name), halChild_##name);                   \
        return true;                                                                           \
    }();                                                                                       \
    static int halChild_##name([[maybe_unused]] const QStringList& args)

// Starts this test binary as a child in role `name`. The child inherits the environment
// (so the same temporary settings) and the current folder.
std::unique_ptr<QProcess> startChild(const QString& name, const QStringList& args = {});

// In a child: tells the parent a line (it waits for it with waitForLine).
void say(const char* line);
// In a child: waits until the parent closes our standard input (or kills us).
void waitForParent();

// Reads lines the child prints until one equals `line` (or the time runs out).
bool waitForLine(QProcess& child, const QString& line, int msecs = 20000);

// A whole file's bytes (empty when it cannot be read), and a file made to hold exactly
// `bytes` (a failure fails the test).
QByteArray fileBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// Points the machine settings file (<folder>/machine.ini) and the "Windows folder"
// (<folder>/windows) into `folder` for this object's lifetime, then puts back the locations
// that were in force before, so that they never name a folder that has gone.
class SettingsIn {
public:
    explicit SettingsIn(const QString& folder);

private:
    ScopedEnv m_machine;
    ScopedEnv m_windows;
};

// A temporary program folder: the current folder for the test's lifetime, with "DATA" inside
// and the machine settings file and "Windows folder" pointed inside it.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const;
    QString dataPath() const;  // <path>/DATA
    QString file(const QString& relative) const;

private:
    QTemporaryDir m_dir;
    SettingsIn m_settings;
    QString m_previousCwd;
    ServerSchema m_server;  // gone first, while the folder still exists
};

}  // namespace hal::test
