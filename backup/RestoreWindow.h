#pragma once
// "Restore Data Files": lists the backup archives of a folder, newest first, and unpacks the
// chosen one over the data folder.
#include "BackupFolders.h"
#include "BackupHistory.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace hal::backup {

class BackupSettings;

class RestoreWindow : public QDialog {
    Q_OBJECT
public:
    RestoreWindow(const BackupFolders& folders, BackupSettings& settings, QString password,
                  QWidget* parent = nullptr);

    QString backupFolder() const { return m_backupFolder; }

private:
    void chooseFolder();
    void fillList();
    void restoreSelected();
    void reportFailure(const QString& text);

    BackupFolders m_folders;
    BackupSettings& m_settings;
    QString m_password;
    QString m_backupFolder;
    BackupHistory m_history;
    bool m_historyOpen = false;

    QLineEdit* m_dataFolder;
    QLineEdit* m_folderEdit;
    QToolButton* m_chooseFolder;
    QTreeWidget* m_list;
    QPushButton* m_restore;
    QPushButton* m_close;
};

}  // namespace hal::backup
