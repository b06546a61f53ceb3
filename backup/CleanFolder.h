#pragma once
// Empties a staging folder before a backup.
#include <QString>

namespace hal::backup {

enum class CleanResult {
    Cleaned,  // every file went, except help files (".CHM")
    Refused,  // the name could stand for a whole drive or nothing at all
    Failed,   // a file could not be deleted
};

// True for the names cleanFolder refuses.
bool cleaningRefused(const QString& folder);

// Deletes the files of `folder` whose names do not end in ".CHM" (any case); subfolders are
// left alone. An empty name, "\", "/" and drive roots ("X:", "X:\") are refused, and so is any
// name that comes down to the file system's root.
CleanResult cleanFolder(const QString& folder);

}  // namespace hal::backup
