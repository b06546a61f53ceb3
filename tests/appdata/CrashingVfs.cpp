/*
 * Wraps the engine's default file layer so a test process can be killed at a chosen point in a
 * commit. installCrashingVfs copies the default layer, swaps in its own open and delete, and
 * registers the copy as the new default. Each opened file carries the real file's handle in the
 * same buffer, and all of its methods forward to the real ones. Syncs, deletes and the first write
 * to a database file in each sync round go through step, which counts them once armed and raises
 * SIGKILL when the count reaches the armed number. armCrash resets the count and the recorded
 * steps.
 */
#include "CrashingVfs.h"

#include <QFileInfo>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace hal::test {

namespace {

// The layer found at install time; non-null means installation has already happened, and open and
// delete forward to it.
sqlite3_vfs* g_real = nullptr;
// Must live for the whole run, because the engine keeps the registered pointer.
sqlite3_vfs g_vfs;
// A value of 0 or less turns counting off altogether: step returns before g_count or g_steps
// change.
int g_armedAt = 0;
int g_count = 0;
QStringList g_steps;

// base must stay the first member, because the engine hands over a sqlite3_file* and shim casts it
// straight to a ShimFile*.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    // snprintf cuts names longer than 255 bytes; only the final file name ends up in a step line.
    char name[256];
    bool database;   // a database file, not a journal
    int writeRound;  // the sync round of its last counted write
};

// Writes count once per file between syncs: the points that matter are before a file's first
// page reaches the disk, not before each page.
int g_syncRound = 1;

void step(const char* kind, const char* path)
{
    if (g_armedAt <= 0)
        return;
    ++g_count;
    const QString line =
        QStringLiteral("%1 %2").arg(QLatin1String(kind), QFileInfo(QString::fromUtf8(path)).fileName());
    // Reached before the line is appended and before the real call is made, so nothing of the step
    // that dies reaches the disk or the list.
    if (g_count == g_armedAt) {
        // The parent learns where the child died from its last line.
        std::fprintf(stdout, "dying before %s\n", line.toUtf8().constData());
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    }
    g_steps << line;
}

ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }

int xClose(sqlite3_file* f)
{
    // The real handle's methods stay null when the real open failed, so the close is forwarded
    // only when they are set.
    const int rc = shim(f)->real->pMethods ? shim(f)->real->pMethods->xClose(shim(f)->real) : SQLITE_OK;
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at)
{
    return shim(f)->real->pMethods->xRead(shim(f)->real, p, n, at);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at)
{
    // Only the first write to a database file in a sync round counts. For example, in round 5 the
    // first page write counts and sets writeRound to 5, later pages are not counted, and after a
    // sync (round 6) the next write counts again.
    if (shim(f)->database && shim(f)->writeRound != g_syncRound) {
        shim(f)->writeRound = g_syncRound;
        step("write", shim(f)->name);
    }
    return shim(f)->real->pMethods->xWrite(shim(f)->real, p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return shim(f)->real->pMethods->xTruncate(shim(f)->real, n); }
int xSync(sqlite3_file* f, int flags)
{
    // Counted before the round moves on and before the real sync, so dying here leaves the sync
    // undone.
    step("sync", shim(f)->name);
    ++g_syncRound;
    return shim(f)->real->pMethods->xSync(shim(f)->real, flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return shim(f)->real->pMethods->xFileSize(shim(f)->real, n); }
int xLock(sqlite3_file* f, int l) { return shim(f)->real->pMethods->xLock(shim(f)->real, l); }
int xUnlock(sqlite3_file* f, int l) { return shim(f)->real->pMethods->xUnlock(shim(f)->real, l); }
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return shim(f)->real->pMethods->xCheckReservedLock(shim(f)->real, out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return shim(f)->real->pMethods->xFileControl(shim(f)->real, op, arg);
}
int xSectorSize(sqlite3_file* f) { return shim(f)->real->pMethods->xSectorSize(shim(f)->real); }
int xDeviceCharacteristics(sqlite3_file* f) { return shim(f)->real->pMethods->xDeviceCharacteristics(shim(f)->real); }

// Version 1 means the engine never calls the shared-memory or fetch entries, which are therefore
// left null.
const sqlite3_io_methods g_methods = {
    1,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    ShimFile* s = shim(f);
    // The real file sits just past the ShimFile in the buffer the engine allocates, which szOsFile
    // makes large enough.
    s->real = reinterpret_cast<sqlite3_file*>(s + 1);
    s->real->pMethods = nullptr;
    std::snprintf(s->name, sizeof s->name, "%s", name ? name : "");
    s->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    s->writeRound = 0;
    const int rc = g_real->xOpen(g_real, name, s->real, flags, outFlags);
    // If the real open gave no methods, the shim exposes none either, so none of the forwarding
    // methods ever see a real handle without methods.
    s->base.pMethods = s->real->pMethods ? &g_methods : nullptr;
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    // Counted before the real delete, so a kill here leaves the file, such as a journal, still on
    // disk.
    step("delete", name);
    return g_real->xDelete(g_real, name, syncDir);
}

}  // namespace

void installCrashingVfs()
{
    // Calling this twice does nothing, so the default is never wrapped a second time.
    if (g_real)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.iVersion = 1;  // no memory-mapped access: every page write goes through xWrite
    // Holds both the shim's own fields and the real layer's file, as vfsOpen expects.
    g_vfs.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
    g_vfs.zName = "halcrash";
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    // The 1 makes this layer the default, so every connection opened afterwards uses it.
    sqlite3_vfs_register(&g_vfs, 1);
}

void armCrash(int stepNumber)
{
    g_armedAt = stepNumber;
    g_count = 0;
    // Starting a fresh sync round makes the next write to each database file count as a new step.
    g_syncRound += 1;
    g_steps.clear();
}

QString crashSteps() { return g_steps.join(QLatin1String(", ")); }

}  // namespace hal::test
