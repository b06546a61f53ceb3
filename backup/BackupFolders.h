#pragma once
// The folders one run of quilsave works with. All are absolute and '/'-separated.
#include <QString>
#include <optional>

namespace hal::backup {

struct BackupFolders {
    QString base;     // the folder quilsave started in; holds "DATA" and "Backups"
    QString program;  // the folder of the running program
    QString data;     // base + "/DATA"
    QString work;     // the temporary folder + "/quilsave"

    QString stagingRoot() const;         // work + "/quilsave"
    QString stagingData() const;         // stagingRoot() + "/DATA"
    QString defaultDestination() const;  // base + "/Backups"

    // The folder to start in: the current folder, or the diary's "ProgramPath" when the current
    // folder has no data folder (quilsave started from elsewhere).
    static QString startFolder();

    // Fills in the folders and creates the work folder. When the work folder cannot be created
    // the user is told and nothing is returned.
    static std::optional<BackupFolders> prepare(const QString& base, const QString& program);
};

}  // namespace hal::backup
