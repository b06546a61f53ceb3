#pragma once
// Cross-process open modes and record holds on a table file, as OS byte-range locks that the
// kernel drops when the holder ends, so a killed station never leaves them behind.
//
// The locks are open-file-description locks on bytes far beyond anything the database engine
// touches. Each handle gets its own description (so threads conflict like stations), and the
// descriptors are never closed while the process runs: closing any descriptor of a file would
// drop the engine's own process-wide locks on it. Released descriptors are reused.
#include <QString>

namespace hal::store {

class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Attaches to `path` (which must exist). False when it cannot be opened.
    bool attach(const QString& path);
    void detach();  // drops every lock of this handle
    bool attached() const { return m_fd >= 0; }

    // Takes the open-mode locks of `table` for an access code; false when another handle's
    // open mode or sharing part forbids it. `waitMs` bounds the wait for the short gate.
    bool acquireOpen(const QString& table, int access, int waitMs = 3000);
    // True when any other handle has `table` open (used for the in-use probe).
    bool openByOthers(const QString& table, int waitMs = 3000);

    bool hold(const QString& table, qint64 rowid);  // false when another handle holds it
    void release(const QString& table, qint64 rowid);
    bool heldByOthers(const QString& table, qint64 rowid) const;

private:
    bool gate(const QString& table, int waitMs);
    void ungate(const QString& table);

    int m_fd = -1;
    QString m_key;
};

}  // namespace hal::store
