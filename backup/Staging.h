#pragma once
// The staging copy a backup archive is made from: the data files under "DATA/" and, for a
// program backup, the program files at the root.
#include "BackupFolders.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace hal::backup {

enum class BackupKind { Data, ProgramAndData };

struct StagedFile {
    QString source;       // the staged copy
    QString archiveName;  // "/"-separated name inside the archive: "DATA/Diary.hdb"
};

struct StagingResult {
    std::vector<StagedFile> files;
    QStringList failed;  // originals that could not be copied, and why
    bool ok() const { return failed.isEmpty() && !files.empty(); }
};

class Staging {
public:
    explicit Staging(const BackupFolders& folders);

    // Empties the staging folders and copies the files of a backup of `kind` into them.
    StagingResult prepare(BackupKind kind) const;

    // Which files belong in a backup: "*.tps" and "*.hdb" of the data folder; "*.exe", "*.dll",
    // "*.tps", shared libraries and executables of the program folder. "upg_backup.tps" never.
    static bool isDataFile(const QString& fileName);
    static bool isProgramFile(const QString& filePath);

private:
    bool copyInto(const QString& original, const QString& folder, const QString& name,
                  const QString& archiveFolder, StagingResult& result) const;

    BackupFolders m_folders;
};

}  // namespace hal::backup
