// Comma-separated files and plain line files: read in file order, added at the end.
#include "platform/Paths.h"
#include "store/TableImpl.h"

#include <QFile>
#include <QFileInfo>

namespace hal::store {

namespace {
// The most bytes one plain line may yield as a single record.
constexpr qint64 kMaxLine = 10000;

// Text goes out as stored, in double quotes with each quote doubled; numbers as their digits.
void appendCsvField(QByteArray& line, const FieldDef& f, const Record& rec, int field)
{
    // Numbers are written as their text form, without quotes.
    if (!f.isText()) {
        line += rec.asText(field).toUtf8();
        return;
    }
    const QByteArray& value = rec.utf8(field);
    line += '"';
    // A value containing a quote has each quote doubled: ab"c is written as "ab""c".
    if (value.contains('"')) {
        for (char c : value) {
            if (c == '"')
                line += '"';
            line += c;
        }
    } else {
        line += value;
    }
    line += '"';
}
}  // namespace

// A record's position is the byte offset of its line plus 1, so the first line is position 1 and 0
// means no current record.
class TextTable final : public TableImpl {
public:
    explicit TextTable(const TableDef& d) : TableImpl(d) {}
    ~TextTable() override { close(); }

    bool isOpen() const override { return m_file.isOpen(); }
    int openMode() const override { return m_access; }

    int open(int access) override
    {
        // A missing file gives NoFile; open never creates one.
        const QString path = platform::toLocalPath(name);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return fail(NoFile, QStringLiteral("File not found: %1").arg(path));
        m_file.setFileName(path);
        // Any access code with the read/write bit set opens the file for writing; the sharing bits
        // are not used.
        const bool write = access & AccessReadWrite;
        if (!m_file.open(write ? QIODevice::ReadWrite : QIODevice::ReadOnly))
            return fail(AccessDenied, QStringLiteral("Cannot open %1: %2").arg(path, m_file.errorString()));
        m_access = access;
        // Opening starts reading again at the first line, with no current record.
        m_readAt = 0;
        m_current = -1;
        m_atEnd = false;
        return ok();
    }

    int create() override
    {
        const QString path = platform::toLocalPath(name);
        // Makes an empty file without opening the handle; open must follow.
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(AccessDenied, QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
        return ok();
    }

    void close() override
    {
        if (m_file.isOpen())
            m_file.close();
    }

    int send(const QString&) override { return ok(); }

    int setOrder(const Order& order, bool physical, bool) override
    {
        if (!isOpen())
            return fail(NotOpen, QStringLiteral("%1 is not open").arg(def.name));
        // Only physical order is possible, whether it is given as physical or as an empty order;
        // the from-buffer flag is ignored.
        if (!physical && !order.empty())
            return unsupported("Reading in key order");
        m_readAt = 0;
        m_current = -1;
        return ok();
    }

    int next() override
    {
        if (!isOpen())
            return fail(NotOpen, QStringLiteral("%1 is not open").arg(def.name));
        // Reading moves the file position away from the end, so the next add has to seek there
        // again.
        m_atEnd = false;
        // Reading at or past the end of the file gives NoRecord.
        if (!m_file.seek(m_readAt) || m_file.atEnd())
            return fail(NoRecord, QStringLiteral("End of %1").arg(m_file.fileName()));
        const qint64 start = m_readAt;
        const int r = def.kind == TableKind::Csv ? readCsv() : readLine();
        // The current record moves only when a line was read.
        if (r == Ok)
            m_current = start;
        return r;
    }

    int previous() override { return unsupported("Reading backwards"); }
    qint64 position() const override { return m_current + 1; }

    int restore(qint64 position) override
    {
        if (!isOpen())
            return fail(NotOpen, QStringLiteral("%1 is not open").arg(def.name));
        // Restoring position 0 gives a negative offset, which seek refuses, so the result is
        // NoRecord.
        m_readAt = position - 1;
        return next();
    }

    int add() override
    {
        if (!isOpen())
            return fail(NotOpen, QStringLiteral("%1 is not open").arg(def.name));
        if (!(m_access & AccessReadWrite))
            return fail(AccessDenied, QStringLiteral("%1 is open read-only").arg(def.name));
        QByteArray& line = m_line;
        line.resize(0);  // keeps its room for the next line
        if (def.kind == TableKind::Csv) {
            for (int i = 0; i < int(def.fields.size()); ++i) {
                if (i)
                    line += ',';
                appendCsvField(line, def.fields[i], rec, i);
            }
        } else {
            // A line file writes only field 0, with CR and LF turned into spaces so the value
            // stays on one line.
            line = rec.utf8(0);
            line.replace('\r', ' ').replace('\n', ' ');
        }
        // Every record ends with CR LF, in both kinds of file.
        line += "\r\n";
        // Adds in a row stay at the end: seeking there again would flush the file's buffer and
        // ask its size for every line of a long export.
        if (!m_atEnd && !m_file.seek(m_file.size()))
            return fail(EngineError, QStringLiteral("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
        m_atEnd = true;
        if (m_file.write(line) != line.size()) {
            // After a failed or partial write the file position is uncertain, so the next add
            // seeks to the end again.
            m_atEnd = false;
            return fail(EngineError,
                        QStringLiteral("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
        }
        return ok();
    }

    qint64 records() override
    {
        if (!isOpen()) {
            fail(NotOpen, QStringLiteral("%1 is not open").arg(def.name));
            return -1;
        }
        // Counting reads every line and then restores the reading position, the current record and
        // the buffer, so the cost grows with the file's size.
        const qint64 savedAt = m_readAt;
        const qint64 savedCurrent = m_current;
        Record saved = rec;
        qint64 count = 0;
        m_readAt = 0;
        while (next() == Ok)
            ++count;
        m_readAt = savedAt;
        m_current = savedCurrent;
        rec = saved;
        // Clears the NoRecord left by the last read of the count.
        ok();
        return count;
    }

    int emptyTable() override
    {
        if (!isOpen())
            return fail(NotOpen, QStringLiteral("%1 is not open").arg(def.name));
        // After truncation, the next read starts at the first line and the next add seeks to the
        // end again.
        m_atEnd = false;
        if (!m_file.resize(0))
            return fail(AccessDenied, m_file.errorString());
        m_readAt = 0;
        return ok();
    }

private:
    int readLine()
    {
        // A bounded read: the terminator is included only when the line fits.
        QByteArray line = m_file.readLine(kMaxLine + 2);
        // The next read starts right after the bytes taken, so the rest of a cut line is read as
        // the next record.
        m_readAt = m_file.pos();
        // A longer line goes on as the next record rather than being lost.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // The buffer is cleared so that every field other than field 0 reads blank or 0.
        rec.clear();
        rec.setText(0, QString::fromUtf8(line));
        return ok();
    }

    // Fields are separated by commas and a record ends at LF; CR outside quotes is dropped. A
    // quote opens quoting only as a field's first character and only once per field. Inside
    // quotes, commas and line breaks stay in the value, and a doubled quote gives one quote.
    // Columns beyond the description are dropped, and missing ones stay cleared. For example,
    // "a""b",12 CR LF gives a"b and 12.
    int readCsv()
    {
        rec.clear();
        QByteArray field;
        int index = 0;
        bool quoted = false;
        bool wasQuoted = false;
        auto store = [&] {
            if (index < int(def.fields.size()))
                rec.assignText(index, QString::fromUtf8(field));
            ++index;
            field.clear();
            wasQuoted = false;
        };
        char c;
        while (m_file.getChar(&c)) {
            if (quoted) {
                if (c == '"') {
                    char n;
                    if (m_file.peek(&n, 1) == 1 && n == '"') {
                        m_file.getChar(&n);
                        field += '"';
                    } else {
                        quoted = false;
                    }
                } else {
                    field += c;
                }
                continue;
            }
            if (c == '"' && field.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
            } else if (c == ',') {
                store();
            } else if (c == '\n') {
                break;
            } else if (c != '\r') {
                field += c;
            }
        }
        // The last field is stored at the line's end or at the end of the file.
        store();
        m_readAt = m_file.pos();
        return ok();
    }

    QFile m_file;
    QByteArray m_line;
    bool m_atEnd = false;  // the file position is at its end, where the next add writes
    int m_access = 0;
    // Byte offset of the next line to read.
    qint64 m_readAt = 0;
    // Byte offset where the current record's line starts; -1 when there is none.
    qint64 m_current = -1;
};

std::unique_ptr<TableImpl> makeTextTable(const TableDef& def) { return std::make_unique<TextTable>(def); }

}  // namespace hal::store
