// The keyset query text on its own, on a plain engine table: paging through any order a few
// rows at a time, forward and backward, from the edge, from a value and inside a range, must
// visit exactly the rows an independent sort puts there, in that order.
#include "store/KeysetQuery.h"

#include "StoreFixture.h"
#include "store/Sql.h"
#include "store/SqlNames.h"
#include "store/TableLayout.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace hal::store;
using namespace hal::test;

namespace {

// One PEOPLE row as it was inserted, plus the row id the engine gave it, kept so the oracle can
// sort rows without the engine.
struct Row {
    qint64 rowid = 0;
    qint64 id = 0;
    QByteArray name, town;
    qint64 born = 0;

    // Any numeric field other than ID reads `born`, and any text field other than Name reads
    // `town`, so these helpers assume the table has only these four fields.
    qint64 num(int field) const { return field == ID ? id : born; }
    const QByteArray& text(int field) const { return field == Name ? name : town; }
};

// The engine's NOCASE folds ASCII letters only.
QByteArray asciiUpper(const QByteArray& s)
{
    // Only a-z is folded, so the two names that differ only in non-ASCII bytes stay distinct even
    // under NOCASE.
    QByteArray out = s;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return out;
}

// Compares one order part. Text is compared byte by byte, upper-cased first when the part ignores
// case. Case-insensitively, "anna" vs "Bob" is ANNA < BOB, giving -1; with case, 'a' (0x61) > 'B'
// (0x42), giving 1. A descending part negates the result.
int comparePart(const Row& a, const Row& b, const OrderPart& p)
{
    int c;
    if (p.field == Name || p.field == Town) {
        const QByteArray x = p.caseSensitive ? a.text(p.field) : asciiUpper(a.text(p.field));
        const QByteArray y = p.caseSensitive ? b.text(p.field) : asciiUpper(b.text(p.field));
        c = x < y ? -1 : (y < x ? 1 : 0);
    } else {
        c = a.num(p.field) < b.num(p.field) ? -1 : (b.num(p.field) < a.num(p.field) ? 1 : 0);
    }
    return p.descending ? -c : c;
}

// Compares only the first `parts` parts; with 0 parts, every pair of rows compares equal, which is
// how a fixed count of 0 lets every row through.
int compareKeys(const Row& a, const Row& b, const Order& order, size_t parts)
{
    for (size_t i = 0; i < parts; ++i) {
        if (const int c = comparePart(a, b, order[i]))
            return c;
    }
    return 0;
}

// An in-memory database holding a PEOPLE table built from the same definition the query uses;
// `m_rows` keeps every inserted row for the oracle and for looking up a row by its id.
class Engine {
public:
    Engine()
    {
        sqlite3_open(":memory:", &m_db);
        for (const FieldDef& f : m_def.fields)
            m_columns.push_back(columnName(f));
        execSql(m_db, TableLayout(m_def, m_columns).createTable("main.\"PEOPLE\""));
    }
    ~Engine() { sqlite3_close(m_db); }

    const TableDef m_def = peopleDef();
    std::vector<QByteArray> m_columns;
    sqlite3* m_db = nullptr;
    std::vector<Row> m_rows;

    // Small value pools make ties common: 20 ids, 9 names, 4 towns and 5 birth values spread over
    // 120 rows. Many rows therefore share every key, and the order between them rests on the row
    // id alone.
    void fill(QRandomGenerator& random, int count)
    {
        const QByteArray names[] = {"anna", "Anna",         "ANNA",         "bob", "Bob",
                                    "carl", "\xc3\xa9mile", "\xc3\x89mile", "Zed"};
        const QByteArray towns[] = {"york", "York", "leeds", "Hull"};
        Statement insert(m_db, "INSERT INTO PEOPLE (ID, NAME, TOWN, BORN) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < count; ++i) {
            Row r;
            r.id = random.bounded(20);
            r.name = names[random.bounded(9)];
            r.town = towns[random.bounded(4)];
            r.born = 70000 + random.bounded(5);
            sqlite3_bind_int64(insert.get(), 1, r.id);
            sqlite3_bind_text(insert.get(), 2, r.name.constData(), int(r.name.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert.get(), 3, r.town.constData(), int(r.town.size()), SQLITE_STATIC);
            sqlite3_bind_int64(insert.get(), 4, r.born);
            EXPECT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);
            // Resets the statement so it can be reused; each pass binds all four values again.
            sqlite3_reset(insert.get());
            r.rowid = sqlite3_last_insert_rowid(m_db);
            m_rows.push_back(r);
        }
    }

    // Reads every batch of `limit` rows from `start` on, as the cursor does: after each batch,
    // the seek continues after the last row read.
    std::vector<qint64> page(const Order& order, int fixed, KeysetQuery::Start start, const Row* value, int dir,
                             int limit)
    {
        // The guard caps a run at 1000 batches, so a query that never advances fails the test
        // instead of hanging it.
        const KeysetQuery query(m_def, m_columns);
        std::vector<qint64> seen;
        Row last;
        for (int guard = 0; guard < 1000; ++guard) {
            std::vector<int> binds;
            const QByteArray sql = query.batch("rowid", "main.\"PEOPLE\"", order, fixed, start, dir, binds);
            Statement st(m_db, sql);
            EXPECT_TRUE(st.valid()) << sql.constData() << ": " << sqlite3_errmsg(m_db);
            if (!st.valid())
                return seen;
            // Only a start at a value or after the last row read binds anything.
            const Row* from = start == KeysetQuery::Start::AfterCurrent ? &last : value;
            int index = 1;
            // Each bind entry is either the index of an order part, whose value is read from the
            // row, or kRowid for the row id. The values are bound in the order the query text asks
            // for them.
            for (int part : binds) {
                if (part == KeysetQuery::kRowid) {
                    sqlite3_bind_int64(st.get(), index++, from->rowid);
                    continue;
                }
                const int field = order[size_t(part)].field;
                if (field == Name || field == Town)
                    sqlite3_bind_text(st.get(), index++, from->text(field).constData(), int(from->text(field).size()),
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_int64(st.get(), index++, from->num(field));
            }
            // The batch size is the final placeholder; with a start from the edge there are no
            // seek values, so it is placeholder 1.
            sqlite3_bind_int(st.get(), index, limit);
            int got = 0;
            while (sqlite3_step(st.get()) == SQLITE_ROW) {
                seen.push_back(sqlite3_column_int64(st.get(), 0));
                ++got;
            }
            // Only a short batch ends the run. With 120 rows and a limit of 6, twenty full batches
            // are read, and a 21st query returns none.
            if (got < limit)
                return seen;
            // Fetches the full row for the last id read, because the next seek needs that row's
            // value in every key part, not just its id.
            last = *std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.rowid == seen.back(); });
            start = KeysetQuery::Start::AfterCurrent;
        }
        ADD_FAILURE() << "paging did not end";
        return seen;
    }

    // The oracle: the rows sorted by the order (row id last), kept to the start and range.
    std::vector<qint64> expected(const Order& order, int fixed, const Row* value, int dir) const
    {
        const bool rowidDesc = KeysetQuery::rowidDescending(order);
        std::vector<Row> sorted = m_rows;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Row& a, const Row& b) {
            if (const int c = compareKeys(a, b, order, order.size()))
                return c < 0;
            return rowidDesc ? a.rowid > b.rowid : a.rowid < b.rowid;
        });
        if (dir < 0)
            std::reverse(sorted.begin(), sorted.end());
        std::vector<qint64> out;
        for (const Row& r : sorted) {
            if (value && compareKeys(r, *value, order, size_t(fixed)) != 0)
                continue;
            // When starting from a value, rows that equal the value on every part are kept
            // whatever their row id, so the run begins at the first such row, not at the value's
            // own row.
            if (value && fixed == 0) {
                const int c = compareKeys(r, *value, order, order.size());
                if ((dir > 0 && c < 0) || (dir < 0 && c > 0))
                    continue;
            }
            out.push_back(r.rowid);
        }
        return out;
    }
};

}  // namespace

// The fixed seed makes any failing round repeat exactly. Each round picks one to three parts (a
// field may appear more than once), random flags, a limit of 1 to 7 and one row as the value, then
// checks both directions.
TEST(KeysetQuery, PagingAnyOrderVisitsTheRowsOfAnIndependentSort)
{
    Engine engine;
    QRandomGenerator random(20261213);
    engine.fill(random, 120);
    const int fields[] = {ID, Name, Town, Born};
    for (int round = 0; round < 80; ++round) {
        Order order;
        const int parts = 1 + int(random.bounded(3));
        for (int i = 0; i < parts; ++i)
            order.push_back({fields[random.bounded(4)], random.bounded(2) == 1, random.bounded(3) == 0});
        const int limit = 1 + int(random.bounded(7));
        const Row& value = engine.m_rows[random.bounded(quint32(engine.m_rows.size()))];
        for (int dir : {+1, -1}) {
            SCOPED_TRACE(QStringLiteral("round %1 dir %2 limit %3").arg(round).arg(dir).arg(limit).toStdString());
            EXPECT_EQ(engine.page(order, 0, KeysetQuery::Start::FromEdge, nullptr, dir, limit),
                      engine.expected(order, 0, nullptr, dir));
            EXPECT_EQ(engine.page(order, 0, KeysetQuery::Start::FromValue, &value, dir, limit),
                      engine.expected(order, 0, &value, dir));
            // A range: the leading part held to the value's, read from the range's edge.
            EXPECT_EQ(engine.page(order, 1, KeysetQuery::Start::FromEdge, &value, dir, limit),
                      engine.expected(order, 1, &value, dir));
        }
    }
}

// With all parts in one direction, the seek is a single comparison over the key columns and the
// row id. With mixed directions and the first part fixed, the fixed part becomes an equality and
// the rest a >= bound with no row id. `binds` is refilled, not appended to: after the second call
// it holds only {0, 1}.
TEST(KeysetQuery, TheSeekIsOneRowValueWhenTheDirectionsAgree)
{
    // The engine can only seek in the key's index on a single row-value comparison; mixed
    // directions fall back to a leading bound plus component tests.
    Engine engine;
    const KeysetQuery query(engine.m_def, engine.m_columns);
    std::vector<int> binds;
    const Order byTownName{{Town, false, false}, {Name, false, false}};
    EXPECT_EQ(query.seekCondition(byTownName, 0, +1, false, true, binds),
              QByteArray("(\"TOWN\" COLLATE NOCASE, \"NAME\" COLLATE NOCASE, rowid) > (?, ?, ?)"));
    EXPECT_EQ(binds, (std::vector<int>{0, 1, KeysetQuery::kRowid}));
    const Order byTownBornDesc{{Town, false, false}, {Born, true, false}};
    const QByteArray mixed = query.seekCondition(byTownBornDesc, 1, -1, true, false, binds);
    EXPECT_EQ(mixed, QByteArray("\"TOWN\" COLLATE NOCASE = ? AND (\"BORN\") >= (?)"));
    EXPECT_EQ(binds, (std::vector<int>{0, 1}));
}
