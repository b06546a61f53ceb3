#pragma once
// The error manager's message table: what each message id means (severity, title, text and the
// category it is filed under). The table is delivered as a packed list so that a program can
// carry it as one block of bytes.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <map>
#include <optional>
#include <vector>

namespace hal {

struct MessageEntry {
    quint16 id = 0;
    quint8 level = 0;  // a Level code; any other value is treated like Level::Program
    QString title;
    QString text;      // "|" is a line break, "||" an empty line
    QString category;  // empty: the table's default category
};

class MessageTable {
public:
    // Packed list: a 16-bit count, then per entry the id (16 bits, low byte first), the level
    // (one byte), the title and the text, each a length byte followed by that many Latin-1
    // bytes. The count is stored low byte first as well.
    //
    // A blob that ends early, carries bytes after the last entry or names an id twice is
    // rejected as a whole: std::nullopt, nothing half-loaded.
    static std::optional<MessageTable> fromPacked(const QByteArray& blob);
    // The packed form of `entries` (categories are not part of it). Empty when a title or text
    // does not fit in 255 bytes, or there are more than 65535 entries.
    static QByteArray pack(const std::vector<MessageEntry>& entries);

    // add() refuses an id that is already there; change() and remove() refuse a missing one.
    bool add(const MessageEntry& entry);
    bool change(quint16 id, quint8 level, const QString& text, const QString& category = {});
    bool remove(quint16 id);

    // The entry with its category filled in (the default category when it has none).
    std::optional<MessageEntry> find(quint16 id) const;
    // Every entry in id order, categories filled in.
    std::vector<MessageEntry> entries() const;
    std::size_t size() const { return m_entries.size(); }

    void setDefaultCategory(const QString& category) { m_defaultCategory = category; }
    QString defaultCategory() const { return m_defaultCategory; }

private:
    MessageEntry resolved(const MessageEntry& entry) const;

    std::map<quint16, MessageEntry> m_entries;
    QString m_defaultCategory = QStringLiteral("KVT");
};

}  // namespace hal
