#pragma once
// The diary list's free-text search: a record passes when any of its text fields, upper-cased,
// contains the search text, upper-cased and without trailing blanks. Number, date and time
// fields hold values, not the digits a person would type, so they take no part.
#include <QByteArray>
#include <QString>

namespace hal::store {
class Record;
}

namespace hal::app {

class RecordSearch {
public:
    void setText(const QString& text);
    const QString& text() const { return m_needle; }
    bool matches(const store::Record& rec) const;

private:
    QString m_needle;          // upper-cased
    QByteArray m_asciiNeedle;  // the same in bytes when it is plain ASCII; empty otherwise
};

}  // namespace hal::app
