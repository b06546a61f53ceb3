// Backups made from the "Backup" window, read back with standard tools.
#include "BackupFixture.h"
#include "ProgressWindow.h"
#include "platform/IniFile.h"
#include "platform/MachineSettings.h"
#include "store/Table.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <iostream>
#include <string>
#include <zip.h>

namespace hal::backup::test {
namespace {

// A second workstation: keeps the diary's job table open until told to stop.
HAL_TEST_CHILD(holdDiary)
{
    // This body runs in a separate child process started by startChild and takes no arguments.
    Q_UNUSED(args);
    store::Table table(diaryTable());
    // The table is opened shared, as another workstation would open it. Any failure is printed so
    // the parent's wait for "holding" fails visibly.
    if (table.open(store::OpenShared) != store::Ok) {
        std::cout << "cannot open: " << table.errorText().toStdString() << std::endl;
        return 1;
    }
    std::cout << "holding" << std::endl;
    std::string line;
    // The child blocks until the parent writes a line, then closes the table and exits.
    std::getline(std::cin, line);
    table.close();
    return 0;
}

QString iniValue(const QString& key)
{
    // The backup window records its last folder, date and time under the "Copy Data Files" section
    // of QUILSAVE.INI in the Windows folder.
    return platform::IniFile(platform::windowsFolder() + QStringLiteral("/QUILSAVE.INI"))
        .read(QStringLiteral("Copy Data Files"), key);
}

class Backup : public BackupFixture {};

TEST_F(Backup, DataBackupHoldsTheDataFilesUnderDataAndTheProgramUpgradeFile)
{
    makeDataFolder();
    makeProgramFolder();
    auto window = openWindow();
    auto* progress = window->findChild<ProgressWindow*>();
    ASSERT_NE(progress, nullptr);
    std::vector<std::pair<int, QString>> reports;
    // Every progress report is collected as a (percent, file) pair, to check that the percentages
    // never fall and that every file is named.
    QObject::connect(progress, &ProgressWindow::progressed,
                     [&](int percent, const QString& file) { reports.emplace_back(percent, file); });

    EXPECT_TRUE(control<QLabel>(*window, "lastBackup")->text().isEmpty());
    pressBackupData(*window);

    const QString archive = archivePathFor(m_now);
    EXPECT_EQ(archivesInBackups(), QStringList{QStringLiteral("Hallorant Backup_20240105_093015.zip")});
    // There are five entries under DATA. upg_progpath.tps is the program folder's upg.tps stored
    // under another name, while upg_backup.tps, the text files and the sub-folder's file are left
    // out.
    const QStringList expected{QStringLiteral("DATA/Archive.HDB"), QStringLiteral("DATA/Diary.hdb"),
                               QStringLiteral("DATA/DsVt2.Tps"), QStringLiteral("DATA/upg.tps"),
                               QStringLiteral("DATA/upg_progpath.tps")};
    EXPECT_EQ(unzipNames(archive), expected);
    EXPECT_EQ(runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive}).exitCode, 0);
    EXPECT_EQ(unzipEntry(archive, QStringLiteral("DATA/DsVt2.Tps")), readFile(dataFile(QStringLiteral("DsVt2.Tps"))));
    EXPECT_EQ(unzipEntry(archive, QStringLiteral("DATA/Diary.hdb")), readFile(dataFile(QStringLiteral("Diary.hdb"))));
    EXPECT_EQ(unzipEntry(archive, QStringLiteral("DATA/upg_progpath.tps")), QByteArray("program folder layout file"));
    EXPECT_EQ(unzipEntry(archive, QStringLiteral("DATA/upg.tps")), QByteArray("data folder layout file"));

    // The window reports success and offers the new archive.
    EXPECT_EQ(control<QLabel>(*window, "progressText")->text(), QStringLiteral("Backup Successfully Completed"));
    EXPECT_TRUE(control<QLabel>(*window, "tick")->isVisible());
    EXPECT_FALSE(control<QLabel>(*window, "cross")->isVisible());
    auto* backupData = control<QPushButton>(*window, "backupData");
    EXPECT_EQ(backupData->text(), QStringLiteral("View Backup Set"));
    EXPECT_TRUE(backupData->isEnabled());
    EXPECT_FALSE(control<QToolButton>(*window, "backupMenu")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*window, "close")->isEnabled());
    // The one beep is the one at success.
    EXPECT_EQ(m_beeps, 1);
    // The last-backup text has the form dd/MM/yyyy @ HH:mm, so the 15 seconds of m_now are
    // dropped.
    EXPECT_EQ(control<QLabel>(*window, "lastBackup")->text(), QStringLiteral("Last Backup: 05/01/2024 @ 09:30"));
    EXPECT_EQ(iniValue(QStringLiteral("Folder")), backupsFolder());

    // Progress came from the archive library: rising to 100%, naming every file on the way.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, 100);
    QStringList named;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (i > 0) {
            // Percentages may repeat but must never fall.
            EXPECT_GE(reports[i].first, reports[i - 1].first);
        }
        if (!reports[i].second.isEmpty() && !named.contains(reports[i].second))
            named << reports[i].second;
    }
    named.sort();
    EXPECT_EQ(named, expected);
    EXPECT_EQ(progress->percentText(), QStringLiteral("100%"));
    EXPECT_FALSE(progress->isVisible());

    // After success the same button opens the new archive, and viewBackupFolder opens its folder.
    // m_opened records both in that order.
    backupData->click();
    control<QPushButton>(*window, "viewBackupFolder")->click();
    EXPECT_EQ(m_opened, (QStringList{archive, backupsFolder()}));

    // A backup was made, so closing gives no warning.
    window->close();
    // No CHAIN argument was given, so closing starts nothing.
    EXPECT_TRUE(m_started.empty());
}

TEST_F(Backup, ProgramAndDataBackupAddsTheProgramFilesAtTheRoot)
{
    makeDataFolder();
    makeProgramFolder();
    auto window = openWindow();
    pressBackupProgramAndData(*window);

    const QString archive = archivePathFor(m_now);
    // Program files sit at the root, including the program folder's own upg.tps, so
    // upg_progpath.tps is not added under DATA. readme.txt, hallorant.INI and upg_backup.tps are
    // left out.
    const QStringList expected{QStringLiteral("DATA/Archive.HDB"), QStringLiteral("DATA/Diary.hdb"),
                               QStringLiteral("DATA/DsVt2.Tps"),   QStringLiteral("DATA/upg.tps"),
                               QStringLiteral("hallorant"),        QStringLiteral("libQELVIX.so"),
                               QStringLiteral("libhelper.so.2"),   QStringLiteral("setup.exe"),
                               QStringLiteral("upg.tps"),          QStringLiteral("zlib.dll")};
    EXPECT_EQ(unzipNames(archive), expected);
    EXPECT_EQ(unzipEntry(archive, QStringLiteral("libQELVIX.so")), readFile(programFile(QStringLiteral("libQELVIX.so"))));
    EXPECT_EQ(control<QLabel>(*window, "progressText")->text(), QStringLiteral("Backup Successfully Completed"));
}

TEST_F(Backup, PasswordArchiveIsListedByUnzipAndOpensWithThePasswordOnly)
{
    makeDataFolder();
    auto window = openWindow({QStringLiteral("Password=Removals 2024!")});
    pressBackupData(*window);

    const QString archive = archivePathFor(m_now);
    // The four entries are the data files alone, with no program folder made. unzip still lists
    // the names of encrypted entries.
    EXPECT_EQ(unzipNames(archive).size(), 4);

    // Every entry is encrypted with AES-256.
    int error = 0;
    // libzip reports each entry's encryption method without needing the password.
    zip_t* opened = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(opened, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(opened, 0); ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(opened, zip_uint64_t(i), 0, &stat), 0);
        EXPECT_EQ(stat.encryption_method, ZIP_EM_AES_256) << stat.name;
    }
    zip_discard(opened);

    const QByteArray original = readFile(dataFile(QStringLiteral("DsVt2.Tps")));
    const ToolRun right = runTool(QStringLiteral("bsdtar"), {QStringLiteral("--passphrase"), QStringLiteral("Removals 2024!"),
                                                             QStringLiteral("-xOf"), archive, QStringLiteral("DATA/DsVt2.Tps")});
    EXPECT_EQ(right.exitCode, 0) << right.err.toStdString();
    EXPECT_EQ(right.out, original);
    // This passphrase differs from the real one only in the case of its first letter, and
    // extraction must fail.
    const ToolRun wrong = runTool(QStringLiteral("bsdtar"), {QStringLiteral("--passphrase"), QStringLiteral("removals 2024!"),
                                                             QStringLiteral("-xOf"), archive, QStringLiteral("DATA/DsVt2.Tps")});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE(wrong.out, original);
}

TEST_F(Backup, AnotherWorkstationUsingTheDiaryIsAskedAbout)
{
    makeDataFolder();
    auto other = hal::test::startChild(QStringLiteral("holdDiary"));
    // The window is opened only once the child has printed "holding", so the diary is surely held
    // by then.
    ASSERT_TRUE(hal::test::waitForLine(*other, QStringLiteral("holding")));

    {
        // Yes: the backup goes ahead.
        script().expectMessage(QStringLiteral("Files in use"), ButtonYes);
        auto window = openWindow();
        pressBackupData(*window);
        ASSERT_EQ(script().shown().size(), 1u);
        EXPECT_EQ(script().shown()[0].message.defaultButton, ButtonYes);
        EXPECT_TRUE(script().shown()[0].message.text.startsWith(
            QStringLiteral("The data files are in use by another workstation.\n")));
        EXPECT_EQ(archivesInBackups().size(), 1);
        EXPECT_TRUE(window->backupMade());
    }
    {
        // No: no backup, and the window closes with its warning.
        m_now = m_now.addSecs(60);
        script().expectMessage(QStringLiteral("Files in use"), ButtonNo);
        script().expectMessage(QStringLiteral("No Backup Performed"), ButtonOk);
        auto window = openWindow();
        pressBackupData(*window);
        // Answering No leads to "No Backup Performed", and the window closes, so the archive count
        // stays at 1.
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(archivesInBackups().size(), 1);
    }

    // The newline releases the child's getline. It then closes the table and exits, waiting up to
    // 20 seconds.
    other->write("\n");
    other->closeWriteChannel();
    EXPECT_TRUE(other->waitForFinished(20000));

    // Once the other workstation has gone, nobody is asked.
    m_now = m_now.addSecs(60);
    auto window = openWindow();
    pressBackupData(*window);
    EXPECT_TRUE(window->backupMade());
    EXPECT_EQ(archivesInBackups().size(), 2);
}

// Both windows use the same m_now, so the second archive has the same name and replaces the first.
TEST_F(Backup, TwoBackupsInOneSecondLeaveOnlyTheSecond)
{
    makeDataFolder();
    {
        auto window = openWindow();
        pressBackupData(*window);
    }
    writeFile(dataFile(QStringLiteral("DsVt2.Tps")), "changed since the first backup");
    auto window = openWindow();
    // The second window already shows the time of the first backup, read back from the INI file.
    EXPECT_EQ(control<QLabel>(*window, "lastBackup")->text(), QStringLiteral("Last Backup: 05/01/2024 @ 09:30"));
    pressBackupData(*window);

    EXPECT_EQ(archivesInBackups(), QStringList{BackupWindow::archiveName(m_now)});
    EXPECT_EQ(unzipEntry(archivePathFor(m_now), QStringLiteral("DATA/DsVt2.Tps")),
              QByteArray("changed since the first backup"));
    // libzip writes beside the archive and renames; nothing of that may be left behind.
    EXPECT_EQ(QDir(backupsFolder()).entryList(QDir::Files).size(), 1);
}

TEST_F(Backup, FailedBackupIsReportedAndStillUpdatesLastBackup)
{
    makeDataFolder();
    auto window = openWindow();
    auto* destination = control<QLineEdit>(*window, "destinationFolder");
    // The destination is created when the window opens, not at backup time.
    EXPECT_TRUE(QFileInfo(backupsFolder()).isDir());
    // This folder does not exist. The backup does not create it, as the check that it is still
    // absent shows.
    const QString missing = path() + QStringLiteral("/no such folder");
    destination->setText(missing);

    script().expectMessage(QStringLiteral("Backup Error"), ButtonOk);
    pressBackupData(*window);

    ASSERT_EQ(script().shown().size(), 1u);
    EXPECT_TRUE(script().shown()[0].message.text.startsWith(
        QStringLiteral("There was a problem creating the backup file.\nError Code:-")))
        << script().shown()[0].message.text.toStdString();
    EXPECT_EQ(control<QLabel>(*window, "progressText")->text(),
              QStringLiteral("There was a problem creating the backup file."));
    EXPECT_TRUE(control<QLabel>(*window, "cross")->isVisible());
    EXPECT_FALSE(control<QLabel>(*window, "tick")->isVisible());
    EXPECT_FALSE(QFileInfo::exists(missing));
    // A failed attempt still records its time as the last backup, both in the window and in the
    // INI file.
    EXPECT_EQ(control<QLabel>(*window, "lastBackup")->text(), QStringLiteral("Last Backup: 05/01/2024 @ 09:30"));
    EXPECT_EQ(iniValue(QStringLiteral("Time")), QStringLiteral("09:30"));
    EXPECT_EQ(iniValue(QStringLiteral("Date")), QStringLiteral("05/01/2024"));
    EXPECT_FALSE(window->backupMade());

    // The window stays usable: a second attempt to a real folder succeeds.
    EXPECT_TRUE(control<QToolButton>(*window, "backupMenu")->isEnabled());
    EXPECT_EQ(control<QPushButton>(*window, "backupData")->text(), QStringLiteral("Backup Data"));
    destination->setText(backupsFolder());
    pressBackupData(*window);
    EXPECT_TRUE(window->backupMade());
    EXPECT_EQ(archivesInBackups().size(), 1);
}

TEST_F(Backup, AnEmptyDataFolderIsAFailureNotAnEmptySuccess)
{
    // No data folder contents were made, so there is nothing to archive and a "Backup Error" is
    // expected.
    script().expectMessage(QStringLiteral("Backup Error"), ButtonOk);
    auto window = openWindow();
    pressBackupData(*window);
    EXPECT_FALSE(window->backupMade());
    EXPECT_TRUE(archivesInBackups().isEmpty());
}

TEST_F(Backup, ClosingStartsTheChainedProgramOrWarnsThatNoBackupWasMade)
{
    {
        // With a CHAIN program, closing without a backup starts that program with no arguments. It
        // shows no warning and does not beep; any message would be left unexpected and flagged in
        // TearDown.
        auto window = openWindow({QStringLiteral("CHAIN=\"/opt/hallorant/hallorant\"")});
        window->close();
        ASSERT_EQ(m_started.size(), 1u);
        EXPECT_EQ(m_started[0].program, QStringLiteral("/opt/hallorant/hallorant"));
        EXPECT_TRUE(m_started[0].args.isEmpty());
        EXPECT_EQ(m_beeps, 0);
    }
    {
        // A Windows-style program name finds the executable without ".exe".
        m_started.clear();
        // The ".exe" is dropped, and the program is found beside it in the program folder.
        auto window = openWindow({QStringLiteral("CHAIN=\"") + programFile(QStringLiteral("hallorant.exe")) +
                                  QLatin1Char('"')});
        window->close();
        ASSERT_EQ(m_started.size(), 1u);
        EXPECT_EQ(m_started[0].program, programFile(QStringLiteral("hallorant")));
    }
    {
        m_started.clear();
        // Without CHAIN, closing before any backup beeps once and shows the warning.
        script().expectMessage(QStringLiteral("No Backup Performed"), ButtonOk);
        auto window = openWindow();
        control<QPushButton>(*window, "close")->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(m_started.empty());
        EXPECT_EQ(m_beeps, 1);
        ASSERT_EQ(script().shown().size(), 1u);
        EXPECT_EQ(script().shown()[0].message.text, QStringLiteral("Warning!\nYou have NOT performed a backup."));
    }
}

TEST_F(Backup, WindowShowsFoldersAndTheDate)
{
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Backup/Restore Data Files"));
    EXPECT_EQ(control<QLineEdit>(*window, "dataFolder")->text(), path() + QStringLiteral("/DATA"));
    EXPECT_EQ(control<QLineEdit>(*window, "destinationFolder")->text(), backupsFolder());
    // The date and time shown come from m_now, not from the real clock.
    EXPECT_EQ(control<QLabel>(*window, "statusDate")->text(), QStringLiteral("Friday, January 5, 2024"));
    EXPECT_EQ(control<QLabel>(*window, "statusTime")->text(), QStringLiteral("09:30"));

    // The folder chooser sets the destination; cancelling it changes nothing.
    const QString chosen = path() + QStringLiteral("/elsewhere");
    QDir().mkpath(chosen);
    // The first click is answered with the chosen folder and the second with an empty answer, as
    // if cancelled. The destination keeps the chosen folder.
    script().expectFolder(chosen).expectFolder(QString());
    control<QToolButton>(*window, "chooseDestination")->click();
    control<QToolButton>(*window, "chooseDestination")->click();
    EXPECT_EQ(window->destinationFolder(), chosen);
}

TEST_F(Backup, NoUsableTemporaryFolderStopsTheStart)
{
    const QString blocker = path() + QStringLiteral("/a file");
    writeFile(blocker, "in the way");
    // TEMP points beneath a plain file, so the temporary folder cannot be created there.
    qputenv("TEMP", (blocker + QStringLiteral("/temp")).toUtf8());
    script().expectMessage(QStringLiteral("Error creating temporary folder"), ButtonOk);
    // prepare shows the error message and returns no value.
    EXPECT_FALSE(BackupFolders::prepare(path(), path()).has_value());
}

}  // namespace
}  // namespace hal::backup::test
