/*
 * Derives the names stored tables are built from: quoted upper-case column names, the file and
 * table an open name points at, the table name on a server, and the power of ten a decimal is
 * scaled by.
 */
#include "store/SqlNames.h"

#include "platform/Paths.h"
#include "store/Sql.h"

#include <QFileInfo>

namespace hal::store {

QByteArray columnName(const FieldDef& f) { return quoteIdent(f.bareName().toUpper()); }

TableLocation locateTable(const QString& openName, const QString& base)
{
    const platform::TablePath where = platform::toTablePath(openName, base);
    TableLocation at;
    at.file = where.file;
    // With no table part the file holds one table named after it: "Truck.hdb" gives TRUCK.
    at.table = where.table.isEmpty() ? QFileInfo(where.file).completeBaseName().toUpper() : where.table.toUpper();
    return at;
}

QString serverTableName(const QString& openName)
{
    const platform::TablePath where = platform::toTablePath(openName);
    QString name = QFileInfo(where.file).fileName().toUpper();
    if (!where.table.isEmpty())
        name += QLatin1Char('!') + where.table.toUpper();
    return name;
}

double decimalScale(int places)
{
    double s = 1;
    for (int i = 0; i < places; ++i)
        s *= 10;
    return s;
}

}  // namespace hal::store
