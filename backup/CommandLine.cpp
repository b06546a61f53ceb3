/*
 * Turns the argument list into a CommandLine, rejoining a quoted CHAIN path that arrived split at
 * its blanks.
 */
#include "CommandLine.h"

namespace hal::backup {

namespace {

QString valueAfter(const QString& arg, QLatin1String name)
{
    // Relies on the caller's startsWith check and returns the rest of `arg` after the name, e.g.
    // "Password=abc" gives "abc".
    return arg.mid(name.size());
}

QString withoutQuotes(QString value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    // An unclosed leading quote, as left when the arguments ran out before a closing one, is
    // dropped on its own.
    if (value.startsWith(QLatin1Char('"')))
        return value.mid(1);
    return value;
}

}  // namespace

CommandLine CommandLine::parse(const QStringList& args)
{
    static const QLatin1String chainName("CHAIN=");
    static const QLatin1String passwordName("Password=");

    CommandLine result;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg.startsWith(chainName, Qt::CaseInsensitive)) {
            QString value = valueAfter(arg, chainName);
            // A caller that passed the whole line through a shell without quoting it splits a
            // quoted path with blanks into several arguments; put them back together.
            if (value.startsWith(QLatin1Char('"')) && (value.size() == 1 || !value.endsWith(QLatin1Char('"')))) {
                while (i + 1 < args.size()) {
                    // Example: "CHAIN=\"C:/My" followed by "App/x.exe\"" rebuilds to "\"C:/My
                    // App/x.exe\"", which withoutQuotes then strips.
                    value += QLatin1Char(' ') + args[++i];
                    if (value.endsWith(QLatin1Char('"')))
                        break;
                }
            }
            result.chain = withoutQuotes(value.trimmed());
        } else if (arg.startsWith(passwordName, Qt::CaseInsensitive)) {
            // Longer passwords are cut to 64 characters; a later CHAIN= or Password= overrides an
            // earlier one.
            result.password = valueAfter(arg, passwordName).left(MaxPasswordLength);
        }
    }
    return result;
}

}  // namespace hal::backup
