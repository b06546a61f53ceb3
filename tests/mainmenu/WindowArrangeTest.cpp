// The "&Window" menu's placement rules, and the program's own windows moved by them.
#include "mainmenu/WindowArrange.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace hal::app;

namespace {

// The area does not start at (0, 0), so frames must be placed relative to its corner.
const QRect kArea(10, 20, 1000, 700);

// For 1 to 7 windows: every frame lies inside the area, no two overlap, and their sizes add up to
// 1000 × 700 = 700000, so the area is covered exactly. Zero windows give no frames.
TEST(WindowArrangeTest, TileFillsTheAreaWithoutGapsOrOverlaps)
{
    for (int n = 1; n <= 7; ++n) {
        const std::vector<QRect> frames = tileFrames(n, kArea);
        ASSERT_EQ(int(frames.size()), n);
        qint64 covered = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_TRUE(kArea.contains(frames[i])) << n << " " << i;
            covered += qint64(frames[i].width()) * frames[i].height();
            for (size_t j = i + 1; j < frames.size(); ++j)
                EXPECT_FALSE(frames[i].intersects(frames[j])) << n << ": " << i << " and " << j;
        }
        EXPECT_EQ(covered, qint64(kArea.width()) * kArea.height()) << n;
    }
    // Three windows: two columns, the second split in two.
    const std::vector<QRect> three = tileFrames(3, kArea);
    EXPECT_EQ(three[0], QRect(10, 20, 500, 700));
    EXPECT_EQ(three[1], QRect(510, 20, 500, 350));
    EXPECT_EQ(three[2], QRect(510, 370, 500, 350));
    EXPECT_TRUE(tileFrames(0, kArea).empty());
}

TEST(WindowArrangeTest, CascadeStepsDownAndShrinksWhatWouldNotFit)
{
    // Step 30. The second window starts at (40, 50) and is cut to 1010 − 40 = 970 wide and 720 −
    // 50 = 670 high. The third keeps its own size.
    const std::vector<QRect> frames = cascadeFrames({{400, 300}, {2000, 2000}, {400, 300}}, kArea, 30);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], QRect(10, 20, 400, 300));
    EXPECT_EQ(frames[1], QRect(40, 50, 970, 670));  // cut to the area's edge
    EXPECT_EQ(frames[2], QRect(70, 80, 400, 300));
    // More windows than steps fit: the next starts at the corner again.
    const std::vector<QRect> many = cascadeFrames(std::vector<QSize>(40, QSize(100, 100)), QRect(0, 0, 400, 400), 50);
    EXPECT_EQ(many[3].topLeft(), QPoint(0, 0));
    for (const QRect& r : many)
        EXPECT_TRUE(QRect(0, 0, 400, 400).contains(r));
}

TEST(WindowArrangeTest, IconSlotsFillRowsFromTheBottomLeft)
{
    // At most two 200-wide slots fit in a 500-wide area. Rows go up from y = 400 − 30 = 370 in
    // steps of 30: the third slot is at 340, the fifth at 310.
    const std::vector<QPoint> places = iconSlots(5, QRect(0, 0, 500, 400), QSize(200, 30));
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places[0], QPoint(0, 370));
    EXPECT_EQ(places[1], QPoint(200, 370));
    EXPECT_EQ(places[2], QPoint(0, 340));  // two to a row
    EXPECT_EQ(places[4], QPoint(0, 310));
}

// Only the two shown windows are moved; the hidden third keeps its geometry. Frames are compared
// as a set because the order of the windows is not fixed.
TEST(WindowArrangeTest, MenuActionsMoveOnlyTheProgramsShownWindows)
{
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->resize(300, 200);
        windows.back()->move(50 * i, 40 * i);
    }
    windows[0]->show();
    windows[1]->show();
    // A hidden window stays where it is.
    const QRect hidden = windows[2]->geometry();
    const QRect area = QApplication::primaryScreen()->availableGeometry();

    tileWindows(windows[0].get());
    const std::vector<QRect> tiles = tileFrames(2, area);
    QList<QRect> shown{windows[0]->frameGeometry(), windows[1]->frameGeometry()};
    EXPECT_TRUE(shown.contains(tiles[0]) && shown.contains(tiles[1])) << area.width() << "x" << area.height();
    EXPECT_EQ(windows[2]->geometry(), hidden);

    cascadeWindows(windows[0].get());
    const QPoint a = windows[0]->frameGeometry().topLeft();
    const QPoint b = windows[1]->frameGeometry().topLeft();
    EXPECT_TRUE(a == area.topLeft() || b == area.topLeft());
    // Half of |dx| + |dy| equals |dx| only when the two steps are alike, so the windows step
    // diagonally.
    EXPECT_EQ((a - b).manhattanLength() / 2, qAbs(a.x() - b.x()));  // stepped diagonally
    EXPECT_NE(a, b);

    // Minimised windows are lined up along the bottom, each wholly on the screen.
    windows[0]->showMinimized();
    windows[1]->showMinimized();
    arrangeIcons(windows[0].get());
    for (int i : {0, 1}) {
        EXPECT_TRUE(windows[size_t(i)]->isMinimized());
        // Minimised windows sit on the area's bottom edge, at different left positions.
        EXPECT_EQ(windows[size_t(i)]->frameGeometry().bottom(), area.bottom()) << i;
        EXPECT_TRUE(area.contains(windows[size_t(i)]->frameGeometry())) << i;
    }
    EXPECT_NE(windows[0]->frameGeometry().left(), windows[1]->frameGeometry().left());
}

}  // namespace
