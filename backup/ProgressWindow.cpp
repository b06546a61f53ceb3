/*
 * Shows archive progress while ArchiveWriter runs on the calling thread. run fills the labels,
 * shows the window and hands the writer a callback. Each report goes through showProgress, which
 * updates the bar and labels, emits progressed and lets the window paint. The getters read back
 * what is on screen.
 */
#include "ProgressWindow.h"

#include "ArchiveWriter.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace hal::backup {

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BackupProgress"));
    setWindowTitle(QStringLiteral("Backup"));
    // Application-modal, so the other windows take no input while the archive is written.
    setWindowModality(Qt::ApplicationModal);

    m_caption = new QLabel(this);
    m_source = new QLabel(this);
    m_source->setObjectName(QStringLiteral("source"));
    m_destination = new QLineEdit(this);
    m_destination->setObjectName(QStringLiteral("destination"));
    // The destination sits in a disabled line edit, so it can be read but not changed.
    m_destination->setEnabled(false);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    // The bar's own text is hidden; the percentage appears in m_percent instead.
    m_bar->setTextVisible(false);
    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("currentFile"));
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("percent"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Backup Source:"), m_source);
    form->addRow(QStringLiteral("Destination:"), m_destination);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addLayout(form);
    layout->addWidget(m_bar);
    layout->addWidget(m_current);
    layout->addWidget(m_percent);
    resize(420, sizeHint().height());
}

QString ProgressWindow::currentFile() const { return m_current->text(); }
QString ProgressWindow::percentText() const { return m_percent->text(); }
int ProgressWindow::percent() const { return m_bar->value(); }

void ProgressWindow::showProgress(int percent, const QString& currentFile)
{
    m_bar->setValue(percent);
    m_percent->setText(QString::number(percent) + QLatin1Char('%'));
    // An empty name keeps the last file shown, so a bare percentage report leaves the current file
    // in place.
    if (!currentFile.isEmpty())
        m_current->setText(currentFile);
    emit progressed(percent, currentFile);
    // The archive is written on this thread; let the window paint between reports.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ArchiveOutcome ProgressWindow::run(const QString& caption, const QString& source, const QString& destination,
                                   const QString& archivePath, const std::vector<StagedFile>& files,
                                   const QString& password)
{
    m_caption->setText(caption);
    m_source->setText(source);
    m_destination->setText(destination);
    m_current->setText(QStringLiteral("Preparing files - please wait ...."));
    m_bar->setValue(0);
    m_percent->clear();
    show();
    // Lets the window paint once before the writer starts, since nothing else is processed until
    // its first report.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    ArchiveWriter writer(archivePath, password);
    writer.setProgress([this](int percent, const QString& file) { showProgress(percent, file); });
    const ArchiveOutcome outcome = writer.write(files);
    // Hidden whatever the outcome; the caller deals with failures.
    hide();
    return outcome;
}

}  // namespace hal::backup
