// The login and logout records a workstation leaves in ACTIVITY as the main window opens and
// closes, seen through the activity list: one record per workstation whoever logs in, and a
// record deleted while its station is in use coming back at that station's next login.
#include "../diary/SessionFixture.h"
#include "activity/ActivityColumns.h"
#include "activity/BrowseACTIVITY.h"
#include "startup/DiarySession.h"

#include <QPushButton>
#include <QTableView>

using namespace hal;
using namespace hal::test;
using app::DiarySession;

namespace {

class ActivityRecordsTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        createSupervisor();
        const int appNo = ds_VerifyLogin(app::kLoginApplication, "BOSS", "BOSS", 0);
        ASSERT_NE(appNo, 0);
        ASSERT_EQ(ds_InsertUser(appNo, 0, 0, DS_LEVEL_SUPERVISOR, "Sue", "Second", "SUE"), 0);
    }
    QStringList activity()
    {
        return rows(app::activityTable(), app::ACT::ByActivityID,
                    {"ACT:ActivityID", "ACT:UserGUID", "ACT:UserName", "ACT:LogoutDate"});
    }
};

TEST_F(ActivityRecordsTest, TwoLoginsInARowLeaveOneRecordWithTheSecondUser)
{
    expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
    DiarySession first(*data);
    ASSERT_EQ(first.open(), DiarySession::Opened::Ready);
    const QString guid = app::globals().workstation;
    ASSERT_TRUE(first.closeSession({}));
    const QString today = QString::number(store::today());
    ASSERT_EQ(activity(), QStringList{"1|" + guid + "|Bea Boss|" + today});

    // The next user on this machine takes the same record over; the last logout stays until
    // this user logs out.
    expectLogin(QStringLiteral("SUE"), QStringLiteral("SUE"));
    DiarySession second(*data);
    ASSERT_EQ(second.open(), DiarySession::Opened::Ready);
    EXPECT_EQ(activity(), QStringList{"1|" + guid + "|Sue Second|" + today});
    second.closeSession({});
    EXPECT_EQ(activity(), QStringList{"1|" + guid + "|Sue Second|" + today});
}

TEST_F(ActivityRecordsTest, RecordDeletedWhileInUseIsReportedAtLogoutAndMadeAgainAtNextLogin)
{
    expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
    DiarySession session(*data);
    ASSERT_EQ(session.open(), DiarySession::Opened::Ready);
    const QString guid = app::globals().workstation;

    // This station's own entry, deleted from the list while the station is logged in.
    {
        ui::globalRequest() = ui::Request::None;
        app::BrowseACTIVITY w(*data);
        script->expectDialog(QStringLiteral("BrowseACTIVITY"), [&](QDialog& d) {
            EXPECT_EQ(w.list().rows().size(), 1u);
            // Logged in and not yet out: marked.
            EXPECT_EQ(w.list().rows().front().colours.front().background, app::BrowseACTIVITY::kLoggedInColour);
            script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
            w.button(ui::Request::Delete)->click();
            EXPECT_TRUE(w.list().rows().empty());
            w.closeButton()->click();
            return d.result();
        });
        w.run();
    }
    EXPECT_TRUE(activity().isEmpty());

    // The logout finds nothing to write and says so; the program carries on.
    script->expectMessage(QStringLiteral("Record was not updated"), ButtonOk);
    EXPECT_TRUE(session.closeSession({}));
    EXPECT_TRUE(activity().isEmpty());

    expectLogin(QStringLiteral("SUE"), QStringLiteral("SUE"));
    DiarySession again(*data);
    ASSERT_EQ(again.open(), DiarySession::Opened::Ready);
    EXPECT_EQ(activity(), QStringList{"1|" + guid + "|Sue Second|0"});
    again.closeSession({});
}

}  // namespace
