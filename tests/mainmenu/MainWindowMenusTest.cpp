// The main window as the program builds it: its "&Window" and "&Help" menus last, and the
// activity list and calendar export reached from its menus, showing this station's own login.
#include "../diary/SessionFixture.h"
#include "activity/BrowseACTIVITY.h"
#include "diary/BrowseDIARY.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using namespace hal;
using namespace hal::test;
using app::BrowseDIARY;

namespace {

// SetUp logs in as a supervisor and opens the main window. endProgram is emptied so that closing
// the window cannot end the test run.
class MainWindowMenusTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        createSupervisor();
        expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
        window = std::make_unique<BrowseDIARY>(*data);
        window->endProgram = [] {};
        ASSERT_TRUE(window->openWindow());
        window->show();
    }
    void TearDown() override
    {
        // Closing asks two questions in order: exit (Yes), then backup (No). They are scripted
        // only when the window is still shown.
        if (window && window->isVisible()) {
            script->expectMessage(QString(), ButtonYes);  // exit?
            script->expectMessage(QStringLiteral("Backup"), ButtonNo);
            window->close();
        }
        window.reset();
        SessionTest::TearDown();
    }
    QStringList menuTitles()
    {
        QStringList out;
        for (QAction* a : window->menuBar()->actions())
            out << a->text();
        return out;
    }
    // Matches the menu title exactly, ampersand included, and skips separators.
    QStringList itemTexts(const QString& menuTitle)
    {
        QStringList out;
        for (QAction* a : window->menuBar()->actions())
            if (a->text() == menuTitle && a->menu())
                for (QAction* item : a->menu()->actions())
                    if (!item->isSeparator())
                        out << item->text();
        return out;
    }

    std::unique_ptr<BrowseDIARY> window;
};

TEST_F(MainWindowMenusTest, WindowAndHelpMenusComeLastWithTheirItems)
{
    const QStringList titles = menuTitles();
    ASSERT_GE(titles.size(), 2);
    // The last two titles must be exactly these, in this order.
    EXPECT_EQ(titles.mid(titles.size() - 2), (QStringList{"&Window", "&Help"}));
    EXPECT_EQ(itemTexts(QStringLiteral("&Window")), (QStringList{"T&ile", "&Cascade", "&Arrange Icons"}));
    EXPECT_EQ(itemTexts(QStringLiteral("&Help")),
              (QStringList{"Hallorant Pro &Website", "Version History", "About Hallorant Pro"}));
    EXPECT_TRUE(itemTexts(QStringLiteral("&Data")).endsWith(QStringLiteral("ACTIVITY (Debug)")));
    EXPECT_TRUE(itemTexts(QStringLiteral("&File")).contains(QStringLiteral("Export &Calendar...")));
}

// The activity list must hold one row: the login made in SetUp.
TEST_F(MainWindowMenusTest, ActivityListShowsThisStationLoggedInAndCalendarExportOpens)
{
    const QString station = app::globals().workstation;
    script->expectDialog(QStringLiteral("BrowseACTIVITY"), [&](QDialog& d) {
        auto& w = static_cast<app::BrowseACTIVITY&>(d);
        EXPECT_EQ(w.list().rows().size(), 1u);
        // The guard keeps front() from running on an empty list after the size check has already
        // failed.
        if (!w.list().rows().empty()) {
            // The workstation column holds the name cut to its first 32 characters.
            EXPECT_EQ(w.list().rows().front().values.value(0), station.left(32));
            EXPECT_EQ(w.list().rows().front().values.value(1), QStringLiteral("Bea Boss"));
            EXPECT_EQ(w.list().rows().front().colours.front().background, app::BrowseACTIVITY::kLoggedInColour);
        }
        w.closeButton()->click();
        return d.result();
    });
    // Actions are found by object name, and each one opens a dialog that the script then handles.
    window->action(QStringLiteral("ActivityDebug"))->trigger();

    script->expectDialog(QStringLiteral("ExportCalendar"), [](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
        return d.result();
    });
    window->action(QStringLiteral("ExportCalendar"))->trigger();
    EXPECT_TRUE(script->scriptDone());
}

}  // namespace
