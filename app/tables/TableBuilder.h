#pragma once
// Helpers for writing the table descriptions; used only inside app/tables.
#include "store/Schema.h"

#include <initializer_list>

namespace hal::app::detail {

struct KeyComponent {
    const char* field;  // bare field name
    bool descending = false;
};
inline KeyComponent desc(const char* field) { return {field, true}; }

enum KeyFlags : unsigned {
    Dup = 0,
    Unique = 1u << 0,
    Primary = 1u << 1,
    AutoNumber = 1u << 2,
    CaseSensitive = 1u << 3,  // text components compare exactly instead of folding case
};

// A stored, encrypted table with the current owner password.
store::TableDef storedTable(const char* name, const char* prefix, const char* openName);

// "PRE:Name" for the table being built.
QString fieldName(const store::TableDef& def, const char* bareName);

// Adds key "PRE:name" over the given components, which must name fields already added.
void addKey(store::TableDef& def, const char* name, std::initializer_list<KeyComponent> parts,
            unsigned flags);

// The descriptions live in function-local statics owned by this folder, so the owner password
// may be set again after they were built (see applyTableOwner).
void setOwner(const store::TableDef& def, const QString& owner);

}  // namespace hal::app::detail
