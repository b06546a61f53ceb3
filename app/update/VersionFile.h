#pragma once
// "ver2dl.txt", the version file on the update server: one "key=value" per line. Keys read:
// "ver" (the newest version, a decimal number with two decimals), "filename" (the installer's
// name on the server) and "sha256" (the installer's digest, which must match before anything
// downloaded is started).
#include <QByteArray>
#include <QString>

namespace hal::app {

struct VersionFile {
    QString ver;
    QString fileName;
    QString sha256;

    // Unknown keys, blank lines and lines without "=" are passed over; keys ignore letter case
    // and blanks around keys and values do not count.
    static VersionFile parse(const QByteArray& text);

    // The installer's name when it is a plain file name (no folder, no "..", nothing that
    // could leave the "Updates" folder); empty otherwise.
    QString plainFileName() const;
    // The digest as 32 bytes when it is 64 hexadecimal digits; empty otherwise.
    QByteArray digest() const;
};

// A version as hundredths ("4.15" is 415, "4.2" is 420); a blank or unreadable one is 0, which
// is never higher than a running version.
int versionHundredths(const QString& version);

// Every character from 33 to 127 stays, except `*$&+,/:;=?@"<>#%{}|\^~[]` and the back-quote;
// every other byte (of the UTF-8 text without trailing blanks), the space included, becomes "%"
// and two upper-case hexadecimal digits.
QString urlEncode(const QString& text);

}  // namespace hal::app
