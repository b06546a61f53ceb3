// The address book's moves on a real ADDRESSBK, and two stations moving at once.
#include "../appdata/DiaryFixture.h"
#include "addressbook/AddressOrder.h"

using namespace hal;
using namespace hal::app;
using namespace hal::test;

namespace {

using Move = AddressOrder::Move;
using Outcome = AddressOrder::Outcome;

// Holds a transaction on ADDRESSBK until the parent closes our input.
HAL_TEST_CHILD(holdAddressBook)
{
    // The child runs as a station of its own, in a separate process, so its transaction on
    // ADDRESSBK is held outside the parent's connection.
    Station station;
    data::FILEMANAGER& m = station.data->access(addressBookTable());
    // The transaction covers ADDRESSBK alone; a failed open or begin exits with 1, so the parent
    // sees a nonzero exit code instead of waiting for "holding".
    if (m.open() != Level::Benign || store::Table::begin({&m.table()}, 2) != store::Ok)
        return 1;
    // The parent waits for this line before it tries its own move, so the move is sure to meet the
    // held transaction.
    say("holding");
    waitForParent();
    // Rolling back leaves ADDRESSBK as it was, so the parent's final check still finds A1 to A5
    // numbered 1 to 5.
    store::Table::rollback();
    return 0;
}

// Moves the address at a given place to the top, again and again; a move that times out is
// counts as not made. Prints the number of moves made; any message shown fails the child.
HAL_TEST_CHILD(keepMoving)
{
    Station station;
    data::FILEMANAGER& m = station.data->access(addressBookTable());
    if (m.open() != Level::Benign)
        return 1;
    AddressOrder order(m);
    // The test expects all 40 moves of each child to succeed, so a move that gives up at this
    // limit shows up as a count below 40.
    order.beginTimeout = 5;
    const int from = args.value(0).toInt();
    // Any second argument other than "top" means Bottom.
    const Move how = args.value(1) == QLatin1String("top") ? Move::Top : Move::Bottom;
    int moved = 0;
    for (int i = 0; i < 40; ++i)
        if (order.move(from, how) == Outcome::Moved)
            ++moved;
    say(QByteArray("moved ").append(QByteArray::number(moved)).constData());
    // Messages go to stderr, which the parent prints beside a failed exit code; exit 2 keeps them
    // apart from the open failure's 1.
    for (const auto& shown : station.script->shown())
        std::fprintf(stderr, "%s\n", qPrintable(shown.message.text));
    return station.script->shown().empty() ? 0 : 2;
}

class AddressOrderTest : public DiaryTest {
protected:
    data::FILEMANAGER* book = nullptr;

    void SetUp() override
    {
        DiaryTest::SetUp();
        book = &open(addressBookTable());
    }
    // Addresses "A1" ... "An" with sort orders 1 ... n.
    void addAddresses(int n)
    {
        for (int i = 1; i <= n; ++i) {
            book->rec().clear();
            book->rec().setText(ADR::Title, QStringLiteral("A%1").arg(i));
            book->rec().setNum(ADR::SortOrder, i);
            ASSERT_EQ(book->insert(), Level::Benign);
        }
    }
    // "title:sortorder" in sort order.
    QStringList order() { return rows(addressBookTable(), ADR::BySortOrder, {"ADR:Title", "ADR:SortOrder"}); }
    // Numbers each title by its position, so expected({"A4", "A1"}) gives "A4|1", "A1|2"; matching
    // it checks both the order and that the numbers run 1 to n without gaps.
    static QStringList expected(const QStringList& titles)
    {
        QStringList out;
        for (int i = 0; i < titles.size(); ++i)
            out << QStringLiteral("%1|%2").arg(titles[i]).arg(i + 1);
        return out;
    }
};

TEST_F(AddressOrderTest, EachMoveReusesTheVacatedNumbers)
{
    struct Case {
        int from;
        Move how;
        QStringList after;
    };
    // For example, moving place 4 to the top gives A4 number 1, shifts A1 to A3 to 2 to 4, and A5
    // keeps 5, because the number A4 vacated is reused.
    const Case cases[] = {
        {4, Move::Top, {"A4", "A1", "A2", "A3", "A5"}},
        {2, Move::Bottom, {"A1", "A3", "A4", "A5", "A2"}},
        {3, Move::Up, {"A1", "A3", "A2", "A4", "A5"}},
        {3, Move::Down, {"A1", "A2", "A4", "A3", "A5"}},
        {5, Move::Top, {"A5", "A1", "A2", "A3", "A4"}},
        {1, Move::Bottom, {"A2", "A3", "A4", "A5", "A1"}},
    };
    AddressOrder mover(*book);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " move " << int(c.how));
        // Each case starts from the same five fresh addresses, so no case depends on the one
        // before it.
        ASSERT_EQ(book->table().emptyTable(), store::Ok);
        addAddresses(5);
        EXPECT_EQ(mover.move(c.from, c.how), Outcome::Moved);
        EXPECT_EQ(order(), expected(c.after));
    }
}

TEST_F(AddressOrderTest, FirstUpAndLastDownChangeNothing)
{
    addAddresses(5);
    AddressOrder mover(*book);
    // Each pair asks for a move the address cannot make from where it is.
    for (auto [from, how] : {std::pair{1, Move::Up}, {1, Move::Top}, {5, Move::Down}, {5, Move::Bottom}})
        EXPECT_EQ(mover.move(from, how), Outcome::Unchanged);
    EXPECT_EQ(order(), expected({"A1", "A2", "A3", "A4", "A5"}));
    // No transaction is left open after these moves.
    EXPECT_FALSE(store::Table::inTransaction());
}

TEST_F(AddressOrderTest, ANewAddressLandsBelowTheHighlightedOne)
{
    addAddresses(5);
    book->rec().clear();
    book->rec().setText(ADR::Title, QStringLiteral("New"));
    book->rec().setNum(ADR::SortOrder, 6);  // at the bottom, as the form stores it
    ASSERT_EQ(book->insert(), Level::Benign);
    AddressOrder mover(*book);
    // The new address at place 6 goes directly below place 3 and takes 4, pushing A4 and A5 down
    // to 5 and 6.
    EXPECT_EQ(mover.placeBelow(6, 3), Outcome::Moved);
    EXPECT_EQ(order(), expected({"A1", "A2", "A3", "New", "A4", "A5"}));
    // Below the last one it stays where it is.
    EXPECT_EQ(mover.placeBelow(6, 5), Outcome::Unchanged);
    EXPECT_EQ(order(), expected({"A1", "A2", "A3", "New", "A4", "A5"}));
}

TEST_F(AddressOrderTest, AMoveThatCannotBeginChangesNothingAndSaysSo)
{
    addAddresses(5);
    auto child = startChild(QStringLiteral("holdAddressBook"));
    ASSERT_TRUE(waitForLine(*child, QStringLiteral("holding")));
    // The message is expected before the move because the move shows it while it runs.
    script->expectMessage(QStringLiteral("Transaction cancelled"), ButtonOk);
    AddressOrder mover(*book);
    EXPECT_EQ(mover.move(4, Move::Top), Outcome::NotBegun);
    EXPECT_TRUE(script->shown().back().message.text.contains(QStringLiteral("ADDRESSBK")));
    // Closing the child's input lets it roll back and exit.
    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10000));
    EXPECT_EQ(child->exitCode(), 0);
    EXPECT_EQ(order(), expected({"A1", "A2", "A3", "A4", "A5"}));
}

TEST_F(AddressOrderTest, TwoStationsMovingAtOnceKeepEveryAddressAndDistinctOrders)
{
    addAddresses(8);
    // One child keeps moving place 6 to the top while the other keeps moving place 2 to the
    // bottom, so the two keep contending for the same rows.
    auto a = startChild(QStringLiteral("keepMoving"), {QStringLiteral("6"), QStringLiteral("top")});
    auto b = startChild(QStringLiteral("keepMoving"), {QStringLiteral("2"), QStringLiteral("bottom")});
    ASSERT_TRUE(a->waitForFinished(60000));
    ASSERT_TRUE(b->waitForFinished(60000));
    // Exit code 0 means the child both opened the table and showed no message.
    EXPECT_EQ(a->exitCode(), 0) << a->readAllStandardError().toStdString();
    EXPECT_EQ(b->exitCode(), 0) << b->readAllStandardError().toStdString();
    const QString outA = QString::fromLatin1(a->readAllStandardOutput());
    const QString outB = QString::fromLatin1(b->readAllStandardOutput());
    EXPECT_TRUE(outA.contains(QStringLiteral("moved 40"))) << outA.toStdString();
    EXPECT_TRUE(outB.contains(QStringLiteral("moved 40"))) << outB.toStdString();
    // Every address is still there, numbered 1 ... 8 without gap or repeat.
    const QStringList after = order();
    ASSERT_EQ(after.size(), 8);
    QStringList titles;
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(after[i].endsWith(QStringLiteral("|%1").arg(i + 1))) << after[i].toStdString();
        titles << after[i].section('|', 0, 0);
    }
    // Sorted titles must match A1 to A8 exactly, so no address was lost or repeated.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"}));
}

}  // namespace
