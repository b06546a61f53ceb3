#pragma once
// A table described once: fields in order with type and width, keys, memo fields. The same
// description drives the stored layout, record buffers, filters, CSV export and upgrades.
#include <QString>
#include <QStringView>
#include <vector>

namespace hal::store {

enum class FieldType : unsigned char {
    Long,     // 32-bit signed
    Byte,     // unsigned byte; flags hold 0 or 1
    Date,     // day number from 28 December 1800, 0 = no date
    Time,     // hundredths of a second after midnight plus one, 0 = no time
    Text,     // fixed width in characters; stored without trailing blanks
    Decimal,  // `width` digits of which `places` after the point
    Memo,     // free text of up to `width` characters, kept outside the fixed record
};

struct FieldDef {
    QString name;  // with prefix, as the system spells it: "DIA:DiaryID"
    FieldType type = FieldType::Long;
    int width = 0;   // characters for Text and Memo, digits for Decimal
    int places = 0;  // Decimal only

    bool isText() const { return type == FieldType::Text || type == FieldType::Memo; }
    bool isNumber() const { return !isText() && type != FieldType::Decimal; }
    // The name without its prefix: the stored column name, shared by a table and its aliases.
    QString bareName() const;
};

struct KeyPart {
    int field = 0;  // index into TableDef::fields
    bool descending = false;
};

struct KeyDef {
    QString name;  // "DIA:ByDateTime"
    std::vector<KeyPart> parts;
    bool unique = false;
    bool caseSensitive = false;  // text components compare without regard to case unless set
    bool primary = false;
    bool autoNumber = false;  // the last component takes the next number on add
};

enum class TableKind : unsigned char {
    Stored,  // a table in the record store, usually encrypted
    Memory,  // private to the thread that opens it, gone when closed
    Csv,     // comma-separated text file, double-quoted text
    Lines,   // plain text file, one record per line (one text field)
};

struct TableDef {
    QString name;      // "DIARY", "ALIAS_DIARY"
    QString prefix;    // "DIA", "A_DIA"
    QString openName;  // "DATA\Diary.hdb\!DIARY"; set at run time for Csv and Lines tables
    TableKind kind = TableKind::Stored;
    QString owner;  // owner password; empty for an unencrypted table
    std::vector<FieldDef> fields;
    std::vector<KeyDef> keys;

    // Case-insensitive; accepts "DIA:Date" or "Date". -1 when unknown.
    int fieldIndex(QStringView name) const;
    int keyIndex(QStringView name) const;
    int primaryKey() const;  // -1 when the table has no key
};

// A second, independent view of the same stored table under another name and prefix.
TableDef aliasOf(const TableDef& base, const QString& name, const QString& prefix);

// Shorthand used by the table descriptions.
FieldDef longField(const QString& name);
FieldDef byteField(const QString& name);
FieldDef dateField(const QString& name);
FieldDef timeField(const QString& name);
FieldDef textField(const QString& name, int width);
FieldDef decimalField(const QString& name, int digits, int places);
FieldDef memoField(const QString& name, int width);

}  // namespace hal::store
