#include "store/TableLayout.h"

#include "store/Session.h"
#include "store/SqlNames.h"

namespace hal::store {

// For example, Text of width 20 gives "CHAR(20)", and Decimal of width 10 with 2 places gives
// "REAL(10,2)".
QByteArray TableLayout::declaredType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Long: return "INTEGER";
    case FieldType::Byte: return "BYTEINT";
    case FieldType::Date: return "DATEINT";
    case FieldType::Time: return "TIMEINT";
    case FieldType::Text: return "CHAR(" + QByteArray::number(f.width) + ")";
    case FieldType::Memo: return "TEXT(" + QByteArray::number(f.width) + ")";
    case FieldType::Decimal: return "REAL(" + QByteArray::number(f.width) + "," + QByteArray::number(f.places) + ")";
    }
    return "INTEGER";
}

QByteArray TableLayout::createTable(const QByteArray& qualified) const
{
    QByteArray sql = "CREATE TABLE " + qualified + " (";
    for (size_t i = 0; i < m_def.fields.size(); ++i) {
        const FieldDef& f = m_def.fields[i];
        sql += m_columns[i] + " " + declaredType(f);
        // Every column is NOT NULL with a blank or 0 default, so a row written without a value
        // reads back as blank or 0.
        sql += f.isText() ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0";
        sql += ", ";
    }
    // The version column comes last; check counts it only as the single column beyond the fields.
    sql += QByteArray(kVersionColumn) + " INTEGER NOT NULL DEFAULT 1)";
    return sql;
}

std::vector<QByteArray> TableLayout::createIndexes(const QByteArray& indexSchema, const QString& indexPrefix,
                                                   const QByteArray& table) const
{
    std::vector<QByteArray> out;
    for (const KeyDef& k : m_def.keys) {
        // A key without parts produces no index.
        if (k.parts.empty())
            continue;
        // The bare key name is the text after the first colon, in upper case; with no colon,
        // indexOf gives -1 and the whole name is kept. "CUST:BYNAME" with prefix P is named
        // P_BYNAME.
        const QString bare = k.name.mid(k.name.indexOf(QLatin1Char(':')) + 1).toUpper();
        bool allDescending = true;
        for (const KeyPart& p : k.parts)
            allDescending = allDescending && p.descending;
        QByteArray sql = k.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        sql += (indexSchema.isEmpty() ? QByteArray() : indexSchema + ".") + quoteIdent(indexPrefix + "_" + bare);
        sql += " ON " + table + " (";
        for (size_t i = 0; i < k.parts.size(); ++i) {
            const KeyPart& p = k.parts[i];
            const FieldDef& f = m_def.fields[p.field];
            if (i)
                sql += ", ";
            sql += m_columns[p.field];
            // Keys that ignore case compare text fields with NOCASE collation.
            if (f.isText() && !k.caseSensitive)
                sql += " COLLATE NOCASE";
            // A key descending throughout is read by walking an ascending index backwards.
            if (p.descending && !allDescending)
                sql += " DESC";
        }
        sql += ")";
        out.push_back(sql);
    }
    return out;
}

Status TableLayout::check(sqlite3* db, const QByteArray& schema, const QByteArray& table, const QString& tableName,
                          const QString& file) const
{
    // Each result row describes one column: column 1 holds its name and column 2 its declared
    // type.
    Statement st(db, "PRAGMA " + schema + ".table_info(" + table + ")");
    if (!st.valid())
        return Session::current().failureFromEngine(st.prepareError());
    ResetGuard guard(st.get());
    std::vector<std::pair<QByteArray, QByteArray>> stored;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        stored.emplace_back(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1))),
                            QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2))));
    }
    if (rc != SQLITE_DONE)
        return Session::current().failureFromEngine(rc);
    // A table that does not exist yields no rows.
    if (stored.empty())
        return Status(NoFile, QStringLiteral("Table %1 not found in %2").arg(tableName, file));
    bool same = stored.size() == m_def.fields.size() + 1;
    for (size_t i = 0; same && i < m_def.fields.size(); ++i) {
        // The stored name is upper-cased and put in double quotes before comparing, so it matches
        // only column names supplied in that form: stored custno becomes "CUSTNO". Declared types
        // are compared after upper-casing the stored text.
        same = ('"' + stored[i].first.toUpper() + '"') == m_columns[i]
               && stored[i].second.toUpper() == declaredType(m_def.fields[i]);
    }
    if (!same)
        return Status(BadLayout, QStringLiteral("The stored layout of %1 differs from this program's").arg(m_def.name));
    return {};
}

}  // namespace hal::store
