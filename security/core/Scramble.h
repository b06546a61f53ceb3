#pragma once
// The two reversible scrambling routines. They are not encryption: they keep logins and names
// from reading as plain text in the security file, nothing more. Passwords are never stored
// this way (see PasswordHash.h).
#include <QByteArray>
#include <QString>

namespace hal::security {

inline constexpr int ScrambleSize = 256;

// Both routines return 256 bytes: the input padded with spaces, with each 4-byte word that
// starts within the input's length (trailing spaces not counted) exclusive-or'ed with the
// routine's key. Each is its own inverse for any text whose scrambled words never come out
// as four spaces, which the keys guarantee for every byte below 0x80.
QByteArray textScramble(const QByteArray& text);
QByteArray dsCrypt(const QByteArray& text);

// Scrambled values as stored in text fields: the first `width` bytes of the scrambled text,
// trailing spaces dropped, written as upper-case hex so that any byte survives and the stored
// order is the order of the scrambled bytes.
QString storedScrambled(const QString& plain, int width);
// The plain text back from a stored value, trailing spaces dropped.
QString plainFromStored(const QString& stored);

// Stored widths of the scrambled values.
inline constexpr int LoginWidth = 12;
inline constexpr int LoginWidthBytes = LoginWidth;
inline constexpr int NameWidth = 43;
inline constexpr int NameWidthBytes = NameWidth;

}  // namespace hal::security
