/*
 * Builds web map search and route links from a job's addresses, and reads the map host from the
 * program settings with a built-in default. encodeMapAddress turns an address into query text, and
 * the two URL builders put it after the host and the service's fixed paths.
 */
#include "jobform/MapLinks.h"

#include "store/Record.h"
#include "ui/WindowPlacement.h"

namespace hal::app {

namespace {
const QString kDefaultHost = QStringLiteral("https://www.google.com");
}

// In the first pass, characters below 32 or from 192 up become '+'. In the second pass, digits and
// ASCII letters pass through, '+' becomes "%20", and every other character becomes '%' plus two
// upper-case hex digits. For example, "12 High St,\nLeeds" gives "12%20High%20St%2C%20Leeds".
QString encodeMapAddress(const QString& address)
{
    // First pass: everything the map service would not take as part of an address (line
    // breaks included, each character on its own) becomes a separator.
    QString marked = store::fitText(address, 0);
    for (QChar& c : marked) {
        if (c.unicode() < 32 || c.unicode() >= 192)
            c = QLatin1Char('+');
    }
    QString out;
    out.reserve(marked.size() * 3);
    for (const QChar c : marked) {
        const ushort u = c.unicode();
        if (u < 32)
            continue;
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            out += c;
        else if (u == '+')
            out += QStringLiteral("%20");
        else if (u <= 225)
            out += QLatin1Char('%') + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return out;
}

QString mapHost()
{
    const QString host = ui::programSettings().read(QStringLiteral("Maps"), QStringLiteral("Host"), kDefaultHost).trimmed();
    // A blank setting falls back to the default host, so the buttons always get a usable host.
    return host.isEmpty() ? kDefaultHost : host;
}

QString mapSearchUrl(const QString& host, const QString& address)
{
    return host + QStringLiteral("/maps/search/?api=1&query=") + encodeMapAddress(address);
}

QString mapRouteUrl(const QString& host, const QString& from, const QString& to)
{
    // The route always asks for driving directions, from the loading address to the unloading
    // address.
    return host + QStringLiteral("/maps/dir/?api=1&origin=") + encodeMapAddress(from)
           + QStringLiteral("&destination=") + encodeMapAddress(to) + QStringLiteral("&travelmode=driving");
}

}  // namespace hal::app
