/*
 * Works out the folders for one run. startFolder chooses where to begin. prepare turns the given
 * base and program folders into clean absolute paths, derives the data folder, and creates the
 * work folder under the temporary folder, telling the user when that fails. The staging paths are
 * built from `work`, so they only mean something on folders returned by prepare.
 */
#include "BackupFolders.h"

#include "errors/Presenter.h"
#include "platform/MachineSettings.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace hal::backup {

namespace {

// A folder counts only when its "DATA" entry is a directory.
bool hasDataFolder(const QString& folder)
{
    return QFileInfo(platform::toLocalPath(QStringLiteral("DATA"), folder)).isDir();
}

}  // namespace

// `work` already ends in "quilsave", so the staging root is the temporary folder +
// "/quilsave/quilsave".
QString BackupFolders::stagingRoot() const { return work + QStringLiteral("/quilsave"); }
QString BackupFolders::stagingData() const { return stagingRoot() + QStringLiteral("/DATA"); }
QString BackupFolders::defaultDestination() const
{
    return platform::toLocalPath(QStringLiteral("Backups"), base);
}

QString BackupFolders::startFolder()
{
    // The current folder wins when it has DATA, then the ProgramPath setting. When neither has
    // DATA, the current folder is still returned.
    const QString current = QDir::cleanPath(QDir::currentPath());
    if (hasDataFolder(current))
        return current;
    const QString programPath = platform::MachineSettings::read(QStringLiteral("ProgramPath"));
    if (!programPath.isEmpty()) {
        const QString diaryFolder = platform::toLocalPath(programPath);
        if (hasDataFolder(diaryFolder))
            return diaryFolder;
    }
    return current;
}

std::optional<BackupFolders> BackupFolders::prepare(const QString& base, const QString& program)
{
    BackupFolders folders;
    folders.base = QDir::cleanPath(QDir(base).absolutePath());
    folders.program = QDir::cleanPath(QDir(program).absolutePath());
    folders.data = platform::toLocalPath(QStringLiteral("DATA"), folders.base);

    // This only chooses which error text is shown. The work folder is placed under
    // platform::tempFolder() either way.
    const bool named = !qEnvironmentVariableIsEmpty("TEMP") || !qEnvironmentVariableIsEmpty("TMP");
    folders.work = platform::toLocalPath(QStringLiteral("quilsave"), platform::tempFolder());
    // Both checks must pass before the folders are handed out.
    if (QDir().mkpath(folders.work) && QFileInfo(folders.work).isDir())
        return folders;

    // The "|" marks where expandLineBreaks splits the message into lines.
    const QString text =
        named ? QStringLiteral("The temporary folder %1 could not be created.").arg(folders.work)
              : QStringLiteral("No temporary folder was specified, and the Windows environment variables "
                               "TEMP and TMP do not seem to exist,|so the program tried to create a "
                               "temporary folder at %1, but failed.")
                    .arg(folders.work);
    presenter().message({QStringLiteral("Error creating temporary folder"), expandLineBreaks(text),
                         MessageIcon::Critical, ButtonOk, ButtonOk});
    return std::nullopt;
}

}  // namespace hal::backup
