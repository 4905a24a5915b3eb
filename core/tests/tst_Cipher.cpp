#include "Cipher.h"

#include <gtest/gtest.h>

// Expected digits were worked out independently of this code with a few lines of Python
// (state = (state * 134775813 + 1) % 2**32; key = round(state / 2**32 * 256), Python's
// round() halving to even). The first states from seed 61948 are
//   0xECAAA9ED -> 236.67 -> key 237     0x565B85A2 -> 86.36 -> key 86
//   0x1DC1242B -> 29.75 -> key 30       0xA4C3E0D8 -> 164.76 -> key 165
// so "U" (85) scrambles to 85 xor 237 = 184, "S" (83) to 83 xor 86 = 5, and so on.

TEST(Cipher, KeyStreamFollowsTheGenerator)
{
    cipher::KeyStream keys(cipher::TextSeed);
    const struct
    {
        quint32 state;
        int key;
    } expected[] = {{0xECAAA9EDu, 237}, {0x565B85A2u, 86}, {0x1DC1242Bu, 30}, {0xA4C3E0D8u, 165}};
    for (const auto &e : expected) {
        EXPECT_EQ(keys.next(), e.key);
        EXPECT_EQ(keys.state(), e.state);
    }
}

TEST(Cipher, GoldenVectors)
{
    const struct
    {
        const char16_t *plain;
        const char *scrambled;
    } cases[] = {
        {u"USERNAME", "184005091247177017189235"},
        {u"A", "172"},
        {u"\u00E9", "004"}, // Latin-1 code 233
        {u"Zo\u00EB", "183057245"},
        {u"\u0141", "040215"}, // above U+00FF: its UTF-8 bytes C5 81
        {u"", ""},
    };
    for (const auto &c : cases) {
        const QString plain = QString::fromUtf16(c.plain);
        EXPECT_EQ(ScrambleText(plain), QString::fromLatin1(c.scrambled)) << c.scrambled;
        EXPECT_EQ(UnscrambleText(QString::fromLatin1(c.scrambled)), plain) << c.scrambled;
    }
}

TEST(Cipher, KeyByteHalfwayRoundsToEven)
{
    // Seeds whose first state is 0x02800000 (2.5 -> key 2) and 0x03800000 (3.5 -> key 4).
    EXPECT_EQ(cipher::scramble(QStringLiteral("A"), 657479475u), QStringLiteral("067"));
    EXPECT_EQ(cipher::scramble(QStringLiteral("A"), 4096808755u), QStringLiteral("069"));
    EXPECT_EQ(cipher::unscramble(QStringLiteral("067"), 657479475u), QStringLiteral("A"));
    EXPECT_EQ(cipher::unscramble(QStringLiteral("069"), 4096808755u), QStringLiteral("A"));
}

TEST(Cipher, KeyByte256GivesCodesAbove255AndRoundTrips)
{
    // The 1206th key from seed 61948 (state 0xFF87F1EE) rounds up to 256: "x" (120) becomes 376.
    const QString plain(1206, QLatin1Char('x'));
    const QString scrambled = ScrambleText(plain);
    ASSERT_EQ(scrambled.size(), 3 * plain.size());
    EXPECT_EQ(scrambled.right(6), QStringLiteral("028376"));
    EXPECT_EQ(UnscrambleText(scrambled), plain);
}

TEST(Cipher, RoundTripsEveryLatin1Character)
{
    QString all;
    for (char16_t c = 1; c <= 0xFF; ++c)
        all += QChar(c);
    all += all; // different key bytes for the second pass
    const QString scrambled = ScrambleText(all);
    EXPECT_EQ(scrambled.size(), 3 * all.size());
    EXPECT_EQ(UnscrambleText(scrambled), all);
    const QString wide = QStringLiteral("Łódź \u20AC \U0001F600");
    EXPECT_EQ(UnscrambleText(ScrambleText(wide)), wide);
}

TEST(Cipher, UnscrambleOfIrregularInput)
{
    // One or two trailing characters are ignored.
    EXPECT_EQ(UnscrambleText(QStringLiteral("184005091247177017189235") + QStringLiteral("12")), QStringLiteral("USERNAME"));
    EXPECT_EQ(UnscrambleText(QStringLiteral("18")), QString());
    // A group that is not a number reuses the previous group's result: "184" gives
    // 184 xor 237 = 85 ("U"); "abc" then uses 85 xor 86 = 3.
    EXPECT_EQ(UnscrambleText(QStringLiteral("184abc")), QStringLiteral("U") + QChar(3));
    // A first group that is not a number starts from 0: 0 xor 237.
    EXPECT_EQ(UnscrambleText(QStringLiteral("x!?")), QString(QChar(237)));
}
