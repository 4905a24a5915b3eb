/*
 * Checks the scrambling of settings texts and the reading of the SQL user and password that are
 * stored with it. Each character is combined with the next key of a seeded sequence and written as
 * three decimal digits, so both directions must start from the same seed. The reading tests build
 * a folder chain: an INI file in the Windows folder names the central folder, whose data file
 * holds the scrambled names and values.
 */
#include "UnityId.h"
#include "uSqlPass.h"
#include "Cipher.h"
#include "TestEnv.h"

#include <IniFile.h>
#include <gtest/gtest.h>

// Expected digits computed independently (see tst_Cipher.cpp) with seed 518362, whose first
// states are 0x2B07F443 (key 43), 0xAB325150 (key 171), 0x5468D691 (key 84).

namespace { namespace KESTRUM_UNITY_ID {

// A bare INI name is looked up in the folder this variable names, so a test must call this before
// it reads or writes settings. A new folder keeps one test's INI files out of the next.
QString freshWindowsDir()
{
    const QString dir = testenv::newDir(QStringLiteral("win"));
    qputenv("KESTRUM_WINDOWS_DIR", dir.toUtf8());
    return dir;
}

TEST(uSqlPass, GoldenVectors)
{
    // Traced for "sa": 115 xor 43 = 88 and 97 xor 171 = 202, each padded to three digits, give
    // "088202".
    const struct
    {
        const char *plain;
        const char *scrambled;
    } cases[] = {
        {"qpBase4729", "090219022144016152075244112118"},
        {"450Kilo876", "031158100186010145016251117121"},
        {"604vemp318", "029155096135006144015240115119"},
        {"sa", "088202"},
        {"Secret", "120206055131006137"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ScrambleSettingsText(QString::fromLatin1(c.plain)), QString::fromLatin1(c.scrambled)) << c.plain;
        EXPECT_EQ(UnscrambleSettingsText(QString::fromLatin1(c.scrambled)), QString::fromLatin1(c.plain)) << c.plain;
    }
}

TEST(uSqlPass, CodeAbove255RoundTrips)
{
    // The 260th key from seed 518362 (state 0xFFB43BD6) is 256: "x" (120) becomes 376.
    const QString plain(260, QLatin1Char('x'));
    const QString scrambled = ScrambleSettingsText(plain);
    // The last nine digits are the last three characters. Kept in one byte, 376 would shrink to
    // 120 and the text would not come back.
    EXPECT_EQ(scrambled.right(9), QStringLiteral("224118376"));
    EXPECT_EQ(UnscrambleSettingsText(scrambled), plain);
}

TEST(uSqlPass, TheTwoSeedsDoNotMix)
{
    const QString plain = QStringLiteral("Secret");
    // Text scrambled by one pair of functions cannot be read by the other, so a stored value must
    // be read with the pair that wrote it.
    EXPECT_NE(ScrambleSettingsText(plain), ScrambleText(plain));
    EXPECT_NE(UnscrambleText(ScrambleSettingsText(plain)), plain);
    EXPECT_NE(UnscrambleSettingsText(ScrambleText(plain)), plain);
}

TEST(uSqlPass, ReadsUserAndPasswordFromTheSettingsDataFile)
{
    const QString win = freshWindowsDir();
    const QString central = testenv::newDir(QStringLiteral("central"));
    testenv::writeFile(win + QStringLiteral("/ZELQUOR.INI"),
                       "[PROGRAM]\r\nGlobalSystemDirectory=" + central.toUtf8() + "\r\n");
    // As the site's tool writes it: scrambled names and values.
    testenv::writeFile(central + QStringLiteral("/Pelmora.DAT"),
                       "[090219022144016152075244112118]\r\n"
                       "031158100186010145016251117121=120206055131006137\r\n"
                       "029155096135006144015240115119=088202\r\n");
    // The INI file was written as ZELQUOR.INI and is still found, and the stored folder without a
    // final slash gets one.
    EXPECT_EQ(GetIniSystemDirectoryWithSlash(QStringLiteral("Zelquor.INI")), central + QStringLiteral("/"));
    EXPECT_EQ(GetSqlPassword(), QStringLiteral("Secret"));
    EXPECT_EQ(GetSqlUser(), QStringLiteral("sa"));
}

TEST(uSqlPass, MissingSettingsGiveEmptyTexts)
{
    const QString win = freshWindowsDir();
    // No Zelquor.INI at all: the folder is "/", and "/pelmora.dat" does not exist.
    EXPECT_EQ(GetIniSystemDirectoryWithSlash(QStringLiteral("Zelquor.INI")), QStringLiteral("/"));
    // A missing file gives empty texts and no exception, so a caller has to check for empty.
    EXPECT_EQ(GetSqlPassword(), QString());
    EXPECT_EQ(GetSqlUser(), QString());

    // A folder without pelmora.dat, and a stored value with "\" separators.
    const QString central = testenv::newDir(QStringLiteral("central"));
    IniFile(QStringLiteral("Zelquor.INI")).writeString(QStringLiteral("Program"), QStringLiteral("GlobalSystemDirectory"),
                                                       QString(central).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char('\\'));
    // Backslashes come back as forward slashes, and the separator already at the end is not
    // doubled.
    EXPECT_EQ(GetIniSystemDirectoryWithSlash(QStringLiteral("Zelquor.INI")), central + QStringLiteral("/"));
    EXPECT_EQ(GetSqlUser(), QString());
}

} } // namespace KESTRUM_UNITY_ID
