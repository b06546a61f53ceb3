#pragma once
// Window placement kept in the settings file, one section per window procedure, under the keys
// "Maximize", "Minimize", "XPos", "YPos", "Width" and "Height".
#include "platform/IniFile.h"

#include <QString>

class QWidget;

namespace hal::ui {

// "hallorant.INI" in the program folder.
platform::IniFile programSettings();

// Applies a saved placement (nothing when the section holds none). A saved size is kept on
// screen: a window never opens smaller than its own minimum.
void restorePlacement(QWidget& window, const platform::IniFile& ini, const QString& section);
void savePlacement(const QWidget& window, platform::IniFile& ini, const QString& section);

}  // namespace hal::ui
