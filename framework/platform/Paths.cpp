#include "Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

namespace hal::platform {

namespace {

bool hasDrivePrefix(const QString& name)
{
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter() &&
           name.at(0).unicode() < 128;
}

QString withForwardSlashes(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

QString joined(const QString& folder, const QString& component)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + component : folder + QLatin1Char('/') + component;
}

QString parentOf(const QString& path)
{
    if (path == QLatin1String("/"))
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// lstat-style existence: a dangling symbolic link still occupies its name.
bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The spelling under which `component` exists in `folder`: the exact name when present,
// else the first case-insensitive match in code-point order (so the choice does not depend on
// the order the file system happens to list entries in), else the component as written.
QString spellingIn(const QString& folder, const QString& component)
{
    if (occupied(joined(folder, component)))
        return component;
    if (!QFileInfo(folder).isDir())
        return component;
    QString best;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString candidate = it.fileName();
        if (candidate.compare(component, Qt::CaseInsensitive) == 0 && (best.isEmpty() || candidate < best))
            best = candidate;
    }
    return best.isEmpty() ? component : best;
}

QString absoluteBase(const QString& base)
{
    if (base.isEmpty())
        return QDir::cleanPath(QDir::currentPath());
    return QDir::cleanPath(QDir::current().absoluteFilePath(base));
}

bool isWithin(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

}  // namespace

QString toLocalPath(const QString& windowsName, const QString& base)
{
    QString name = withForwardSlashes(windowsName);
    if (hasDrivePrefix(name))
        name.remove(0, 2);

    QString current = name.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : absoluteBase(base);
    const QStringList components = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& component : components) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            current = parentOf(current);
            continue;
        }
        current = joined(current, spellingIn(current, component));
    }
    return current;
}

TablePath toTablePath(const QString& openName, const QString& base)
{
    const QString name = withForwardSlashes(openName);
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && slash + 1 < name.size() && name.at(slash + 1) == QLatin1Char('!'))
        return TablePath{toLocalPath(name.left(slash), base), name.mid(slash + 2)};
    return TablePath{toLocalPath(name, base), QString()};
}

std::optional<QString> resolveInside(const QString& folder, const QString& name)
{
    const QString relative = withForwardSlashes(name);
    // Empty names identify nothing; a drive letter or a leading slash (also "\\server\share")
    // makes the name absolute, whatever folder it was meant for.
    if (relative.trimmed().isEmpty() || relative.startsWith(QLatin1Char('/')) || hasDrivePrefix(relative))
        return std::nullopt;

    // Refused on the text alone, before any look-up: ".." may never climb above the folder,
    // not even on the way to a name that comes back into it.
    int depth = 0;
    for (const QString& component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String("."))
            continue;
        depth += component == QLatin1String("..") ? -1 : 1;
        if (depth < 0)
            return std::nullopt;
    }

    const QString root = absoluteBase(folder);
    const QString local = toLocalPath(relative, root);
    if (!isWithin(local, root))
        return std::nullopt;

    // Where the name (or part of it) already exists, its real location must be inside the
    // real folder too, so a link placed in the folder cannot redirect a write elsewhere.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (!canonicalRoot.isEmpty()) {
        QString probe = local;
        while (probe != root && !occupied(probe))
            probe = parentOf(probe);
        const QString canonical = QFileInfo(probe).canonicalFilePath();
        if (canonical.isEmpty() || !isWithin(canonical, canonicalRoot))
            return std::nullopt;
    }
    return local;
}

QString programFolder() { return QDir::cleanPath(QDir::currentPath()); }

QString executablePath(const QString& folder, const QString& windowsExeName)
{
    QString name = windowsExeName;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return toLocalPath(name, folder);
}

QString tempFolder()
{
    for (const char* variable : {"TEMP", "TMP"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return QDir::cleanPath(value);
    }
    return QDir::cleanPath(QDir::tempPath());
}

}  // namespace hal::platform
