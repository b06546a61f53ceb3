// Restoring a backup archive that may have been damaged or made by someone else: entry names
// with "..", absolute names, drive letters, links, folders and sizes that do not match the
// data. Whatever the archive holds, nothing is written outside the data folder, a refused
// archive changes nothing, and what is reported restored is there.
#include "ArchiveReader.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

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

// libzip is not built for coverage, so the fuzzer learns little about the archive format
// from raw bytes. An input starting with "ENTRIES" is a list of entries instead, made into an
// archive here: per entry its name up to a zero byte, a flags byte (1 stored, 2 link, 4 folder
// attribute) and a length byte followed by that many bytes of contents.
QByteArray archiveFromEntries(const uint8_t* data, size_t size)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        zip_error_fini(&error);
        return {};
    }
    zip_source_keep(buffer);
    std::vector<QByteArray> contents;  // zip_source_buffer does not copy
    contents.reserve(size);
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && data[end] != 0)
            ++end;
        const QByteArray name(reinterpret_cast<const char*>(data) + at, qsizetype(end - at));
        at = end + 1;
        const quint8 flags = at < size ? data[at++] : 0;
        size_t length = at < size ? data[at++] : 0;
        length = std::min(length, size - std::min(at, size));
        contents.emplace_back(reinterpret_cast<const char*>(data) + at, qsizetype(length));
        at += length;
        zip_source_t* source = zip_source_buffer(archive, contents.back().constData(), zip_uint64_t(length), 0);
        const zip_int64_t index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW) : -1;
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        if (flags & 1)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        const zip_uint32_t mode = (flags & 2) ? (S_IFLNK | 0777) : (flags & 4) ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    QByteArray bytes;
    if (zip_close(archive) != 0) {
        zip_discard(archive);
    } else if (zip_source_open(buffer) == 0) {
        char chunk[4096];
        zip_int64_t got;
        while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
            bytes.append(chunk, qsizetype(got));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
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

    static const QByteArray kEntries("ENTRIES");
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString archive = hal::fuzz::writeScratchFile(
        QStringLiteral("archive.zip"),
        input.startsWith(kEntries) ? archiveFromEntries(data + kEntries.size(), size - size_t(kEntries.size())) : input);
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
    // Nothing here stops a file from being moved into place, so a partial restore means an
    // archive that should have been refused before anything was written.
    FUZZ_CHECK(outcome.result != ArchiveReader::Result::MoveFailed, outcome.detail);
    if (outcome.result != ArchiveReader::Result::Restored) {
        FUZZ_CHECK(after == before, QStringLiteral("a refused archive changed the folder: ") + after.join(QLatin1Char(' ')));
        return 0;
    }
    for (const QString& name : outcome.restored) {
        const QFileInfo file(dataFolder + QLatin1Char('/') + name);
        FUZZ_CHECK(file.isFile() && !file.isSymLink(), name);
    }
    return 0;
}
