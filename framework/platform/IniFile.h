#pragma once
// Private initialisation files with the behaviour of the Windows profile functions:
// case-insensitive section and key names, a missing file or key reads as the default, a write
// creates the file and the section, values keep their inner and trailing spaces.
//
// Everything after the first "=" is the value, exactly as written (no quotes, no escapes).
// Comments and lines this class does not understand survive every rewrite, keys keep their
// spelling and order. A rewrite goes to a temporary file in the same folder that then
// replaces the original, so a reader in another process sees the old or the new file, never
// a part of one; writers on one machine take turns through a lock file beside the INI file.
// Names and values that would break the line structure (line breaks, "=" in a key, "]" in
// a section name) are refused: the write returns false and the file stays as it was.
#include <QString>
#include <QStringList>

namespace hal::platform {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    QString read(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Leading digits (after blanks and an optional sign) as a number; no digits: the default.
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    bool contains(const QString& section, const QString& key) const;
    // Returns false when the file could not be written.
    bool write(const QString& section, const QString& key, const QString& value);
    // Both return false only when the file could not be rewritten; removing what is not
    // there succeeds without touching the file.
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    QString m_path;
};

}  // namespace hal::platform
