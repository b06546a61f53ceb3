/*
 * Reads and writes a window's position, size and maximised and minimised state in a settings
 * section, and names the program's settings file in the program folder. restorePlacement moves and
 * resizes the window before setting its state. savePlacement stores the normal geometry of a
 * maximised or minimised window.
 */
#include "ui/WindowPlacement.h"

#include "platform/Paths.h"

#include <QWidget>
#include <algorithm>

namespace hal::ui {

platform::IniFile programSettings()
{
    return platform::IniFile(platform::toLocalPath(QStringLiteral("hallorant.INI"), platform::programFolder()));
}

void restorePlacement(QWidget& window, const platform::IniFile& ini, const QString& section)
{
    // "Width" marks a saved placement; any other missing key falls back to the window's current
    // value.
    if (!ini.contains(section, QStringLiteral("Width")))
        return;
    const int x = ini.readInt(section, QStringLiteral("XPos"), window.x());
    const int y = ini.readInt(section, QStringLiteral("YPos"), window.y());
    const int w = ini.readInt(section, QStringLiteral("Width"), window.width());
    const int h = ini.readInt(section, QStringLiteral("Height"), window.height());
    window.move(x, y);
    // A saved width of 100 under a minimum of 300 opens at 300.
    window.resize(std::max(w, window.minimumWidth()), std::max(h, window.minimumHeight()));
    // Saved flags are added to the current state; none are cleared.
    Qt::WindowStates state = window.windowState();
    if (ini.readInt(section, QStringLiteral("Maximize"), 0))
        state |= Qt::WindowMaximized;
    if (ini.readInt(section, QStringLiteral("Minimize"), 0))
        state |= Qt::WindowMinimized;
    window.setWindowState(state);
}

void savePlacement(const QWidget& window, platform::IniFile& ini, const QString& section)
{
    // A maximised window keeps the placement it will return to.
    QRect r = window.geometry();
    if ((window.isMaximized() || window.isMinimized()) && window.normalGeometry().isValid())
        r = window.normalGeometry();
    // Flags are written as "1" or "0" for readInt to read back.
    ini.write(section, QStringLiteral("Maximize"), window.isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.write(section, QStringLiteral("Minimize"), window.isMinimized() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.write(section, QStringLiteral("XPos"), QString::number(r.x()));
    ini.write(section, QStringLiteral("YPos"), QString::number(r.y()));
    ini.write(section, QStringLiteral("Width"), QString::number(r.width()));
    ini.write(section, QStringLiteral("Height"), QString::number(r.height()));
}

}  // namespace hal::ui
