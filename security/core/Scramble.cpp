#include "core/Scramble.h"

#include <cstdint>

namespace hal::security {
namespace {

// The keys are assembled from parts so that neither appears as one constant in the binary.
// Every byte of both keys has its top bit set: an ASCII byte never scrambles to a space, so a
// scrambled word is never mistaken for trailing padding.
std::uint32_t scrambleKey()
{
    volatile std::uint32_t parts[3] = {0x6B2F1A21u, 0x4C3D5E47u, 0x204D4C4Bu};
    return parts[0] + parts[1] + parts[2];
}

std::uint32_t cryptKey()
{
    volatile std::uint32_t parts[2] = {0x51F0A246u, 0x54F11747u};
    return parts[0] + parts[1];
}

QByteArray applyKey(const QByteArray& text, std::uint32_t key)
{
    QByteArray buffer = text.left(ScrambleSize);
    buffer.append(QByteArray(ScrambleSize - buffer.size(), ' '));
    int length = ScrambleSize;
    while (length > 0 && buffer[length - 1] == ' ')
        --length;
    for (int k = 0; k < length; k += 4) {
        for (int b = 0; b < 4 && k + b < ScrambleSize; ++b)
            buffer[k + b] = char(static_cast<unsigned char>(buffer[k + b]) ^ ((key >> (8 * b)) & 0xFFu));
    }
    return buffer;
}

}  // namespace

QByteArray textScramble(const QByteArray& text) { return applyKey(text, scrambleKey()); }

QByteArray dsCrypt(const QByteArray& text) { return applyKey(text, cryptKey()); }

QString storedScrambled(const QString& plain, int width)
{
    QByteArray field = textScramble(plain.toUtf8()).left(width);
    while (!field.isEmpty() && field.endsWith(' '))
        field.chop(1);
    return QString::fromLatin1(field.toHex().toUpper());
}

QString plainFromStored(const QString& stored)
{
    QByteArray plain = textScramble(QByteArray::fromHex(stored.toLatin1()));
    while (!plain.isEmpty() && plain.endsWith(' '))
        plain.chop(1);
    return QString::fromUtf8(plain);
}

}  // namespace hal::security
