#pragma once
// The main window's "&Help" menu: the product's website and its version history, opened in
// the default browser, and the About window. The two addresses are settings of the program's
// INI file, so an office can point them elsewhere or hide either item by leaving it blank.
#include <QString>

class QMenu;
class QWidget;

namespace hal::platform {
class IniFile;
}

namespace hal::app {

// Section and keys of the addresses in "hallorant.INI".
inline constexpr const char* kHelpSection = "Help";
inline constexpr const char* kWebsiteKey = "Website";
inline constexpr const char* kVersionHistoryKey = "VersionHistory";
// Addresses used while the settings hold no entry of their own.
inline constexpr const char* kDefaultWebsite = "https://www.hallorant.example/";
inline constexpr const char* kDefaultVersionHistory = "https://www.hallorant.example/history.html";

// The address a Help item opens: the setting, or the default when there is no entry; blank
// when the entry is blank or is not a web address (http or https), which hides the item.
QString helpAddress(const platform::IniFile& settings, const char* key, const char* defaultAddress);

// Fills `help` with the website, "Version History" and "About " + product name items, for
// `window`, reading the addresses from the program's settings file.
void fillHelpMenu(QMenu* help, QWidget* window);

}  // namespace hal::app
