#pragma once
// The program's icon: a removal van, drawn at each size the desktop asks for rather than scaled
// from one picture, so it stays crisp in title bars and task bars alike.
#include <QIcon>

namespace hal::app {

// The van at 16, 24, 32, 48, 64, 128 and 256 pixels.
QIcon productIcon();
// Makes it the icon of every window of the program (set once at start-up).
void applyProductIcon();

}  // namespace hal::app
