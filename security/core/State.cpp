/*
 * Holds the process-wide library state and lock, resolves the security and language folders on
 * first use, and routes host termination through an optional hook. State and the recursive lock
 * are function-local statics, created on the first call. setPaths runs once: the first call,
 * whether direct or through ensurePaths, fixes the owner values if none were set, the folders and
 * the language name. Every later call returns at once.
 */
#include "core/State.h"

#include "platform/IniFile.h"
#include "platform/MachineSettings.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdlib>

namespace hal::security {

std::recursive_mutex& libraryLock()
{
    // The lock is recursive because locked functions call each other, for example table inside
    // useTable.
    static std::recursive_mutex lock;
    return lock;
}

State& state()
{
    static State s;
    return s;
}

namespace {

void (*g_exitHook)(int) = nullptr;

QString withSlash(QString folder)
{
    if (folder.isEmpty())
        return folder;  // the current folder
    // Either separator counts, so "C:/data" gets a backslash appended while "C:\data\" is left as
    // it is.
    if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('\\');
    return folder;
}

// "HEREEXEDIR" is the current folder, "EXEDIR" the running program's folder.
QString expandFolder(const QString& value)
{
    QString v = value;
    const int here = v.indexOf(QLatin1String("HEREEXEDIR"), 0, Qt::CaseInsensitive);
    // Only the first HEREEXEDIR is replaced. EXEDIR is searched for only when HEREEXEDIR is
    // absent, because HEREEXEDIR contains it.
    if (here >= 0)
        v.replace(here, 10, QDir::currentPath() + QLatin1Char('/'));
    else {
        const int exe = v.indexOf(QLatin1String("EXEDIR"), 0, Qt::CaseInsensitive);
        if (exe >= 0) {
            // Without a Qt application object, the current folder is used as the program's folder.
            const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                             : QDir::currentPath();
            v.replace(exe, 6, dir + QLatin1Char('/'));
        }
    }
    // The replacement appends a slash, so a value like "EXEDIR/sec" would otherwise carry a
    // doubled slash.
    v.replace(QLatin1String("//"), QLatin1String("/"));
    return withSlash(v);
}

QString lookup(const QString& key)
{
    const platform::IniFile local(QDir::current().filePath(QStringLiteral("Vantor.Ini")));
    // The local file in the current folder wins, and the Windows-wide file is read only when the
    // local value is empty.
    QString v = local.read(QStringLiteral("Vantor"), key);
    if (!v.isEmpty())
        return v;
    // The Windows-wide initialisation file.
    const platform::IniFile wide(QDir(platform::windowsFolder()).filePath(QStringLiteral("win.ini")));
    return wide.read(QStringLiteral("Vantor"), key);
}

}  // namespace

QString defaultOwner()
{
    // Used only when the host sets no owner. An installation can change it in the machine
    // settings; the built-in value is only the setting's default.
    return platform::MachineSettings::read(QStringLiteral("SecurityOwner"), QStringLiteral("PLOMARVESKUT"));
}

void setPaths(const QString* folder, const QString* languageFile, const QString* languageFolder)
{
    State& s = state();
    if (s.pathSet)
        return;
    // Both owner values get the same default.
    if (!s.ownerSet) {
        s.ownerSet = true;
        s.owner1 = defaultOwner();
        s.owner2 = defaultOwner();
    }
    // An explicit argument is taken as given, even when empty. Only a looked-up value falls back
    // to the default.
    QString f = folder ? *folder : lookup(QStringLiteral("pathVantor"));
    if (!folder && f.isEmpty())
        f = platform::windowsFolder();
    s.folder = expandFolder(f);
    QString lf = languageFile ? *languageFile : lookup(QStringLiteral("LanguageFileVantor"));
    if (!languageFile && lf.isEmpty())
        lf = QStringLiteral("Vantor.Irf");
    s.languageFile = lf;
    QString lp = languageFolder ? *languageFolder : lookup(QStringLiteral("LanguagePathVantor"));
    if (!languageFolder && lp.isEmpty())
        lp = platform::windowsFolder();
    s.languageFolder = expandFolder(lp);
    s.pathSet = true;
    // The language name is read from the Intl section of the file just resolved.
    s.languageName = platform::IniFile(languageFilePath()).read(QStringLiteral("Intl"), QStringLiteral("sLanguage"));
}

void ensurePaths() { setPaths(nullptr, nullptr, nullptr); }

QString languageFilePath()
{
    const State& s = state();
    return platform::toLocalPath(s.languageFolder + s.languageFile);
}

void endHost(int code)
{
    // A hook that returns lets endHost return too, so callers such as openTable carry on with
    // their error code.
    if (g_exitHook) {
        g_exitHook(code);
        return;
    }
    std::exit(code);
}

void setExitHook(void (*hook)(int)) { g_exitHook = hook; }

QFont libraryFont()
{
    const State& s = state();
    // A font size of 0 or less falls back to 10.
    QFont font(s.fontName, s.fontSize > 0 ? s.fontSize : 10);
    // Only fontStyle values of 700 and above have an effect, and they give bold.
    if (s.fontStyle >= 700)
        font.setBold(true);
    return font;
}

}  // namespace hal::security
