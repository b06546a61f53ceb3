/*
 * Builds stored-table descriptions step by step: storedTable starts one that carries the current
 * owner password, and fieldName gives prefixed names. addKey turns bare field names into field
 * indices, so every field a key names must be added before that key.
 */
#include "tables/TableBuilder.h"

#include "tables/TableOwner.h"

#include <QtGlobal>

namespace hal::app::detail {

store::TableDef storedTable(const char* name, const char* prefix, const char* openName)
{
    store::TableDef def;
    def.name = QString::fromLatin1(name);
    def.prefix = QString::fromLatin1(prefix);
    def.openName = QString::fromLatin1(openName);
    def.kind = store::TableKind::Stored;
    def.owner = tableOwner();
    return def;
}

QString fieldName(const store::TableDef& def, const char* bareName)
{
    return def.prefix + QLatin1Char(':') + QString::fromLatin1(bareName);
}

void addKey(store::TableDef& def, const char* name, std::initializer_list<KeyComponent> parts,
            unsigned flags)
{
    store::KeyDef key;
    key.name = fieldName(def, name);
    for (const KeyComponent& part : parts) {
        const int field = def.fieldIndex(QString::fromLatin1(part.field));
        // A key over a misspelt or not-yet-added field aborts the program while the description is
        // being built, instead of keeping a key with a bad index.
        if (field < 0)
            qFatal("Key %s names the unknown field %s", qPrintable(key.name), part.field);
        key.parts.push_back({field, part.descending});
    }
    key.unique = (flags & Unique) != 0;
    key.primary = (flags & Primary) != 0;
    key.autoNumber = (flags & AutoNumber) != 0;
    key.caseSensitive = (flags & CaseSensitive) != 0;
    def.keys.push_back(std::move(key));
}

void setOwner(const store::TableDef& def, const QString& owner)
{
    // Writes through the const reference, so the change reaches the one shared description that
    // every later user of it sees.
    const_cast<store::TableDef&>(def).owner = owner;
}

}  // namespace hal::app::detail
