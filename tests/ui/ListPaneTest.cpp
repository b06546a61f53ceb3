// The list pane on its own: several in one plain widget, each moved by its own keys, wheel and
// scroll bar; column layouts in both stored forms; cell colours, selected colours and shading;
// captions that fit or elide at the end; rights asked again when the window is activated.
#include "UiFixture.h"
#include "ui/AccessCheck.h"
#include "ui/ListDelegates.h"
#include "ui/ListPane.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace hal;
using namespace hal::ui;
using namespace hal::test;

namespace {

class ListPaneTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        addNumbered(30);
    }
    // A pane of eight rows by name (or by date), filled from the top.
    void setUp(ListPane& pane, int key = CusByName)
    {
        pane.list().lastItems = 8;
        pane.setColumns({QStringLiteral("Name"), QStringLiteral("Date")}, {CusName, CusDate});
        ASSERT_TRUE(pane.list().setOrder({QStringLiteral("Tab"), key, 0, {}, {}}));
        pane.list().resetFromList();
        pane.showPage();
    }
    static QString highlighted(ListPane& pane) { return pane.list().rows()[size_t(pane.list().currentChoice() - 1)].values[0]; }
    static void wheel(ListPane& pane, int dy)
    {
        QWidget* target = pane.view()->viewport();
        const QPointF at(10, 10);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
};

TEST_P(ListPaneTest, TwoPanesInOneWidgetEachMoveByTheirOwnKeysWheelAndScrollBar)
{
    // The second list reads through a handle of its own, as a second table of a window would.
    store::Table second(def);
    ASSERT_EQ(second.open(), store::Ok);
    TableListSource secondSource(second);
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* names = new ListPane(makeListSource(), &host);
    auto* dates = new ListPane(secondSource, &host);
    layout->addWidget(names);
    layout->addWidget(dates);
    host.resize(500, 700);
    host.show();
    setUp(*names);
    setUp(*dates, CusByDate);

    QTest::keyClick(names->view(), Qt::Key_PageDown);
    const QString paged = highlighted(*names);
    EXPECT_NE(paged, QStringLiteral("C001"));
    EXPECT_EQ(highlighted(*dates), QStringLiteral("C001"));
    QTest::keyClick(dates->view(), Qt::Key_End);
    EXPECT_EQ(highlighted(*dates), QStringLiteral("C030"));
    EXPECT_EQ(highlighted(*names), paged);

    // One row a notch, either way; the other pane stays.
    QTest::keyClick(names->view(), Qt::Key_Home);
    wheel(*names, -120);
    wheel(*names, -120);
    EXPECT_EQ(highlighted(*names), QStringLiteral("C003"));
    wheel(*names, 120);
    EXPECT_EQ(highlighted(*names), QStringLiteral("C002"));
    EXPECT_EQ(highlighted(*dates), QStringLiteral("C030"));

    // Without a thumb step the bar rests in the middle: its track pages, its ends jump.
    QScrollBar* bar = dates->scrollBar();
    EXPECT_EQ(bar->value(), 50);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(highlighted(*dates), QStringLiteral("C001"));
    EXPECT_EQ(bar->value(), 50);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(dates->list().rows().front().values[0], QStringLiteral("C009"));
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(highlighted(*dates), QStringLiteral("C030"));
    EXPECT_EQ(highlighted(*names), QStringLiteral("C002"));

    // Printable keys jump with the locator unless the window turned it off.
    QTest::keyClick(names->view(), Qt::Key_B);
    EXPECT_EQ(highlighted(*names), QStringLiteral("C001"));
    dates->stepLocator = false;
    QTest::keyClick(dates->view(), Qt::Key_B);
    EXPECT_EQ(highlighted(*dates), QStringLiteral("C030"));
}

TEST_P(ListPaneTest, ColumnLayoutsNameTheirColumnsAndALayoutByColumnNumbersStillApplies)
{
    ListPane pane(makeListSource());
    setUp(pane);
    pane.show();
    QHeaderView* h = pane.view()->horizontalHeader();
    pane.applyColumnLayout(QStringLiteral("CUS:Date:90,cus:name:140,CUS:Nowhere:10"));
    EXPECT_EQ(pane.columnLayout(), QStringLiteral("CUS:Date:90,CUS:Name:140"));
    EXPECT_EQ(h->logicalIndex(0), 1);

    // Kept from before columns had names: column numbers, in the same places.
    pane.applyColumnLayout(QStringLiteral("0:120,1:75"));
    EXPECT_EQ(pane.columnLayout(), QStringLiteral("CUS:Name:120,CUS:Date:75"));
    EXPECT_EQ(h->logicalIndex(0), 0);
    // A layout naming only some columns puts those first and leaves the others' widths.
    pane.applyColumnLayout(QStringLiteral("CUS:Date:60"));
    EXPECT_EQ(pane.columnLayout(), QStringLiteral("CUS:Date:60,CUS:Name:120"));

    // Columns a formatRow builds are named by the window; a column named twice keeps its first
    // place and width.
    ListPane built(makeListSource());
    built.setColumns({QStringLiteral("Who"), QStringLiteral("When")}, QStringList{QStringLiteral("who"), QStringLiteral("when")});
    built.show();
    built.applyColumnLayout(QStringLiteral("when:55,1:999,who:44"));
    EXPECT_EQ(built.columnLayout(), QStringLiteral("when:55,who:44"));
}

TEST_P(ListPaneTest, ModelGivesEachCellItsColoursSelectedColoursAndShadesEverySecondRow)
{
    ListPane pane(makeListSource());
    ListSource& source = pane.list().source();
    pane.list().formatRow = [&source](ListRow& row, int) {
        const bool even = source.rec().num(CusID) % 2 == 0;
        row.values = {source.rec().text(CusName), source.rec().text(CusTown)};
        row.colours.assign(2, CellColours{});
        if (even)
            row.colours[0] = CellColours{0x0000FF, 0x00FF00, 0xFFFFFF, 0x800000};
    };
    pane.model().setShading(true);
    setUp(pane);
    const ListModel& m = pane.model();
    auto colour = [&](int row, int column, int role) { return m.data(m.index(row, column), role).value<QColor>(); };
    // Row 2 (C002) has colours of its own in its first cell; row 1 keeps the defaults.
    EXPECT_EQ(colour(1, 0, Qt::ForegroundRole), QColor(0xFF, 0, 0));
    EXPECT_EQ(colour(1, 0, Qt::BackgroundRole), QColor(0, 0xFF, 0));
    EXPECT_EQ(colour(1, 0, ListModel::SelectedForegroundRole), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(colour(1, 0, ListModel::SelectedBackgroundRole), QColor(0, 0, 0x80));
    EXPECT_FALSE(m.data(m.index(0, 0), ListModel::SelectedBackgroundRole).isValid());
    EXPECT_FALSE(m.data(m.index(0, 1), Qt::BackgroundRole).isValid());
    // Shading fills only the cells without a background of their own.
    EXPECT_EQ(colour(1, 1, Qt::BackgroundRole), colourFromBgr(kAlternateRowColour));
    EXPECT_EQ(colourFromBgr(kAlternateRowColour), QColor(0xDD, 0xE6, 0xF9));

    // The pane's delegate paints a selected cell in the cell's selected colours.
    pane.view()->selectRow(1);
    QStyleOptionViewItem option;
    option.initFrom(pane.view());
    option.state |= QStyle::State_Selected;
    auto* delegate = dynamic_cast<SelectedColourDelegate*>(pane.view()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    delegate->initStyleOption(&option, m.index(1, 0));
    EXPECT_EQ(option.palette.color(QPalette::Highlight), QColor(0, 0, 0x80));
    EXPECT_EQ(option.palette.color(QPalette::HighlightedText), QColor(0xFF, 0xFF, 0xFF));
    const QColor highlight = pane.view()->palette().color(QPalette::Highlight);
    QStyleOptionViewItem plain;
    plain.initFrom(pane.view());
    plain.state |= QStyle::State_Selected;
    delegate->initStyleOption(&plain, m.index(0, 0));
    EXPECT_EQ(plain.palette.color(QPalette::Highlight), highlight);
}

TEST_P(ListPaneTest, CaptionsElideAtTheEndAndDesignedWidthsAreWidenedToFitTheirCaptions)
{
    ListPane pane(makeListSource());
    const QString longCaption = QStringLiteral("A caption far wider than its column");
    pane.setColumns({longCaption, QStringLiteral("Date")}, {CusName, CusDate});
    QHeaderView* h = pane.view()->horizontalHeader();
    EXPECT_EQ(h->textElideMode(), Qt::ElideRight);
    pane.setDesignedWidth(0, 20);
    pane.setDesignedWidth(1, 300);
    const int margins = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    EXPECT_GE(h->sectionSize(0), QFontMetrics(h->font()).horizontalAdvance(longCaption) + margins);
    EXPECT_EQ(h->sectionSize(1), 300);  // wide enough already: as designed
}

TEST_P(ListPaneTest, SecuredPaneAsksItsRightsAgainWhenItsWindowIsActivated)
{
    auto access = std::make_shared<FakeAccess>();
    access->mask = RightAccess;
    setAccessCheck(access);
    QWidget host;
    auto* pane = new ListPane(makeListSource(), &host);
    (new QVBoxLayout(&host))->addWidget(pane);
    pane->accessItem = QStringLiteral("Customer List");
    pane->rightsList = QStringLiteral("Access|Change");
    std::vector<quint32> seen;
    pane->rightsApplied = [&](quint32 rights) { seen.push_back(rights); };
    setUp(*pane);
    host.show();
    pane->applyRights();
    access->mask = RightAccess | RightChange;  // granted meanwhile in another window
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(host.isActiveWindow());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), quint32(RightAccess));
    EXPECT_EQ(seen.back(), quint32(RightAccess | RightChange));
    EXPECT_EQ(pane->rights(), quint32(RightAccess | RightChange));
    QTest::keyClick(pane->view(), Qt::Key_F8, Qt::ControlModifier);
    EXPECT_EQ(access->editors, QStringList{QStringLiteral("Customer List=Access|Change")});
}

INSTANTIATE_TEST_SUITE_P(Backends, ListPaneTest, ::testing::Values(Backend::Store, Backend::DataLayer), backendName);

}  // namespace
