#include "store/StationFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>
#include <fcntl.h>
#include <unistd.h>

namespace hal::store {

namespace {

constexpr char kPrefix[] = "HALSTN-";
constexpr char kSuffix[] = ".stn";
// The owner's lock: one byte far beyond the engine's lock bytes near 1 GiB.
constexpr off_t kOwnerByte = off_t(1) << 40;

bool lockOwner(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kOwnerByte;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// This process's own files share this beginning; other threads' connections may use them.
QString ownPrefix()
{
    QString host = QSysInfo::machineHostName();
    host.replace(QLatin1Char('-'), QLatin1Char('_'));
    return QStringLiteral("%1%2-%3-").arg(QLatin1String(kPrefix), host).arg(qint64(::getpid()));
}

}  // namespace

bool StationFile::isStationFile(const QString& fileName)
{
    return fileName.startsWith(QLatin1String(kPrefix)) && fileName.endsWith(QLatin1String(kSuffix));
}

int StationFile::clearDead(const QString& folder)
{
    int removed = 0;
    const QString own = ownPrefix();
    const QStringList names =
        QDir(folder).entryList({QLatin1String(kPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!isStationFile(name) || name.startsWith(own))
            continue;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Holding the dead owner's lock while removing keeps a second cleaner from removing a
        // file of the same name made meanwhile (names are never reused).
        if (lockOwner(fd) && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool StationFile::create(const QString& folder)
{
    remove();
    clearDead(folder);
    const QString name = QStringLiteral("%1%2%3")
                             .arg(ownPrefix())
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                             .arg(QLatin1String(kSuffix));
    // Made and locked under a name no cleaner looks at, then given its real name, so that no
    // cleaner can find it unlocked.
    const QString path = QDir(folder).filePath(name);
    const QByteArray making = QFile::encodeName(path + QStringLiteral(".new"));
    const int fd = ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (!lockOwner(fd) || ::rename(making.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(making.constData());
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void StationFile::remove()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

StationFile::~StationFile() { remove(); }

}  // namespace hal::store
