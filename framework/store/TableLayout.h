#pragma once
// A described table as the engine stores it: the CREATE statements for the table (fields plus
// the hidden version column) and its keys, and the check that a stored table still has the
// layout this program describes.
#include "store/Schema.h"
#include "store/Status.h"

#include <QByteArray>
#include <sqlite3.h>
#include <vector>

namespace hal::store {

class TableLayout {
public:
    // `columns` are the fields' quoted column names, in field order.
    TableLayout(const TableDef& def, const std::vector<QByteArray>& columns) : m_def(def), m_columns(columns) {}

    static QByteArray declaredType(const FieldDef& f);

    // `qualified` is "schema.table" with the table quoted.
    QByteArray createTable(const QByteArray& qualified) const;
    // The indexes are named <prefix>_<key> in `indexSchema` (empty: the connection's main).
    std::vector<QByteArray> createIndexes(const QByteArray& indexSchema, const QString& indexPrefix,
                                          const QByteArray& table) const;
    // Compares the stored columns of `schema.table` with the description: NoFile when the
    // table is missing, BadLayout when it differs.
    Status check(sqlite3* db, const QByteArray& schema, const QByteArray& table, const QString& tableName,
                 const QString& file) const;

private:
    const TableDef& m_def;
    const std::vector<QByteArray>& m_columns;
};

}  // namespace hal::store
