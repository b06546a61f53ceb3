/*
 * Lets the user pick a backup archive and unpack it over the data folder. The constructor opens
 * the backup history for the base folder and fills the list from the remembered backup folder;
 * chooseFolder refills it for another folder. restoreSelected asks twice before writing, extracts
 * with ArchiveReader, and restores a server dump when one came out. It reports each outcome
 * through the presenter. The chosen folder is saved to the shared settings after each restore
 * attempt.
 */
#include "RestoreWindow.h"

#include "ArchiveReader.h"
#include "BackupSettings.h"
#include "DiaryInUse.h"
#include "ServerData.h"
#include "errors/Presenter.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace hal::backup {

namespace {

// Yes/No question; a default of No marks it as a warning, any other default as a question.
int ask(const QString& title, const QString& text, int defaultButton)
{
    return presenter().message({title, expandLineBreaks(text),
                                defaultButton == ButtonNo ? MessageIcon::Warning : MessageIcon::Question,
                                ButtonYes | ButtonNo, defaultButton});
}

}  // namespace

// `settings` is held by reference, so it must outlive the window; the folder saved by a restore
// goes into the caller's object.
RestoreWindow::RestoreWindow(const BackupFolders& folders, BackupSettings& settings, QString password,
                             QWidget* parent)
    : QDialog(parent),
      m_folders(folders),
      m_settings(settings),
      m_password(std::move(password)),
      m_history(folders.base)
{
    setObjectName(QStringLiteral("RestoreDataFiles"));
    setWindowTitle(QStringLiteral("Restore Data Files"));

    m_dataFolder = new QLineEdit(m_folders.data, this);
    m_dataFolder->setObjectName(QStringLiteral("dataFolder"));
    // The data folder is only shown; restores always go to m_folders.data.
    m_dataFolder->setReadOnly(true);
    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setObjectName(QStringLiteral("backupFolder"));
    m_folderEdit->setReadOnly(true);
    m_chooseFolder = new QToolButton(this);
    m_chooseFolder->setObjectName(QStringLiteral("chooseFolder"));
    m_chooseFolder->setText(QStringLiteral("..."));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("backups"));
    m_list->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("File Name")});
    m_list->setRootIsDecorated(false);
    // Only one archive at a time can be chosen for restoring.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(true);
    m_restore = new QPushButton(QStringLiteral("Restore Data"), this);
    m_restore->setObjectName(QStringLiteral("restoreData"));
    m_restore->setToolTip(QStringLiteral("Restore data to the data folder"));
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("close"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Data Folder:"), this), 0, 0);
    grid->addWidget(m_dataFolder, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Select folder containing backups:"), this), 1, 0);
    grid->addWidget(m_folderEdit, 1, 1);
    grid->addWidget(m_chooseFolder, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Select backup to restore:"), this), 2, 0, 1, 3);
    grid->addWidget(m_list, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(m_chooseFolder, &QToolButton::clicked, this, &RestoreWindow::chooseFolder);
    connect(m_restore, &QPushButton::clicked, this, &RestoreWindow::restoreSelected);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // A history that will not open is reported once; m_historyOpen then keeps fillList from using
    // it, so the list stays empty.
    const int opened = m_history.open();
    m_historyOpen = opened == store::Ok;
    if (!m_historyOpen) {
        presenter().message({QStringLiteral("Restore Data"),
                             expandLineBreaks(QStringLiteral("The backup history could not be opened.|%1 (%2)")
                                                  .arg(m_history.errorText())
                                                  .arg(opened)),
                             MessageIcon::Critical, ButtonOk, ButtonOk});
    }
    // Starts from the folder the settings give, with the default destination passed as the
    // fallback, turned into a local path against the base folder.
    m_backupFolder = platform::toLocalPath(m_settings.folder(m_folders.defaultDestination()), m_folders.base);
    fillList();
}

void RestoreWindow::chooseFolder()
{
    const QString chosen = presenter().chooseFolder(this, QStringLiteral("Select Folder"), m_backupFolder);
    // An empty answer means the user cancelled, so the folder and list stay as they were.
    if (chosen.isEmpty())
        return;
    m_backupFolder = QDir::cleanPath(chosen);
    fillList();
}

void RestoreWindow::fillList()
{
    m_folderEdit->setText(m_backupFolder);
    // Cleared first, so rows from the previous folder never linger when the history is closed or
    // cannot be filled.
    m_list->clear();
    if (!m_historyOpen)
        return;
    const int filled = m_history.fill(m_backupFolder);
    if (filled != store::Ok) {
        presenter().message({QStringLiteral("Restore Data"),
                             expandLineBreaks(QStringLiteral("The list of backups could not be made.|%1 (%2)")
                                                  .arg(m_history.errorText())
                                                  .arg(filled)),
                             MessageIcon::Critical, ButtonOk, ButtonOk});
        return;
    }
    // Each archive becomes one row; column 2 holds the file name that restoreSelected joins to the
    // folder.
    for (const HistoryRow& row : m_history.newestFirst()) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, row.date.toString(QStringLiteral("dd/MM/yyyy")));
        item->setText(1, row.time.toString(QStringLiteral("hh:mm:ss")));
        item->setText(2, row.fileName);
    }
    // The newest backup is preselected, so Restore Data works without a click in the list.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void RestoreWindow::reportFailure(const QString& text)
{
    presenter().message({QStringLiteral("Restore Error"), expandLineBreaks(text), MessageIcon::Critical, ButtonOk,
                         ButtonOk});
}

void RestoreWindow::restoreSelected()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    // Nothing is selected, e.g. in an empty list: the button does nothing.
    if (!item)
        return;

    platform::beep();
    if (ask(QStringLiteral("Restore Data"),
            QStringLiteral("WARNING! Restoring data will overwrite your existing data.|Are you sure that you "
                           "wish to proceed?"),
            ButtonNo) != ButtonYes)
        return;
    // Checked only after the first confirmation; a diary open elsewhere needs a second Yes.
    if (diaryInUse(m_folders.base) &&
        ask(QStringLiteral("Files in use"),
            QStringLiteral("The data files are in use by another workstation.|Restoring them now would "
                           "overwrite data that is open elsewhere,|and that workstation's work could be "
                           "lost.||Do you wish to restore the data now?"),
            ButtonNo) != ButtonYes)
        return;

    const QString archivePath = QDir(m_backupFolder).filePath(item->text(2));
    ArchiveReader::Outcome outcome;
    {
        // Extraction runs on this thread; the wait cursor shows the work until it returns.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        outcome = ArchiveReader(archivePath, m_password).extractTo(m_folders.data);
        QApplication::restoreOverrideCursor();
    }
    // Saved before the outcome is looked at, so even a failed restore remembers the folder.
    m_settings.setFolder(m_backupFolder);

    using Result = ArchiveReader::Result;
    switch (outcome.result) {
    case Result::Restored:
        // The data folder now holds the archive's files; a server dump among them is loaded into
        // the server and removed, and a failure there is reported as a partial restore.
        if (const store::Status server = restoreServerDump(m_folders.data); !server.ok()) {
            reportFailure(QStringLiteral("The data folder has been restored from %1, but the database server "
                                         "could not be:|%2")
                              .arg(archivePath, server.text));
            break;
        }
        platform::beep();
        presenter().message({QStringLiteral("Data Restored"),
                             expandLineBreaks(QStringLiteral("The data has been restored.|Press OK to continue")),
                             MessageIcon::Information, ButtonOk, ButtonOk});
        break;
    // Each failure names the archive or the data folder, together with the reader's detail text.
    case Result::CannotOpen:
        reportFailure(QStringLiteral("ArchiveName ERROR: %1||%2").arg(archivePath, outcome.detail));
        break;
    case Result::BadDestination:
        reportFailure(QStringLiteral("Destination ERROR: %1||%2").arg(m_folders.data, outcome.detail));
        break;
    case Result::UnsafeEntry:
        reportFailure(QStringLiteral("The backup file %1 contains the entry \"%2\", which would be written "
                                     "outside the data folder.||Nothing has been restored from it.")
                          .arg(archivePath, outcome.detail));
        break;
    case Result::ReadFailed:
        reportFailure(QStringLiteral("The backup file %1 could not be read:|%2||Nothing has been restored "
                                     "from it; the data is as it was.")
                          .arg(archivePath, outcome.detail));
        break;
    // Unlike ReadFailed, some files were already replaced; the detail lists those that were not.
    case Result::MoveFailed:
        reportFailure(QStringLiteral("The data has only partly been restored from %1.|These files could not "
                                     "be replaced:|%2")
                          .arg(archivePath, outcome.detail));
        break;
    }
}

}  // namespace hal::backup
