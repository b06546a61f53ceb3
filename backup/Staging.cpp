/*
 * Builds the staging folders for a backup and the list of files to archive. prepare empties the
 * staging root and, for a full backup, copies program files into it. It then empties the data
 * staging folder and copies the data files. It adds any server dump and, for a data backup, the
 * program folder's upg.tps. copyInto makes each copy and records its archive name; failures are
 * collected in result.failed while the other files carry on.
 */
#include "Staging.h"

#include "CleanFolder.h"
#include "ServerData.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace hal::backup {

namespace {

const QString upgradeBackup = QStringLiteral("upg_backup.tps");

bool endsWithAny(const QString& name, std::initializer_list<const char*> suffixes)
{
    for (const char* suffix : suffixes) {
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Regular files only, in name order so archives list their entries the same way every time.
QFileInfoList filesOf(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Creates the folder if needed, then empties it; any failure is recorded and ends the staging.
bool prepareFolder(const QString& folder, StagingResult& result)
{
    if (!QDir().mkpath(folder)) {
        result.failed << QStringLiteral("%1: the folder could not be created").arg(folder);
        return false;
    }
    switch (cleanFolder(folder)) {
    case CleanResult::Cleaned: return true;
    case CleanResult::Refused:
        result.failed << QStringLiteral("%1: refused as a staging folder").arg(folder);
        return false;
    case CleanResult::Failed:
        result.failed << QStringLiteral("%1: old files could not be deleted").arg(folder);
        return false;
    }
    // Reached only for a value outside the three handled ones.
    return false;
}

}  // namespace

Staging::Staging(const BackupFolders& folders) : m_folders(folders) {}

bool Staging::isDataFile(const QString& fileName)
{
    // ".tps" and ".hdb" files count, except the upgrade backup: "Diary.tps" counts,
    // "upg_backup.tps" does not.
    return endsWithAny(fileName, {".tps", ".hdb"}) && fileName.compare(upgradeBackup, Qt::CaseInsensitive) != 0;
}

bool Staging::isProgramFile(const QString& filePath)
{
    const QFileInfo info(filePath);
    const QString name = info.fileName();
    if (!info.isFile() || name.compare(upgradeBackup, Qt::CaseInsensitive) == 0)
        return false;
    static const QRegularExpression sharedLibrary(QStringLiteral("\\.so(\\.\\d+)*$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // Besides the suffixes, shared libraries such as "libx.so" or "libx.so.1.2" count, and so does
    // any file with the execute permission.
    return endsWithAny(name, {".exe", ".dll", ".tps"}) || sharedLibrary.match(name).hasMatch() ||
           info.isExecutable();
}

bool Staging::copyInto(const QString& original, const QString& folder, const QString& name,
                       const QString& archiveFolder, StagingResult& result) const
{
    const QString copy = folder + QLatin1Char('/') + name;
    const QString archiveName = archiveFolder + name;
    // A data folder restored from an earlier backup already holds "upg_progpath.tps"; the
    // program folder's current file takes its place.
    for (auto it = result.files.begin(); it != result.files.end(); ++it) {
        if (it->archiveName.compare(archiveName, Qt::CaseInsensitive) == 0) {
            // QFile::copy will not overwrite, so the staged copy at the same path is deleted
            // before the new copy is made.
            QFile::remove(it->source);
            result.files.erase(it);
            break;
        }
    }
    QFile source(original);
    // A failed copy is recorded and the file left out; the caller goes on with the rest.
    if (!source.copy(copy)) {
        result.failed << QStringLiteral("%1: %2").arg(original, source.errorString());
        return false;
    }
    // The archive keeps the original's time, not the time of the copy.
    QFile staged(copy);
    // If the copy cannot be opened, it keeps the time of the copy and no failure is recorded.
    if (staged.open(QIODevice::ReadWrite)) {
        staged.setFileTime(QFileInfo(original).lastModified(), QFileDevice::FileModificationTime);
        staged.close();
    }
    result.files.push_back({copy, archiveName});
    return true;
}

StagingResult Staging::prepare(BackupKind kind) const
{
    StagingResult result;
    const QString root = m_folders.stagingRoot();
    const QString data = m_folders.stagingData();
    // The root is emptied before any program file goes into it.
    if (!prepareFolder(root, result))
        return result;

    if (kind == BackupKind::ProgramAndData) {
        for (const QFileInfo& file : filesOf(m_folders.program)) {
            // Program files go to the archive's top level, hence the empty archive folder.
            if (isProgramFile(file.absoluteFilePath()))
                copyInto(file.absoluteFilePath(), root, file.fileName(), QString(), result);
        }
    }

    if (!prepareFolder(data, result))
        return result;
    // Checked only after both staging folders are ready; a missing data folder ends staging with
    // any program files already listed.
    if (!QFileInfo(m_folders.data).isDir()) {
        result.failed << QStringLiteral("%1: the data folder does not exist").arg(m_folders.data);
        return result;
    }
    for (const QFileInfo& file : filesOf(m_folders.data)) {
        if (isDataFile(file.fileName()))
            copyInto(file.absoluteFilePath(), data, file.fileName(), QStringLiteral("DATA/"), result);
    }
    // Its status is not checked here, since stageServerDump records its own failure in result.
    stageServerDump(data, result);

    if (kind == BackupKind::Data) {
        // The program folder's copy of the upgrade library's layout file travels with the data
        // under its own name, so that it cannot overwrite the data folder's own "upg.tps".
        const QString upgrade = platform::toLocalPath(QStringLiteral("upg.tps"), m_folders.program);
        if (QFileInfo(upgrade).isFile())
            copyInto(upgrade, data, QStringLiteral("upg_progpath.tps"), QStringLiteral("DATA/"), result);
    }
    return result;
}

}  // namespace hal::backup
