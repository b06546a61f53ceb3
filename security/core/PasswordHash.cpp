/*
 * Turns passwords into self-describing PBKDF2-HMAC-SHA256 strings through OpenSSL, checks typed
 * passwords against them, and applies the strength rule. hashPassword and verifyPassword share
 * derive, and each stored string carries its own iteration count and salt. A value therefore stays
 * verifiable if Iterations changes.
 */
#include "core/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace hal::security {
namespace {

constexpr int Iterations = 20000;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QByteArray out(HashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), HashBytes,
                                     reinterpret_cast<unsigned char*>(out.data()));
    // A failed derivation gives an empty array, which both callers treat as failure.
    return ok == 1 ? out : QByteArray();
}

}  // namespace

QString hashPassword(const QString& password)
{
    QByteArray salt(SaltBytes, '\0');
    // If the random source fails, the empty result matches nothing in verifyPassword.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltBytes) != 1)
        return {};
    const QByteArray hash = derive(password.toUtf8(), salt, Iterations);
    if (hash.isEmpty())
        return {};
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(Iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Counts outside 1000 to 10,000,000 are refused before deriving, which bounds the work a
    // stored value can demand.
    if (!ok || iterations < 1000 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // fromHex skips characters that are not hex digits, so this size check is what rejects a
    // mangled hash field.
    if (salt.isEmpty() || expected.size() != HashBytes)
        return false;
    const QByteArray actual = derive(password.toUtf8(), salt, iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return actual.size() == expected.size() && CRYPTO_memcmp(actual.constData(), expected.constData(), HashBytes) == 0;
}

bool isStrongPassword(const QString& password)
{
    int letters = 0;
    int others = 0;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        // For example, "abcdef12!" has six letters and three others and passes, while "abcdefgh1"
        // has only one other character and fails.
        if ((u >= 'A' && u <= 'Z') || (u >= 0x60 && u <= 0x7A))
            ++letters;
        else
            ++others;
    }
    return letters >= 6 && others >= 3;
}

}  // namespace hal::security
