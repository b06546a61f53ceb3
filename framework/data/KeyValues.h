#pragma once
// Key values as the store orders them: text components without regard to ASCII letter case
// unless the key says otherwise (the way the engine's NOCASE collation folds), descending
// components reversed. Used to start a read at the edge of a range and to see where it ends.
#include "store/Record.h"
#include "store/Schema.h"

namespace hal::data {

// Sets components [fromPart, end) of `key` in `rec` to the value that comes first (`first`)
// or last in the key's order, so that a read started from the buffer begins at, or ends at,
// the edge of the records sharing the earlier components.
void setKeyEdge(store::Record& rec, const store::KeyDef& key, size_t fromPart, bool first);

// Compares component `part` of `key` in two records of the same table, in key order.
int compareKeyPart(const store::Record& a, const store::Record& b, const store::KeyDef& key, size_t part);

// Compares one field of two records the way a key with `caseSensitive` orders it (ascending).
int compareField(const store::Record& a, const store::Record& b, int field, bool caseSensitive);

// Text compared as the engine's NOCASE collation does: ASCII letters folded, bytes otherwise.
int compareNoCase(const QByteArray& a, const QByteArray& b);

// Copies one field's value into a field of another record (of the same or another table).
void copyField(const store::Record& from, int fromField, store::Record& to, int toField);

// Blanks one field: empty text, or 0.
void blankField(store::Record& rec, int field);

}  // namespace hal::data
