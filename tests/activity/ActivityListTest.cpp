// "Browse the ACTIVITY file" and "ACTIVITY Details" over a real ACTIVITY: the three orders and
// their locators, the columns as shown, the marking of stations still logged in, and a details
// form that only looks and deletes.
#include "../appdata/DiaryFixture.h"
#include "activity/ActivityColumns.h"
#include "activity/BrowseACTIVITY.h"
#include "activity/UpdateACTIVITY.h"
#include "store/DayNumbers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace hal;
using namespace hal::app;
using namespace hal::test;

namespace {

const int kDay = store::dayNumber(QDate(2026, 3, 6));
const QString kLongGuid = QStringLiteral("{C0FFEE00-1111-2222-3333-444455556666}");

struct Entry {
    QString guid;
    QString user;
    int loginDay, loginTime, logoutDay, logoutTime;
};

class ActivityListTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        // Added in this order, so ACT:ActivityID runs 1, 2, 3.
        const Entry entries[] = {
            // Logged out after logging in: not in use.
            {kLongGuid, QStringLiteral("Zed"), kDay, store::timeNumber(10, 15, 30), kDay, store::timeNumber(17, 0)},
            // Never logged out.
            {QStringLiteral("{AAAA}"), QStringLiteral("Amy"), kDay + 1, store::timeNumber(8, 0), 0, 0},
            // Logged in again a second after the last logout on the same day.
            {QStringLiteral("{BBBB}"), QStringLiteral("Bob"), kDay, store::timeNumber(9, 0, 1), kDay,
             store::timeNumber(9, 0)},
        };
        data::FILEMANAGER& act = open(activityTable());
        for (const Entry& e : entries) {
            ASSERT_EQ(act.prime(), Level::Benign);
            store::Record& r = act.rec();
            r.setText(ACT::UserGUID, e.guid);
            r.setText(ACT::UserName, e.user);
            r.setNum(ACT::LoginDate, e.loginDay);
            r.setNum(ACT::LoginTime, e.loginTime);
            r.setNum(ACT::LogoutDate, e.logoutDay);
            r.setNum(ACT::LogoutTime, e.logoutTime);
            ASSERT_EQ(act.insert(), Level::Benign);
        }
    }
    void TearDown() override
    {
        ui::globalRequest() = ui::Request::None;
        DiaryTest::TearDown();
    }
    static QStringList column(BrowseACTIVITY& w, int c)
    {
        QStringList out;
        for (const ui::ListRow& r : w.list().rows())
            out << r.values.value(c);
        return out;
    }
    static QString highlightedUser(BrowseACTIVITY& w)
    {
        const int row = w.list().currentChoice();
        return row > 0 ? w.list().rows()[size_t(row - 1)].values.value(1) : QString();
    }
    QStringList stored() { return rows(activityTable(), ACT::ByActivityID, {"ACT:ActivityID", "ACT:UserName"}); }
};

TEST_F(ActivityListTest, ColumnsOrdersLocatorsAndStationsStillLoggedIn)
{
    ui::globalRequest() = ui::Request::None;
    BrowseACTIVITY w(*data);
    script->expectDialog(QStringLiteral("BrowseACTIVITY"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Browse the ACTIVITY file"));
        EXPECT_EQ(w.tabs()->count(), 3);
        EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("ByActivityID"));
        EXPECT_EQ(w.tabs()->tabText(1), QStringLiteral("ByUserGUID"));
        EXPECT_EQ(w.tabs()->tabText(2), QStringLiteral("ByUsernameDT"));
        QAbstractItemModel* m = w.view()->model();
        QStringList headers;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(headers,
                  (QStringList{"User GUID", "Username", "Login Date", "Login Time", "Logout Date", "Logout Time"}));

        // The first order, with each column as shown: the identity cut to 32 characters, dates
        // day/month/year, the login time blank when missing but the logout time not.
        if (w.list().rows().size() != 3u) {
            ADD_FAILURE() << "rows: " << w.list().rows().size();
            return d.result();
        }
        EXPECT_EQ(w.list().rows()[0].values,
                  (QStringList{kLongGuid.left(32), "Zed", "06/03/2026", "10:15:30", "06/03/2026", "17:00:00"}));
        EXPECT_EQ(w.list().rows()[1].values, (QStringList{"{AAAA}", "Amy", "07/03/2026", "08:00:00", "", "00:00:00"}));

        // Amy never logged out and Bob logged in again after his logout: both stand out; Zed
        // logged out last and looks like any other row.
        const int marked = BrowseACTIVITY::kLoggedInColour;
        EXPECT_EQ(w.list().rows()[0].colours.front().background, -1);
        EXPECT_TRUE(w.list().rows()[0].toolTip.isEmpty());
        for (int row : {1, 2}) {
            EXPECT_EQ(w.list().rows()[size_t(row)].colours.front().background, marked) << row;
            EXPECT_EQ(m->data(m->index(row, 5), Qt::BackgroundRole).value<QColor>(), ui::colourFromBgr(marked)) << row;
            EXPECT_EQ(m->data(m->index(row, 0), Qt::ToolTipRole).toString(), BrowseACTIVITY::loggedInTip()) << row;
        }

        w.tabs()->setCurrentIndex(1);
        EXPECT_EQ(column(w, 1), (QStringList{"Amy", "Bob", "Zed"}));
        w.tabs()->setCurrentIndex(2);
        EXPECT_EQ(column(w, 1), (QStringList{"Amy", "Bob", "Zed"}));
        // The step locator works on the user name here, without regard to case.
        QTest::keyClick(w.view(), Qt::Key_Z);
        EXPECT_EQ(highlightedUser(w), QStringLiteral("Zed"));
        QTest::keyClick(w.view(), Qt::Key_B);
        EXPECT_EQ(highlightedUser(w), QStringLiteral("Bob"));

        EXPECT_TRUE(w.button(ui::Request::View)->isHidden());
        EXPECT_EQ(w.closeButton()->text(), QStringLiteral("Close"));
        EXPECT_EQ(w.closeButton()->toolTip(), QStringLiteral("Close Window"));
        w.closeButton()->click();
        return d.result();
    });
    w.run();
}

TEST_F(ActivityListTest, NewAndOpenAreRefusedAndDeleteAsksFirst)
{
    const QStringList before = stored();
    ui::globalRequest() = ui::Request::None;
    BrowseACTIVITY w(*data);
    script->expectDialog(QStringLiteral("BrowseACTIVITY"), [&](QDialog& d) {
        // Refused without a window and without taking an id.
        script->expectMessage(QStringLiteral("Invalid Request"), ButtonOk);
        w.button(ui::Request::Insert)->click();
        script->expectMessage(QStringLiteral("Invalid Request"), ButtonOk);
        w.button(ui::Request::Change)->click();
        const auto& shown = script->shown();
        EXPECT_EQ(shown[shown.size() - 2].message.text, QStringLiteral("This form cannot be used to insert a record"));
        EXPECT_EQ(shown.back().message.text, QStringLiteral("This form cannot be used to update a record"));
        EXPECT_EQ(stored(), before);

        // Bob's row (the third): No keeps it, Yes removes it.
        QTest::keyClick(w.view(), Qt::Key_End);
        script->expectMessage(QStringLiteral("Confirm Delete"), ButtonNo);
        w.button(ui::Request::Delete)->click();
        EXPECT_EQ(stored(), before);
        script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
        w.button(ui::Request::Delete)->click();
        EXPECT_EQ(column(w, 1), (QStringList{"Zed", "Amy"}));
        w.closeButton()->click();
        return d.result();
    });
    w.run();
    EXPECT_EQ(stored(), (QStringList{"1|Zed", "2|Amy"}));

    // A new entry still takes the next number after the refused insert.
    data::FILEMANAGER& act = access(activityTable());
    ASSERT_EQ(act.prime(), Level::Benign);
    EXPECT_EQ(act.rec().num(ACT::ActivityID), 3);
    act.cancelAutoInc();
}

TEST_F(ActivityListTest, DetailsFormOnlyShows)
{
    data::FILEMANAGER& act = access(activityTable());
    act.rec().clear();
    act.rec().setText(ACT::UserGUID, kLongGuid);
    ASSERT_EQ(act.fetch(ACT::ByUserGUID), Level::Benign);
    script->expectDialog(QStringLiteral("UpdateACTIVITY"), [](QDialog& f) {
        auto& form = static_cast<UpdateACTIVITY&>(f);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("View Details"));
        EXPECT_EQ(form.tabs()->tabText(0), QStringLiteral("General"));
        EXPECT_EQ(form.entry(ACT::UserGUID)->text(), kLongGuid);  // the whole identity here
        EXPECT_EQ(form.entry(ACT::UserName)->text(), QStringLiteral("Zed"));
        EXPECT_EQ(form.entry(ACT::LoginTime)->text(), QStringLiteral("10:15:30"));
        EXPECT_EQ(form.entry(ACT::LogoutDate)->text(), QStringLiteral("06/03/2026"));
        EXPECT_TRUE(form.entry(ACT::UserName)->isReadOnly());
        EXPECT_TRUE(form.okButton()->isHidden());
        form.cancelButton()->click();  // closes at once, nothing asked
        return f.result();
    });
    ui::globalRequest() = ui::Request::View;
    EXPECT_EQ(UpdateACTIVITY::call(*data, nullptr), ui::Response::Cancelled);
}

}  // namespace
