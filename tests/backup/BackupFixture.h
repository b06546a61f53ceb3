#pragma once
// A program folder with a data folder and a program sub-folder, a private TEMP, a scripted
// presenter and a launcher that records instead of opening or starting anything.
#include "BackupFolders.h"
#include "BackupWindow.h"
#include "RestoreWindow.h"
#include "TestSupport.h"
#include "errors/ScriptedPresenter.h"
#include "store/Schema.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

// Readable failure output for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace hal::backup::test {

// A cut-down description of the diary's job table: enough to create, hold open and read it.
const store::TableDef& diaryTable();

struct StartedProgram {
    QString program;
    QStringList args;
    QString workDir;
};

class BackupFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedPresenter& script() { return *m_script; }
    QString dataFile(const QString& name) const { return m_folder.dataPath() + QLatin1Char('/') + name; }
    QString programFile(const QString& name) const { return m_program + QLatin1Char('/') + name; }
    QString backupsFolder() const { return m_folder.file(QStringLiteral("Backups")); }
    QString path() const { return m_folder.path(); }
    BackupFolders folders() const;

    // Data files, and the files of the program folder, some of which no backup may take.
    void makeDataFolder();
    void makeProgramFolder();
    // The diary's job table with one customer.
    void writeDiaryCustomer(const QString& customer);
    QString readDiaryCustomer();

    std::unique_ptr<BackupWindow> openWindow(const QStringList& args = {});
    template <class T>
    static T* control(QWidget& window, const char* name)
    {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Presses "Backup Data" (or chooses "Backup Program + Data") on a window.
    static void pressBackupData(BackupWindow& window);
    static void pressBackupProgramAndData(BackupWindow& window);

    QStringList archivesInBackups() const;
    QString archivePathFor(const QDateTime& when) const;

    // The current contents of every file of a folder, by name.
    static QMap<QString, QByteArray> filesOf(const QString& folder);

    QDateTime m_now{QDate(2024, 1, 5), QTime(9, 30, 15)};
    QStringList m_opened;
    std::vector<StartedProgram> m_started;
    int m_beeps = 0;

private:
    hal::test::TempProgramFolder m_folder;
    QString m_program;
    ScriptedPresenter* m_script = nullptr;
    QByteArray m_previousTemp;
    QByteArray m_previousTmp;
};

// "Restore Data Files", opened from the backup window.
class RestoreFixture : public BackupFixture {
protected:
    using Answers = std::vector<std::pair<QString, int>>;
    // Opens "Restore Data Files" from the backup window and lets `use` work it; the messages it
    // brings up are answered in turn.
    void throughRestoreWindow(BackupWindow& window, const Answers& answers, std::function<void(RestoreWindow&)> use)
    {
        script().expectDialog(QStringLiteral("Restore Data Files"), [use](QDialog& dialog) {
            use(static_cast<RestoreWindow&>(dialog));
            return int(QDialog::Rejected);
        });
        for (const auto& [title, answer] : answers)
            script().expectMessage(title, answer);
        control<QPushButton>(window, "restore")->click();
    }
    static void pressRestoreData(RestoreWindow& window)
    {
        if (auto* button = control<QPushButton>(window, "restoreData"))
            button->click();
    }
};

// Standard tools, so archives are read by something other than the library that wrote them.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ToolRun runTool(const QString& program, const QStringList& args);
// Entry names as `unzip` lists them, sorted.
QStringList unzipNames(const QString& archive);
QByteArray unzipEntry(const QString& archive, const QString& entry);

void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Incompressible bytes, so an archive has real work to report progress on.
QByteArray noise(int size, quint32 seed);

}  // namespace hal::backup::test
