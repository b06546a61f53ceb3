#pragma once
// Every table of the diary program in one place, for start-up (table and relation managers,
// data-upgrade registration) and for resolving names in filter expressions.
#include "store/Record.h"
#include "store/Schema.h"

#include <QStringView>
#include <vector>

namespace hal::app {

struct StoredTable {
    const store::TableDef* def;
    const store::TableDef* base;  // the table whose file an alias views; `def` itself otherwise
    int structureVersion;         // the layout's version, as registered with the data upgrade
    // The earlier release's file whose data is taken over when the current file is missing,
    // opened without owner password; empty when there is none (and for every alias).
    QString earlierOpenName;
    // Sets the values of a new record beyond auto-numbering; nullptr when there are none.
    void (*prime)(store::Record& rec);
};

// The stored tables and their aliases: DIARY, ALIAS_DIARY, ALIAS_DIARY_2, ARCHIVE, TRUCK and
// its three aliases, DRIVER and its three aliases, ABSENCE, ALIAS_ABSENCE, DAYNOTE, ADDRESSBK,
// OPTIONS, ACTIVITY.
const std::vector<StoredTable>& storedTables();

// Every description: the stored tables and aliases, then WeekView, XDIARY and TextFile.
const std::vector<const store::TableDef*>& allTables();

// Case-insensitive look-ups over allTables(); nullptr when unknown.
const store::TableDef* findTable(QStringView name);
const store::TableDef* findTableByPrefix(QStringView prefix);
const StoredTable* findStoredTable(const store::TableDef& def);

// Applies the priming values of the record's table (nothing for tables without any).
void primeRecord(store::Record& rec);

}  // namespace hal::app
