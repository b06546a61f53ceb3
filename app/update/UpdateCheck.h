#pragma once
// The update check: at most once a day when the main window opens, and whenever the user asks.
// It tells the update service who is asking, fetches "ver2dl.txt", and when that names a
// higher version offers to download the installer, which the main window starts in its place
// when it closes. A downloaded installer is kept only when its SHA-256 matches the version
// file's "sha256"; over a network it is fetched only from an "https:" address.
#include <QString>

class QWidget;

namespace hal::app {

class DiaryData;

// The update service's base address ("hallorant.ini", section "Updates", key "Address"); the
// query and file names are appended to it unchanged. Blank turns the check off: no request
// leaves the machine.
QString updateAddress();

// Whether an installer may be fetched from `address`: "https:", or "http:" to this machine.
bool installerAddressAllowed(const QString& address);

// Runs the check; `automatic` skips it when it already ran today. True when an installer now
// waits in the pending-installer global.
bool checkForUpdates(DiaryData& data, bool automatic, QWidget* parent);

// The main window's use: the check, then, when an installer waits, the window is asked to
// close as soon as its event loop runs (the exit question decides; No keeps the installer for
// the next exit).
void checkForUpdatesFrom(QWidget& mainWindow, DiaryData& data, bool automatic);

}  // namespace hal::app
