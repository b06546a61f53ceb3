/*
 * Builds a ZIP archive from a list of staged files through libzip. write only registers one entry
 * per file. Each entry reads its file through a FileSource callback, and libzip does the reading
 * and writing when zip_close runs. During that close, each source that opens names the file being
 * packed, and libzip's progress callback passes fractions to report. report turns them into whole
 * percentages and hands only changed values to the Progress function. Any libzip failure becomes
 * an ArchiveOutcome holding the negated libzip error code and its text.
 */
#include "ArchiveWriter.h"

#include "ZipHandle.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace hal::backup {

namespace {

// Negates the libzip code, so ZIP_ER_OPEN becomes -ZIP_ER_OPEN. A code of zero or less becomes
// -ZIP_ER_INTERNAL, so a failure never carries 0.
ArchiveOutcome failure(zip_error_t* error)
{
    const int code = zip_error_code_zip(error);
    return {code > 0 ? -code : -ZIP_ER_INTERNAL, QString::fromUtf8(zip_error_strerror(error))};
}

ArchiveOutcome failure(int zipCode, const QString& text) { return {-zipCode, text}; }

}  // namespace

// Hooks libzip's progress report and the opening of each file back to the writer.
struct ArchiveWriterProgress {
    // libzip calls this during zip_close with a fraction from 0 to 1. The last argument is the
    // writer registered as state before the close.
    static void reportProgress(zip_t*, double fraction, void* writer)
    {
        static_cast<ArchiveWriter*>(writer)->report(fraction);
    }
    static void nowPacking(ArchiveWriter& writer, const QString& name)
    {
        writer.m_current = name;
        // Forgetting the last percent makes report pass on the same percentage again, now with the
        // new file name. Without this, the name change would be dropped whenever the percentage
        // had not moved.
        writer.m_lastPercent = -1;
        writer.report(writer.m_fraction);
    }
};

namespace {

// One staged file as a libzip source. libzip reads the files only while the archive is
// written, so opening a source is the moment that file's turn begins.
struct FileSource {
    ArchiveWriter* writer;
    QString path;
    QString name;
    QFile file;
    zip_error_t error;

    // One callback serves every libzip command for this source. A return of -1 tells libzip to
    // fetch the error recorded in `error`.
    static zip_int64_t callback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<FileSource*>(userdata);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            self->file.setFileName(self->path);
            if (!self->file.open(QIODevice::ReadOnly)) {
                zip_error_set(&self->error, ZIP_ER_OPEN, errno);
                return -1;
            }
            // The file is announced only once it has opened, so a file that cannot be read never
            // shows as the current one.
            ArchiveWriterProgress::nowPacking(*self->writer, self->name);
            return 0;
        case ZIP_SOURCE_READ: {
            // Each read is capped at 2^30 bytes, so the request always fits a qint64. For example,
            // a request of 2^40 bytes reads at most 2^30, and libzip asks again for the rest.
            const qint64 wanted = qint64(qMin<zip_uint64_t>(length, zip_uint64_t(1) << 30));
            const qint64 got = self->file.read(static_cast<char*>(data), wanted);
            if (got < 0) {
                zip_error_set(&self->error, ZIP_ER_READ, errno);
                return -1;
            }
            // At the end of the file QFile::read gives 0, which libzip takes as the end of the
            // data.
            return got;
        }
        case ZIP_SOURCE_CLOSE:
            self->file.close();
            return 0;
        // Size and modification time come from the file as it is now. A missing file is reported
        // as ZIP_ER_READ with ENOENT.
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            const QFileInfo info(self->path);
            if (!info.isFile()) {
                zip_error_set(&self->error, ZIP_ER_READ, ENOENT);
                return -1;
            }
            zip_stat_init(stat);
            stat->size = zip_uint64_t(info.size());
            stat->mtime = time_t(info.lastModified().toSecsSinceEpoch());
            stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(*stat);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        // Once zip_file_add succeeds, libzip owns the source and sends this command when it is
        // done, which deletes the heap state made in write.
        case ZIP_SOURCE_FREE:
            zip_error_fini(&self->error);
            delete self;
            return 0;
        // Any command not listed here falls to the default case and fails as unsupported.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

}  // namespace

ArchiveWriter::ArchiveWriter(QString archivePath, QString password)
    : m_path(std::move(archivePath)), m_password(std::move(password))
{
}

// Example: a fraction of 0.237 gives 23. A second 0.239 also gives 23 and is swallowed. The
// fraction is stored so nowPacking can repeat it for the next file.
void ArchiveWriter::report(double fraction)
{
    m_fraction = fraction;
    const int percent = qBound(0, int(fraction * 100.0), 100);
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    if (m_progress)
        m_progress(percent, m_current);
}

ArchiveOutcome ArchiveWriter::write(const std::vector<StagedFile>& files)
{
    // An empty list is refused before the archive file is even opened.
    if (files.empty())
        return failure(ZIP_ER_NOENT, QStringLiteral("There are no files to back up."));
    // AES-256 support is checked only when a password is set, so an unencrypted backup never
    // depends on it.
    if (m_password.isEmpty() == false && !zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        return failure(ZIP_ER_ENCRNOTSUPP, QStringLiteral("AES-256 encryption is not available."));

    int openError = 0;
    // ZIP_TRUNCATE drops the entries of any archive already at this path.
    ZipHandle archive(zip_open(QFile::encodeName(m_path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError));
    if (!archive) {
        // zip_open gives only an int code, so it is wrapped in a zip_error_t to reuse the same
        // failure conversion.
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const ArchiveOutcome outcome = failure(&error);
        zip_error_fini(&error);
        return outcome;
    }

    const QByteArray password = m_password.toUtf8();
    for (const StagedFile& file : files) {
        // Heap-allocated because the source keeps it until libzip sends ZIP_SOURCE_FREE.
        auto* state = new FileSource{this, file.source, file.archiveName, {}, {}};
        zip_error_init(&state->error);
        zip_source_t* source = zip_source_function(archive.get(), &FileSource::callback, state);
        // No source was made, so no FREE command will arrive and the state must be freed here.
        if (!source) {
            zip_error_fini(&state->error);
            delete state;
            return failure(zip_get_error(archive.get()));
        }
        // ZIP_FL_OVERWRITE makes a repeated archive name replace the earlier entry instead of
        // failing.
        const zip_int64_t index = zip_file_add(archive.get(), file.archiveName.toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A source that was not added still belongs to the caller. Freeing it sends FREE,
            // which deletes the state.
            zip_source_free(source);
            return failure(zip_get_error(archive.get()));
        }
        // Deflate at level 9, the highest, for each entry.
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9) < 0)
            return failure(zip_get_error(archive.get()));
        if (!password.isEmpty() &&
            zip_file_set_encryption(archive.get(), zip_uint64_t(index), ZIP_EM_AES_256, password.constData()) < 0)
            return failure(zip_get_error(archive.get()));
    }

    // Progress state is reset just before the close, so the first callback always gets through to
    // m_progress.
    m_current.clear();
    m_lastPercent = -1;
    m_fraction = 0;
    // A precision of 0.005 asks for a callback about every half percent. report then reduces these
    // to whole-percent changes.
    zip_register_progress_callback_with_state(archive.get(), 0.005, &ArchiveWriterProgress::reportProgress,
                                              nullptr, this);
    // This is where the staged files are actually read, so a file that vanished or failed to open
    // surfaces here.
    if (zip_close(archive.get()) < 0)
        return failure(zip_get_error(archive.get()));
    archive.release();  // zip_close freed it

    // A successful close is also checked against the disk before success is returned.
    if (!QFileInfo(m_path).isFile())
        return failure(ZIP_ER_WRITE, QStringLiteral("The archive was not written."));
    return {};
}

}  // namespace hal::backup
