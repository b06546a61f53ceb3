#pragma once
// Private initialisation files with the behaviour of the Windows profile functions:
// case-insensitive section and key names, a missing file or key reads as the default, a write
// creates the file and the section, values keep their inner and trailing spaces.
#include <QString>
#include <QStringList>

namespace hal::platform {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    QString read(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    // Returns false when the file could not be written.
    bool write(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    QString m_path;
};

}  // namespace hal::platform
