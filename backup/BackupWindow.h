#pragma once
// The "Backup" main window of quilsave: where the data is, where backups go, when the last one
// was made, and the buttons that back up, restore and leave.
#include "BackupFolders.h"
#include "BackupSettings.h"
#include "CommandLine.h"
#include "Staging.h"

#include <QDateTime>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace hal::backup {

class ProgressWindow;

class BackupWindow : public QMainWindow {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    BackupWindow(const BackupFolders& folders, const CommandLine& commandLine, QWidget* parent = nullptr);
    ~BackupWindow() override;

    // The source of "now" for archive names, the settings file and the status bar.
    void setClock(Clock clock);

    // "Hallorant Backup_yyyymmdd_hhmmss.zip"
    static QString archiveName(const QDateTime& when);

    bool backupMade() const { return m_backupMade; }
    QString lastArchive() const { return m_archivePath; }
    QString destinationFolder() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void backup(BackupKind kind);
    void backupButtonPressed();
    void chooseDestination();
    void viewBackupFolder();
    void openRestore();
    void setWorking(bool working);
    void showLastBackup();
    void refreshStatusBar();
    void startChain();

    BackupFolders m_folders;
    CommandLine m_commandLine;
    BackupSettings m_settings;
    Clock m_clock;
    bool m_backupMade = false;
    bool m_working = false;
    bool m_closed = false;
    QString m_archivePath;

    QLineEdit* m_dataFolder;
    QLineEdit* m_destination;
    QToolButton* m_chooseDestination;
    QLabel* m_progressText;
    QLabel* m_tick;
    QLabel* m_cross;
    QLabel* m_lastBackup;
    QPushButton* m_restore;
    QPushButton* m_backupData;
    QToolButton* m_backupMenu;
    QAction* m_backupProgramAndData;
    QPushButton* m_viewBackupFolder;
    QPushButton* m_close;
    QLabel* m_statusDate;
    QLabel* m_statusTime;
    QTimer* m_timer;
    ProgressWindow* m_progressWindow;
};

}  // namespace hal::backup
