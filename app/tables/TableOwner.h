#pragma once
// The owner password that encrypts every stored diary table. It is a machine setting so that
// an installation can change it; the built-in value is only its default.
#include <QString>

namespace hal::app {

// Name of the machine setting that holds the owner password.
QString tableOwnerSettingName();

// The owner password in force: the machine setting "TableOwner", else the built-in default.
QString tableOwner();

// Re-reads the setting and gives its value to every stored table and alias description.
// The descriptions pick the setting up when they are first built; call this at start-up,
// before any table is opened and before other threads use the descriptions, when the setting
// may have changed since then (tests that point the machine settings elsewhere do).
void applyTableOwner();

}  // namespace hal::app
