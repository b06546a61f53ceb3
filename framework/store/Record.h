#pragma once
// A record buffer: one value per field of a table description. Text is held as UTF-8 exactly
// as stored, so reading a row copies bytes and converts only what is looked at.
#include "store/Schema.h"

#include <QByteArray>
#include <QString>
#include <vector>

struct sqlite3_stmt;

namespace hal::store {

class Record {
public:
    explicit Record(const TableDef* def = nullptr);

    const TableDef* def() const { return m_def; }
    int size() const { return int(m_cells.size()); }

    // Numbers: Long, Byte, Date, Time. Decimal values are held in units of 10^-places
    // (1.00 with two places is 100).
    qint64 num(int field) const { return m_cells[field].n; }
    void setNum(int field, qint64 value);
    double decimal(int field) const;
    void setDecimal(int field, double value);

    // Text and Memo: trailing blanks dropped, cut to the field's width on assignment.
    QString text(int field) const { return QString::fromUtf8(m_cells[field].t); }
    const QByteArray& utf8(int field) const { return m_cells[field].t; }
    void setText(int field, const QString& value);
    void setUtf8(int field, const QByteArray& value);  // value is trusted to be trimmed
    // The same from bytes. A buffer filled row after row keeps its own storage where it has
    // room and nothing shares it, rather than taking a new string for every field of every row.
    void setUtf8(int field, const char* bytes, qsizetype size);

    // Any field as text (numbers in decimal), and assignment from text; used by filters,
    // exports and the data upgrade.
    QString asText(int field) const;
    void assignText(int field, const QString& value);

    void clear();
    // Blanks every field not marked in `keep` (a flag per field).
    void clearExcept(const std::vector<char>& keep);
    // Exchanges the values with another buffer of the same table.
    void swapValues(Record& other) { m_cells.swap(other.m_cells); }
    bool operator==(const Record& other) const;
    bool operator!=(const Record& other) const { return !(*this == other); }

private:
    friend class SqlTable;
    friend class KeysetCursor;
    friend void readRecord(sqlite3_stmt* st, int firstColumn, Record& into, const std::vector<int>* fields);
    struct Cell {
        qint64 n = 0;
        QByteArray t;
        bool operator==(const Cell& o) const { return n == o.n && t == o.t; }
    };
    const TableDef* m_def;
    std::vector<Cell> m_cells;
};

// Drops trailing blanks and cuts to `width` characters (0: no limit).
QString fitText(const QString& value, int width);

}  // namespace hal::store
