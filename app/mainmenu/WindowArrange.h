#pragma once
// The main window's "&Window" menu: tiling, cascading and lining up the program's own open
// windows. The program's windows are separate desktop windows rather than children of one
// frame, so the arranging is done here on their desktop geometry, within the screen's
// available area. The placement rules are plain functions so that they can be checked without
// a screen.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QMenu;
class QWidget;

namespace hal::app {

// `count` frames that fill `area` without gaps or overlaps: as many columns as the square root
// of the count (rounded up), the windows spread over the columns, later columns taking one
// more when the count does not divide evenly; each column's windows share its height.
std::vector<QRect> tileFrames(int count, const QRect& area);

// Frames for windows of the given sizes stepped down and right by `step` from the area's top
// left corner, each shrunk where needed so that it stays inside the area; the last one is the
// front window.
std::vector<QRect> cascadeFrames(const std::vector<QSize>& sizes, const QRect& area, int step);

// Top-left corners of `count` slots of `slot` size in rows along the bottom of `area`, left
// to right, the next row above when a row is full.
std::vector<QPoint> iconSlots(int count, const QRect& area, const QSize& slot);

// The program's open windows that the menu arranges: visible top-level windows (not menus,
// tips or pop-ups), the active window last so that it stays in front.
QList<QWidget*> arrangeableWindows();

// The three menu actions, on the windows above within the available area of the screen that
// holds `reference` (the main window).
void tileWindows(QWidget* reference);
void cascadeWindows(QWidget* reference);
// Minimised windows keep their state; what changes is where each comes back when restored:
// in a row of slots along the bottom of the screen, so that restored ones do not pile up.
void arrangeIcons(QWidget* reference);

// Fills `menu` with "T&ile", "&Cascade" and "&Arrange Icons" acting for `window`.
void fillWindowMenu(QMenu* menu, QWidget* window);

}  // namespace hal::app
