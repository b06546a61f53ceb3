#pragma once
// Passwords are kept as salted PBKDF2 hashes. Each operator also keeps the hash of the
// upper-cased password, which is what the case-insensitive login option compares against.
#include <QString>

namespace hal::security {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"; a fresh salt every call.
QString hashPassword(const QString& password);
// True when `password` gives `stored`. An empty or malformed stored value matches nothing.
bool verifyPassword(const QString& password, const QString& stored);

// The strong-password rule: at least six letters (A to Z, or a byte from 0x60 to 0x7A) and at
// least three other characters, anywhere in the text.
bool isStrongPassword(const QString& password);

inline constexpr int HashWidth = 120;

}  // namespace hal::security
