#pragma once
#include <QString>

namespace hal::backup {

// What writing or reading an archive came to. `code` is 0 on success and otherwise the
// negated libzip error code, so that callers can show it as the error number.
struct ArchiveOutcome {
    int code = 0;
    QString text;  // what went wrong, for the user
    bool ok() const { return code == 0; }
};

}  // namespace hal::backup
