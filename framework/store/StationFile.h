#pragma once
// The connection's main database as a small file of this station in the shared data folder.
// The engine makes a commit over several attached files atomic only through a super-journal,
// which it writes beside the main database, and only when that is a real file; the stations
// that may later find a hot journal must be able to read it, so it lives in the data folder and
// not on a local disk.
//
// The file is removed when the connection closes. A station that died leaves its file behind:
// each file carries a kernel lock of its owner, so a new station removes the files whose lock
// nobody holds any more. The engine's super-journals ("...-mj...") are never touched here: the
// engine deletes them itself once no journal needs them.
#include <QString>

namespace hal::store {

class StationFile {
public:
    StationFile() = default;
    ~StationFile();
    StationFile(const StationFile&) = delete;
    StationFile& operator=(const StationFile&) = delete;

    // Creates and locks a new station file in `folder`, after clearing dead stations' files.
    bool create(const QString& folder);
    // Removes the file (the connection on it must be closed first).
    void remove();
    QString path() const { return m_path; }

    // Removes the station files of `folder` whose owner has gone; returns how many.
    static int clearDead(const QString& folder);
    static bool isStationFile(const QString& fileName);

private:
    QString m_path;
    int m_fd = -1;
};

}  // namespace hal::store
