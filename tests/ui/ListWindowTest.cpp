// The list window: buttons, keys and popup per request, select mode, form calls, access gating.
#include "UiFixture.h"
#include "ui/AccessCheck.h"
#include "ui/ListWindow.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace hal;
using namespace hal::ui;
using namespace hal::test;

namespace {

class FakeAccess : public AccessCheck {
public:
    quint32 mask = RightAccess | RightChange | RightView;
    int restricted = 0;
    QStringList editors;
    quint32 allowed(const QString&) override { return mask; }
    void showRestricted() override { ++restricted; }
    void setAccess(const QString& item, const QString& list) override { editors << item + QLatin1Char('=') + list; }
};

class ListWindowTest : public UiTest {
protected:
    ListSource& source = makeListSource();
    std::vector<Request> calls;

    void SetUp() override
    {
        UiTest::SetUp();
        addNumbered(30);
    }
    void TearDown() override
    {
        setAccessCheck(nullptr);
        UiTest::TearDown();
    }
    void setUp(ListWindow& w)
    {
        w.list().lastItems = 8;
        w.addSortOrder({QStringLiteral("By Name"), CusByName, 0, {}, {}});
        w.addSortOrder({QStringLiteral("By Date"), CusByDate, 0, {}, {}});
        w.setColumns({QStringLiteral("Name"), QStringLiteral("Date")}, {CusName, CusDate});
        w.callForm = [this](Request r) {
            calls.push_back(r);
            return Response::Cancelled;
        };
    }
    QString highlighted(ListWindow& w) { return w.list().rows()[w.list().currentChoice() - 1].values[0]; }
};

TEST_P(ListWindowTest, KeysDriveTheListAndTheButtons)
{
    globalRequest() = Request::None;
    ListWindow w(QStringLiteral("BrowseCUSTOMER"), source);
    setUp(w);
    QAbstractItemModelTester tester(&w.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    script->expectDialog(QStringLiteral("BrowseCUSTOMER"), [&](QDialog& d) {
        QTableView* v = w.view();
        EXPECT_EQ(w.model().rowCount(), 8);
        EXPECT_EQ(w.model().data(w.model().index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(221, 230, 249));
        QTest::keyClick(v, Qt::Key_PageDown);
        EXPECT_EQ(highlighted(w), QStringLiteral("C016"));
        QTest::keyClick(v, Qt::Key_Home);
        EXPECT_EQ(highlighted(w), QStringLiteral("C001"));
        QTest::keyClick(v, Qt::Key_End);
        EXPECT_EQ(highlighted(w), QStringLiteral("C030"));
        QTest::keyClick(v, Qt::Key_Insert);
        QTest::keyClick(v, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(v, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(v, Qt::Key_Delete);
        EXPECT_EQ(calls, (std::vector<Request>{Request::Insert, Request::Change, Request::View, Request::Delete}));
        QStringList popup;
        for (QAction* a : w.popup()->actions())
            popup << a->text();
        EXPECT_EQ(popup, (QStringList{"&Insert", "&Change", "&Delete", "&View"}));
        w.tabs()->setCurrentIndex(1);  // the highlighted record stays highlighted in the new order
        EXPECT_EQ(highlighted(w), QStringLiteral("C030"));
        w.closeButton()->click();
        return d.result();
    });
    EXPECT_EQ(w.run(), Response::Completed);
}

TEST_P(ListWindowTest, SelectingListLeavesThePickOrRestoresTheBuffer)
{
    table.rec().clear();
    table.rec().setText(CusName, QStringLiteral("before"));
    globalRequest() = Request::Select;
    ListWindow w(QStringLiteral("SelectCUSTOMER"), source);
    setUp(w);
    script->expectDialog(QStringLiteral("SelectCUSTOMER"), [&](QDialog& d) {
        EXPECT_TRUE(w.button(Request::Insert)->isHidden());
        EXPECT_FALSE(w.button(Request::Select)->isHidden());
        QTest::keyClick(w.view(), Qt::Key_Down);
        QTest::keyClick(w.view(), Qt::Key_Down);
        w.closeButton()->click();
        return d.result();
    });
    EXPECT_EQ(w.run(), Response::Cancelled);
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("before"));

    globalRequest() = Request::Select;
    ListWindow again(QStringLiteral("SelectCUSTOMER"), source);
    setUp(again);
    script->expectDialog(QStringLiteral("SelectCUSTOMER"), [&](QDialog& d) {
        QTest::keyClick(again.view(), Qt::Key_Down);
        QTest::keyClick(again.view(), Qt::Key_Down);
        again.button(Request::Select)->click();
        return d.result();
    });
    EXPECT_EQ(again.run(), Response::Completed);
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("C003"));
    EXPECT_EQ(globalResponse(), Response::Completed);
}

TEST_P(ListWindowTest, AccessGatingRefusesOpensReadOnlyAndOpensTheEditor)
{
    auto access = std::make_shared<FakeAccess>();
    setAccessCheck(access);
    access->mask = 0;
    globalRequest() = Request::None;
    {
        ListWindow w(QStringLiteral("BrowseCUSTOMER"), source);
        setUp(w);
        w.accessItem = QStringLiteral("Customer List");
        EXPECT_EQ(w.run(), Response::Cancelled);  // no window shown
        EXPECT_EQ(access->restricted, 1);
    }
    access->mask = RightAccess;  // no Change, no View
    ListWindow w(QStringLiteral("BrowseCUSTOMER"), source);
    setUp(w);
    w.accessItem = QStringLiteral("Customer List");
    w.rightsList = QStringLiteral("Access|Change|View");
    script->expectDialog(QStringLiteral("BrowseCUSTOMER"), [&](QDialog& d) {
        EXPECT_FALSE(w.button(Request::Insert)->isEnabled());
        EXPECT_TRUE(w.button(Request::View)->isHidden());
        QTest::keyClick(w.view(), Qt::Key_Insert);
        QTest::keyClick(w.view(), Qt::Key_Return, Qt::ShiftModifier);  // no view button: nothing
        QTest::keyClick(w.view(), Qt::Key_F8, Qt::ControlModifier);
        EXPECT_TRUE(calls.empty());
        access->mask = RightAccess | RightChange;  // granted meanwhile: re-asked on focus
        w.applyRights();
        EXPECT_TRUE(w.button(Request::Insert)->isEnabled());
        w.closeButton()->click();
        return d.result();
    });
    w.run();
    EXPECT_EQ(access->editors, (QStringList{"Customer List=Access|Change|View"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ListWindowTest, ::testing::Values(Backend::Store, Backend::DataLayer), backendName);

}  // namespace
