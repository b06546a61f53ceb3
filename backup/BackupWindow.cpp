/*
 * Main window of the tool. It shows the data and destination folders and runs a backup by staging
 * the files and then packing them through ProgressWindow. It also records the destination and
 * attempt time, and opens the restore window. After a successful backup, the Backup Data button
 * switches to opening the new archive, and m_backupMade blocks a second backup. m_working locks
 * the buttons and the close while a backup runs. A one-second timer shows the time from m_clock,
 * which setClock can replace. Closing starts the chained program when one is given, otherwise it
 * warns when no backup was made.
 */
#include "BackupWindow.h"

#include "DiaryInUse.h"
#include "ProgressWindow.h"
#include "RestoreWindow.h"
#include "errors/Presenter.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <zip.h>

namespace hal::backup {

namespace {

const QString productName = QStringLiteral("Hallorant");

// Shows the wait cursor for as long as the object lives and restores it when its scope ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Hidden at first. The backup result shows either the tick or the cross.
QLabel* imageLabel(QWidget* parent, const QString& name, QStyle::StandardPixmap image)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(parent->style()->standardIcon(image).pixmap(24, 24));
    label->hide();
    return label;
}

QPushButton* button(QWidget* parent, const QString& text, const QString& name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// m_clock starts as the real current time. The status bar, archive names and stamps all read it.
BackupWindow::BackupWindow(const BackupFolders& folders, const CommandLine& commandLine, QWidget* parent)
    : QMainWindow(parent), m_folders(folders), m_commandLine(commandLine), m_clock(&QDateTime::currentDateTime)
{
    setObjectName(QStringLiteral("Backup"));
    setWindowTitle(QStringLiteral("Backup/Restore Data Files"));

    auto* central = new QWidget(this);
    m_dataFolder = new QLineEdit(m_folders.data, central);
    m_dataFolder->setObjectName(QStringLiteral("dataFolder"));
    m_dataFolder->setReadOnly(true);
    m_destination = new QLineEdit(central);
    m_destination->setObjectName(QStringLiteral("destinationFolder"));
    m_chooseDestination = new QToolButton(central);
    m_chooseDestination->setObjectName(QStringLiteral("chooseDestination"));
    m_chooseDestination->setText(QStringLiteral("..."));

    auto* progress = new QGroupBox(QStringLiteral("Progress"), central);
    m_progressText = new QLabel(progress);
    m_progressText->setObjectName(QStringLiteral("progressText"));
    m_tick = imageLabel(progress, QStringLiteral("tick"), QStyle::SP_DialogApplyButton);
    m_cross = imageLabel(progress, QStringLiteral("cross"), QStyle::SP_MessageBoxCritical);
    m_lastBackup = new QLabel(progress);
    m_lastBackup->setObjectName(QStringLiteral("lastBackup"));
    auto* progressLayout = new QGridLayout(progress);
    progressLayout->addWidget(m_progressText, 0, 0);
    progressLayout->addWidget(m_tick, 0, 1);
    progressLayout->addWidget(m_cross, 0, 2);
    progressLayout->addWidget(m_lastBackup, 1, 0, 1, 3);
    progressLayout->setColumnStretch(0, 1);

    m_restore = button(central, QStringLiteral("Restore"), QStringLiteral("restore"));
    m_backupData = button(central, QStringLiteral("View Backup Set"), QStringLiteral("backupData"));
    // Wide enough for the caption it takes after a backup, so the layout never has to squeeze it.
    m_backupData->setMinimumWidth(m_backupData->sizeHint().width());
    m_backupData->setText(QStringLiteral("Backup Data"));
    m_backupMenu = new QToolButton(central);
    m_backupMenu->setObjectName(QStringLiteral("backupMenu"));
    m_backupMenu->setPopupMode(QToolButton::InstantPopup);
    m_backupMenu->setArrowType(Qt::DownArrow);
    auto* menu = new QMenu(m_backupMenu);
    // Packs the program files along with the data, through backup(BackupKind::ProgramAndData).
    m_backupProgramAndData = menu->addAction(QStringLiteral("Backup Program + Data"));
    m_backupProgramAndData->setObjectName(QStringLiteral("backupProgramAndData"));
    m_backupMenu->setMenu(menu);
    m_viewBackupFolder = button(central, QStringLiteral("View Backup Folder"), QStringLiteral("viewBackupFolder"));
    m_close = button(central, QStringLiteral("Close"), QStringLiteral("close"));

    auto* folderGrid = new QGridLayout;
    folderGrid->addWidget(new QLabel(QStringLiteral("Data Folder:"), central), 0, 0);
    folderGrid->addWidget(m_dataFolder, 0, 1, 1, 2);
    folderGrid->addWidget(new QLabel(QStringLiteral("Backup Destination Folder:"), central), 1, 0);
    folderGrid->addWidget(m_destination, 1, 1);
    folderGrid->addWidget(m_chooseDestination, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addStretch();
    auto* backupPair = new QHBoxLayout;
    backupPair->setSpacing(0);
    backupPair->addWidget(m_backupData);
    backupPair->addWidget(m_backupMenu);
    buttons->addLayout(backupPair);
    buttons->addWidget(m_viewBackupFolder);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(folderGrid);
    layout->addWidget(progress);
    layout->addLayout(buttons);
    setCentralWidget(central);

    m_statusDate = new QLabel(this);
    m_statusDate->setObjectName(QStringLiteral("statusDate"));
    m_statusTime = new QLabel(this);
    m_statusTime->setObjectName(QStringLiteral("statusTime"));
    statusBar()->addWidget(m_statusDate, 1);
    statusBar()->addWidget(m_statusTime);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &BackupWindow::refreshStatusBar);
    m_timer->start();

    m_progressWindow = new ProgressWindow(this);

    connect(m_chooseDestination, &QToolButton::clicked, this, &BackupWindow::chooseDestination);
    connect(m_restore, &QPushButton::clicked, this, &BackupWindow::openRestore);
    connect(m_backupData, &QPushButton::clicked, this, &BackupWindow::backupButtonPressed);
    connect(m_backupProgramAndData, &QAction::triggered, this, [this] { backup(BackupKind::ProgramAndData); });
    connect(m_viewBackupFolder, &QPushButton::clicked, this, &BackupWindow::viewBackupFolder);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // The destination is made ready now, so that a backup never has to guess at a folder.
    const QString destination =
        platform::toLocalPath(m_settings.folder(m_folders.defaultDestination()), m_folders.base);
    QDir().mkpath(destination);
    m_destination->setText(destination);

    showLastBackup();
    refreshStatusBar();
    // Width 560, height from the layout's size hint.
    resize(560, sizeHint().height());
}

BackupWindow::~BackupWindow() = default;

void BackupWindow::setClock(Clock clock)
{
    m_clock = std::move(clock);
    refreshStatusBar();
}

// The time gives eight date digits, an underscore and six time digits. Two backups in the same
// second to one folder therefore get the same name.
QString BackupWindow::archiveName(const QDateTime& when)
{
    return productName + QStringLiteral(" Backup_") + when.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".zip");
}

QString BackupWindow::destinationFolder() const
{
    // Typed text is trimmed, and a relative folder is resolved against the base folder.
    return platform::toLocalPath(m_destination->text().trimmed(), m_folders.base);
}

void BackupWindow::refreshStatusBar()
{
    const QDateTime now = m_clock();
    // A fixed English locale keeps day and month names the same whatever the system language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    m_statusDate->setText(english.toString(now.date(), QStringLiteral("dddd, MMMM d, yyyy")));
    m_statusTime->setText(now.toString(QStringLiteral("hh:mm")));
}

void BackupWindow::showLastBackup() { m_lastBackup->setText(m_settings.lastBackupText()); }

void BackupWindow::setWorking(bool working)
{
    m_working = working;
    // The destination text field is not in this list, so it stays editable while working.
    for (QWidget* w : std::initializer_list<QWidget*>{m_viewBackupFolder, m_close, m_backupData, m_backupMenu,
                                                      m_restore, m_chooseDestination})
        w->setEnabled(!working);
}

void BackupWindow::backupButtonPressed()
{
    // Once a backup is made, the same button opens the archive instead of packing again.
    if (m_backupMade) {
        platform::shellOpen(m_archivePath);
        return;
    }
    backup(BackupKind::Data);
}

void BackupWindow::backup(BackupKind kind)
{
    // At most one backup per window. A second call while one runs is ignored too.
    if (m_backupMade || m_working)
        return;

    if (diaryInUse(m_folders.base)) {
        const int answer = presenter().message(
            {QStringLiteral("Files in use"),
             expandLineBreaks(QStringLiteral("The data files are in use by another workstation.|You can backup "
                                             "these files, however, it is safer |to perform a backup when "
                                             "no-one else is using|the software.||Do you wish to perform a "
                                             "backup now?")),
             MessageIcon::Question, ButtonYes | ButtonNo, ButtonYes});
        if (answer != ButtonYes) {
            // Answering No closes the whole window, not just the question.
            close();
            return;
        }
    }

    ArchiveOutcome outcome;
    QString archivePath;
    {
        BusyCursor busy;
        setWorking(true);
        m_tick->hide();
        m_cross->hide();
        m_progressText->setText(QStringLiteral("Creating backup..."));
        // User input is held back, so the new label is painted before the long work without
        // letting clicks in.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        const StagingResult staged = Staging(m_folders).prepare(kind);
        const QString destination = destinationFolder();
        // The name is taken from the clock after staging, so it tells when packing began.
        archivePath = QDir(destination).filePath(archiveName(m_clock()));
        if (!staged.failed.isEmpty()) {
            // A backup that silently lacks a data file would only be found out at restore time.
            outcome = {-ZIP_ER_READ, QStringLiteral("These files could not be copied for the backup:|") +
                                         staged.failed.join(QLatin1Char('|'))};
        } else {
            outcome = m_progressWindow->run(QStringLiteral("Backing up..."), m_folders.stagingRoot(), destination,
                                            archivePath, staged.files, m_commandLine.password);
        }
        // Written whether or not the archive was made: "Last Backup" tells when one was tried.
        m_settings.setFolder(destination);
        m_settings.stamp(m_clock());
        // Buttons are re-enabled inside the block, before BusyCursor restores the cursor.
        setWorking(false);
    }

    if (outcome.ok()) {
        m_progressText->setText(QStringLiteral("Backup Successfully Completed"));
        m_tick->show();
        platform::beep();
        m_backupData->setText(QStringLiteral("View Backup Set"));
        // The menu is disabled because m_backupMade now blocks backup anyway.
        m_backupMenu->setEnabled(false);
        m_backupMade = true;
        m_archivePath = archivePath;
    } else {
        m_progressText->setText(QStringLiteral("There was a problem creating the backup file."));
        m_cross->show();
        platform::beep();
        // outcome.code is the negative libzip number, shown with libzip's or the tool's text.
        presenter().message({QStringLiteral("Backup Error"),
                             expandLineBreaks(QStringLiteral("There was a problem creating the backup file.|Error "
                                                             "Code:%1||%2")
                                                  .arg(outcome.code)
                                                  .arg(outcome.text)),
                             MessageIcon::Critical, ButtonOk, ButtonOk});
    }
    showLastBackup();
}

void BackupWindow::chooseDestination()
{
    const QString chosen =
        presenter().chooseFolder(this, QStringLiteral("Select backup destination folder"), destinationFolder());
    // A cancelled choice comes back empty and leaves the current destination alone.
    if (!chosen.isEmpty())
        m_destination->setText(QDir::cleanPath(chosen));
}

void BackupWindow::viewBackupFolder() { platform::shellOpen(destinationFolder()); }

void BackupWindow::openRestore()
{
    // The restore window shares this window's settings and the command-line password, and runs
    // modally.
    RestoreWindow window(m_folders, m_settings, m_commandLine.password, this);
    presenter().exec(window);
}

void BackupWindow::startChain()
{
    QString program = m_commandLine.chain;
    const QFileInfo info(program);
    // Only ".exe" names go through platform::executablePath. The program starts in its own folder.
    if (program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        program = platform::executablePath(info.path(), info.fileName());
    if (!platform::startProgram(program, {}, QFileInfo(program).absolutePath())) {
        presenter().message({QStringLiteral("Backup"),
                             expandLineBreaks(QStringLiteral("%1 could not be started.").arg(program)),
                             MessageIcon::Critical, ButtonOk, ButtonOk});
    }
}

void BackupWindow::closeEvent(QCloseEvent* event)
{
    // Closing is refused outright while a backup is running.
    if (m_working) {
        event->ignore();
        return;
    }
    // A second close event after the first one accepted is let through without starting the chain
    // or warning again.
    if (m_closed) {
        event->accept();
        return;
    }
    m_closed = true;
    m_timer->stop();
    // A chained program takes priority. In that case no warning is shown even when no backup was
    // made.
    if (!m_commandLine.chain.isEmpty()) {
        startChain();
    } else if (!m_backupMade) {
        platform::beep();
        presenter().message({QStringLiteral("No Backup Performed"),
                             expandLineBreaks(QStringLiteral("Warning!|You have NOT performed a backup.")),
                             MessageIcon::Warning, ButtonOk, ButtonOk});
    }
    event->accept();
}

}  // namespace hal::backup
