// Single-process behaviour of stored tables: layout, orders, keys, fetch, positions, changes.
#include "StoreFixture.h"
#include "store/StationFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QDir>
#include <algorithm>
#include <thread>

using namespace hal;
using namespace hal::store;
using namespace hal::test;

namespace {

struct Row {
    qint64 rowid;
    int id;
    QString name, town;
    int born;
};

// The order the store promises: the key's components with their directions, text without
// regard to case, equal keys in the order they were added (reversed for keys descending
// throughout, whose index is walked backwards).
int keyCompare(const Row& a, const Row& b, int key)
{
    auto text = [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive); };
    switch (key) {
    case ByName: return text(a.name, b.name);
    case ByTownName: return text(a.town, b.town) ? text(a.town, b.town) : text(a.name, b.name);
    case ByBornDesc: return b.born != a.born ? b.born - a.born : b.id - a.id;
    case ByTownBornDesc: return text(a.town, b.town) ? text(a.town, b.town) : b.born - a.born;
    default: return a.id - b.id;
    }
}

std::vector<Row> expectedOrder(std::vector<Row> rows, int key)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const int c = keyCompare(a, b, key);
        if (c)
            return c < 0;
        return key == ByBornDesc ? a.rowid > b.rowid : a.rowid < b.rowid;
    });
    return rows;
}

class TableBasics : public ::testing::Test {
protected:
    TempProgramFolder folder;
    TableDef def = peopleDef();
    Table table{def};

    void SetUp() override { createAndOpen(table); }
};

TEST_F(TableBasics, EveryOrderReadsLikeASortForwardBackwardAndFromAValue)
{
    // Many duplicates and mixed case, so ties and case folding both matter.
    const QStringList names = {"anna", "Bob", "bob", "Carl", "ann", "ANNA", "dora", "Eve", "eve", "zed"};
    const QStringList towns = {"York", "york", "Leeds", "LEEDS", "Hull"};
    std::vector<Row> rows;
    QRandomGenerator rng(42);
    for (int i = 1; i <= 300; ++i) {
        const QString name = names[rng.bounded(int(names.size()))];
        const QString town = towns[rng.bounded(int(towns.size()))];
        const int born = 40000 + rng.bounded(20);
        ASSERT_EQ(addPerson(table, i, name, town, born), Ok);
        rows.push_back({table.position(), i, name, town, born});
    }
    for (int key : {ByID, ByName, ByTownName, ByBornDesc, ByTownBornDesc}) {
        SCOPED_TRACE(def.keys[key].name.toStdString());
        const auto expected = expectedOrder(rows, key);
        std::vector<qint64> forward, backward;
        ASSERT_EQ(table.setOrder(key), Ok);
        while (table.next() == Ok)
            forward.push_back(table.position());
        EXPECT_EQ(table.error(), NoRecord);
        ASSERT_EQ(table.setOrder(key), Ok);
        while (table.previous() == Ok)
            backward.push_back(table.position());
        std::reverse(backward.begin(), backward.end());
        std::vector<qint64> want;
        for (const Row& r : expected)
            want.push_back(r.rowid);
        EXPECT_EQ(forward, want);
        EXPECT_EQ(backward, want);

        // From a value in the middle: next() starts at the first record at or after it,
        // previous() at the last record at or before it.
        const Row& middle = expected[expected.size() / 2];
        table.rec().clear();
        table.rec().setNum(ID, middle.id);
        table.rec().setText(Name, middle.name.toUpper());
        table.rec().setText(Town, middle.town.toLower());
        table.rec().setNum(Born, middle.born);
        ASSERT_EQ(table.setOrderFrom(key), Ok);
        ASSERT_EQ(table.next(), Ok);
        const auto firstAtOrAfter = std::find_if(expected.begin(), expected.end(), [&](const Row& r) {
            return keyCompare(r, middle, key) >= 0;
        });
        EXPECT_EQ(table.position(), firstAtOrAfter->rowid);
        // Reading on continues in order from there.
        size_t at = size_t(firstAtOrAfter - expected.begin());
        for (int n = 0; n < 30 && table.next() == Ok; ++n)
            EXPECT_EQ(table.position(), expected[++at].rowid);
        // Backwards from the same record gives the records before it.
        ASSERT_EQ(table.restore(firstAtOrAfter->rowid), Ok);
        at = size_t(firstAtOrAfter - expected.begin());
        for (int n = 0; n < 30 && at > 0; ++n) {
            ASSERT_EQ(table.previous(), Ok);
            EXPECT_EQ(table.position(), expected[--at].rowid);
        }
    }
}

// A quick scan, or a read of a few fields, reads ahead in batches of hundreds or thousands of
// records: thousands are read here, in both directions, whole and in a range, so that the
// reading crosses from batch to batch.
TEST_F(TableBasics, LargeBatchesReadLikeASort)
{
    const QStringList towns = {"York", "leeds", "Hull", "york"};
    std::vector<Row> rows;
    QRandomGenerator rng(7);
    ASSERT_EQ(table.stream(), Ok);
    for (int i = 1; i <= 9000; ++i) {
        const QString name = QStringLiteral("N%1").arg(rng.bounded(50));
        const QString town = towns[rng.bounded(int(towns.size()))];
        const int born = 40000 + rng.bounded(30);
        ASSERT_EQ(addPerson(table, i, name, town, born), Ok);
        rows.push_back({table.position(), i, name, town, born});
    }
    ASSERT_EQ(table.flush(), Ok);
    struct Case {
        int key;
        bool inRange;
        bool quickScan;
        bool inPart;
    };
    for (const Case c : {Case{ByTownName, false, true, false}, Case{ByBornDesc, false, true, false},
                         Case{ByTownName, true, true, false}, Case{ByBornDesc, false, false, true},
                         Case{ByTownName, true, false, true}}) {
        SCOPED_TRACE(def.keys[c.key].name.toStdString() + (c.inRange ? " in York" : "")
                     + (c.quickScan ? " quick scan" : "") + (c.inPart ? " in part" : ""));
        ASSERT_EQ(table.send(c.quickScan ? QStringLiteral("QUICKSCAN=on") : QStringLiteral("QUICKSCAN=off")), Ok);
        ASSERT_EQ(table.setFields(c.inPart ? std::vector<int>{Name} : std::vector<int>{}), Ok);
        std::vector<qint64> want;
        for (const Row& r : expectedOrder(rows, c.key)) {
            if (!c.inRange || r.town.compare("york", Qt::CaseInsensitive) == 0)
                want.push_back(r.rowid);
        }
        std::vector<qint64> forward, backward;
        for (const bool ahead : {true, false}) {
            table.rec().clear();
            table.rec().setText(Town, "YORK");
            ASSERT_EQ(table.setOrder(c.key), Ok);
            if (c.inRange) {
                ASSERT_EQ(table.setRange(1), Ok);
            }
            std::vector<qint64>& into = ahead ? forward : backward;
            while ((ahead ? table.next() : table.previous()) == Ok)
                into.push_back(table.position());
            EXPECT_EQ(table.error(), NoRecord);
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, want);
        EXPECT_EQ(backward, want);
    }
    ASSERT_EQ(table.setFields({}), Ok);
}

TEST_F(TableBasics, ARangeHoldsTheLeadingComponentsToTheBuffersValues)
{
    const QStringList towns = {"York", "york", "Leeds", "Hull", "YORK ", "Yorkshire"};
    std::vector<Row> rows;
    for (int i = 1; i <= 60; ++i) {
        const QString town = towns[i % towns.size()];
        const QString name = QStringLiteral("N%1").arg((i * 7) % 13);
        ASSERT_EQ(addPerson(table, i, name, town, 40000 + i % 5), Ok);
        rows.push_back({table.position(), i, name, town.trimmed(), 40000 + i % 5});  // stored without trailing blanks
    }
    for (int key : {ByTownName, ByTownBornDesc}) {
        SCOPED_TRACE(def.keys[key].name.toStdString());
        std::vector<qint64> york;
        for (const Row& r : expectedOrder(rows, key)) {
            if (r.town.trimmed().compare("york", Qt::CaseInsensitive) == 0)
                york.push_back(r.rowid);
        }
        // The whole range forwards and backwards.
        table.rec().clear();
        table.rec().setText(Town, "yOrK");
        ASSERT_EQ(table.setOrder(key), Ok);
        ASSERT_EQ(table.setRange(1), Ok);
        std::vector<qint64> forward, backward;
        while (table.next() == Ok)
            forward.push_back(table.position());
        EXPECT_EQ(table.error(), NoRecord);
        ASSERT_EQ(table.setOrder(key), Ok);
        table.rec().setText(Town, "YORK");
        ASSERT_EQ(table.setRange(1), Ok);
        while (table.previous() == Ok)
            backward.push_back(table.position());
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, york);
        EXPECT_EQ(backward, york);

        // From a value inside the range, to its end.
        table.rec().clear();
        table.rec().setText(Town, "york");
        table.rec().setText(Name, "N5");
        table.rec().setNum(Born, 40002);
        ASSERT_EQ(table.setOrderFrom(key), Ok);
        ASSERT_EQ(table.setRange(1), Ok);
        ASSERT_EQ(table.next(), Ok);
        const auto at = std::find(york.begin(), york.end(), table.position());
        ASSERT_NE(at, york.end());
        int rest = 0;
        while (table.next() == Ok)
            ++rest;
        EXPECT_EQ(rest, york.end() - at - 1);
    }
}

TEST_F(TableBasics, CaseIsFoldedForAsciiLettersOnlyAndTextSortsByItsBytes)
{
    // Both backends must agree: punctuation between the upper- and lower-case letters, letters
    // beyond ASCII compared as they are.
    const QStringList names = {"zebra", "_under", "Émile", "apple", "[x", "émile", "Apple", "~tilde", "Zebra", "éclair"};
    std::vector<Row> rows;
    for (int i = 0; i < int(names.size()); ++i) {
        ASSERT_EQ(addPerson(table, i + 1, names[i], "", 0), Ok);
        rows.push_back({table.position(), i + 1, names[i], "", 0});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        auto folded = [](const QString& s) {
            QByteArray bytes = s.toUtf8();
            for (char& c : bytes)
                c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
            return bytes;
        };
        return folded(a.name) < folded(b.name);
    });
    ASSERT_EQ(table.setOrder(ByName), Ok);
    QStringList read;
    while (table.next() == Ok)
        read << table.rec().text(Name);
    QStringList expected;
    for (const Row& r : rows)
        expected << r.name;
    EXPECT_EQ(read, expected);

    table.rec().clear();
    table.rec().setText(Name, "APPLE");
    EXPECT_EQ(table.fetch(ByName), Ok);
    EXPECT_EQ(table.rec().num(ID), 4);  // the first added of the equal names
    table.rec().setText(Name, "ÉCLAIR");
    EXPECT_EQ(table.fetch(ByName), NotFound);
}

TEST_F(TableBasics, TwoHandlesOnOneThreadHoldAgainstEachOtherAsStationsDo)
{
    ASSERT_EQ(addPerson(table, 1, "Ann", "York", 1), Ok);
    Table other(def);
    ASSERT_EQ(other.open(), Ok);
    other.rec().setNum(ID, 1);
    ASSERT_EQ(other.fetch(ByID), Ok);
    ASSERT_EQ(table.hold(), Ok);
    EXPECT_EQ(other.hold(), RecordHeld);
    other.rec().setText(Name, "blocked");
    EXPECT_EQ(other.put(), RecordHeld);
    EXPECT_EQ(other.erase(), RecordHeld);
    table.rec().setText(Name, "by the holder");
    ASSERT_EQ(table.put(), Ok);
    table.release();
    ASSERT_EQ(other.reget(), Ok);
    EXPECT_EQ(other.hold(), Ok);
    other.rec().setText(Name, "after the release");
    EXPECT_EQ(other.put(), Ok);
    other.release();
}

TEST_F(TableBasics, ReadingInPartFillsTheChosenFieldsAndTheOrdersAndCannotBePutBack)
{
    for (int i = 1; i <= 40; ++i)
        ASSERT_EQ(addPerson(table, i, QStringLiteral("N%1").arg(i % 7), i % 2 ? "York" : "Hull", 40000 + i, 1.5, "memo"), Ok);
    ASSERT_EQ(table.setFields({Born}), Ok);
    ASSERT_EQ(table.setOrder(ByTownName), Ok);
    int read = 0;
    QString lastKey;
    while (table.next() == Ok) {
        ++read;
        const Record& r = table.rec();
        EXPECT_NE(r.num(Born), 0);                 // chosen
        EXPECT_FALSE(r.text(Town).isEmpty());      // the order's
        EXPECT_FALSE(r.text(Name).isEmpty());
        EXPECT_EQ(r.num(ID), 0);                   // left out
        EXPECT_TRUE(r.text(Note).isEmpty());
        const QString key = r.text(Town).toUpper() + '|' + r.text(Name).toUpper();
        EXPECT_LE(lastKey, key);
        lastKey = key;
    }
    EXPECT_EQ(read, 40);
    ASSERT_EQ(table.previous(), Ok);
    table.rec().setText(Name, "changed");
    EXPECT_EQ(table.put(), StoreFailure);  // would blank what was not read
    ASSERT_EQ(table.reget(), Ok);
    EXPECT_EQ(table.rec().text(Note), "memo");
    table.rec().setText(Name, "changed");
    EXPECT_EQ(table.put(), Ok);
    ASSERT_EQ(table.setFields({}), Ok);
    ASSERT_EQ(table.setOrder(ByID), Ok);
    ASSERT_EQ(table.next(), Ok);
    EXPECT_EQ(table.rec().text(Note), "memo");
    EXPECT_DOUBLE_EQ(table.rec().decimal(Score), 1.5);
}

// A handle's buffers are filled again from read to read: whole records read earlier, or values
// the caller left in the record, must not show through a read in part, and a text taken from an
// earlier row keeps its value while later rows are read.
TEST_F(TableBasics, ReadingInPartShowsNothingLeftFromEarlierReads)
{
    for (int i = 1; i <= 30; ++i)
        ASSERT_EQ(addPerson(table, i, QStringLiteral("Name %1").arg(i), "York", 40000 + i, 2.5, "memo"), Ok);
    ASSERT_EQ(table.setOrder(ByID), Ok);
    while (table.next() == Ok) {}
    EXPECT_EQ(table.error(), NoRecord);
    ASSERT_EQ(table.setFields({Name}), Ok);
    std::vector<std::pair<int, QByteArray>> kept;
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "forwards" : "backwards");
        ASSERT_EQ(table.setOrder(ByID), Ok);
        int id = ahead ? 1 : 30;
        for (;;) {
            table.rec().setText(Note, "left by the caller");
            table.rec().setNum(Born, 1);
            if ((ahead ? table.next() : table.previous()) != Ok)
                break;
            const Record& r = table.rec();
            EXPECT_EQ(r.num(ID), id);
            EXPECT_EQ(r.text(Name), QStringLiteral("Name %1").arg(id));
            EXPECT_EQ(r.num(Born), 0);
            EXPECT_EQ(r.num(Score), 0);
            EXPECT_TRUE(r.text(Note).isEmpty());
            EXPECT_TRUE(r.text(Town).isEmpty());
            kept.emplace_back(id, r.utf8(Name));
            id += ahead ? 1 : -1;
        }
        EXPECT_EQ(table.error(), NoRecord);
        EXPECT_EQ(id, ahead ? 31 : 0);
    }
    for (const auto& [id, name] : kept)
        EXPECT_EQ(name, QStringLiteral("Name %1").arg(id).toUtf8());
    ASSERT_EQ(table.setFields({}), Ok);
}

// A list highlighting a row of the page it has just read takes the row back (recall) rather
// than asking for it again. The row must come back whole even when the page was read in part,
// reading must go on from it, and a put must still see a change made after the page was read:
// by another handle (refused, or the row was read afresh and carries the change) or by this
// one (its own version, so the next put goes through).
TEST_F(TableBasics, RecallGivesTheRowWholeAndAPutStillSeesChangesSinceItWasRead)
{
    for (int i = 1; i <= 40; ++i)
        ASSERT_EQ(addPerson(table, i, QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')), i % 2 ? "York" : "Hull",
                            40000 + i, 1.5, "memo"),
                  Ok);
    Table other(def);
    ASSERT_EQ(other.open(), Ok);
    auto readPage = [&](std::vector<int> fields) {
        std::vector<qint64> page;
        EXPECT_EQ(table.setFields(fields), Ok);
        table.rec().clear();
        table.rec().setText(Town, "york");
        EXPECT_EQ(table.setOrder(ByTownName), Ok);
        EXPECT_EQ(table.setRange(1), Ok);
        for (int n = 0; n < 10 && table.next() == Ok; ++n)
            page.push_back(table.position());
        EXPECT_EQ(page.size(), 10u);
        return page;
    };
    for (const bool inPart : {false, true}) {
        SCOPED_TRACE(inPart ? "page read in part" : "page read whole");
        std::vector<qint64> page = readPage(inPart ? std::vector<int>{Born} : std::vector<int>{});
        ASSERT_EQ(page.size(), 10u);
        ASSERT_EQ(table.recall(page[0]), Ok);
        EXPECT_EQ(table.position(), page[0]);
        EXPECT_EQ(table.rec().num(ID), 1);
        EXPECT_TRUE(table.rec().text(Name).startsWith("N01"));
        EXPECT_EQ(table.rec().text(Note), "memo");
        EXPECT_DOUBLE_EQ(table.rec().decimal(Score), 1.5);
        ASSERT_EQ(table.next(), Ok);
        EXPECT_EQ(table.position(), page[1]);
        ASSERT_EQ(table.previous(), Ok);
        EXPECT_EQ(table.position(), page[0]);
        ASSERT_EQ(table.recall(page[0]), Ok);
        table.rec().setText(Name, QStringLiteral("N01 put %1").arg(inPart));
        EXPECT_EQ(table.put(), Ok);  // whole, so it can be put back

        // Changed by another handle after the page was read.
        page = readPage(inPart ? std::vector<int>{Born} : std::vector<int>{});
        ASSERT_EQ(other.restore(page[2]), Ok);
        const QString changed = QStringLiteral("by the other %1").arg(inPart);
        const QString before = other.rec().text(Note);
        other.rec().setText(Note, changed);
        ASSERT_EQ(other.put(), Ok);
        ASSERT_EQ(table.recall(page[2]), Ok);
        const bool fresh = table.rec().text(Note) == changed;
        if (!fresh) {
            EXPECT_EQ(table.rec().text(Note), before);
        }
        table.rec().setText(Name, "second try");
        EXPECT_EQ(table.put(), fresh ? Ok : RecordChanged);
        ASSERT_EQ(table.reget(), Ok);
        EXPECT_EQ(table.rec().text(Note), changed);  // never lost

        // Changed through this handle: rows recalled afterwards carry the versions a put needs.
        page = readPage(inPart ? std::vector<int>{Born} : std::vector<int>{});
        ASSERT_EQ(table.recall(page[3]), Ok);
        table.rec().setText(Note, "first");
        ASSERT_EQ(table.put(), Ok);
        for (const qint64 at : {page[3], page[4]}) {
            ASSERT_EQ(table.recall(at), Ok);
            table.rec().setDecimal(Score, 2.25);
            EXPECT_EQ(table.put(), Ok);
        }
        ASSERT_EQ(table.recall(page[3]), Ok);
        EXPECT_EQ(table.rec().text(Note), "first");
        EXPECT_DOUBLE_EQ(table.rec().decimal(Score), 2.25);
    }
    // A row the page never held, and one that has gone, as restore() would.
    ASSERT_EQ(table.setFields({}), Ok);
    const std::vector<qint64> page = readPage({});
    ASSERT_EQ(other.restore(page[5]), Ok);
    ASSERT_EQ(other.erase(), Ok);
    table.rec().clear();
    table.rec().setNum(ID, 2);
    ASSERT_EQ(table.fetch(ByID), Ok);
    const qint64 hull = table.position();
    readPage({});
    ASSERT_EQ(table.recall(hull), Ok);
    EXPECT_EQ(table.rec().text(Town), "Hull");
    if (table.recall(page[5]) == Ok) {  // the page's copy: it cannot be put back
        table.rec().setText(Name, "gone");
        EXPECT_EQ(table.put(), RecordChanged);
    } else {
        EXPECT_EQ(table.error(), NoRecord);
    }
}

TEST_F(TableBasics, UniqueKeysRefuseDuplicatesAndNameTheKey)
{
    ASSERT_EQ(addPerson(table, 1, "Ann", "York", 1), Ok);
    ASSERT_EQ(addPerson(table, 1, "Other", "Hull", 2), DuplicateKey);
    EXPECT_EQ(table.errorKey(), ByID);
    EXPECT_TRUE(table.errorText().contains("PEO:ByID"));
    EXPECT_EQ(table.records(), 1);
    // A put that would collide is refused as well and changes nothing.
    ASSERT_EQ(addPerson(table, 2, "Bea", "York", 1), Ok);
    table.rec().setNum(ID, 1);
    EXPECT_EQ(table.put(), DuplicateKey);
    table.rec().setNum(ID, 2);
    ASSERT_EQ(table.fetch(ByID), Ok);
    EXPECT_EQ(table.rec().text(Name), "Bea");
}

TEST_F(TableBasics, ADuplicateInAStreamIsRefusedAloneAndTheStreamGoesOn)
{
    ASSERT_EQ(table.stream(), Ok);
    ASSERT_EQ(addPerson(table, 1, "Ann", "York", 1), Ok);
    const qint64 first = table.position();
    ASSERT_EQ(addPerson(table, 1, "Other", "Hull", 2), DuplicateKey);
    EXPECT_EQ(table.errorKey(), ByID);
    ASSERT_EQ(addPerson(table, 2, "Bea", "Leeds", 3), Ok);
    EXPECT_NE(table.position(), first);
    // Reads inside the stream see its adds.
    EXPECT_EQ(table.records(), 2);
    table.rec().setNum(ID, 2);
    ASSERT_EQ(table.fetch(ByID), Ok);
    EXPECT_EQ(table.rec().text(Name), "Bea");
    ASSERT_EQ(table.flush(), Ok);
    QStringList names;
    ASSERT_EQ(table.setOrder(ByID), Ok);
    while (table.next() == Ok)
        names << table.rec().text(Name);
    EXPECT_EQ(names, QStringList({"Ann", "Bea"}));
}

TEST_F(TableBasics, FieldsRoundTripTrimmedAndCutToWidth)
{
    const QString longNote = QString(9000, QLatin1Char('n')) + "  ";
    ASSERT_EQ(addPerson(table, 7, "  Ann with a far too long name  ", "York  ", 77000, 12.34, longNote), Ok);
    table.rec().clear();
    table.rec().setNum(ID, 7);
    ASSERT_EQ(table.fetch(ByID), Ok);
    EXPECT_EQ(table.rec().text(Name), "  Ann with a far too");  // 20 characters, no trailing blank
    EXPECT_EQ(table.rec().text(Town), "York");
    EXPECT_EQ(table.rec().num(Born), 77000);
    EXPECT_DOUBLE_EQ(table.rec().decimal(Score), 12.34);
    EXPECT_EQ(table.rec().text(Note), QString(9000, QLatin1Char('n')));
    // Fetch ignores case and trailing blanks of text keys.
    table.rec().clear();
    table.rec().setText(Name, "  ANN WITH A FAR TOO ");
    ASSERT_EQ(table.setOrderFrom(ByName), Ok);
    ASSERT_EQ(table.next(), Ok);
    EXPECT_EQ(table.rec().num(ID), 7);
    table.rec().setNum(ID, 8);
    EXPECT_EQ(table.fetch(ByID), NotFound);
}

TEST_F(TableBasics, PutEraseAndPositionsFollowTheCurrentRecord)
{
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(addPerson(table, i, QStringLiteral("P%1").arg(i), "York", i), Ok);
    ASSERT_EQ(table.setOrder(ByID), Ok);
    ASSERT_EQ(table.next(), Ok);
    ASSERT_EQ(table.next(), Ok);
    const qint64 second = table.position();
    // Changing the key of the current record does not lose the place in the sequence.
    table.rec().setNum(ID, 50);
    ASSERT_EQ(table.put(), Ok);
    ASSERT_EQ(table.next(), Ok);
    EXPECT_EQ(table.rec().num(ID), 3);
    ASSERT_EQ(table.erase(), Ok);
    ASSERT_EQ(table.next(), Ok);
    EXPECT_EQ(table.rec().num(ID), 4);
    EXPECT_EQ(table.records(), 4);
    ASSERT_EQ(table.restore(second), Ok);
    EXPECT_EQ(table.rec().num(ID), 50);
    table.rec().setText(Name, "changed in buffer");
    ASSERT_EQ(table.reget(), Ok);
    EXPECT_EQ(table.rec().text(Name), "P2");
    ASSERT_EQ(table.emptyTable(), Ok);
    EXPECT_EQ(table.records(), 0);
    EXPECT_EQ(table.restore(second), NoRecord);
}

TEST_F(TableBasics, OpenModesAndWrongUsesGiveCodes)
{
    EXPECT_EQ(table.open(), AlreadyOpen);
    Table second(def);
    EXPECT_EQ(second.open(OpenExclusive), AccessDenied);  // another handle has it open
    table.close();
    ASSERT_EQ(second.open(OpenExclusive), Ok);
    EXPECT_EQ(table.open(), AccessDenied);
    second.close();

    Table readOnly(def);
    ASSERT_EQ(readOnly.open(AccessRead | ShareDenyNone), Ok);
    EXPECT_EQ(addPerson(readOnly, 1, "A", "B", 1), AccessDenied);
    readOnly.close();
    EXPECT_EQ(readOnly.next(), NotOpen);

    Table missing(peopleDef("DATA\\Nothing.hdb\\!PEOPLE"));
    EXPECT_EQ(missing.open(), NoFile);
    Table noFolder(peopleDef("NOWHERE\\Nothing.hdb"));
    EXPECT_EQ(noFolder.open(), storeOnServer() ? NoFile : NoPath);  // a server has no folders
}

TEST(TableFiles, ContainerHoldsSeveralTablesAndLayoutChangesAreDetected)
{
    TempProgramFolder folder;
    const TableDef a = peopleDef("DATA\\Multi.hdb\\!FIRST");
    TableDef b = peopleDef("DATA\\multi.HDB\\!SECOND");  // same file, other spelling
    Table ta(a), tb(b);
    createAndOpen(ta);
    createAndOpen(tb);
    ASSERT_EQ(addPerson(ta, 1, "in first", "", 0), Ok);
    EXPECT_EQ(tb.records(), 0);
    // One data file beside the connection's station file (none at all on a server).
    QStringList files = QDir(folder.dataPath()).entryList(QDir::Files);
    files.removeIf([](const QString& name) { return StationFile::isStationFile(name); });
    EXPECT_EQ(files, storeOnServer() ? QStringList{} : QStringList{"Multi.hdb"});
    ta.close();
    tb.close();

    TableDef changed = a;
    changed.fields[Town].width = 30;
    Table tc(changed);
    EXPECT_EQ(tc.open(), BadLayout);
    EXPECT_EQ(tc.create(), AccessDenied);  // an existing table is never replaced by create
}

TEST(TableFiles, EncryptedWithTheOwnerPasswordAndRefusedWithAnother)
{
    TempProgramFolder folder;
    if (storeOnServer())
        GTEST_SKIP() << "the server keeps its tables in its own storage";
    {
        Table t(peopleDef());
        createAndOpen(t);
        ASSERT_EQ(addPerson(t, 1, "Plaintextname", "Secrettown", 5, 0, "memo words here"), Ok);
    }
    QFile file(folder.file("DATA/Test.hdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_GT(bytes.size(), 0);
    for (const char* plain : {"Plaintextname", "Secrettown", "memo words", "PEOPLE", "SQLite format"})
        EXPECT_FALSE(bytes.contains(plain)) << plain;

    Table wrong(peopleDef(QStringLiteral("DATA\\Test.hdb\\!PEOPLE"), QStringLiteral("guess")));
    EXPECT_EQ(wrong.open(), EngineError);
    EXPECT_TRUE(wrong.errorText().contains("owner password")) << wrong.errorText().toStdString();
    Table none(peopleDef(QStringLiteral("DATA\\Test.hdb\\!PEOPLE"), QString()));
    EXPECT_NE(none.open(), Ok);
    Table right(peopleDef());
    EXPECT_EQ(right.open(), Ok);
    EXPECT_EQ(right.records(), 1);
}

TEST(TableFiles, DamagedOrForeignFilesGiveErrorsNotCrashes)
{
    TempProgramFolder folder;
    if (storeOnServer())
        GTEST_SKIP() << "the server keeps its tables in its own storage";
    QFile junk(folder.file("DATA/Junk.hdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    Table t(peopleDef("DATA\\Junk.hdb\\!PEOPLE"));
    EXPECT_EQ(t.open(), EngineError);
    EXPECT_FALSE(t.errorText().isEmpty());

    // A real data file cut short in the middle.
    {
        Table good(peopleDef("DATA\\Cut.hdb\\!PEOPLE"));
        createAndOpen(good);
        ASSERT_EQ(good.stream(), Ok);
        for (int i = 1; i <= 2000; ++i)
            ASSERT_EQ(addPerson(good, i, "Name", "Town", i, 0, QString(200, 'm')), Ok);
        ASSERT_EQ(good.flush(), Ok);
    }
    QFile cut(folder.file("DATA/Cut.hdb"));
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    Table damaged(peopleDef("DATA\\Cut.hdb\\!PEOPLE"));
    if (damaged.open() == Ok) {
        ASSERT_EQ(damaged.setOrder(ByName), Ok);
        int code = Ok;
        while ((code = damaged.next()) == Ok) {
        }
        EXPECT_NE(code, Ok);
    }
}

TEST(TableFiles, TransactionsOverTwoFilesRollBackCompletely)
{
    TempProgramFolder folder;
    Table one(peopleDef("DATA\\One.hdb")), two(peopleDef("DATA\\Two.hdb"));
    createAndOpen(one);
    createAndOpen(two);
    ASSERT_EQ(addPerson(one, 1, "kept", "", 0), Ok);
    ASSERT_EQ(Table::begin({&one, &two}, 2), Ok);
    EXPECT_TRUE(Table::inTransaction());
    ASSERT_EQ(addPerson(one, 2, "gone", "", 0), Ok);
    ASSERT_EQ(addPerson(two, 1, "gone", "", 0), Ok);
    one.rec().setNum(ID, 1);
    ASSERT_EQ(one.fetch(ByID), Ok);
    ASSERT_EQ(one.erase(), Ok);
    ASSERT_EQ(Table::rollback(), Ok);
    EXPECT_EQ(one.records(), 1);
    EXPECT_EQ(two.records(), 0);
    one.rec().setNum(ID, 1);
    EXPECT_EQ(one.fetch(ByID), Ok);

    ASSERT_EQ(Table::begin({&one, &two}, 2), Ok);
    EXPECT_NE(Table::begin({&one}, 2), Ok);  // no nesting
    ASSERT_EQ(addPerson(two, 5, "committed", "", 0), Ok);
    ASSERT_EQ(Table::commit(), Ok);
    EXPECT_EQ(two.records(), 1);
}

TEST(MemoryTables, PrivateToTheThreadAndGoneWhenClosed)
{
    TempProgramFolder folder;
    TableDef def = peopleDef("WeekTest.tps", QString());
    def.kind = TableKind::Memory;
    Table a(def), b(def);
    ASSERT_EQ(a.open(), Ok);
    ASSERT_EQ(b.open(), Ok);
    ASSERT_EQ(addPerson(a, 2, "two", "", 0), Ok);
    ASSERT_EQ(addPerson(a, 1, "one", "", 0), Ok);
    EXPECT_EQ(b.records(), 2);  // same thread, same table
    ASSERT_EQ(b.setOrder(ByID), Ok);
    ASSERT_EQ(b.next(), Ok);
    EXPECT_EQ(b.rec().text(Name), "one");

    qint64 seenElsewhere = -1;
    std::thread other([&] {
        Table c(def);
        if (c.open() == Ok)
            seenElsewhere = c.records();
    });
    other.join();
    EXPECT_EQ(seenElsewhere, 0);
    a.close();
    b.close();
    Table again(def);
    ASSERT_EQ(again.open(), Ok);
    EXPECT_EQ(again.records(), 0);
    EXPECT_TRUE(QDir(folder.dataPath()).entryList(QDir::Files).isEmpty());
}

}  // namespace
