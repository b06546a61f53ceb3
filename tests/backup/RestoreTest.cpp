// "Restore Data Files": the list of archives and unpacking one over the data folder.
#include "ArchiveReader.h"
#include "BackupFixture.h"
#include "BackupHistory.h"
#include "BackupSettings.h"
#include "RestoreWindow.h"
#include "platform/IniFile.h"
#include "platform/MachineSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <zip.h>

namespace hal::backup::test {
namespace {

void setWritten(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// An archive written directly with libzip, for contents no backup would make.
void writeArchive(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& entries,
                  bool store = false)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << name.constData();
        if (store)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

QStringList rowsOf(QTreeWidget& list)
{
    QStringList rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        rows << item->text(0) + QLatin1Char(' ') + item->text(1) + QLatin1Char(' ') + item->text(2);
    }
    return rows;
}

class Restore : public RestoreFixture {};

TEST_F(Restore, RoundTripBringsBackTheBackedUpDataByteForByte)
{
    makeDataFolder();
    makeProgramFolder();
    auto window = openWindow();
    pressBackupData(*window);
    ASSERT_TRUE(window->backupMade());
    const auto before = filesOf(path() + QStringLiteral("/DATA"));

    // Work done after the backup.
    writeDiaryCustomer(QStringLiteral("Mr Quennell, The Old Forge"));
    writeFile(dataFile(QStringLiteral("DsVt2.Tps")), "overwritten");
    QFile::remove(dataFile(QStringLiteral("Archive.HDB")));
    writeFile(dataFile(QStringLiteral("Added.tps")), "made after the backup");
    writeFile(dataFile(QStringLiteral("DsVt2.Tps-journal")), "a journal left by a station that stopped");
    ASSERT_EQ(readDiaryCustomer(), QStringLiteral("Mr Quennell, The Old Forge"));

    throughRestoreWindow(*window, {{QStringLiteral("Restore Data"), ButtonYes}, {QStringLiteral("Data Restored"), ButtonOk}}, [&](RestoreWindow& restore) {
        auto* list = control<QTreeWidget>(restore, "backups");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(2), BackupWindow::archiveName(m_now));
        EXPECT_EQ(control<QLineEdit>(restore, "dataFolder")->text(), path() + QStringLiteral("/DATA"));
        pressRestoreData(restore);
    });

    auto after = filesOf(path() + QStringLiteral("/DATA"));
    EXPECT_EQ(after.take(QStringLiteral("Added.tps")), QByteArray("made after the backup"));
    EXPECT_EQ(after.take(QStringLiteral("upg_progpath.tps")), QByteArray("program folder layout file"));
    after.remove(QStringLiteral("BACKHIST"));  // the history the restore window keeps
    EXPECT_FALSE(after.contains(QStringLiteral("DsVt2.Tps-journal")));
    auto expected = before;
    expected.remove(QStringLiteral("upg_backup.tps"));
    expected.remove(QStringLiteral("notes.txt"));
    expected.remove(QStringLiteral("Diary.hdb-journal.old"));
    after.remove(QStringLiteral("upg_backup.tps"));
    after.remove(QStringLiteral("notes.txt"));
    after.remove(QStringLiteral("Diary.hdb-journal.old"));
    EXPECT_EQ(after.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString();
    EXPECT_EQ(readDiaryCustomer(), QStringLiteral("Mrs Pettifer, 4 Mill Lane"));

    // Nothing of the unpacking is left in the data folder.
    EXPECT_TRUE(QDir(path() + QStringLiteral("/DATA")).entryList({QStringLiteral(".restore*")},
                                                               QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_EQ(m_beeps, 3);  // backup done, the warning, data restored
    EXPECT_EQ(platform::IniFile(platform::windowsFolder() + QStringLiteral("/QUILSAVE.INI"))
                  .read(QStringLiteral("Copy Data Files"), QStringLiteral("Folder")),
              backupsFolder());
}

TEST_F(Restore, ListShowsOnlyProductArchivesNewestFirst)
{
    const QString folder = path() + QStringLiteral("/archives");
    QDir().mkpath(folder + QStringLiteral("/Hallorant folder.zip"));
    const struct {
        const char* name;
        QDateTime written;
    } files[] = {
        {"Hallorant Backup_20240101_100000.zip", {QDate(2024, 1, 1), QTime(10, 0, 0)}},
        {"hallorant old.zip", {QDate(2023, 12, 31), QTime(23, 59, 59)}},
        {"HALLORANT Upper.ZIP", {QDate(2024, 2, 1), QTime(8, 0, 0)}},
        {"Hallorant twin A.zip", {QDate(2024, 1, 15), QTime(12, 0, 0)}},
        {"Hallorant twin B.zip", {QDate(2024, 1, 15), QTime(12, 0, 0)}},
        {"Other Backup_20240301_080000.zip", {QDate(2024, 3, 1), QTime(8, 0, 0)}},
        {"Hallorant notes.txt", {QDate(2024, 3, 2), QTime(8, 0, 0)}},
    };
    for (const auto& file : files) {
        writeFile(folder + QLatin1Char('/') + QLatin1String(file.name), "zip");
        setWritten(folder + QLatin1Char('/') + QLatin1String(file.name), file.written);
    }
    BackupSettings settings;
    settings.setFolder(folder);

    for (int opening = 0; opening < 2; ++opening) {  // the history is rebuilt, not added to
        RestoreWindow restore(folders(), settings, QString());
        auto* list = control<QTreeWidget>(restore, "backups");
        QStringList rows = rowsOf(*list);
        ASSERT_EQ(rows.size(), 5) << rows.join(QLatin1Char('\n')).toStdString();
        // Archives of the same date and time are both there, in either order.
        if (rows[1] > rows[2])
            rows.swapItemsAt(1, 2);
        EXPECT_EQ(rows, (QStringList{QStringLiteral("01/02/2024 08:00:00 HALLORANT Upper.ZIP"),
                                     QStringLiteral("15/01/2024 12:00:00 Hallorant twin A.zip"),
                                     QStringLiteral("15/01/2024 12:00:00 Hallorant twin B.zip"),
                                     QStringLiteral("01/01/2024 10:00:00 Hallorant Backup_20240101_100000.zip"),
                                     QStringLiteral("31/12/2023 23:59:59 hallorant old.zip")}));
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    }

    // Another folder without archives empties the list; cancelling the chooser keeps it.
    RestoreWindow restore(folders(), settings, QString());
    const QString empty = path() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    script().expectFolder(empty).expectFolder(QString());
    control<QToolButton>(restore, "chooseFolder")->click();
    EXPECT_EQ(control<QTreeWidget>(restore, "backups")->topLevelItemCount(), 0);
    EXPECT_EQ(control<QLineEdit>(restore, "backupFolder")->text(), empty);
    control<QToolButton>(restore, "chooseFolder")->click();
    EXPECT_EQ(restore.backupFolder(), empty);

    // With no row, "Restore Data" does nothing (an unexpected question would fail the test).
    pressRestoreData(restore);
}

TEST_F(Restore, ArchiveWithEntriesOutsideTheDataFolderIsRefusedWhole)
{
    const QString outside = path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QFile::link(outside, dataFile(QStringLiteral("linked")));
    const QByteArray cases[] = {
        "../evil.tps",
        "DATA/../../evil.tps",
        "..\\evil.tps",
        "/tmp/hallorant-evil.tps",
        "\\evil.tps",
        "C:/evil.tps",
        "DATA/linked/evil.tps",  // a link inside the data folder pointing out of it
    };
    for (const QByteArray& bad : cases) {
        SCOPED_TRACE(bad.constData());
        const QString archive = path() + QStringLiteral("/Hallorant evil.zip");
        writeArchive(archive, {{"DATA/Good.tps", "would be restored"}, {bad, "escaped"}});
        const auto outcome = ArchiveReader(archive, QString()).extractTo(path() + QStringLiteral("/DATA"));
        EXPECT_EQ(outcome.result, ArchiveReader::Result::UnsafeEntry);
        EXPECT_EQ(outcome.detail, QString::fromUtf8(bad));
        EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Good.tps"))));
        EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral("/evil.tps")));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/hallorant-evil.tps")));
        EXPECT_TRUE(QDir(outside).isEmpty());
    }

    // In the window the refusal is reported, never "The data has been restored."
    QDir().mkpath(backupsFolder());
    writeArchive(backupsFolder() + QStringLiteral("/Hallorant Backup_20240105_093015.zip"),
                 {{"DATA/Good.tps", "would be restored"}, {"../../evil.tps", "escaped"}});
    auto window = openWindow();
    throughRestoreWindow(*window, {{QStringLiteral("Restore Data"), ButtonYes}, {QStringLiteral("Restore Error"), ButtonOk}}, [&](RestoreWindow& restore) { pressRestoreData(restore); });
    ASSERT_EQ(script().shown().size(), 2u);
    EXPECT_TRUE(script().shown()[1].message.text.contains(QStringLiteral("\"../../evil.tps\"")));
    EXPECT_EQ(script().shown()[1].message.icon, MessageIcon::Critical);
    EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Good.tps"))));
}

TEST_F(Restore, NameThatCannotBeRestoredIsRefusedBeforeAnythingIsWritten)
{
    // A name that is both a file and a folder, or one the file system cannot hold, found only
    // when moving files into place, would leave the data folder half restored; it is refused
    // while the names are checked.
    QDir().mkpath(dataFile(QStringLiteral("Folder")));
    writeFile(dataFile(QStringLiteral("Diary.hdb")), "current");
    const struct {
        QByteArray first, second;
    } cases[] = {
        {"DATA/A.tps", "DATA/A.tps/inner.tps"},  // a file, then a folder of the same name
        {"DATA/B/inner.tps", "DATA/B"},          // the other way round
        {"DATA/Folder", "DATA/Other.tps"},       // a folder in the data folder
        {"DATA/Diary.hdb/inner.tps", "DATA/Other.tps"},  // a file in the data folder
        {"DATA/.", "DATA/Other.tps"},            // the data folder itself
        {"DATA/" + QByteArray(300, 'n'), "DATA/Other.tps"},  // a name too long for the file system
        {"DATA/" + (QByteArray(100, 'd') + '/').repeated(45) + "x", "DATA/Other.tps"},  // a path too long
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.left(60).toStdString() + " " + c.second.toStdString());
        const QString archive = path() + QStringLiteral("/Hallorant clash.zip");
        writeArchive(archive, {{"DATA/Good.tps", "would be restored"}, {c.first, "one"}, {c.second, "two"}});
        const auto outcome = ArchiveReader(archive, QString()).extractTo(path() + QStringLiteral("/DATA"));
        EXPECT_NE(outcome.result, ArchiveReader::Result::Restored);
        EXPECT_NE(outcome.result, ArchiveReader::Result::MoveFailed) << outcome.detail.toStdString();
        EXPECT_TRUE(outcome.restored.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Good.tps"))));
        EXPECT_FALSE(QFileInfo::exists(dataFile(QStringLiteral("Other.tps"))));
        EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("Folder"))).isDir());
        EXPECT_EQ(readFile(dataFile(QStringLiteral("Diary.hdb"))), QByteArray("current"));
    }
}

TEST_F(Restore, DamagedArchiveIsReportedAndChangesNothing)
{
    writeFile(dataFile(QStringLiteral("A.tps")), "current A");
    writeFile(dataFile(QStringLiteral("B.tps")), "current B");
    const QString archive = backupsFolder() + QStringLiteral("/Hallorant Backup_20240105_093015.zip");
    QDir().mkpath(backupsFolder());
    writeArchive(archive, {{"DATA/A.tps", "backed-up A"}, {"DATA/B.tps", "backed-up B, soon to be damaged"}},
                 true);
    QByteArray bytes = readFile(archive);
    const qsizetype at = bytes.indexOf("soon to be damaged");
    ASSERT_GT(at, 0);
    bytes[at] = 'S';
    writeFile(archive, bytes);

    auto window = openWindow();
    throughRestoreWindow(*window, {{QStringLiteral("Restore Data"), ButtonYes}, {QStringLiteral("Restore Error"), ButtonOk}}, [&](RestoreWindow& restore) { pressRestoreData(restore); });
    ASSERT_EQ(script().shown().size(), 2u);
    EXPECT_TRUE(script().shown()[1].message.text.contains(QStringLiteral("DATA/B.tps")))
        << script().shown()[1].message.text.toStdString();
    EXPECT_EQ(readFile(dataFile(QStringLiteral("A.tps"))), QByteArray("current A"));
    EXPECT_EQ(readFile(dataFile(QStringLiteral("B.tps"))), QByteArray("current B"));
}

TEST_F(Restore, EntryHoldingMoreThanItsRecordedSizeIsRefusedWhileReading)
{
    // 8 MiB of zeros packs into a few kilobytes; the headers are then made to claim 1,000
    // bytes. The unpacking must stop at the claimed size rather than fill the data folder's
    // disk first and find out afterwards.
    writeFile(dataFile(QStringLiteral("Diary.hdb")), "current");
    const QString archive = path() + QStringLiteral("/Hallorant bomb.zip");
    writeArchive(archive, {{"DATA/Diary.hdb", QByteArray(8 << 20, '\0')}});
    QByteArray bytes = readFile(archive);
    const auto claim = [&](qsizetype header, int sizeOffset) {
        ASSERT_GE(header, 0);
        for (int i = 0; i < 4; ++i)
            bytes[header + sizeOffset + i] = char((1000 >> (8 * i)) & 0xFF);
    };
    claim(bytes.indexOf("PK\x03\x04"), 22);  // local header: uncompressed size
    claim(bytes.indexOf("PK\x01\x02"), 24);  // central directory: uncompressed size
    writeFile(archive, bytes);

    const auto outcome = ArchiveReader(archive, QString()).extractTo(path() + QStringLiteral("/DATA"));
    EXPECT_EQ(outcome.result, ArchiveReader::Result::ReadFailed);
    EXPECT_TRUE(outcome.detail.contains(QStringLiteral("more than its recorded size"))) << outcome.detail.toStdString();
    EXPECT_EQ(readFile(dataFile(QStringLiteral("Diary.hdb"))), QByteArray("current"));
}

TEST_F(Restore, EncryptedArchiveNeedsThePassword)
{
    writeFile(dataFile(QStringLiteral("A.tps")), "backed up");
    {
        auto window = openWindow({QStringLiteral("Password=pa55")});
        pressBackupData(*window);
        ASSERT_TRUE(window->backupMade());
    }
    writeFile(dataFile(QStringLiteral("A.tps")), "changed");
    const QString archive = archivePathFor(m_now);

    const auto without = ArchiveReader(archive, QString()).extractTo(path() + QStringLiteral("/DATA"));
    EXPECT_EQ(without.result, ArchiveReader::Result::ReadFailed);
    const auto wrong = ArchiveReader(archive, QStringLiteral("pa56")).extractTo(path() + QStringLiteral("/DATA"));
    EXPECT_EQ(wrong.result, ArchiveReader::Result::ReadFailed);
    EXPECT_EQ(readFile(dataFile(QStringLiteral("A.tps"))), QByteArray("changed"));

    const auto right = ArchiveReader(archive, QStringLiteral("pa55")).extractTo(path() + QStringLiteral("/DATA"));
    EXPECT_TRUE(right.ok()) << right.detail.toStdString();
    EXPECT_EQ(readFile(dataFile(QStringLiteral("A.tps"))), QByteArray("backed up"));
}

TEST_F(Restore, RestoreWhileAnotherWorkstationUsesTheDiaryIsAskedAbout)
{
    makeDataFolder();
    auto window = openWindow();
    pressBackupData(*window);
    writeFile(dataFile(QStringLiteral("DsVt2.Tps")), "newer");

    auto other = hal::test::startChild(QStringLiteral("holdDiary"));
    ASSERT_TRUE(hal::test::waitForLine(*other, QStringLiteral("holding")));
    throughRestoreWindow(*window, {{QStringLiteral("Restore Data"), ButtonYes}, {QStringLiteral("Files in use"), ButtonNo}}, [&](RestoreWindow& restore) { pressRestoreData(restore); });
    ASSERT_EQ(script().shown().size(), 2u);
    EXPECT_EQ(script().shown()[1].message.defaultButton, ButtonNo);
    EXPECT_EQ(readFile(dataFile(QStringLiteral("DsVt2.Tps"))), QByteArray("newer"));

    // Answering No to the first warning does nothing either.
    throughRestoreWindow(*window, {{QStringLiteral("Restore Data"), ButtonNo}}, [&](RestoreWindow& restore) { pressRestoreData(restore); });
    EXPECT_EQ(readFile(dataFile(QStringLiteral("DsVt2.Tps"))), QByteArray("newer"));

    other->write("\n");
    other->closeWriteChannel();
    EXPECT_TRUE(other->waitForFinished(20000));
}

}  // namespace
}  // namespace hal::backup::test
