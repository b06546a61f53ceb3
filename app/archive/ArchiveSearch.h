#pragma once
// The archived-jobs list's search: a record passes when its whole image, upper-cased, holds the
// search text upper-cased. The image is the record as it is laid out when stored: every text
// padded to its width, every number in its binary form, so a search may also meet a number's
// bytes or run over from one field into the next, as the office has always seen it do.
#include <QByteArray>
#include <QString>

namespace hal::store {
class Record;
}

namespace hal::app {

// The record's stored image, upper-cased: texts padded with blanks to their width, numbers
// little-endian in their width (four bytes; one for a byte or flag).
QByteArray upperRecordImage(const store::Record& rec);

class ArchiveSearch {
public:
    // The text searched for; its trailing blanks do not count.
    void setText(const QString& text);
    const QByteArray& needle() const { return m_needle; }
    bool matches(const store::Record& rec) const;

private:
    QByteArray m_needle;
};

}  // namespace hal::app
