/*
 * Parses the version file and vets its installer name and digest before they are used. It also
 * provides the version arithmetic and the URL encoding that the update check relies on.
 */
#include "update/VersionFile.h"

#include <QList>
#include <cmath>

namespace hal::app {

VersionFile VersionFile::parse(const QByteArray& text)
{
    VersionFile v;
    // Splitting on newline alone also handles CRLF files, because trimmed() removes the carriage
    // return. A repeated key keeps its last value.
    for (const QByteArray& raw : text.split('\n')) {
        const qsizetype eq = raw.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = raw.left(eq).trimmed().toLower();
        // Only the first '=' splits a line, so a value may contain further '=' signs.
        const QString value = QString::fromUtf8(raw.mid(eq + 1).trimmed());
        if (key == "ver")
            v.ver = value;
        else if (key == "filename")
            v.fileName = value;
        else if (key == "sha256")
            v.sha256 = value;
    }
    return v;
}

QString VersionFile::plainFileName() const
{
    const QString name = fileName.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return {};
    for (const QChar c : name) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return {};
    }
    return name;
}

QByteArray VersionFile::digest() const
{
    const QString hex = sha256.trimmed();
    if (hex.size() != 64)
        return {};
    for (const QChar c : hex) {
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return {};
    }
    // Example: 64 hex digits become 32 bytes, and upper and lower case give the same bytes.
    return QByteArray::fromHex(hex.toLatin1());
}

int versionHundredths(const QString& version)
{
    bool ok = false;
    const double value = version.trimmed().toDouble(&ok);
    // The upper bound keeps value × 100 within int. 0 marks unreadable, non-positive or too large
    // input.
    if (!ok || !std::isfinite(value) || value <= 0 || value > 1e6)
        return 0;
    return int(std::lround(value * 100.0));
}

QString urlEncode(const QString& text)
{
    static const QByteArray reserved = QByteArrayLiteral("*$&+,/:;=?@\"<>#%{}|\\^~[]`");
    QString t = text;
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    QString out;
    for (const char ch : t.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        // Example: "A B" becomes "A%20B", and "é", which is two UTF-8 bytes, becomes "%C3%A9".
        if (c >= 33 && c <= 127 && !reserved.contains(char(c)))
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

}  // namespace hal::app
