#pragma once
// The user company's name: printed as the first header line of every report and sent by the
// update check. Kept in the program's settings file, so every workstation of the installation
// shares it; a Supervisor changes it from the main window's Tools menu.
#include <QString>

class QWidget;

namespace hal::app {

inline constexpr int kCompanyNameWidth = 100;

QString readCompanyName();
bool writeCompanyName(const QString& name);

// The "Company Name" window through the presenter; true when a new name was stored (the global
// then holds it too).
bool editCompanyName(QWidget* parent);

}  // namespace hal::app
