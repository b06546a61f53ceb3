#pragma once
// "QUILSAVE.INI" in the Windows folder, section "Copy Data Files": the last destination folder
// and when the last backup was attempted.
#include "platform/IniFile.h"

#include <QDateTime>
#include <QString>

namespace hal::backup {

class BackupSettings {
public:
    BackupSettings();

    QString folder(const QString& defaultFolder) const;
    bool setFolder(const QString& folder);
    // Records `when` as the time ("hh:mm") and date ("dd/mm/yyyy") of the last attempt.
    bool stamp(const QDateTime& when);
    // "Last Backup: <date> @ <time>", or empty when no backup was ever attempted.
    QString lastBackupText() const;

    const QString& path() const { return m_ini.path(); }

private:
    platform::IniFile m_ini;
};

}  // namespace hal::backup
