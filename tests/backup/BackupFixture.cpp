/*
 * Sets up the backup tests: a temporary program folder with its data folder, a private TEMP, a
 * scripted presenter, and a launcher that records opens, starts and beeps instead of acting on
 * them. SetUp installs all of these. TearDown first fails the test if the script saw any
 * unexpected or unanswered dialog, then removes the presenter and launcher and restores TEMP and
 * TMP. The helpers write sample data and program files, keep one customer record in a cut-down
 * diary table, and open the backup window and press its buttons. Archives are read back through
 * the `unzip` command-line tool rather than through the library that wrote them.
 */
#include "BackupFixture.h"

#include "platform/Shell.h"
#include "store/Table.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>

namespace hal::backup::test {

// The table definition is built once, on first use, and is shared by every later call: a long
// DiaryID, a 40-character Customer, and one unique primary key on field 0.
const store::TableDef& diaryTable()
{
    static const store::TableDef def = [] {
        store::TableDef d;
        d.name = QStringLiteral("DIARY");
        d.prefix = QStringLiteral("DIA");
        d.openName = QStringLiteral("DATA\\Diary.hdb\\!DIARY");
        d.fields = {store::longField(QStringLiteral("DIA:DiaryID")),
                    store::textField(QStringLiteral("DIA:Customer"), 40)};
        store::KeyDef key;
        key.name = QStringLiteral("DIA:ByDiaryID");
        key.parts = {{0, false}};
        key.unique = true;
        key.primary = true;
        d.keys = {key};
        return d;
    }();
    return def;
}

void BackupFixture::SetUp()
{
    // The old values are kept for TearDown, which treats a null value as "was not set" and
    // restores the variables to match.
    m_previousTemp = qgetenv("TEMP");
    m_previousTmp = qgetenv("TMP");
    const QString temp = m_folder.file(QStringLiteral("temp"));
    QDir().mkpath(temp);
    qputenv("TEMP", temp.toUtf8());
    // TMP is removed so that the private TEMP is the only temporary-folder variable still set.
    qunsetenv("TMP");

    m_program = m_folder.file(QStringLiteral("program"));
    QDir().mkpath(m_program);

    // The presenter's ownership passes to setPresenter. m_script keeps a raw pointer to it, which
    // stays valid until TearDown replaces the presenter with nullptr.
    auto presenter = std::make_unique<ScriptedPresenter>();
    m_script = presenter.get();
    setPresenter(std::move(presenter));

    platform::Launcher launcher;
    // Every launcher hook records what it was asked to do and reports success, so the code under
    // test carries on as if the program had opened or started.
    launcher.open = [this](const QString& target) {
        m_opened << target;
        return true;
    };
    launcher.start = [this](const QString& program, const QStringList& args, const QString& workDir) {
        m_started.push_back({program, args, workDir});
        return true;
    };
    launcher.beep = [this] { ++m_beeps; };
    platform::setLauncher(std::move(launcher));
}

void BackupFixture::TearDown()
{
    // Anything the script was not told to expect, or an expected answer that was never used, fails
    // the test here.
    EXPECT_EQ(m_script->problems().toStdString(), "");
    setPresenter(nullptr);
    platform::resetLauncher();
    if (m_previousTemp.isNull())
        qunsetenv("TEMP");
    else
        qputenv("TEMP", m_previousTemp);
    // TMP is put back only if it had a value; otherwise it stays unset, as SetUp left it.
    if (!m_previousTmp.isNull())
        qputenv("TMP", m_previousTmp);
}

BackupFolders BackupFixture::folders() const
{
    // A failed prepare is recorded as a test failure, and a default BackupFolders is returned so
    // the caller can still continue.
    const auto prepared = BackupFolders::prepare(m_folder.path(), m_program);
    EXPECT_TRUE(prepared.has_value());
    return prepared.value_or(BackupFolders{});
}

void BackupFixture::makeDataFolder()
{
    writeDiaryCustomer(QStringLiteral("Mrs Pettifer, 4 Mill Lane"));
    // Three hundred thousand seeded, incompressible bytes give the archive library enough work to
    // report progress on.
    writeFile(dataFile(QStringLiteral("DsVt2.Tps")), noise(300000, 7));
    writeFile(dataFile(QStringLiteral("Archive.HDB")), "archived jobs");
    // Of the files from here on, the data backup is expected to take only upg.tps. upg_backup.tps,
    // the text files and the file in the sub-folder are all meant to be left out.
    writeFile(dataFile(QStringLiteral("upg.tps")), "data folder layout file");
    writeFile(dataFile(QStringLiteral("upg_backup.tps")), "upgrade library's own backup");
    writeFile(dataFile(QStringLiteral("notes.txt")), "not a data file");
    writeFile(dataFile(QStringLiteral("Diary.hdb-journal.old")), "not a data file either");
    QDir().mkpath(dataFile(QStringLiteral("sub")));
    writeFile(dataFile(QStringLiteral("sub/Nested.tps")), "files of sub-folders stay out");
}

void BackupFixture::makeProgramFolder()
{
    writeFile(programFile(QStringLiteral("upg.tps")), "program folder layout file");
    writeFile(programFile(QStringLiteral("upg_backup.tps")), "never backed up");
    // An executable shell script with no extension. Owner and group are allowed to run it, and a
    // program backup is expected to include it.
    writeFile(programFile(QStringLiteral("hallorant")), "#!/bin/sh\necho diary\n");
    QFile::setPermissions(programFile(QStringLiteral("hallorant")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup);
    // Twenty thousand noise bytes, so this library's contents can be compared byte for byte after
    // extraction.
    writeFile(programFile(QStringLiteral("libQELVIX.so")), noise(20000, 3));
    writeFile(programFile(QStringLiteral("libhelper.so.2")), "versioned library");
    writeFile(programFile(QStringLiteral("setup.exe")), "windows program");
    writeFile(programFile(QStringLiteral("zlib.dll")), "windows library");
    writeFile(programFile(QStringLiteral("readme.txt")), "not a program file");
    // The ".INI" settings file is placed here to be left out of a program backup.
    writeFile(programFile(QStringLiteral("hallorant.INI")), "settings are not program files");
}

void BackupFixture::writeDiaryCustomer(const QString& customer)
{
    store::Table table(diaryTable());
    int result = table.open();
    if (result == store::NoFile) {
        // A missing table file is created and then opened again. Any other open result falls
        // through to the check below.
        ASSERT_EQ(table.create(), store::Ok) << table.errorText().toStdString();
        result = table.open();
    }
    ASSERT_EQ(result, store::Ok) << table.errorText().toStdString();
    table.rec().clear();
    // The key value 1 is set before fetch(0) looks the record up by key 0, the DiaryID key.
    table.rec().setNum(0, 1);
    if (table.fetch(0) == store::Ok) {
        table.rec().setText(1, customer);
        // If the record already exists, its customer is updated in place. Otherwise the record is
        // rebuilt from a cleared buffer and added.
        ASSERT_EQ(table.put(), store::Ok) << table.errorText().toStdString();
    } else {
        table.rec().clear();
        table.rec().setNum(0, 1);
        table.rec().setText(1, customer);
        ASSERT_EQ(table.add(), store::Ok) << table.errorText().toStdString();
    }
    table.close();
}

QString BackupFixture::readDiaryCustomer()
{
    store::Table table(diaryTable());
    // A marker text is returned instead of failing, so the caller's comparison shows the open
    // error.
    if (table.open() != store::Ok)
        return QStringLiteral("<cannot open: %1>").arg(table.errorText());
    table.rec().clear();
    table.rec().setNum(0, 1);
    // The table holds at most the one record with DiaryID 1.
    const QString customer = table.fetch(0) == store::Ok ? table.rec().text(1) : QStringLiteral("<no record>");
    table.close();
    return customer;
}

std::unique_ptr<BackupWindow> BackupFixture::openWindow(const QStringList& args)
{
    auto window = std::make_unique<BackupWindow>(folders(), CommandLine::parse(args));
    // The window's clock is fixed to m_now. At 5 January 2024, 09:30:15, the archive is named
    // "Hallorant Backup_20240105_093015.zip".
    window->setClock([this] { return m_now; });
    window->show();
    return window;
}

void BackupFixture::pressBackupData(BackupWindow& window)
{
    // control() has already recorded a failure if the button is missing, so the click is simply
    // skipped.
    if (auto* button = control<QPushButton>(window, "backupData"))
        button->click();
}

void BackupFixture::pressBackupProgramAndData(BackupWindow& window)
{
    if (auto* action = control<QAction>(window, "backupProgramAndData"))
        action->trigger();
}

QStringList BackupFixture::archivesInBackups() const
{
    // Only .zip files directly in the folder are listed, sorted by name.
    return QDir(backupsFolder()).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
}

QString BackupFixture::archivePathFor(const QDateTime& when) const
{
    return backupsFolder() + QLatin1Char('/') + BackupWindow::archiveName(when);
}

QMap<QString, QByteArray> BackupFixture::filesOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included, sub-folders are not, and each entry is keyed by its bare file
    // name.
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        files.insert(info.fileName(), readFile(info.absoluteFilePath()));
    return files;
}

ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    ToolRun run;
    // The process gets 10 seconds to start and 60 to finish. If either wait fails, exitCode stays
    // -1 and err names the program.
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        run.err = "could not run " + program.toUtf8();
        return run;
    }
    // A crashed process reports -1 rather than whatever exit code Qt holds for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QStringList unzipNames(const QString& archive)
{
    // `-Z1` lists bare entry names, one per line. Empty lines are dropped, and the names are
    // sorted so comparisons do not depend on archive order.
    const ToolRun listed = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QStringList names = QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

QByteArray unzipEntry(const QString& archive, const QString& entry)
{
    // `-p` writes the entry's contents to standard output, so out holds exactly the entry's bytes.
    const ToolRun extracted = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.err.toStdString();
    return extracted.out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT here returns only from writeFile, while the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

QByteArray noise(int size, quint32 seed)
{
    // Each seed gives the same bytes on every run. Each output byte is the low 8 bits of one
    // generated 32-bit value.
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.generate() & 0xFF);
    return bytes;
}

}  // namespace hal::backup::test
