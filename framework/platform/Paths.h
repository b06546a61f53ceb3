#pragma once
// File names as the rest of the system writes them ("DATA\Diary.hdb\!DIARY") mapped onto a
// case-sensitive Linux file system.
#include <QString>
#include <optional>

namespace hal::platform {

// A stored-table address split into the file and, for container files, the table inside it.
struct TablePath {
    QString file;   // absolute, '/'-separated; existing components resolved case-insensitively
    QString table;  // name after "\!", empty for single-table files
};

// Turns a Windows-style name into a local path: '\' becomes '/', each existing component is
// matched without regard to letter case, components that do not exist yet keep their spelling.
// Relative names are taken from `base` (the current folder when empty). A drive prefix
// ("C:") is dropped.
QString toLocalPath(const QString& windowsName, const QString& base = {});

// Like toLocalPath, but splits a trailing "\!TABLE" off as the table inside a container file.
TablePath toTablePath(const QString& openName, const QString& base = {});

// For names that come from outside input and must stay inside `folder`: absolute names and
// names whose ".." components would leave the folder are refused (nullopt). A drive prefix
// ("C:\x", also "C:x") counts as absolute, a blank name names nothing, and ".." may not climb
// above the folder even on the way back into it. Where the resolved name or one of its
// folders exists, its real location (links followed) must lie inside the real folder too.
std::optional<QString> resolveInside(const QString& folder, const QString& name);

// The program folder: the folder the program runs from (its current folder at start-up,
// which start-up records as "ProgramPath").
QString programFolder();

// The executable of a Windows program name: "quilsave.exe" -> "<folder>/quilsave".
QString executablePath(const QString& folder, const QString& windowsExeName);

// TEMP, then TMP, then the system temporary folder.
QString tempFolder();

}  // namespace hal::platform
