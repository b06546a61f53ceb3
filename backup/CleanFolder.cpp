/*
 * Refuses root-like names, then deletes a folder's plain files one by one, keeping help files.
 */
#include "CleanFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace hal::backup {

bool cleaningRefused(const QString& folder)
{
    const QString name = folder.trimmed();
    if (name.isEmpty() || name == QLatin1String("\\") || name == QLatin1String("/"))
        return true;
    // Drive roots such as "C:" or "d:\" are caught here, because the root test below would not see
    // them off Windows.
    static const QRegularExpression driveRoot(QStringLiteral("^[A-Za-z]:[\\\\/]?$"));
    if (driveRoot.match(name).hasMatch())
        return true;
    QString slashed = name;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Catches names that only resolve to the root, e.g. "/tmp/..".
    return QDir::cleanPath(QDir(slashed).absolutePath()) == QLatin1String("/");
}

CleanResult cleanFolder(const QString& folder)
{
    if (cleaningRefused(folder))
        return CleanResult::Refused;

    QDir dir(folder);
    bool allGone = true;
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(QLatin1String(".CHM"), Qt::CaseInsensitive))
            continue;
        // A failed removal does not stop the loop; the remaining files are still deleted before
        // Failed is returned.
        if (!QFile::remove(file.absoluteFilePath()))
            allGone = false;
    }
    return allGone ? CleanResult::Cleaned : CleanResult::Failed;
}

}  // namespace hal::backup
