// List paging on a real table: fills, resets, scrolling, thumb and locator at their edges.
#include "UiFixture.h"
#include "ui/PagedList.h"

using namespace hal;
using namespace hal::ui;
using namespace hal::test;

namespace {

// Drives a PagedList directly, with no window: five rows a page and only the name column shown.
class PagedListTest : public UiTest {
protected:
    ListSource& source = makeListSource();
    // Declared after source so that source is already built when the list is constructed from it.
    PagedList list{source};

    void SetUp() override
    {
        UiTest::SetUp();
        list.lastItems = 5;
        list.displayFields = {CusName};
    }
    // Installs one order: a key, an optional filter, the count of leading key parts fixed from the
    // buffer, and an optional step object for the thumb. The test fails if setOrder refuses the
    // order.
    void useOrder(int key, const QString& filter = {}, int fixed = 0, std::shared_ptr<StepObject> thumb = {})
    {
        ASSERT_TRUE(list.setOrder({QStringLiteral("Tab"), key, fixed, filter, thumb}));
    }
    QStringList names() const
    {
        QStringList out;
        for (const ListRow& r : list.rows())
            out << r.values.value(0);
        return out;
    }
    // A choice of 0 means the list has no rows, so this returns an empty string.
    QString highlighted() const { return list.currentChoice() ? list.rows()[list.currentChoice() - 1].values[0] : QString(); }
    // For example, range(1, 3) gives C001, C002 and C003: three digits, zero-padded, matching the
    // numbered names.
    static QStringList range(int from, int to)
    {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
        return out;
    }
};

TEST_P(PagedListTest, EmptyTableShowsNoRowsAndClearsTheBuffer)
{
    useOrder(CusByName);
    // Leftover values, so the test can check that a reset on an empty table clears the buffer.
    table.rec().setText(CusName, QStringLiteral("left over"));
    table.rec().setNum(CusID, 7);
    list.resetFromList();
    EXPECT_TRUE(list.rows().empty());
    EXPECT_EQ(list.currentChoice(), 0);
    EXPECT_EQ(table.rec().text(CusName), QString());
    EXPECT_EQ(table.rec().num(CusID), 0);
    // Moves on an empty list change nothing and must not fail.
    list.pageDown();
    list.down();
    list.thumb(50);
    EXPECT_TRUE(list.rows().empty());
}

TEST_P(PagedListTest, PagesHoldOnlyTheVisibleRowsAndScrollByRowAndPage)
{
    addNumbered(23);
    useOrder(CusByName);
    list.resetFromList();
    EXPECT_EQ(names(), range(1, 5));
    EXPECT_EQ(list.currentChoice(), 1);
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("C001"));  // the highlighted record is in the buffer

    for (int i = 0; i < 4; ++i)
        list.down();
    EXPECT_EQ(names(), range(1, 5));
    EXPECT_EQ(highlighted(), QStringLiteral("C005"));
    // The fifth Down is already on row 5, so the page scrolls: C001..C005 becomes C002..C006.
    list.down();  // at the edge: the page scrolls by one
    EXPECT_EQ(names(), range(2, 6));
    EXPECT_EQ(highlighted(), QStringLiteral("C006"));
    // Shading follows the page's rows: row 1 gets kAlternateRowColour, and row 0 does not.
    EXPECT_EQ(list.rows()[1].colours[0].background, kAlternateRowColour);
    EXPECT_EQ(list.rows()[0].colours[0].background, -1);

    // PageDown keeps the highlight on screen row 5 and moves the page by five rows, from
    // C002..C006 to C007..C011.
    list.pageDown();
    EXPECT_EQ(names(), range(7, 11));
    EXPECT_EQ(list.currentChoice(), 5);
    list.pageDown();
    list.pageDown();
    list.pageDown();  // the end of the data: the page holds the last five
    EXPECT_EQ(names(), range(19, 23));
    EXPECT_EQ(highlighted(), QStringLiteral("C023"));
    // At the end of the data, Down changes nothing.
    list.down();
    EXPECT_EQ(names(), range(19, 23));

    // PageUp from C019..C023 moves five rows back and puts the highlight on row 1.
    list.pageUp();
    EXPECT_EQ(names(), range(14, 18));
    EXPECT_EQ(list.currentChoice(), 1);
    list.top();
    EXPECT_EQ(names(), range(1, 5));
    // At the top, Up changes nothing.
    list.up();
    EXPECT_EQ(names(), range(1, 5));
    list.bottom();
    EXPECT_EQ(names(), range(19, 23));
    EXPECT_EQ(list.currentChoice(), 5);
}

TEST_P(PagedListTest, ShortResultIsBackFilledUnlessUnfilledIsAllowed)
{
    addNumbered(30);
    useOrder(CusByName);
    table.rec().setText(CusName, QStringLiteral("C028"));
    // C028 is too near the end to fill a page below it, so two rows are pulled in above it to keep
    // five rows showing.
    list.resetFromBuffer();
    EXPECT_EQ(names(), range(26, 30));
    EXPECT_EQ(highlighted(), QStringLiteral("C028"));

    // Allows the page to show fewer rows than lastItems.
    list.allowUnfilled = true;
    table.rec().setText(CusName, QStringLiteral("C028"));
    list.resetFromBuffer();
    // Row 3 stays the highlighted row: two rows above, the rest of the data below.
    EXPECT_EQ(names(), range(26, 30));
    list.setChoice(1);
    table.rec().setText(CusName, QStringLiteral("C028"));
    list.resetFromBuffer();
    // With row 1 chosen, C028 goes on the first row and nothing is pulled in above it, leaving
    // three rows.
    EXPECT_EQ(names(), range(28, 30));
}

TEST_P(PagedListTest, RangeAndFilterLimitTheRows)
{
    // Streams the twelve adds as one batch, which flush ends.
    ASSERT_EQ(table.stream(), store::Ok);
    for (int i = 1; i <= 12; ++i)
        ASSERT_EQ(addCustomer(i, QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')), i % 2 ? QStringLiteral("Leeds") : QStringLiteral("York")), store::Ok);
    ASSERT_EQ(table.flush(), store::Ok);
    table.rec().setText(CusTown, QStringLiteral("york"));  // the range ignores case like its key
    // One fixed key part, the town York, gives the even ids 2..12. The filter then drops id 12,
    // leaving exactly five rows.
    useOrder(CusByTownName, QStringLiteral("CUS:ID <= 10"), 1);
    list.resetFromList();
    EXPECT_EQ(names(), (QStringList{"N02", "N04", "N06", "N08", "N10"}));
    // With only five records qualifying, neither paging down nor Bottom can move the page.
    list.pageDown();
    EXPECT_EQ(names(), (QStringList{"N02", "N04", "N06", "N08", "N10"}));
    list.bottom();
    EXPECT_EQ(names(), (QStringList{"N02", "N04", "N06", "N08", "N10"}));
}

TEST_P(PagedListTest, InsertHighlightsTheNewRecordOnTheSameScreenRow)
{
    addNumbered(20);
    useOrder(CusByName);
    table.rec().setText(CusName, QStringLiteral("C008"));
    list.resetFromBuffer();
    list.setChoice(3);
    const QString before = highlighted();
    // The form added "C0125" (between C012 and C013) and left it in the buffer.
    ASSERT_EQ(addCustomer(100, QStringLiteral("C0125")), store::Ok);
    // After a completed insert, the list is rebuilt around the buffer's new record and keeps it on
    // row 3, with two rows above it and two below.
    list.resetAfterForm(Request::Insert, Response::Completed);
    EXPECT_EQ(list.currentChoice(), 3);
    EXPECT_EQ(highlighted(), QStringLiteral("C0125"));
    EXPECT_EQ(names(), (QStringList{"C011", "C012", "C0125", "C013", "C014"}));
    EXPECT_EQ(table.rec().num(CusID), 100);
    EXPECT_NE(before, highlighted());
}

TEST_P(PagedListTest, ChangedRecordLeavingTheFilterDisappearsAndCancelMovesNothing)
{
    addNumbered(10);
    // Ten records have dates 80001 to 80010, so all of them pass this filter at first.
    useOrder(CusByName, QStringLiteral("CUS:Date <= 80100"));
    list.resetFromList();
    list.setChoice(2);
    ASSERT_EQ(table.rec().text(CusName), QStringLiteral("C002"));
    // The form moved it outside the filter and wrote it.
    table.rec().setNum(CusDate, 90000);
    ASSERT_EQ(table.put(), store::Ok);
    // The changed record fails the filter, so its row goes and the rows close up. Row 2 now holds
    // C003, which is also loaded into the buffer.
    list.resetAfterForm(Request::Change, Response::Completed);
    EXPECT_EQ(names(), (QStringList{"C001", "C003", "C004", "C005", "C006"}));
    EXPECT_EQ(list.currentChoice(), 2);
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("C003"));

    // A change that still passes keeps the record highlighted where it now sorts.
    table.rec().setText(CusName, QStringLiteral("C0055"));
    ASSERT_EQ(table.put(), store::Ok);
    list.resetAfterForm(Request::Change, Response::Completed);
    EXPECT_EQ(highlighted(), QStringLiteral("C0055"));
    EXPECT_EQ(list.currentChoice(), 2);

    const QStringList shown = names();
    // A cancelled form rereads nothing, so the page and the highlight stay as they were.
    list.resetAfterForm(Request::Change, Response::Cancelled);
    EXPECT_EQ(names(), shown);
    EXPECT_EQ(highlighted(), QStringLiteral("C0055"));

    // A deleted record's row goes and its place is filled.
    ASSERT_EQ(table.erase(), store::Ok);
    list.resetAfterForm(Request::Delete, Response::Completed);
    // C0055 was on row 2. Its row goes, C009 is read in at the bottom, and row 2 now highlights
    // C006.
    EXPECT_EQ(names(), (QStringList{"C005", "C006", "C007", "C008", "C009"}));
    EXPECT_EQ(highlighted(), QStringLiteral("C006"));
}

TEST_P(PagedListTest, StepLocatorMovesOnANewLetterOnly)
{
    // Several names share a first letter, so the locator has more than one candidate to choose
    // from.
    const QStringList people = {"Adams", "Baker", "Bell", "Carter", "Clark", "Davis", "Evans", "Fox", "Grey", "Hill"};
    ASSERT_EQ(table.stream(), store::Ok);
    for (int i = 0; i < people.size(); ++i)
        ASSERT_EQ(addCustomer(i + 1, people[i]), store::Ok);
    ASSERT_EQ(table.flush(), store::Ok);
    useOrder(CusByName);
    list.resetFromList();
    // A letter jumps to the first name starting with it, matched regardless of case.
    EXPECT_TRUE(list.locate(QLatin1Char('c')));
    EXPECT_EQ(highlighted(), QStringLiteral("Carter"));
    list.down();
    EXPECT_EQ(highlighted(), QStringLiteral("Clark"));
    // reads counts the records the list has read, so an unchanged count shows the locator read
    // nothing.
    const qint64 readsBefore = list.reads;
    EXPECT_FALSE(list.locate(QLatin1Char('C')));  // already on a C: nothing moves
    EXPECT_FALSE(list.locate(QLatin1Char('c')));
    EXPECT_EQ(highlighted(), QStringLiteral("Clark"));
    EXPECT_EQ(list.reads, readsBefore);
    EXPECT_TRUE(list.locate(QLatin1Char('g')));
    EXPECT_EQ(highlighted(), QStringLiteral("Grey"));
    EXPECT_TRUE(list.locate(QLatin1Char('z')));  // past the last: the last page, last row
    EXPECT_EQ(highlighted(), QStringLiteral("Hill"));
}

TEST_P(PagedListTest, ThumbEdgesAndPagingWithoutAStepObject)
{
    addNumbered(40);
    useOrder(CusByName);
    list.resetFromList();
    list.pageDown();
    list.pageDown();
    EXPECT_EQ(names(), range(11, 15));
    // Without a step object, a thumb position below 50 pages up and a position of 50 or more pages
    // down.
    list.thumb(49);  // page up
    EXPECT_EQ(names(), range(6, 10));
    list.thumb(50);  // page down
    EXPECT_EQ(names(), range(11, 15));
    // Position 100 goes to the last page with its last row highlighted; 1 and 0 go to the first
    // page and first row.
    list.thumb(100);
    EXPECT_EQ(names(), range(36, 40));
    EXPECT_EQ(highlighted(), QStringLiteral("C040"));
    list.thumb(1);
    EXPECT_EQ(names(), range(1, 5));
    list.thumb(100);
    list.thumb(0);
    EXPECT_EQ(names(), range(1, 5));
    EXPECT_EQ(highlighted(), QStringLiteral("C001"));
}

TEST_P(PagedListTest, ThumbWithADateStepJumpsToTheProportionalKey)
{
    addNumbered(101);  // dates 80001..80101
    auto step = std::make_shared<LinearStep>();
    // Spreads positions 1 to 100 evenly over the dates 80001 to 80101.
    step->setLimits(80001, 80101);
    useOrder(CusByDate, {}, 0, step);
    list.resetFromList();
    list.thumb(50);
    // Position 50 maps to 80001 + 50 = 80051, and thumbPosition reports 50 back. Position 25
    // likewise gives 80026.
    EXPECT_EQ(table.rec().num(CusDate), 80051);
    EXPECT_EQ(list.thumbPosition(), 50);
    list.thumb(25);
    EXPECT_EQ(table.rec().num(CusDate), 80026);

    auto text = std::make_shared<TextStep>();
    // Maps thumb positions to texts between the two limits, and texts back to positions.
    text->setLimits(QStringLiteral("AAAA"), QStringLiteral("ZZZZ"));
    EXPECT_EQ(text->valueAt(1).toString(), QStringLiteral("A"));
    EXPECT_EQ(text->valueAt(100).toString(), QStringLiteral("ZZZZ"));
    EXPECT_EQ(text->position(QStringLiteral("N")), 50);
    EXPECT_EQ(text->position(QStringLiteral("m")), text->position(QStringLiteral("M")));  // case folded
    // Each tested position survives a round trip from value and back unchanged.
    for (int p : {10, 47, 90})
        EXPECT_EQ(text->position(text->valueAt(p)), p);
}

TEST_P(PagedListTest, PagingForwardAndBackReadsLikeTheKeyOrder)
{
    // Fifty-seven records with seven rows a page need nine pages, the last one only partly new.
    addNumbered(57);
    useOrder(CusByName);
    list.lastItems = 7;
    list.resetFromList();
    QStringList seen = names();
    // Twelve page-downs reach the end with pages to spare. Collecting each newly seen name shows
    // that paging forward skips nothing and keeps key order.
    for (int i = 0; i < 12; ++i) {
        list.pageDown();
        for (const QString& n : names())
            if (!seen.contains(n))
                seen << n;
    }
    EXPECT_EQ(seen, range(1, 57));
    for (int i = 0; i < 12; ++i)
        list.pageUp();
    EXPECT_EQ(names(), range(1, 7));
}

INSTANTIATE_TEST_SUITE_P(Backends, PagedListTest, ::testing::Values(Backend::Store, Backend::DataLayer), backendName);

}  // namespace
