#pragma once
// The web map addresses behind the form's "Map >>" and ">> Route >>" buttons. The map
// service's host is a program setting ("Maps", "Host" in the program's settings file), so an
// office can point the buttons at another service without a new program.
#include <QString>

namespace hal::app {

// The address as the map query carries it: trailing blanks dropped, control characters and
// characters from 192 up become a space, then everything but digits and plain letters is sent
// as "%" and two hexadecimal digits.
QString encodeMapAddress(const QString& address);

QString mapHost();
QString mapSearchUrl(const QString& host, const QString& address);
QString mapRouteUrl(const QString& host, const QString& from, const QString& to);

}  // namespace hal::app
