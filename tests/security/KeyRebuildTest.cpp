// Rebuilding the keys of the security tables, shown on a file whose keys really are damaged.
#include "SecurityFixture.h"

#include <QFile>
#include <sqlite3.h>

using namespace hal;
using namespace hal::test;

namespace {

// Runs one statement on a raw connection; the first column of every row, joined by "\n".
QString rawQuery(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(db));
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE)
        rows << QStringLiteral("step failed: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rows.join(QLatin1Char('\n'));
}

// The security file opened as the engine sees it, with the owner password the tests use.
struct RawFile {
    explicit RawFile(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        rawQuery(db, "PRAGMA key = '0wner-Test'");
        rawQuery(db, "PRAGMA cipher_page_size = 4096");
    }
    ~RawFile() { sqlite3_close(db); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;
    sqlite3* db = nullptr;
};

// Deletes the operators table's newest record behind its keys' backs: the keys are taken out
// of the schema for the delete and put back unchanged, so they still name the record.
QString damageOperatorKeys(const QString& path)
{
    QString table;
    QStringList keys;  // name, table, rootpage, sql
    {
        RawFile f(path);
        table = rawQuery(f.db, "SELECT name FROM sqlite_master WHERE type='table' AND lower(name) LIKE '%ope'");
        if (table.isEmpty() || table.contains(QLatin1Char('\n')))
            return QStringLiteral("operators table not found: ") + rawQuery(f.db, "SELECT name FROM sqlite_master");
        const QByteArray t = table.toUtf8();
        keys = rawQuery(f.db, "SELECT quote(name)||','||quote(tbl_name)||','||rootpage||','||quote(sql) FROM sqlite_master "
                              "WHERE type='index' AND sql IS NOT NULL AND tbl_name='" + t + "'")
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (keys.isEmpty())
            return QStringLiteral("no keys on ") + table;
        rawQuery(f.db, "PRAGMA writable_schema = ON");
        rawQuery(f.db, "DELETE FROM sqlite_master WHERE type='index' AND sql IS NOT NULL AND tbl_name='" + t + "'");
    }
    {
        RawFile f(path);
        const QString rc =
            rawQuery(f.db, "DELETE FROM \"" + table.toUtf8() + "\" WHERE rowid = (SELECT max(rowid) FROM \"" + table.toUtf8() + "\")");
        if (!rc.isEmpty())
            return rc;
    }
    RawFile f(path);
    const int version = rawQuery(f.db, "PRAGMA schema_version").toInt();
    rawQuery(f.db, "PRAGMA writable_schema = ON");
    for (const QString& key : keys)
        rawQuery(f.db, "INSERT INTO sqlite_master VALUES('index'," + key.toUtf8() + ")");
    rawQuery(f.db, "PRAGMA schema_version = " + QByteArray::number(version + 1));
    return {};
}

}  // namespace

TEST_F(SecurityTest, BuildKeysRepairsDamagedKeysAndKeepsTheRecords)
{
    const int app = createWithSupervisor();
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Olly", "Other", "OLLY"), 0);
    ASSERT_EQ(ds_InsertUser(app, 1, 0, DS_LEVEL_OPERATOR, "Ann", "Zed", "ANN"), 0);
    QStringList expected = take(ds_UsersEx(app)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    expected.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("Ann\t")); });
    ds_VantorClose();

    const QString path = folder->dataPath() + QStringLiteral("/dsvt2.tps");
    ASSERT_EQ(damageOperatorKeys(path), QString());
    {
        RawFile f(path);
        ASSERT_NE(rawQuery(f.db, "PRAGMA integrity_check"), QStringLiteral("ok"));
    }

    EXPECT_EQ(ds_BuildKeys(), 0);
    {
        RawFile f(path);
        EXPECT_EQ(rawQuery(f.db, "PRAGMA integrity_check"), QStringLiteral("ok"));
    }
    EXPECT_EQ(take(ds_UsersEx(app)).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    EXPECT_EQ(ds_VerifyLogin("hallorant | BrowseDIARY", "OLLY", "OLLY", 0), app);
    EXPECT_EQ(ds_VerifyLogin("hallorant | BrowseDIARY", "ANN", "ANN", 0), 0);
}
