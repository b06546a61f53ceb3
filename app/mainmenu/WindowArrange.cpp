/*
 * Computes and applies window layouts for the Window menu. tileFrames, cascadeFrames and iconSlots
 * turn a count or a list of sizes and a screen area into rectangles or corners, touching no
 * window. The action functions collect windows through arrangeableWindows and split them into
 * minimised and not. They take the available area of the reference window's screen and hand each
 * computed frame to placeFrame, which turns an outer frame into the inner geometry Qt sets.
 * Windows and frames are matched by index, so the window order decides which frame each window
 * gets.
 */
#include "mainmenu/WindowArrange.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace hal::app {

std::vector<QRect> tileFrames(int count, const QRect& area)
{
    std::vector<QRect> frames;
    if (count <= 0 || area.isEmpty())
        return frames;
    // Worked example: a count of 5 gives columns = ceil(√5) = 3, perColumn = 1 and longer = 2, so
    // the three columns hold 1, 2 and 2 windows; 4 gives 2 columns of 2.
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int perColumn = count / columns;
    const int longer = count % columns;  // the last `longer` columns take one more
    // Edges are computed from the area so that rounding never leaves a gap at the far side.
    auto edge = [](int start, int length, int i, int n) { return start + int(qint64(length) * i / n); };
    for (int c = 0; c < columns; ++c) {
        const int rows = perColumn + (c >= columns - longer ? 1 : 0);
        const int left = edge(area.left(), area.width(), c, columns);
        const int right = edge(area.left(), area.width(), c + 1, columns);
        for (int r = 0; r < rows; ++r) {
            const int top = edge(area.top(), area.height(), r, rows);
            const int bottom = edge(area.top(), area.height(), r + 1, rows);
            // Each size is the difference of neighbouring edges, so adjacent frames meet with
            // neither gap nor overlap, and the last one ends on area.right()/bottom().
            frames.emplace_back(QPoint(left, top), QSize(right - left, bottom - top));
        }
    }
    return frames;
}

std::vector<QRect> cascadeFrames(const std::vector<QSize>& sizes, const QRect& area, int step)
{
    std::vector<QRect> frames;
    if (area.isEmpty())
        return frames;
    const int n = int(sizes.size());
    // Start again at the corner when the steps would run off the area.
    const int fit =
        std::max(1, std::min((area.width() - 1) / std::max(step, 1), (area.height() - 1) / std::max(step, 1)) / 2);
    for (int i = 0; i < n; ++i) {
        const int offset = (i % fit) * step;
        const QPoint at = area.topLeft() + QPoint(offset, offset);
        const QSize room(area.right() - at.x() + 1, area.bottom() - at.y() + 1);
        // The size is cut to the room from the offset corner to the area's bottom right, and kept
        // at least 1 × 1 so an empty size still gets a usable frame.
        frames.emplace_back(at, sizes[size_t(i)].boundedTo(room).expandedTo(QSize(1, 1)));
    }
    return frames;
}

std::vector<QPoint> iconSlots(int count, const QRect& area, const QSize& slot)
{
    std::vector<QPoint> places;
    if (count <= 0 || slot.isEmpty() || area.isEmpty())
        return places;
    // At least one slot per row, even when a slot is wider than the area.
    const int perRow = std::max(1, area.width() / slot.width());
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int column = i % perRow;
        // Row 0's top is one slot height above the area's bottom edge, and each further row sits
        // one slot height higher; arrangeIcons clamps the final y to the area's top.
        places.emplace_back(area.left() + column * slot.width(), area.bottom() + 1 - (row + 1) * slot.height());
    }
    return places;
}

QList<QWidget*> arrangeableWindows()
{
    QList<QWidget*> windows;
    // The active window is held back here so that it can be appended after all the others.
    QWidget* active = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == active)
            continue;
        const Qt::WindowType type = w->windowType();
        // Only ordinary windows and dialogs qualify; pop-ups, tool tips, tool windows and the like
        // are skipped.
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        windows << w;
    }
    // Oldest first, as the desktop would list them; the active window goes in front.
    if (active && active->isVisible() && active->isWindow())
        windows << active;
    return windows;
}

namespace {
QRect availableArea(QWidget* reference)
{
    QScreen* screen = reference ? reference->screen() : QApplication::primaryScreen();
    // With no screen the area is empty, the layout functions return nothing and the actions place
    // no window.
    return screen ? screen->availableGeometry() : QRect();
}

// Frames include the window's title bar and borders; the geometry set excludes them.
void placeFrame(QWidget* w, const QRect& frame)
{
    const QRect g = w->geometry();
    const QRect f = w->frameGeometry();
    // Margins, side by side, between the window's outer frame and its client area as they stand
    // now.
    const QMargins border(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    const QRect inner = frame.marginsRemoved(border);
    // The size is never set below the window's minimum, so a too-small tile leaves that window
    // larger than its frame.
    w->setGeometry(QRect(inner.topLeft(), inner.size().expandedTo(w->minimumSize())));
}

QList<QWidget*> shownWindows(bool minimised)
{
    QList<QWidget*> out;
    for (QWidget* w : arrangeableWindows())
        if (w->isMinimized() == minimised)
            out << w;
    return out;
}
}  // namespace

void tileWindows(QWidget* reference)
{
    const QList<QWidget*> windows = shownWindows(false);
    const std::vector<QRect> frames = tileFrames(int(windows.size()), availableArea(reference));
    // Both bounds are checked because an empty area yields fewer frames (none) than windows.
    for (int i = 0; i < windows.size() && size_t(i) < frames.size(); ++i) {
        QWidget* w = windows[i];
        // Maximised or full-screen windows are returned to normal state first so the new geometry
        // is the one they keep.
        if (w->isMaximized() || w->isFullScreen())
            w->showNormal();
        placeFrame(w, frames[size_t(i)]);
    }
}

void cascadeWindows(QWidget* reference)
{
    const QList<QWidget*> windows = shownWindows(false);
    std::vector<QSize> sizes;
    for (QWidget* w : windows) {
        if (w->isMaximized() || w->isFullScreen())
            w->showNormal();
        // Sizes are read after showNormal, so the cascade uses each window's normal frame size.
        sizes.push_back(w->frameGeometry().size());
    }
    // A title bar's height plus 6 pixels, so each window's title bar stays visible below the one
    // behind it.
    const int step = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + 6;
    const std::vector<QRect> frames = cascadeFrames(sizes, availableArea(reference), step);
    for (int i = 0; i < windows.size() && size_t(i) < frames.size(); ++i) {
        placeFrame(windows[i], frames[size_t(i)]);
        // Raising in list order leaves the last window, the active one, on top.
        windows[i]->raise();
    }
}

void arrangeIcons(QWidget* reference)
{
    const QList<QWidget*> windows = shownWindows(true);
    const QRect area = availableArea(reference);
    int width = 0;
    for (QWidget* w : windows)
        width = std::max(width, w->frameGeometry().width());
    // A slot is a title bar high and a quarter of the screen wide at most, so each restored
    // window shows its title beside or above the others'.
    const int titleHeight = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    // Example: widest window 900 on a 1920-wide area gives min(900, 480) = 480, and max(160, 480)
    // = 480; the width never drops below 160, nor the height below 1.
    const QSize slot(std::max(160, std::min(width, area.width() / 4)), std::max(titleHeight, 1));
    const std::vector<QPoint> places = iconSlots(int(windows.size()), area, slot);
    for (int i = 0; i < windows.size() && size_t(i) < places.size(); ++i) {
        QWidget* w = windows[i];
        // Keep the whole window on the screen: the slot gives its left edge and its row, and
        // the window rises from the bottom by its own height.
        const QSize size = w->frameGeometry().size().boundedTo(area.size());
        // Shifted left where needed so the window's right edge stays inside the area.
        const int x = std::min(places[size_t(i)].x(), area.right() + 1 - size.width());
        // Recovers the slot's row from its y: row 0's y is bottom + 1 − slot height, which gives 1
        // − 1 = 0.
        const int rowsUp = (area.bottom() + 1 - places[size_t(i)].y()) / slot.height() - 1;
        // The window's bottom rests on its row's bottom edge; a window too tall for that is pinned
        // to the area's top.
        const int y = std::max(area.top(), area.bottom() + 1 - size.height() - rowsUp * slot.height());
        placeFrame(w, QRect(QPoint(x, y), size));
    }
}

void fillWindowMenu(QMenu* menu, QWidget* window)
{
    const std::pair<const char*, void (*)(QWidget*)> items[] = {
        {"T&ile", &tileWindows}, {"&Cascade", &cascadeWindows}, {"&Arrange Icons", &arrangeIcons}};
    // Parallel to `items`, one object name per action; `i` advances once per item, so both arrays
    // must stay the same length.
    const char* const names[] = {"Tile", "Cascade", "ArrangeIcons"};
    int i = 0;
    for (const auto& [text, act] : items) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(names[i++]));
        QObject::connect(a, &QAction::triggered, window, [act, window] { act(window); });
    }
}

}  // namespace hal::app
