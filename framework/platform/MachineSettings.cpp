/*
 * Stores machine-wide settings as keys in one fixed section of an INI file handled by IniFile,
 * keeping no state of its own. Each call builds a fresh IniFile for filePath(), so the environment
 * override is checked and the file re-read every time. windowsFolder uses the same configuration
 * folder unless its own variable names another, and creates the folder before returning it.
 */
#include "MachineSettings.h"

#include "IniFile.h"

#include <QDir>
#include <QStandardPaths>

namespace hal::platform {

namespace {

const QString kSection = QStringLiteral("Hallorant");

QString configFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/hallorant"));
}

IniFile machineFile() { return IniFile(MachineSettings::filePath()); }

}  // namespace

QString MachineSettings::filePath()
{
    // An empty variable counts as unset and falls back to the default path.
    const QString overridden = qEnvironmentVariable("HALLORANT_MACHINE_SETTINGS");
    if (!overridden.isEmpty())
        return overridden;
    return configFolder() + QStringLiteral("/machine.ini");
}

QString MachineSettings::read(const QString& name, const QString& defaultValue)
{
    return machineFile().read(kSection, name, defaultValue);
}

bool MachineSettings::write(const QString& name, const QString& value)
{
    return machineFile().write(kSection, name, value);
}

bool MachineSettings::remove(const QString& name) { return machineFile().removeKey(kSection, name); }

bool MachineSettings::contains(const QString& name) { return machineFile().contains(kSection, name); }

QString windowsFolder()
{
    const QString overridden = qEnvironmentVariable("HALLORANT_WINDOWS_DIR");
    const QString folder = overridden.isEmpty() ? configFolder() : QDir::cleanPath(overridden);
    QDir().mkpath(folder);
    return folder;
}

}  // namespace hal::platform
