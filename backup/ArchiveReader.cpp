#include "ArchiveReader.h"

#include "ZipHandle.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace hal::backup {

namespace {

QString zipText(zip_t* archive) { return QString::fromUtf8(zip_error_strerror(zip_get_error(archive))); }

struct PlannedFile {
    zip_uint64_t index;
    QString entry;
    QString target;    // absolute, inside the data folder
    QString unpacked;  // in the private folder
};

}  // namespace

ArchiveReader::ArchiveReader(QString archivePath, QString password)
    : m_path(std::move(archivePath)), m_password(std::move(password))
{
}

bool ArchiveReader::isSafeEntryName(const QString& entryName)
{
    if (entryName.isEmpty() || entryName.startsWith(QLatin1Char('/')) || entryName.startsWith(QLatin1Char('\\')))
        return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(entryName).hasMatch())
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (const QString& component : entryName.split(separators)) {
        if (component == QLatin1String(".."))
            return false;
    }
    return !entryName.contains(QChar(0));
}

QString ArchiveReader::targetName(const QString& entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.endsWith(QLatin1Char('/')))
        return {};
    static const QLatin1String dataPrefix("DATA/");
    if (name.startsWith(dataPrefix, Qt::CaseInsensitive))
        name = name.mid(dataPrefix.size());
    return name;
}

ArchiveReader::Outcome ArchiveReader::extractTo(const QString& dataFolder)
{
    Outcome outcome;
    int openError = 0;
    ZipHandle archive(zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        outcome = {Result::CannotOpen, QString::fromUtf8(zip_error_strerror(&error)), {}};
        zip_error_fini(&error);
        return outcome;
    }
    if (!m_password.isEmpty())
        zip_set_default_password(archive.get(), m_password.toUtf8().constData());

    if (!QFileInfo(dataFolder).isDir())
        return {Result::BadDestination, dataFolder, {}};

    // Every name is judged before anything is written.
    std::vector<PlannedFile> plan;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            return {Result::CannotOpen, zipText(archive.get()), {}};
        const QString entry = QString::fromUtf8(raw);
        if (!isSafeEntryName(entry))
            return {Result::UnsafeEntry, entry, {}};
        const QString name = targetName(entry);
        if (name.isEmpty())
            continue;
        const std::optional<QString> target = platform::resolveInside(dataFolder, name);
        if (!target)
            return {Result::UnsafeEntry, entry, {}};
        plan.push_back({zip_uint64_t(i), entry, *target, {}});
    }

    // A name that is a folder, in the data folder or in the archive, cannot also be a file, and
    // a name must fit the file system. Moving the files into place would find that out only
    // half way through.
    const QString root = QDir(dataFolder).absolutePath();
    const QByteArray localRoot = QFile::encodeName(root);
    const long nameMax = ::pathconf(localRoot.constData(), _PC_NAME_MAX);
    const long pathMax = ::pathconf(localRoot.constData(), _PC_PATH_MAX);
    QSet<QString> files;
    for (const PlannedFile& file : plan)
        files.insert(file.target);
    for (const PlannedFile& file : plan) {
        bool fits = QFile::encodeName(file.target).size() < (pathMax > 0 ? pathMax : 4096);
        for (const QString& component : file.target.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts))
            fits = fits && QFile::encodeName(component).size() <= (nameMax > 0 ? nameMax : 255);
        if (!fits)
            return {Result::ReadFailed, file.entry + QStringLiteral(": the name is too long for the data folder"), {}};
        if (QFileInfo(file.target).isDir())
            return {Result::ReadFailed, file.entry + QStringLiteral(": the data folder holds a folder of that name"), {}};
        for (QString parent = QFileInfo(file.target).path(); parent.size() > root.size() && parent.startsWith(root);
             parent = QFileInfo(parent).path()) {
            const QFileInfo existing(parent);
            if (files.contains(parent) || (existing.exists() && !existing.isDir()))
                return {Result::ReadFailed, file.entry + QStringLiteral(": its folder is a file"), {}};
        }
    }

    QTemporaryDir unpackFolder(QDir(dataFolder).filePath(QStringLiteral(".restore-XXXXXX")));
    if (!unpackFolder.isValid())
        return {Result::BadDestination, dataFolder, {}};

    std::vector<char> buffer(1 << 16);
    for (std::size_t n = 0; n < plan.size(); ++n) {
        PlannedFile& file = plan[n];
        file.unpacked = unpackFolder.filePath(QString::number(n));
        ZipFileHandle entry(zip_fopen_index(archive.get(), file.index, 0));
        if (!entry)
            return {Result::ReadFailed, file.entry + QStringLiteral(": ") + zipText(archive.get()), {}};
        // libzip hands out whatever the compressed data unpacks to, however much more that is
        // than the headers claim; the claim is the limit, so a doctored entry cannot fill the
        // data folder's disk before it is found out.
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), file.index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return {Result::ReadFailed, file.entry + QStringLiteral(": ") + zipText(archive.get()), {}};
        QFile out(file.unpacked);
        if (!out.open(QIODevice::WriteOnly))
            return {Result::BadDestination, out.errorString(), {}};
        zip_uint64_t written = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (got < 0) {
                return {Result::ReadFailed,
                        file.entry + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(entry.get())),
                        {}};
            }
            if (got == 0)
                break;
            written += zip_uint64_t(got);
            if (written > stat.size)
                return {Result::ReadFailed, file.entry + QStringLiteral(": the entry holds more than its recorded size"), {}};
            if (out.write(buffer.data(), got) != got)
                return {Result::BadDestination, file.target + QStringLiteral(": ") + out.errorString(), {}};
        }
        if (!out.flush())
            return {Result::BadDestination, file.target + QStringLiteral(": ") + out.errorString(), {}};
        // zip_fread checks the checksum only when the entry has been read to its end; a
        // read that stopped short of the recorded size would otherwise pass unnoticed.
        if (written != stat.size)
            return {Result::ReadFailed, file.entry + QStringLiteral(": the entry is incomplete"), {}};
    }

    // rename() replaces the target in one step, and replaces a link itself rather than what
    // it points to.
    const QDir data(dataFolder);
    for (const PlannedFile& file : plan) {
        QDir().mkpath(QFileInfo(file.target).absolutePath());
        if (std::rename(QFile::encodeName(file.unpacked).constData(), QFile::encodeName(file.target).constData()) != 0) {
            outcome.result = Result::MoveFailed;
            outcome.detail += (outcome.detail.isEmpty() ? QString() : QStringLiteral(", ")) + file.target;
            continue;
        }
        // A rollback journal left by a station that stopped mid-transaction belongs to the
        // file just replaced; left there, it would be played back into the restored file.
        QFile::remove(file.target + QStringLiteral("-journal"));
        outcome.restored << data.relativeFilePath(file.target);
    }
    return outcome;
}

}  // namespace hal::backup
