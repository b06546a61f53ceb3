/*
 * Resolves names in table descriptions, whose field and key names carry a "PREFIX:" part. A lookup
 * compares the whole name when the wanted name contains a colon, and otherwise only the part after
 * the first colon, always ignoring case. aliasOf copies a description and swaps the prefix on
 * every name, so bareName, and with it the stored column, stays the same. The helpers at the end
 * build FieldDef values, setting width and places only where the type uses them.
 */
#include "store/Schema.h"

namespace hal::store {

QString FieldDef::bareName() const
{
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

static QStringView withoutPrefix(QStringView name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// The first match wins. "date" finds "DIA:Date", but "A_DIA:Date" does not match "DIA:Date",
// because a prefixed name must match whole.
int TableDef::fieldIndex(QStringView wanted) const
{
    const bool prefixed = wanted.contains(QLatin1Char(':'));
    for (int i = 0; i < int(fields.size()); ++i) {
        const QString& name = fields[i].name;
        if (prefixed ? name.compare(wanted, Qt::CaseInsensitive) == 0
                     : withoutPrefix(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TableDef::keyIndex(QStringView wanted) const
{
    const bool prefixed = wanted.contains(QLatin1Char(':'));
    for (int i = 0; i < int(keys.size()); ++i) {
        const QString& name = keys[i].name;
        if (prefixed ? name.compare(wanted, Qt::CaseInsensitive) == 0
                     : withoutPrefix(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// This is the first key flagged primary. If no key is flagged, key 0 is used when any key exists.
int TableDef::primaryKey() const
{
    for (int i = 0; i < int(keys.size()); ++i) {
        if (keys[i].primary)
            return i;
    }
    return keys.empty() ? -1 : 0;
}

// "DIA:Date" with prefix "A_DIA" becomes "A_DIA:Date". A name without a colon is kept as it is.
static QString reprefix(const QString& name, const QString& prefix)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : prefix + name.mid(colon);
}

TableDef aliasOf(const TableDef& base, const QString& name, const QString& prefix)
{
    TableDef alias = base;
    alias.name = name;
    alias.prefix = prefix;
    for (auto& f : alias.fields)
        f.name = reprefix(f.name, prefix);
    for (auto& k : alias.keys)
        k.name = reprefix(k.name, prefix);
    return alias;
}

FieldDef longField(const QString& name) { return {name, FieldType::Long, 0, 0}; }
FieldDef byteField(const QString& name) { return {name, FieldType::Byte, 0, 0}; }
FieldDef dateField(const QString& name) { return {name, FieldType::Date, 0, 0}; }
FieldDef timeField(const QString& name) { return {name, FieldType::Time, 0, 0}; }
FieldDef textField(const QString& name, int width) { return {name, FieldType::Text, width, 0}; }
FieldDef decimalField(const QString& name, int digits, int places)
{
    return {name, FieldType::Decimal, digits, places};
}
FieldDef memoField(const QString& name, int width) { return {name, FieldType::Memo, width, 0}; }

}  // namespace hal::store
