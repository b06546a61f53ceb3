#pragma once
// The colours of one list cell, as the system stores colours everywhere: one number,
// red + 256 * green + 65536 * blue, with -1 for "the default".
#include <QColor>

namespace hal::ui {

struct CellColours {
    int foreground = -1;
    int background = -1;
    int selectedForeground = -1;
    int selectedBackground = -1;
    bool operator==(const CellColours&) const = default;
};

// The background of every second row of a page.
inline constexpr int kAlternateRowColour = 16377565;

// A stored colour number as a colour; -1 (or any negative number) gives an invalid colour, so
// the caller's default applies.
inline QColor colourFromBgr(int value)
{
    if (value < 0)
        return {};
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

}  // namespace hal::ui
