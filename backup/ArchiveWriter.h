#pragma once
// Writes a backup archive: a ZIP file whose entries carry "/"-separated names, deflated at the
// highest level and, when a password is given, encrypted with AES-256.
#include "ArchiveOutcome.h"
#include "Staging.h"

#include <QString>
#include <functional>
#include <vector>

namespace hal::backup {

class ArchiveWriter {
public:
    // Percentage done and the name of the file being packed.
    using Progress = std::function<void(int percent, const QString& currentFile)>;

    ArchiveWriter(QString archivePath, QString password);

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Replaces any archive of the same name. Nothing is left at `archivePath` on failure,
    // and an existing archive of that name stays as it was.
    ArchiveOutcome write(const std::vector<StagedFile>& files);

private:
    friend struct ArchiveWriterProgress;
    void report(double fraction);

    QString m_path;
    QString m_password;
    Progress m_progress;
    QString m_current;
    int m_lastPercent = -1;
    double m_fraction = 0;
};

}  // namespace hal::backup
