// Views: the range's filter text, reading within range and filter in both directions
// against the same table read plainly in key order, message 43, restarts.
#include "DataFixture.h"
#include "data/View.h"

#include <QRandomGenerator>
#include <algorithm>
#include <functional>

using namespace hal;
using namespace hal::data;
using namespace hal::store;
using namespace hal::test;

namespace {

// Fixture that opens the items table through its file manager for each test. fill writes rows to
// it, and expected reads the same file again with a plain Table, so every view result is checked
// against a read that bypasses View entirely.
class ViewTest : public DataTest {
protected:
    // A single definition serves both the file manager and the separate Table built in expected,
    // so both read the same rows.
    TableDef def = itemsDef();
    FILEMANAGER* items = nullptr;

    void SetUp() override
    {
        DataTest::SetUp();
        items = &manager(def);
        // Any level other than Benign stops the test here, before a view is built on a file that
        // did not open.
        ASSERT_EQ(items->open(), Level::Benign);
    }

    // Writes n rows with IDs 1 to n. The fixed seed 99 gives every run the same towns, names, days
    // and flags, and the non-empty checks in later tests depend on that. The lists mix letter
    // cases ("York" and "york", "Bob" and "bob"), so case-insensitive keys and exact-case keys
    // select different rows.
    void fill(int n)
    {
        const QStringList towns = {"York", "york", "Leeds", "LEEDS", "Hull"};
        const QStringList names = {"anna", "Bob", "bob", "Carl", "ann", "ANNA", "dora", "Eve", "D", "b"};
        QRandomGenerator rng(99);
        Table& t = items->table();
        // Rows are added in stream mode, and flush ends it after the loop; each step must return
        // Ok.
        ASSERT_EQ(t.stream(), Ok);
        for (int i = 1; i <= n; ++i) {
            // Fields are: ID i, "C" followed by i, a random name and town, a day from 0 to 12
            // (bounded(13) never returns 13), a 0, and a flag of 0 or 1.
            setItem(t.rec(), i, QStringLiteral("C%1").arg(i), names[rng.bounded(int(names.size()))],
                    towns[rng.bounded(int(towns.size()))], int(rng.bounded(13)), 0, int(rng.bounded(2)));
            ASSERT_EQ(t.add(), Ok);
        }
        ASSERT_EQ(t.flush(), Ok);
    }

    // The ids read by the view, forward or backward.
    static std::vector<int> readAll(View& v, bool forward)
    {
        std::vector<int> ids;
        // Resetting first makes each call start at the start of the range (or its end when reading
        // backward), whatever earlier reads left behind; the loop stops at the first result that
        // is not Ok.
        v.reset();
        while ((forward ? v.next() : v.previous()) == Ok)
            ids.push_back(int(v.file().rec().num(ITM::ID)));
        return ids;
    }

    // The ids of the table read plainly in key order that pass `keep`.
    std::vector<int> expected(int key, const std::function<bool(const Record&)>& keep)
    {
        // A separate Table with no range or filter, so the expected list comes only from the key
        // order and the keep predicate. Key -1 is used by the "physical order" case.
        Table t(def);
        EXPECT_EQ(t.open(), Ok);
        EXPECT_EQ(t.setOrder(key), Ok);
        std::vector<int> ids;
        while (t.next() == Ok) {
            if (keep(t.rec()))
                ids.push_back(int(t.rec().num(ITM::ID)));
        }
        return ids;
    }
};

// Upper-cases a text field so the keep lambdas compare the same way as the UPPER(...) text that
// ranges on case-insensitive keys produce.
QString up(const Record& r, int field) { return r.text(field).toUpper(); }

TEST_F(ViewTest, ARangeBecomesTheLeadingFilterText)
{
    // Each case gives a key, fixed range values, optional between limits, a user filter and the
    // exact filter text expected. Case-insensitive components are wrapped in UPPER on both sides,
    // an apostrophe in a literal is doubled ('O''Neil'), numbers stay unquoted, variables pass
    // through by name, and the user filter follows the range in parentheses.
    const struct {
        int key;
        std::vector<RangeValue> fixed;
        bool between;
        RangeValue low, high;
        const char* filter;
        const char* text;
    } cases[] = {
        {ITM::ByTownName, {RangeValue::literal("York")}, false, {}, {}, "",
         "UPPER(ITM:Town) = UPPER('York')"},
        {ITM::ByTownName, {RangeValue::variable("LOC:Town")}, true, RangeValue::literal("A"), RangeValue::literal("M"), "",
         "UPPER(ITM:Town) = UPPER(LOC:Town) AND UPPER(ITM:Name) >= UPPER('A') AND (UPPER(ITM:Name) <= UPPER('M'))"},
        {ITM::ByNameExact, {RangeValue::literal("O'Neil")}, false, {}, {}, "", "ITM:Name = 'O''Neil'"},
        {ITM::ByDayDesc, {}, true, RangeValue::literal("10"), RangeValue::variable("GLO:Date"), "",
         "ITM:Day >= 10 AND (ITM:Day <= GLO:Date)"},
        {ITM::ByTownDay, {RangeValue::literal("Hull"), RangeValue::variable("GLO:Date")}, false, {}, {}, "ITM:Flag = 1",
         "UPPER(ITM:Town) = UPPER('Hull') AND ITM:Day = GLO:Date AND (ITM:Flag = 1)"},
        {ITM::ByID, {}, false, {}, {}, "ITM:Flag = 1", "ITM:Flag = 1"},
    };
    // A new View for each case, so no order, range or filter carries over from the case before.
    for (const auto& c : cases) {
        View v(*items);
        v.setOrder(c.key);
        if (c.between)
            v.setRange(c.fixed, c.low, c.high);
        else
            v.setRange(c.fixed);
        v.setFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(v.filterText(), QString::fromLatin1(c.text));
    }
}

TEST_F(ViewTest, ReadsExactlyWhatRangeAndFilterAllowInBothDirections)
{
    // 400 rows are enough for every case except the deliberately empty one to match something,
    // which the final check in the loop requires.
    fill(400);
    // The keep lambdas hard-code these bound values. LOC:Town is "Leeds" and not "All", so the
    // "pins the town" filter reduces to an exact-case Leeds match. LOC:Any is "All", so the "pins
    // nothing" filter lets every row through.
    QString town = QStringLiteral("Leeds");
    QString any = QStringLiteral("All");
    int flagWanted = 1;
    const struct Case {
        const char* name;
        int key;
        std::vector<RangeValue> fixed;
        bool between;
        RangeValue low, high;
        QString filter;
        std::function<bool(const Record&)> keep;
    } cases[] = {
        {"town, any case", ITM::ByTownName, {RangeValue::literal("york")}, false, {}, {}, {},
         [](const Record& r) { return up(r, ITM::Town) == "YORK"; }},
        {"town from a variable, names between", ITM::ByTownName, {RangeValue::variable("LOC:Town")}, true,
         RangeValue::literal("b"), RangeValue::literal("d"), {},
         [](const Record& r) { return up(r, ITM::Town) == "LEEDS" && up(r, ITM::Name) >= "B" && up(r, ITM::Name) <= "D"; }},
        {"days between on a descending key", ITM::ByDayDesc, {}, true, RangeValue::literal("5"),
         RangeValue::literal("9"), {}, [](const Record& r) { return r.num(ITM::Day) >= 5 && r.num(ITM::Day) <= 9; }},
        {"town fixed, descending days between, filter", ITM::ByTownDay, {RangeValue::literal("HULL")}, true,
         RangeValue::literal("3"), RangeValue::literal("6"), "ITM:Flag = LOC:Flag",
         [](const Record& r) {
             return up(r, ITM::Town) == "HULL" && r.num(ITM::Day) >= 3 && r.num(ITM::Day) <= 6 && r.num(ITM::Flag) == 1;
         }},
        {"exact-case key", ITM::ByNameExact, {RangeValue::literal("bob")}, false, {}, {}, {},
         [](const Record& r) { return r.text(ITM::Name) == "bob"; }},
        {"physical order, filter only", -1, {}, false, {}, {}, "ITM:Day > 5 AND UPPER(ITM:Town) = 'YORK'",
         [](const Record& r) { return r.num(ITM::Day) > 5 && up(r, ITM::Town) == "YORK"; }},
        {"a filter that pins the town", ITM::ByTownName, {}, false, {}, {},
         "(ITM:Town = LOC:Town OR LOC:Town = 'All') AND ITM:Flag = 1",
         [](const Record& r) { return r.text(ITM::Town) == "Leeds" && r.num(ITM::Flag) == 1; }},
        {"a filter that pins nothing", ITM::ByTownName, {}, false, {}, {}, "ITM:Town = 'Hull' OR LOC:Any = 'All'",
         [](const Record&) { return true; }},
        {"a range and a filter that pins the next component", ITM::ByTownDay, {RangeValue::literal("HULL")}, false, {},
         {}, "4 = ITM:Day", [](const Record& r) { return up(r, ITM::Town) == "HULL" && r.num(ITM::Day) == 4; }},
        {"a range with nothing in it", ITM::ByTownName, {RangeValue::literal("Nowhere")}, false, {}, {}, {},
         [](const Record&) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(*items);
        // Variables are bound by address, so the view sees the values of town, flagWanted and any
        // at the time it evaluates them.
        v.variables().bind("LOC:Town", &town);
        v.variables().bind("LOC:Flag", &flagWanted);
        v.variables().bind("LOC:Any", &any);
        v.setOrder(c.key);
        // Cases with neither between limits nor fixed values get no range at all, so the
        // filter-only cases read the whole key.
        if (c.between)
            v.setRange(c.fixed, c.low, c.high);
        else if (!c.fixed.empty())
            v.setRange(c.fixed);
        v.setFilter(c.filter);
        ASSERT_EQ(v.open(), Level::Benign);
        // Built with the same key as the view, so the two lists are in the same order and can be
        // compared element by element.
        const std::vector<int> want = expected(c.key, c.keep);
        EXPECT_EQ(readAll(v, true), want);
        // Reading backward must give exactly the forward list reversed, with no record lost or
        // added at either end.
        std::vector<int> backward = want;
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(readAll(v, false), backward);
        // Guards against an empty comparison: only the case named as empty may expect nothing, and
        // every other case must select at least one record.
        if (c.name == std::string("a range with nothing in it"))
            EXPECT_TRUE(want.empty());
        else
            EXPECT_FALSE(want.empty());
    }
}

TEST_F(ViewTest, LimitsFromVariablesAreReadAgainOnReset)
{
    fill(120);
    int day = 3;
    // The view is opened once. Each readAll resets it, and the test requires that the reset reads
    // LOC:Day again so the single fixed value of the descending day key follows the variable.
    View v(*items);
    v.variables().bind("LOC:Day", &day);
    v.setOrder(ITM::ByDayDesc);
    v.setRange({RangeValue::variable("LOC:Day")});
    ASSERT_EQ(v.open(), Level::Benign);
    // Days 3, 7 and 12 all lie in the 0 to 12 range that fill produces, and the test requires each
    // of them to select some rows.
    for (int d : {3, 7, 12}) {
        day = d;
        const auto got = readAll(v, true);
        EXPECT_EQ(got, expected(ITM::ByDayDesc, [&](const Record& r) { return r.num(ITM::Day) == d; }));
        EXPECT_FALSE(got.empty());
    }
}

TEST_F(ViewTest, StartingFromTheBufferStaysWithinTheRange)
{
    fill(200);
    View v(*items);
    v.setOrder(ITM::ByDayDesc);
    // No fixed values, only between limits 4 and 8 on the day key itself.
    v.setRange({}, RangeValue::literal("4"), RangeValue::literal("8"));
    ASSERT_EQ(v.open(), Level::Benign);
    const std::vector<int> all = readAll(v, true);
    ASSERT_GT(all.size(), 10u);
    // From a record in the middle: that record and what follows.
    const int middle = all[all.size() / 2];
    // Fetching by ID loads the middle record into the file's buffer. resetFromBuffer then takes
    // its key values as the starting position.
    items->rec().setNum(ITM::ID, middle);
    ASSERT_EQ(items->fetch(ITM::ByID), Level::Benign);
    v.resetFromBuffer();
    std::vector<int> rest;
    while (v.next() == Ok)
        rest.push_back(int(items->rec().num(ITM::ID)));
    // The start record itself is included. For example, with 40 records the expected list runs
    // from index 20 to the end.
    EXPECT_EQ(rest, std::vector<int>(all.begin() + qsizetype(all.size() / 2), all.end()));
    // From before the range (a later day comes first in this descending key): the whole range.
    items->rec().setNum(ITM::Day, 12);
    items->rec().setNum(ITM::ID, 0);
    v.resetFromBuffer();
    std::vector<int> whole;
    while (v.next() == Ok)
        whole.push_back(int(items->rec().num(ITM::ID)));
    EXPECT_EQ(whole, all);
    // From past its end, backwards: the whole range backwards.
    items->rec().setNum(ITM::Day, 1);
    v.resetFromBuffer();
    std::vector<int> back;
    while (v.previous() == Ok)
        back.push_back(int(items->rec().num(ITM::ID)));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, all);
}

TEST_F(ViewTest, AViewThatCannotOpenReportsAndReadsWithoutFilterAndRange)
{
    fill(50);
    const std::vector<int> everything = expected(ITM::ByTownName, [](const Record&) { return true; });
    // Three ways open can fail: a filter naming an unbound variable, a filter with an unclosed
    // parenthesis, and three fixed values given for the ByTownName key.
    const struct {
        const char* filter;
        size_t rangeParts;
        const char* error;
    } cases[] = {
        {"ITM:Town = LOC:Missing", 1, "(Unknown name LOC:Missing at position"},
        {"(ITM:Flag = 1", 1, "(')' expected at the end (100))"},
        {"", 3, "(The range does not fit the reading order (100))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        View v(*items);
        v.setOrder(ITM::ByTownName);
        v.setRange(std::vector<RangeValue>(c.rangeParts, RangeValue::literal("York")));
        v.setFilter(QString::fromLatin1(c.filter));
        // The scripted answer is queued before open, because open shows the message and waits for
        // a button.
        script->expectMessage("View Open Error", ButtonOk);
        // A failed open returns Notify instead of failing outright. It drops both the filter and
        // the range, so the view then reads every record in key order.
        EXPECT_EQ(v.open(), Level::Notify);
        const QString text = script->shown().back().message.text;
        EXPECT_TRUE(text.startsWith("Error: ")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.error))) << text.toStdString();
        EXPECT_TRUE(text.endsWith("attempting to open the current VIEW. Filter and Range Limits ignored.")) << text.toStdString();
        EXPECT_FALSE(v.filterActive());
        EXPECT_FALSE(v.rangeActive());
        EXPECT_EQ(readAll(v, true), everything);
    }
}

TEST_F(ViewTest, QuickScanReadsTheSameRecords)
{
    // 1500 rows; with quick scan on, the view must return the same Leeds rows, in any letter case,
    // as the plain key-order read.
    fill(1500);
    View v(*items);
    v.setOrder(ITM::ByTownName);
    v.setRange({RangeValue::literal("leeds")});
    v.setQuickScan(true);
    ASSERT_EQ(v.open(), Level::Benign);
    EXPECT_EQ(readAll(v, true), expected(ITM::ByTownName, [](const Record& r) { return up(r, ITM::Town) == "LEEDS"; }));
    v.close();
}

}  // namespace
