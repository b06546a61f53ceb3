#pragma once
// Stand-in for the machine-wide registry key "SOFTWARE\Hallorant": one INI-style file whose
// location is HALLORANT_MACHINE_SETTINGS, else "<XDG config>/hallorant/machine.ini".
#include <QString>

namespace hal::platform {

class MachineSettings {
public:
    static QString filePath();
    static QString read(const QString& name, const QString& defaultValue = {});
    static bool write(const QString& name, const QString& value);
    static bool remove(const QString& name);
    static bool contains(const QString& name);
};

// "The Windows folder": home of "QUILSAVE.INI" and the security library's language file.
// HALLORANT_WINDOWS_DIR, else "<XDG config>/hallorant"; created on first use.
QString windowsFolder();

}  // namespace hal::platform
