/*
 * Support for the test binaries: the child-role registry that main() reads, starting this binary
 * again as a child and exchanging lines with it over its standard streams, whole-file reads and
 * writes, and scoped objects that point the settings variables and the current folder into a
 * temporary folder.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cstdio>
#include <map>

namespace hal::test {

std::map<QString, ChildMain>& children()
{
    // A function-local static, so registrations made by HAL_TEST_CHILD static initializers in any
    // file find it built, whatever the initialization order.
    static std::map<QString, ChildMain> registry;
    return registry;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

void registerChild(const QString& name, ChildMain main) { children()[name] = std::move(main); }

std::unique_ptr<QProcess> startChild(const QString& name, const QStringList& args)
{
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->setWorkingDirectory(QDir::currentPath());
    child->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child"), name} + args);
    child->waitForStarted(10000);
    return child;
}

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void waitForParent()
{
    char buffer[16];
    // fread returns 0 only at end of file or on error, so this returns once the parent closes the
    // pipe.
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
}

bool waitForLine(QProcess& child, const QString& line, int msecs)
{
    QDeadlineTimer deadline(msecs);
    while (!deadline.hasExpired()) {
        while (child.canReadLine()) {
            if (QString::fromUtf8(child.readLine()).trimmed() == line)
                return true;
        }
        if (child.state() == QProcess::NotRunning)
            return false;
        // Waits at most 200 ms so the state and deadline are rechecked often, and at least 1 ms,
        // which also covers the -1 that remainingTime gives for a deadline that never expires.
        child.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(200, deadline.remainingTime()))));
    }
    return false;
}

SettingsIn::SettingsIn(const QString& folder)
    : m_machine("HALLORANT_MACHINE_SETTINGS", QDir(folder).filePath(QStringLiteral("machine.ini")).toUtf8()),
      m_windows("HALLORANT_WINDOWS_DIR", QDir(folder).filePath(QStringLiteral("windows")).toUtf8())
{
    QDir(folder).mkpath(QStringLiteral("windows"));
}

TempProgramFolder::TempProgramFolder() : m_settings(m_dir.path()), m_previousCwd(QDir::currentPath())
{
    QDir(m_dir.path()).mkpath(QStringLiteral("DATA"));
    QDir::setCurrent(m_dir.path());
}

// The body runs before the members are destroyed, so the current folder leaves the temporary
// folder before m_dir deletes it.
TempProgramFolder::~TempProgramFolder() { QDir::setCurrent(m_previousCwd); }

QString TempProgramFolder::path() const { return m_dir.path(); }
QString TempProgramFolder::dataPath() const { return m_dir.filePath(QStringLiteral("DATA")); }
QString TempProgramFolder::file(const QString& relative) const { return m_dir.filePath(relative); }

}  // namespace hal::test
