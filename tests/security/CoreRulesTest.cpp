// The library's own rules that need no tables: scrambling, password hashes, the strong-password
// rule and operator numbering.
#include "core/Access.h"
#include "core/PasswordHash.h"
#include "core/Scramble.h"
#include "SecurityFixture.h"

#include <gtest/gtest.h>

using namespace hal::security;

TEST(Scramble, KnownOutputsAreStable)
{
    struct Case {
        const char* input;
        const char* scrambleHex;  // first four bytes
        const char* cryptHex;
    } cases[] = {
        {"ABCD", "F286FA93", "CCFBA2E2"},
        {"A", "F2E499F7", "CC99C186"},  // the padding spaces of the first word are scrambled too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textScramble(c.input).left(4).toHex().toUpper().toStdString(), c.scrambleHex) << c.input;
        EXPECT_EQ(dsCrypt(c.input).left(4).toHex().toUpper().toStdString(), c.cryptHex) << c.input;
    }
}

TEST(Scramble, EachRoutineIsItsOwnInverseAndTheyDiffer)
{
    const QByteArray inputs[] = {"", "x", "SUPERVISOR", "a login that is longer than twelve", "mixed Case 123 !?",
                                 QByteArray(256, 'z'), "trailing   "};
    for (const QByteArray& in : inputs) {
        const QByteArray padded = in.left(256) + QByteArray(256 - qMin<int>(256, int(in.size())), ' ');
        const QByteArray s = textScramble(in);
        ASSERT_EQ(s.size(), 256);
        EXPECT_EQ(textScramble(s), padded) << in.constData();
        EXPECT_EQ(dsCrypt(dsCrypt(in)), padded) << in.constData();
        if (!in.trimmed().isEmpty()) {
            EXPECT_NE(s, dsCrypt(in)) << in.constData();
        }
    }
    // A long text is scrambled throughout; the stored login keeps only 12 bytes of it.
    EXPECT_NE(textScramble("ABCDEFGHIJKLMNOPQRST").mid(16, 4), QByteArray("QRST"));
    EXPECT_EQ(plainFromStored(storedScrambled(QStringLiteral("ABCDEFGHIJKLMNOP"), LoginWidth)),
              QStringLiteral("ABCDEFGHIJKL"));
}

TEST(Scramble, ExportedCryptMatchesTheRoutine)
{
    char* out = ds_Crypt("Hallo");
    EXPECT_EQ(QByteArray(out, 256), dsCrypt("Hallo"));
    EXPECT_EQ(out[256], '\0');
    ds_Free(out);
}

TEST(PasswordHash, VerifiesOnlyTheRightPasswordAndSaltsEachHash)
{
    const QString h1 = hashPassword(QStringLiteral("Secret12"));
    const QString h2 = hashPassword(QStringLiteral("Secret12"));
    EXPECT_NE(h1, h2);
    EXPECT_TRUE(verifyPassword(QStringLiteral("Secret12"), h1));
    EXPECT_TRUE(verifyPassword(QStringLiteral("Secret12"), h2));
    EXPECT_FALSE(verifyPassword(QStringLiteral("secret12"), h1));
    EXPECT_FALSE(verifyPassword(QString(), QString()));
    EXPECT_FALSE(verifyPassword(QStringLiteral("Secret12"), QStringLiteral("Secret12")));
    EXPECT_LE(h1.size(), HashWidth);
}

TEST(PasswordHash, StrongRule)
{
    const struct {
        const char* password;
        bool strong;
    } cases[] = {
        {"abcdef123", true},    // six lower-case letters and three digits
        {"abcde1234", false},   // five letters
        {"abcdefgh1", false},   // one other character
        {"1a2b3c4d5e6f", true}, // digits anywhere
        {"ABCDEF!!!", true},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStrongPassword(QString::fromLatin1(c.password)), c.strong) << c.password;
}

TEST(OperatorNumbers, HighestPlusOneElseLastFreeCandidate)
{
    EXPECT_EQ(chooseOperatorNumber({}, {5, 6}), 1);
    EXPECT_EQ(chooseOperatorNumber({3, 17, 2}, {5}), 18);
    EXPECT_EQ(chooseOperatorNumber({31999}, {}), 32000);
    // Past 32000: the last candidate in draw order that is not in use.
    EXPECT_EQ(chooseOperatorNumber({32000, 7, 9}, {7, 12, 9, 30, 9}), 30);
    EXPECT_EQ(chooseOperatorNumber({32000, 7}, {7, 7}), 0);
}
