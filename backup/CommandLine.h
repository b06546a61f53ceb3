#pragma once
// The parameters quilsave understands: CHAIN="program" (started again when the window closes)
// and Password=text (the archive password).
#include <QString>
#include <QStringList>

namespace hal::backup {

struct CommandLine {
    static constexpr int MaxPasswordLength = 64;

    QString chain;     // program to start on closing; empty when not chained
    QString password;  // empty: archives are not encrypted

    // `args` without the program name. Names are matched without regard to case; unknown
    // arguments are ignored.
    static CommandLine parse(const QStringList& args);
};

}  // namespace hal::backup
