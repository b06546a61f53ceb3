/*
 * Reads and writes the backup settings of a run in an INI file in the Windows folder, all under
 * one section. The settings are the destination folder and the time and date of the last attempt.
 */
#include "BackupSettings.h"

#include "platform/MachineSettings.h"
#include "platform/Paths.h"

namespace hal::backup {

namespace {

const QString section = QStringLiteral("Copy Data Files");
const QString folderKey = QStringLiteral("Folder");
const QString timeKey = QStringLiteral("Time");
const QString dateKey = QStringLiteral("Date");

}  // namespace

BackupSettings::BackupSettings()
    : m_ini(platform::toLocalPath(QStringLiteral("QUILSAVE.INI"), platform::windowsFolder()))
{
}

QString BackupSettings::folder(const QString& defaultFolder) const
{
    // A missing value and one of only spaces both fall back to `defaultFolder`.
    const QString value = m_ini.read(section, folderKey).trimmed();
    return value.isEmpty() ? defaultFolder : value;
}

bool BackupSettings::setFolder(const QString& folder) { return m_ini.write(section, folderKey, folder); }

bool BackupSettings::stamp(const QDateTime& when)
{
    // Both writes are tried even when the first fails. The result is true only if both succeed.
    const bool timeWritten = m_ini.write(section, timeKey, when.toString(QStringLiteral("hh:mm")));
    const bool dateWritten = m_ini.write(section, dateKey, when.toString(QStringLiteral("dd/MM/yyyy")));
    return timeWritten && dateWritten;
}

QString BackupSettings::lastBackupText() const
{
    const QString time = m_ini.read(section, timeKey);
    // Whether a backup was ever attempted is judged by the time alone. A missing date still gives
    // "Last Backup:  @ " followed by the time.
    if (time.trimmed().isEmpty())
        return {};
    return QStringLiteral("Last Backup: ") + m_ini.read(section, dateKey) + QStringLiteral(" @ ") + time;
}

}  // namespace hal::backup
