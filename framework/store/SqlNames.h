#pragma once
// Names the stored tables are built from, written once: the hidden row-version column behind
// the record watch, the column of a field, the table an open name addresses.
#include "store/Record.h"

#include <QByteArray>
#include <QString>

namespace hal::store {

// Every stored table carries it; a put or erase that finds another value was overtaken.
inline constexpr char kVersionColumn[] = "HALVERSION_";
// On a database server the row id is an identity column of every table (quoted here).
inline constexpr char kServerRowid[] = "\"HALROW_\"";
// A bound value compared without regard to case on the server: folded under the same byte
// collation as the columns, so that only ASCII letters fold, as in the file store.
inline constexpr char kServerFoldedValue[] = "lower(? COLLATE \"C\")";

QByteArray columnName(const FieldDef& f);

// Where an open name such as "DATA\Diary.hdb\!DIARY" lives: the file and, upper case, the
// table inside it (a single-table file's table is named after the file).
struct TableLocation {
    QString file;
    QString table;
};
TableLocation locateTable(const QString& openName, const QString& base = {});

// The table an open name addresses on a database server: the file's name and, for a container
// file, the table inside it ("DIARY.HDB!DIARY", "TRUCK.HDB"), upper case; the folder plays no
// part, since the server is the office's one store.
QString serverTableName(const QString& openName);

// 10^places, for decimals kept as scaled integers in the record and as reals in the file.
double decimalScale(int places);

}  // namespace hal::store
