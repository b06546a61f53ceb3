/*
 * Reads and writes the packed message table and keeps its entries in a map keyed by id.
 * fromPacked() builds a fresh table through add(), so it accepts only a whole, well-formed blob;
 * pack() writes the same layout without categories. Lookups return copies whose empty category
 * resolved() fills with the default, so changing the default category affects every later lookup
 * of an entry that has none.
 */
#include "errors/MessageTable.h"

namespace hal {
namespace {

// Reads the packed list byte by byte; every read checks the remaining length first, so a
// truncated blob can never be read past its end.
class Reader {
public:
    explicit Reader(const QByteArray& blob) : m_data(blob) {}

    bool byte(quint8& out)
    {
        if (m_pos >= m_data.size())
            return false;
        out = static_cast<quint8>(m_data[m_pos++]);
        return true;
    }
    bool word(quint16& out)
    {
        quint8 low = 0;
        quint8 high = 0;
        if (!byte(low) || !byte(high))
            return false;
        // Low byte first: bytes 0x34, 0x12 give 0x1234.
        out = static_cast<quint16>(low | (high << 8));
        return true;
    }
    bool text(QString& out)
    {
        quint8 length = 0;
        // A zero length gives an empty string. A length past the remaining bytes fails, and the
        // position does not move.
        if (!byte(length) || m_data.size() - m_pos < length)
            return false;
        out = QString::fromLatin1(m_data.constData() + m_pos, length);
        m_pos += length;
        return true;
    }
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

void putWord(QByteArray& out, quint16 value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>(value >> 8));
}

bool putText(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    if (bytes.size() > 255)
        return false;
    out.append(static_cast<char>(bytes.size()));
    out.append(bytes);
    return true;
}

}  // namespace

std::optional<MessageTable> MessageTable::fromPacked(const QByteArray& blob)
{
    Reader in(blob);
    quint16 count = 0;
    if (!in.word(count))
        return std::nullopt;
    MessageTable table;
    for (quint16 i = 0; i < count; ++i) {
        MessageEntry entry;
        if (!in.word(entry.id) || !in.byte(entry.level) || !in.text(entry.title) || !in.text(entry.text))
            return std::nullopt;
        // A repeated id fails add(), and that rejects the whole blob, not just the one entry.
        if (!table.add(entry))
            return std::nullopt;
    }
    // Bytes left over after `count` entries also reject the blob.
    if (!in.atEnd())
        return std::nullopt;
    return table;
}

QByteArray MessageTable::pack(const std::vector<MessageEntry>& entries)
{
    if (entries.size() > 0xffff)
        return {};
    QByteArray out;
    putWord(out, static_cast<quint16>(entries.size()));
    for (const MessageEntry& entry : entries) {
        putWord(out, entry.id);
        out.append(static_cast<char>(entry.level));
        // An oversized title or text drops the partly written output and returns an empty array.
        if (!putText(out, entry.title) || !putText(out, entry.text))
            return {};
    }
    return out;
}

bool MessageTable::add(const MessageEntry& entry)
{
    // emplace leaves an existing entry untouched, so .second is false for a duplicate id.
    return m_entries.emplace(entry.id, entry).second;
}

bool MessageTable::change(quint16 id, quint8 level, const QString& text, const QString& category)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    // The title is kept. An empty category sends the entry back to the default category.
    it->second.level = level;
    it->second.text = text;
    it->second.category = category;
    return true;
}

bool MessageTable::remove(quint16 id) { return m_entries.erase(id) > 0; }

MessageEntry MessageTable::resolved(const MessageEntry& entry) const
{
    MessageEntry out = entry;
    if (out.category.isEmpty())
        out.category = m_defaultCategory;
    return out;
}

std::optional<MessageEntry> MessageTable::find(quint16 id) const
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return std::nullopt;
    return resolved(it->second);
}

std::vector<MessageEntry> MessageTable::entries() const
{
    std::vector<MessageEntry> out;
    out.reserve(m_entries.size());
    // std::map iterates in ascending id order.
    for (const auto& [id, entry] : m_entries)
        out.push_back(resolved(entry));
    return out;
}

}  // namespace hal
