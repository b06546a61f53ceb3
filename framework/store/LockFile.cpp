/*
 * Implements LockFile with open-file-description byte locks at offsets of 2^60 and beyond. Each
 * table hashes to a slot that owns a block of open-mode bytes and a range of per-record hold
 * bytes. Opening first checks for conflicting locks and then takes its own shared locks, both
 * under a short exclusive gate on the table's gate byte, so between handles the check and the take
 * act as one step. Descriptors come from a process-wide pool keyed by device and inode, and detach
 * returns them to the pool instead of closing them.
 */
#include "store/LockFile.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hal::store {
namespace {

// Byte layout (far beyond the engine's lock bytes near 1 GiB):
//   holds: kHoldBase + slot * 2^32 + rowid
//   open modes: kOpenBase + slot * 8 + {use, write, denyRead, denyWrite, gate}
constexpr off_t kHoldBase = off_t(1) << 60;
constexpr off_t kOpenBase = off_t(1) << 61;
enum OpenByte { UseByte = 0, WriteByte = 1, DenyReadByte = 2, DenyWriteByte = 3, GateByte = 4 };

// Must give the same slot in every process, so no seeded hash.
off_t slotOf(const QString& table)
{
    // A fixed multiply-xor hash over the upper-cased UTF-8 name, so names that differ only in case
    // share a slot; the mask keeps 20 bits, giving slots 0 to 1048575.
    quint32 h = 2166136261u;
    for (char c : table.toUpper().toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return off_t(h & 0x0FFFFF);
}

off_t openByte(const QString& table, OpenByte which) { return kOpenBase + slotOf(table) * 8 + which; }

off_t holdByte(const QString& table, qint64 rowid)
{
    // Each slot owns a 2^32-byte range, and the low 32 bits of the row id pick the byte within it.
    return kHoldBase + slotOf(table) * (off_t(1) << 32) + off_t(rowid & 0xFFFFFFFF);
}

bool setLock(int fd, short type, off_t at, off_t len = 1)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = len;
    // F_OFD_SETLK does not wait: a conflicting lock makes it fail at once, and gate turns that
    // into a retry loop.
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when another description holds a lock on the byte that conflicts with `type`.
bool conflicts(int fd, short type, off_t at)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    // A failing query counts as a conflict, so callers refuse rather than grant.
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return true;
    // The kernel reports F_UNLCK when no other description holds a lock that would block `type`;
    // locks of this same description never count.
    return fl.l_type != F_UNLCK;
}

// Descriptors by file identity; never closed (see the header).
struct DescriptorPool {
    QMutex mutex;
    QHash<QString, std::vector<int>> free;

    int take(const QString& key, const QString& path)
    {
        {
            QMutexLocker lock(&mutex);
            auto it = free.find(key);
            if (it != free.end() && !it->empty()) {
                const int fd = it->back();
                it->pop_back();
                return fd;
            }
        }
        // Read-write is tried first, and the read-only fallback still lets the handle attach.
        int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        return fd;
    }

    void give(const QString& key, int fd)
    {
        QMutexLocker lock(&mutex);
        free[key].push_back(fd);
    }
};

DescriptorPool& pool()
{
    // Never deleted, so the pool stays valid even for handles destroyed while the program exits.
    static DescriptorPool* instance = new DescriptorPool;  // outlives every handle
    return *instance;
}

QString identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Device and inode identify the file, so different paths to one file share pooled descriptors.
    // A failed stat gives an empty key, which attach treats as failure.
    return QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
}

}  // namespace

LockFile::~LockFile() { detach(); }

bool LockFile::attach(const QString& path)
{
    detach();
    m_key = identityOf(path);
    if (m_key.isEmpty())
        return false;
    m_fd = pool().take(m_key, path);
    return m_fd >= 0;
}

void LockFile::detach()
{
    if (m_fd < 0)
        return;
    // A length of 0 runs to the end of the range, so this drops every hold and open-mode byte at
    // and past kHoldBase and leaves the engine's lock bytes, far below, in place.
    setLock(m_fd, F_UNLCK, kHoldBase, 0);  // everything of ours, nothing of the engine's
    pool().give(m_key, m_fd);
    m_fd = -1;
}

bool LockFile::gate(const QString& table, int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    // Retries every 5 ms until `waitMs` runs out; callers check m_fd before calling.
    while (!setLock(m_fd, F_WRLCK, openByte(table, GateByte))) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

void LockFile::ungate(const QString& table) { setLock(m_fd, F_UNLCK, openByte(table, GateByte)); }

bool LockFile::acquireOpen(const QString& table, int access, int waitMs)
{
    if (m_fd < 0 || !gate(table, waitMs))
        return false;
    // Bit 0x02 of the access code marks writing, and its 0xF0 nibble the sharing: 0x10 denies all
    // others, and 0x20 denies their writing, which 0x10 implies as well.
    const bool write = access & 0x02;
    const int share = access & 0xF0;
    const bool denyAll = share == 0x10;
    const bool denyWrite = denyAll || share == 0x20;

    // Each open keeps a shared lock on Use; writers also lock Write, deny-write openers DenyWrite,
    // and deny-all openers DenyRead. Testing a write lock finds any other handle's shared lock: a
    // deny-all holder blocks everyone, a deny-write holder blocks writers, a writer blocks
    // deny-write, and any open blocks deny-all.
    bool allowed = !conflicts(m_fd, F_WRLCK, openByte(table, DenyReadByte));
    if (allowed && write)
        allowed = !conflicts(m_fd, F_WRLCK, openByte(table, DenyWriteByte));
    if (allowed && denyWrite)
        allowed = !conflicts(m_fd, F_WRLCK, openByte(table, WriteByte));
    if (allowed && denyAll)
        allowed = !conflicts(m_fd, F_WRLCK, openByte(table, UseByte));
    if (allowed) {
        allowed = setLock(m_fd, F_RDLCK, openByte(table, UseByte));
        if (allowed && write)
            allowed = setLock(m_fd, F_RDLCK, openByte(table, WriteByte));
        if (allowed && denyWrite)
            allowed = setLock(m_fd, F_RDLCK, openByte(table, DenyWriteByte));
        if (allowed && denyAll)
            allowed = setLock(m_fd, F_RDLCK, openByte(table, DenyReadByte));
        // A partial take is undone across the four mode bytes starting at Use, so a refused open
        // leaves no lock behind.
        if (!allowed)
            setLock(m_fd, F_UNLCK, openByte(table, UseByte), 4);
    }
    ungate(table);
    return allowed;
}

bool LockFile::openByOthers(const QString& table, int waitMs)
{
    // When not attached, or when the gate times out, the table is reported as in use.
    if (m_fd < 0 || !gate(table, waitMs))
        return true;
    const bool used = conflicts(m_fd, F_WRLCK, openByte(table, UseByte));
    ungate(table);
    return used;
}

bool LockFile::hold(const QString& table, qint64 rowid)
{
    return m_fd >= 0 && setLock(m_fd, F_WRLCK, holdByte(table, rowid));
}

void LockFile::release(const QString& table, qint64 rowid)
{
    if (m_fd >= 0)
        setLock(m_fd, F_UNLCK, holdByte(table, rowid));
}

bool LockFile::heldByOthers(const QString& table, qint64 rowid) const
{
    // Testing a shared lock finds only an exclusive hold by another handle, the kind that hold
    // takes.
    return m_fd >= 0 && conflicts(m_fd, F_RDLCK, holdByte(table, rowid));
}

}  // namespace hal::store
