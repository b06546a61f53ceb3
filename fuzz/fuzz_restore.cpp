// Restoring a backup archive that may have been damaged or made by someone else: entry names
// with "..", absolute names, drive letters, links, folders and sizes that do not match the
// data. Whatever the archive holds, nothing is written outside the data folder, a refused
// archive changes nothing, and what is reported restored is there.
#include "ArchiveReader.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

using hal::backup::ArchiveReader;

namespace {

// Everything in the scratch folder apart from the archive itself, relative to the folder.
QStringList contentsOf(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.removeAll(QStringLiteral("archive.zip"));
    names.sort();
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString root = hal::fuzz::scratch().path();
    const QString dataFolder = root + QStringLiteral("/data");
    QDir(dataFolder).removeRecursively();
    QDir().mkpath(dataFolder);
    // A file the archive may try to replace, and one it must never reach.
    hal::fuzz::writeScratchFile(QStringLiteral("data/Diary.hdb"), "old");
    hal::fuzz::writeScratchFile(QStringLiteral("outside.txt"), "outside");
    const QStringList before = contentsOf(root);

    const QString archive = hal::fuzz::writeScratchFile(
        QStringLiteral("archive.zip"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    ArchiveReader reader(archive, QString());
    const ArchiveReader::Outcome outcome = reader.extractTo(dataFolder);

    const QStringList after = contentsOf(root);
    QFile outside(root + QStringLiteral("/outside.txt"));
    FUZZ_CHECK(outside.open(QIODevice::ReadOnly) && outside.readAll() == "outside", QString());
    for (const QString& name : after) {
        FUZZ_CHECK(name == QLatin1String("outside.txt") || name == QLatin1String("data") ||
                       name.startsWith(QLatin1String("data/")),
                   name + QLatin1String(" written outside the data folder"));
        FUZZ_CHECK(!name.contains(QLatin1String(".restore-")), name + QLatin1String(" left behind"));
    }
    if (outcome.result != ArchiveReader::Result::Restored && outcome.result != ArchiveReader::Result::MoveFailed) {
        FUZZ_CHECK(after == before, QStringLiteral("a refused archive changed the folder: ") + after.join(QLatin1Char(' ')));
        return 0;
    }
    for (const QString& name : outcome.restored) {
        const QFileInfo file(dataFolder + QLatin1Char('/') + name);
        FUZZ_CHECK(file.isFile() && !file.isSymLink(), name);
    }
    return 0;
}
