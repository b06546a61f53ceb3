#pragma once
// Moving an office's tables between a data folder and a database server: every table is copied
// record by record in stored order, then read back from the target and checked against the
// source by count and checksum. A target that already holds records is never overwritten.
#include "store/Status.h"
#include "store/Table.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace hal::store {

struct TableCopyReport {
    QString table;
    qint64 rows = 0;
    QByteArray checksum;   // SHA-256 over every record's values in stored order, hex
    bool missing = false;  // the source had no such table; nothing was copied
};

struct CopyOutcome : Status {
    std::vector<TableCopyReport> tables;
};

// Copies the stored tables `defs` from backend `from` to backend `to` (the data folder's open
// names are taken from the current folder). Before anything is written every target table is
// checked: one that holds records refuses the whole copy (AccessDenied). Nobody may change the
// source meanwhile: each source table is opened denying writes to others.
CopyOutcome copyTables(const std::vector<TableDef>& defs, Backend from, Backend to);

// The checksum of an open table's records in stored order, and their count.
Status tableChecksum(Table& table, qint64& rows, QByteArray& checksum);

}  // namespace hal::store
