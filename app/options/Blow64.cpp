/*
 * Implements the Blow64 encoding over a BlowfishEcb cipher. encrypt builds the encrypted length
 * block and the padded text blocks, then Base64-encodes them. decrypt checks and reverses those
 * steps. program keeps one shared instance and rebuilds it whenever the machine setting's key
 * changes.
 */
#include "options/Blow64.h"

#include "platform/MachineSettings.h"

#include <memory>

namespace hal::app {

namespace {
constexpr int MaxText = 1000;
constexpr int Block = BlowfishEcb::BlockSize;
}  // namespace

QString Blow64::keySettingName() { return QStringLiteral("Blow64Key"); }
QByteArray Blow64::defaultKey() { return QByteArrayLiteral("qWErtplkoPLMnbvcxzZAQWSu82716mmT"); }

const Blow64& Blow64::program()
{
    // The reference handed out stays valid only until a later call meets a different key and
    // replaces this object.
    static std::unique_ptr<Blow64> current;
    QByteArray key = platform::MachineSettings::read(keySettingName(), QString::fromLatin1(defaultKey())).toLatin1();
    // 56 bytes is the longest key Blowfish accepts, so an empty or longer setting falls back to
    // the default key.
    if (key.isEmpty() || key.size() > 56)
        key = defaultKey();
    if (!current || current->m_cipher.key() != key)
        current = std::make_unique<Blow64>(key);
    return *current;
}

QString Blow64::encrypt(int size, const QString& text) const
{
    QByteArray plain = text.left(qBound(0, size, MaxText)).toLatin1();
    qsizetype n = plain.size();
    while (n > 0 && plain[n - 1] == ' ')
        --n;
    plain.truncate(n);
    // There is always at least one NUL: 8 bytes of text pad to 16, and an empty text pads to 8.
    const qsizetype padded = (n / Block + 1) * Block;
    plain.append(padded - n, '\0');
    const QByteArray length = QByteArray::number(padded).leftJustified(Block, ' ');
    QByteArray out = m_cipher.encrypt(length) + m_cipher.encrypt(plain);
    // Dropped space bytes are put back by decrypt, which pads its input with spaces to the stated
    // length.
    while (!out.isEmpty() && out.back() == ' ')
        out.chop(1);
    return QString::fromLatin1(out.toBase64());
}

QString Blow64::decrypt(int size, const QString& text) const
{
    const QByteArray encoded = text.left(qMax(0, size)).toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QByteArray in = *decoded;
    // Input shorter than one block is padded so that the length block can still be decrypted, and
    // the check below then rejects it.
    if (in.size() < Block)
        in.append(Block - in.size(), ' ');
    bool ok = false;
    const int padded = m_cipher.decrypt(in.left(Block)).trimmed().toInt(&ok);
    // Rejects lengths that are not a positive multiple of 8, lengths above 1008 (1000 characters
    // plus a full pad block) and input longer than the blocks it claims.
    if (!ok || padded <= 0 || padded % Block != 0 || padded > MaxText + Block || in.size() > Block + padded)
        return {};
    in.append(Block + padded - in.size(), ' ');
    QByteArray plain = m_cipher.decrypt(in.mid(Block, padded));
    while (!plain.isEmpty() && (plain.back() == ' ' || plain.back() == '\0'))
        plain.chop(1);
    return QString::fromLatin1(plain);
}

}  // namespace hal::app
