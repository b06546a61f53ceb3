#pragma once
// The "Backup" progress window: shows what is being packed while an archive is written. It
// asks nothing, so it is shown for the length of the work rather than run as a dialog.
#include "ArchiveOutcome.h"
#include "Staging.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace hal::backup {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    // Writes `files` to `archivePath` while showing the progress, then hides again.
    ArchiveOutcome run(const QString& caption, const QString& source, const QString& destination,
                       const QString& archivePath, const std::vector<StagedFile>& files, const QString& password);

    QString currentFile() const;
    QString percentText() const;
    int percent() const;

signals:
    void progressed(int percent, const QString& currentFile);

private:
    void showProgress(int percent, const QString& currentFile);

    QLabel* m_caption;
    QLabel* m_source;
    QLineEdit* m_destination;
    QProgressBar* m_bar;
    QLabel* m_current;
    QLabel* m_percent;
};

}  // namespace hal::backup
