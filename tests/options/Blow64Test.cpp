/*
 * Encrypts text with Blowfish in ECB mode and writes it as Base64. The output is an 8-byte
 * encrypted header holding the padded length as space-filled digits, then the body padded with
 * zero bytes to a multiple of 8; a length already a multiple of 8 gets a whole extra block.
 * Trailing blanks of the text do not count, and trailing space bytes of the encrypted form are
 * dropped, yet decrypt still restores the text. program() takes its key from a machine setting,
 * falling back to defaultKey().
 */
#include "options/Blow64.h"

#include "TestSupport.h"
#include "platform/MachineSettings.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace hal::app {
namespace {

// Published Blowfish test vectors (key, plain, cipher), the 24-byte key among them.
TEST(BlowfishEcb, PublishedVectors)
{
    const char* vectors[][3] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v[0]);
        // The key is raw bytes decoded from hex; its length varies, up to 24 bytes in the last
        // row.
        const BlowfishEcb cipher(QByteArray::fromHex(v[0]));
        const QByteArray plain = QByteArray::fromHex(v[1]);
        const QByteArray encrypted = cipher.encrypt(plain);
        EXPECT_EQ(encrypted.toHex().toUpper(), QByteArray(v[2]));
        // Decrypting the result gives back the plain block.
        EXPECT_EQ(cipher.decrypt(encrypted), plain);
    }
}

TEST(Blow64, LayoutOfTheEncoding)
{
    const Blow64 codec(Blow64::defaultKey());
    const BlowfishEcb cipher(Blow64::defaultKey());
    // 9 characters (and blanks that do not count) pad to 16 bytes.
    const QByteArray decoded = QByteArray::fromBase64(codec.encrypt(100, QStringLiteral("Removals    ")).toLatin1());
    // The header is one 8-byte block; it reads "16      " because 8 counted characters pad to 16.
    ASSERT_GE(decoded.size(), 8);
    EXPECT_EQ(cipher.decrypt(decoded.left(8)), QByteArray("16      "));
    // Spaces are appended back onto the body, up to 16 bytes, before decrypting, since the
    // encoding may have dropped them.
    QByteArray body = decoded.mid(8);
    body.append(16 - body.size(), ' ');
    EXPECT_EQ(cipher.decrypt(body), QByteArray("Removals\0\0\0\0\0\0\0\0", 16));
    // A multiple of 8 still gets a whole block of padding.
    const QByteArray eight = QByteArray::fromBase64(codec.encrypt(100, QStringLiteral("12345678")).toLatin1());
    EXPECT_EQ(cipher.decrypt(eight.left(8)), QByteArray("16      "));
}

// Every length 0 to 100 comes back unchanged, and so do texts whose encrypted form ended in
// space bytes, which the encoding drops.
TEST(Blow64, RoundTripEveryLengthAndDroppedSpaces)
{
    const Blow64 codec(Blow64::defaultKey());
    // A fixed seed makes every run test the same texts.
    QRandomGenerator random(1414);
    auto text = [&random](int length) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += QChar(33 + random.bounded(94));  // printable, never a blank
        return s;
    };
    for (int length = 0; length <= 100; ++length) {
        for (int round = 0; round < 5; ++round) {
            const QString plain = text(length);
            const QString encoded = codec.encrypt(100, plain);
            ASSERT_EQ(codec.decrypt(int(encoded.size()), encoded), plain) << "length " << length;
        }
    }
    int withDroppedSpaces = 0;
    // Searches at most 20000 texts for five whose decoded form is shorter than 8 plus the padded
    // length, that is, texts whose trailing spaces were dropped.
    for (int candidate = 0; candidate < 20000 && withDroppedSpaces < 5; ++candidate) {
        const QString plain = text(1 + candidate % 100);
        const QString encoded = codec.encrypt(100, plain);
        // For example, 7 characters pad to 8 and 8 characters pad to 16.
        const qsizetype padded = (plain.size() / 8 + 1) * 8;
        if (QByteArray::fromBase64(encoded.toLatin1()).size() == 8 + padded)
            continue;
        ++withDroppedSpaces;
        EXPECT_EQ(codec.decrypt(int(encoded.size()), encoded), plain);
    }
    EXPECT_EQ(withDroppedSpaces, 5) << "no texts found whose encrypted form ends in spaces";
}

TEST(Blow64, RefusesWhatIsNoEncoding)
{
    const Blow64 codec(Blow64::defaultKey());
    // Neither input is a valid encoding, so both come back as an empty string; the second is valid
    // Base64 but still refused.
    EXPECT_EQ(codec.decrypt(100, QStringLiteral("not base64 at all!")), QString());
    EXPECT_EQ(codec.decrypt(100, QStringLiteral("QUJDREVGR0hJSktM")), QString());
}

// Without the setting, program() matches defaultKey(). After a different key is written, the
// output changes, and program() still decrypts it.
TEST(Blow64, ProgramKeyIsAMachineSetting)
{
    test::TempProgramFolder folder;
    const QString plain = QStringLiteral("Pack Up");
    const QString withDefault = Blow64::program().encrypt(100, plain);
    EXPECT_EQ(withDefault, Blow64(Blow64::defaultKey()).encrypt(100, plain));
    ASSERT_TRUE(platform::MachineSettings::write(Blow64::keySettingName(), QStringLiteral("another key")));
    const QString withOther = Blow64::program().encrypt(100, plain);
    EXPECT_NE(withOther, withDefault);
    EXPECT_EQ(Blow64::program().decrypt(100, withOther), plain);
}

}  // namespace
}  // namespace hal::app
