/*
 * Implements IniFile on top of an in-memory Document. load reads the bytes, strips a byte order
 * mark, decodes them as UTF-8 or else as Latin-1, records the line ending and splits the text into
 * lines. Queries scan those lines with sectionOf and keyOf, and rangesOf gathers every occurrence
 * of a section name. Writers take a WriterTurn, reload the file under it, edit the line list and
 * hand it to save, which writes it back with the stored line ending, mark and, where it still
 * fits, encoding. Readers take no lock, and nothing but the path is kept between calls.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace hal::platform {

namespace {

// How long a writer waits for another process that is rewriting the same file.
constexpr int kWriterWaitMs = 5000;

// Marks a UTF-8 file; load remembers it and save writes it back.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The file as lines, with what it takes to write it back the way it was stored.
struct Document {
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    bool byteOrderMark = false;
    bool latin1 = false;  // the file was not valid UTF-8 (an old ANSI file)
};

struct KeyLine {
    QString key;
    QString value;
};

struct SectionRange {
    qsizetype header;  // index of the "[name]" line
    // While rangesOf is still scanning a section's body this holds -1.
    qsizetype end;     // one past the last line of its body
};

// Takes the text between the leading '[' and the first ']', trimmed, and ignores anything after
// it: "  [ Main ] ;x" gives "Main", while "[Main" without ']' is not a header.
std::optional<QString> sectionOf(const QString& line)
{
    const QString text = line.trimmed();
    if (!text.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return text.mid(1, close - 1).trimmed();
}

// Splits the untrimmed line at its first '=': the key is trimmed but the value is kept exactly, so
// "  Name = a b " gives key "Name" and value " a b ". Lines starting with ';' or '[' are never
// keys.
std::optional<KeyLine> keyOf(const QString& line)
{
    const QString text = line.trimmed();
    if (text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    const QString key = line.left(equals).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return KeyLine{key, line.mid(equals + 1)};
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

std::optional<Document> load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    Document doc;
    if (bytes.startsWith(kUtf8Bom)) {
        doc.byteOrderMark = true;
        bytes.remove(0, kUtf8Bom.size());
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // A single invalid UTF-8 sequence makes the whole file Latin-1, which accepts any byte, so
    // decoding never fails outright.
    if (decoder.hasError()) {
        doc.latin1 = true;
        text = QString::fromLatin1(bytes);
    }
    // One "\r\n" anywhere makes save use CRLF for every line.
    if (text.contains(QLatin1String("\r\n")))
        doc.lineEnd = QStringLiteral("\r\n");
    doc.lines = text.split(QLatin1Char('\n'));
    // A final newline leaves an empty last element; dropping it stops save, which appends a line
    // end itself, from adding a blank line on each rewrite. An empty file ends up with no lines.
    if (!doc.lines.isEmpty() && doc.lines.last().isEmpty())
        doc.lines.removeLast();
    for (QString& line : doc.lines) {
        // Stray carriage returns are stripped from every line, so mixed line endings come back
        // uniform.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return doc;
}

// A missing or unreadable file reads as empty, which makes every query return its default.
Document loadOrEmpty(const QString& path) { return load(path).value_or(Document{}); }

// Any header closes the range still open, whatever its name: for lines [A], x, [B], y, [a], z and
// section "a" this yields {0,2} and {4,6}.
std::vector<SectionRange> rangesOf(const Document& doc, const QString& section)
{
    std::vector<SectionRange> ranges;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const auto name = sectionOf(doc.lines[i]);
        if (!name)
            continue;
        if (!ranges.empty() && ranges.back().end < 0)
            ranges.back().end = i;
        if (sameName(*name, section))
            ranges.push_back({i, -1});
    }
    if (!ranges.empty() && ranges.back().end < 0)
        ranges.back().end = doc.lines.size();
    return ranges;
}

// Index of the first line holding `key` in the section (a section named twice counts as one).
std::optional<qsizetype> keyLineIndex(const Document& doc, const QString& section, const QString& key)
{
    for (const SectionRange& range : rangesOf(doc, section)) {
        for (qsizetype i = range.header + 1; i < range.end; ++i) {
            const auto entry = keyOf(doc.lines[i]);
            if (entry && sameName(entry->key, key))
                return i;
        }
    }
    return std::nullopt;
}

bool save(const QString& path, const Document& doc)
{
    QString text = doc.lines.join(doc.lineEnd);
    // Every line, the last included, ends with a line end; an empty document writes no text, only
    // the mark if it had one.
    if (!doc.lines.isEmpty())
        text += doc.lineEnd;
    QByteArray bytes;
    bool fitsLatin1 = doc.latin1;
    // Latin-1 is kept only while every character is at most 0xFF; one character above that
    // switches the whole file to UTF-8.
    if (fitsLatin1) {
        for (const QChar c : text) {
            if (c.unicode() > 0xFF) {
                fitsLatin1 = false;
                break;
            }
        }
    }
    bytes = fitsLatin1 ? text.toLatin1() : text.toUtf8();
    // A file is read as ANSI only while it is not valid UTF-8. Once the rewrite has replaced
    // its last byte that is not, the ANSI bytes would read back as different text, so the
    // file is written as UTF-8 instead, which reads back as it was meant.
    if (fitsLatin1) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString asUtf8 = decoder.decode(bytes);  // decodes only when made a QString
        if (!decoder.hasError())
            bytes = text.toUtf8();
    }
    if (doc.byteOrderMark)
        bytes.prepend(kUtf8Bom);

    // QSaveFile writes to a temporary file and commit replaces the target; on a short write
    // cancelWriting discards it and the old file stays untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool breaksLine(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool validSection(const QString& section)
{
    return !section.isEmpty() && !breaksLine(section) && !section.contains(QLatin1Char(']'));
}

bool validKey(const QString& key)
{
    // A key starting with ';' or '[' would read back as a comment or a header, and '=' would move
    // the split point.
    return !key.isEmpty() && !breaksLine(key) && !key.contains(QLatin1Char('=')) &&
           !key.startsWith(QLatin1Char(';')) && !key.startsWith(QLatin1Char('['));
}

// One read-modify-write at a time per file among cooperating processes. The lock file is
// removed on unlock; one left by a process that died is taken over by QLockFile.
class WriterTurn {
public:
    // The lock file lives beside the INI file; tryLock waits up to kWriterWaitMs. QLockFile
    // releases the lock when it is destroyed, so the turn lasts until the writing method returns,
    // after its save.
    explicit WriterTurn(const QString& path) : m_lock(path + QStringLiteral(".lock"))
    {
        m_locked = m_lock.tryLock(kWriterWaitMs);
    }
    bool acquired() const { return m_locked; }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

}  // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Document doc = loadOrEmpty(m_path);
    const auto index = keyLineIndex(doc, section.trimmed(), key.trimmed());
    // The value comes back untrimmed, with leading spaces after '=' included.
    return index ? keyOf(doc.lines[*index])->value : defaultValue;
}

// Parsing stops at the first non-digit: " -12abc" gives -12. Accumulation halts once the magnitude
// passes INT_MAX, so long long cannot overflow, and the clamp then gives "99999999999" INT_MAX.
// "-2147483648" reaches 2147483648 and negates to INT_MIN exactly.
int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = read(section, key);
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype firstDigit = i;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        if (magnitude <= INT_MAX)
            magnitude = magnitude * 10 + (text[i].unicode() - '0');
    }
    if (i == firstDigit)
        return defaultValue;
    const long long value = negative ? -magnitude : magnitude;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return keyLineIndex(loadOrEmpty(m_path), section.trimmed(), key.trimmed()).has_value();
}

bool IniFile::write(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    // Checked before the disk is touched, so a refused write leaves neither the file nor a lock
    // file behind.
    if (!validSection(sectionName) || !validKey(keyName) || breaksLine(value))
        return false;
    // The folder must exist before the lock file and the temporary save file can be created in it.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    WriterTurn turn(m_path);
    if (!turn.acquired())
        return false;

    // Loading under the lock applies the edit to the latest contents, not to a copy read before
    // another writer finished.
    const auto loaded = load(m_path);
    if (!loaded && QFileInfo::exists(m_path))
        return false;  // present but unreadable: rewriting it would lose its contents
    Document doc = loaded.value_or(Document{});

    if (const auto index = keyLineIndex(doc, sectionName, keyName)) {
        // The key keeps its stored spelling; an identical line skips the rewrite and still reports
        // success.
        const QString line = keyOf(doc.lines[*index])->key + QLatin1Char('=') + value;
        if (doc.lines[*index] == line)
            return true;
        doc.lines[*index] = line;
        return save(m_path, doc);
    }

    const QString line = keyName + QLatin1Char('=') + value;
    const auto ranges = rangesOf(doc, sectionName);
    if (ranges.empty()) {
        // A new section is set off by one blank line unless the file is empty or already ends with
        // a blank line.
        if (!doc.lines.isEmpty() && !doc.lines.last().trimmed().isEmpty())
            doc.lines.append(QString());
        doc.lines.append(QLatin1Char('[') + sectionName + QLatin1Char(']'));
        doc.lines.append(line);
        return save(m_path, doc);
    }
    // After the section's last key, so comments and blank lines that lead into the next
    // section stay where they are.
    const SectionRange& first = ranges.front();
    // Starts right after the header, so a section with no keys gets the new key as its first line.
    qsizetype insertAt = first.header + 1;
    for (qsizetype i = first.header + 1; i < first.end; ++i) {
        if (keyOf(doc.lines[i]))
            insertAt = i + 1;
    }
    doc.lines.insert(insertAt, line);
    return save(m_path, doc);
}

bool IniFile::removeKey(const QString& section, const QString& key)
{
    // With no file there is nothing to remove, and no lock file is created.
    if (!QFileInfo::exists(m_path))
        return true;
    WriterTurn turn(m_path);
    if (!turn.acquired())
        return false;
    const auto loaded = load(m_path);
    // Unreadable: succeeds only if the file has vanished in the meantime.
    if (!loaded)
        return !QFileInfo::exists(m_path);
    Document doc = *loaded;
    bool removed = false;
    const auto ranges = rangesOf(doc, section.trimmed());
    // Both loops walk backwards so a removal never shifts the indexes still to be visited; every
    // matching line in every occurrence of the section is removed, not only the first.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        for (qsizetype i = range->end - 1; i > range->header; --i) {
            const auto entry = keyOf(doc.lines[i]);
            if (entry && sameName(entry->key, key.trimmed())) {
                doc.lines.removeAt(i);
                removed = true;
            }
        }
    }
    return removed ? save(m_path, doc) : true;
}

bool IniFile::removeSection(const QString& section)
{
    if (!QFileInfo::exists(m_path))
        return true;
    WriterTurn turn(m_path);
    if (!turn.acquired())
        return false;
    const auto loaded = load(m_path);
    if (!loaded)
        return !QFileInfo::exists(m_path);
    Document doc = *loaded;
    const auto ranges = rangesOf(doc, section.trimmed());
    if (ranges.empty())
        return true;
    // Removes each occurrence's header and body, last occurrence first so earlier ranges keep
    // their indexes.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
        doc.lines.remove(range->header, range->end - range->header);
    return save(m_path, doc);
}

// Names repeated in any letter case are listed once, in the spelling of their first appearance.
QStringList IniFile::sections() const
{
    QStringList names;
    for (const QString& line : loadOrEmpty(m_path).lines) {
        const auto name = sectionOf(line);
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names.append(*name);
    }
    return names;
}

// Collects keys across every occurrence of the section, again keeping the first spelling of each
// name.
QStringList IniFile::keys(const QString& section) const
{
    const Document doc = loadOrEmpty(m_path);
    QStringList names;
    for (const SectionRange& range : rangesOf(doc, section.trimmed())) {
        for (qsizetype i = range.header + 1; i < range.end; ++i) {
            const auto entry = keyOf(doc.lines[i]);
            if (entry && !names.contains(entry->key, Qt::CaseInsensitive))
                names.append(entry->key);
        }
    }
    return names;
}

}  // namespace hal::platform
