#pragma once
// Field and key lists are written once as X-macros; each expands to an enum of indices
// (for typed access: rec.num(DIA::Date)) and to the matching bare names, which the tests hold
// against the table descriptions so that the two cannot drift apart.
#define HAL_ENUM_ENTRY(name) name,
#define HAL_NAME_ENTRY(name) #name,

// Twenty numbered fields: HAL_TWENTY(X, Checkbox_, _Short) gives Checkbox_01_Short ...
#define HAL_TWENTY(X, before, after)                                                           \
    X(before##01##after) X(before##02##after) X(before##03##after) X(before##04##after)       \
    X(before##05##after) X(before##06##after) X(before##07##after) X(before##08##after)       \
    X(before##09##after) X(before##10##after) X(before##11##after) X(before##12##after)       \
    X(before##13##after) X(before##14##after) X(before##15##after) X(before##16##after)       \
    X(before##17##after) X(before##18##after) X(before##19##after) X(before##20##after)

// Declares, inside the table's namespace, the field and key enums and their names.
#define HAL_TABLE_INDICES(FIELDS, KEYS)                                                        \
    enum : int { FIELDS(HAL_ENUM_ENTRY) FieldCount };                                          \
    enum : int { KEYS(HAL_ENUM_ENTRY) KeyCount };                                              \
    inline constexpr const char* fieldNames[] = {FIELDS(HAL_NAME_ENTRY)};                      \
    inline constexpr const char* keyNames[] = {KEYS(HAL_NAME_ENTRY) nullptr};

#define HAL_NO_KEYS(X)
