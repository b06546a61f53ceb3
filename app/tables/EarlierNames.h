#pragma once
// What earlier releases called things, for the data upgrade that carries older data over:
// field names that changed, the files data was kept in before, and the values given to
// OPTIONS fields that an older file does not have.
#include "store/Schema.h"

#include <QStringList>
#include <vector>

namespace hal::app {

struct EarlierFieldName {
    const store::TableDef* table;
    int field;            // index into table->fields
    QString earlierName;  // as the earlier release spelled it, prefix included when it had one
};

// For every stored table and alias. An alias field is also found under its base table's name
// ("A_TRU2:Comment" under "TRU:Comment"), since aliases share the base table's storage.
const std::vector<EarlierFieldName>& earlierFieldNames();

// The earlier names of one field, in the order they are to be tried.
QStringList earlierNamesOf(const store::TableDef& table, int field);

struct NewFieldValue {
    const store::TableDef* table;
    int field;
    QString value;  // in the form store::Record::assignText takes
};

// Starting values of fields new to a stored file when it is rebuilt to the current layout.
const std::vector<NewFieldValue>& newFieldStartValues();

}  // namespace hal::app
