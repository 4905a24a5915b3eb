/*
 * Checks the file side of the Hay import and export: comma-separated text, column settings, value
 * translation and the start cell kept in an ini file. The settings and translation tests work on
 * rows held in memory, in the same list-of-rows shape that the CSV functions read and write. The
 * CSV and location tests use a newly made directory, so they share no files.
 */
#include "Csv.h"
#include "UnityId.h"
#include "uHayFiles.h"

#include "IniFile.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

TEST(HayFiles, CommaSeparatedFilesKeepQuotesCommasAndLineBreaks)
{
    // The rows have two, three and one fields; reading back must keep those lengths and not pad
    // the short ones.
    const QList<QStringList> rows{{QStringLiteral("select a, b from t where x = 'O''K'"), QStringLiteral("SQL")},
                                  {QStringLiteral("say \"hi\""), QString(), QStringLiteral("two\nlines")},
                                  {QStringLiteral("plain")}};
    EXPECT_EQ(csv::parse(csv::text(rows)), rows);
    const QString path = testenv::newDir(QStringLiteral("haycsv")) + QStringLiteral("/t.csv");
    WriteCsvFile(path, rows);
    EXPECT_EQ(ReadCsvFile(path), rows);
    // A file that does not exist reads as no rows instead of raising an error.
    EXPECT_TRUE(ReadCsvFile(path + QStringLiteral(".none")).isEmpty());
    // What a spreadsheet writes: a quoted field, an empty field and a last line without a break.
    EXPECT_EQ(csv::parse(QStringLiteral("\"a,b\",,c\r\nd")),
              (QList<QStringList>{{QStringLiteral("a,b"), QString(), QStringLiteral("c")}, {QStringLiteral("d")}}));
}

TEST(HayFiles, SettingsColumnsKindsAndWidths)
{
    // The sheet is read by column: the first row holds names, the second kinds and the third
    // widths. Rows may be shorter than the first, so aPotential has neither kind nor width. The
    // kind is matched after trimming and in any case.
    const QList<HaySetting> settings = HaySettingsColumns(
        {{QStringLiteral("StaffNo"), QStringLiteral("aRating"), QStringLiteral("select 1"), QStringLiteral("aPotential")},
         {QStringLiteral("Master"), QStringLiteral(" import "), QStringLiteral("sql")},
         {QStringLiteral("80"), QStringLiteral("Rating")}});
    ASSERT_EQ(settings.size(), 4);
    EXPECT_TRUE(settings.at(0).isMaster());
    EXPECT_TRUE(settings.at(1).isImport());
    EXPECT_TRUE(settings.at(2).isSql());
    EXPECT_FALSE(settings.at(3).isMaster() || settings.at(3).isImport() || settings.at(3).isSql()); // exported only
    EXPECT_EQ(settings.at(0).width(), 80);
    // "Rating" is not a number, so the second column falls back to a width of 100.
    EXPECT_EQ(settings.at(1).width(), 100);
    const QStringList columns{QStringLiteral("STAFFNO"), QStringLiteral("ARATING")};
    // The setting says StaffNo and the table STAFFNO; names match in any case. aPotential has no
    // kind and no such column, so it is ignored.
    EXPECT_EQ(HayPreviewUse(settings.at(0), columns), HayColumnUse::Master);
    EXPECT_EQ(HayPreviewUse(settings.at(1), columns), HayColumnUse::Stored);
    EXPECT_EQ(HayPreviewUse(settings.at(3), columns), HayColumnUse::Ignored);
}

// The first column is the workbook's text and the second the stored value; toWorkbook picks the
// direction. Stored 5 gives "Top", the later of two rows, and "GOOD" gives 4 for the same reason.
// A value without a match is returned unchanged.
TEST(HayFiles, TranslationIgnoresCaseAndTheLastMatchWins)
{
    const QList<QStringList> table{{QStringLiteral("Excellent"), QStringLiteral("5")},
                                   {QStringLiteral("Top"), QStringLiteral("5")},
                                   {QStringLiteral("Good"), QStringLiteral("3")},
                                   {QStringLiteral("good"), QStringLiteral("4")}};
    const struct
    {
        const char *value;
        bool toWorkbook;
        const char *expected;
    } cases[] = {{"5", true, "Top"}, {"3", true, "Good"}, {"9", true, "9"}, {"EXCELLENT", false, "5"}, {"GOOD", false, "4"}, {"Bad", false, "Bad"}};
    for (const auto &c : cases)
        EXPECT_EQ(HayTranslate(table, QString::fromLatin1(c.value), c.toWorkbook), QString::fromLatin1(c.expected)) << c.value;
}

TEST(HayFiles, LocationsReadLettersForDownloadsAndNumbersForUploads)
{
    const QString path = testenv::newDir(QStringLiteral("hayloc")) + QStringLiteral("/HayLoc.ini");
    IniFile ini(path);
    // Section names match in any case, since this one is read back as EVAL. Column letters count
    // in base 26: "ab" is 1 * 26 + 2 = 28.
    ini.writeString(QStringLiteral("eval"), QStringLiteral("Col"), QStringLiteral("ab"));
    ini.writeString(QStringLiteral("eval"), QStringLiteral("Row"), QStringLiteral("7"));
    ini.writeString(QStringLiteral("EvalUp"), QStringLiteral("Col"), QStringLiteral("3"));
    const HayLocation down = ReadHayLocation(path, QStringLiteral("EVAL"), true);
    EXPECT_EQ(down.column, 28);
    EXPECT_EQ(down.row, 7);
    const HayLocation up = ReadHayLocation(path, QStringLiteral("EvalUp"), false);
    EXPECT_EQ(up.column, 3);
    // EvalUp has no Row entry, so the row defaults to 5.
    EXPECT_EQ(up.row, 5);
    // A section that is absent altogether gives column 1 and row 5.
    const HayLocation none = ReadHayLocation(path, QStringLiteral("RTDown"), true);
    EXPECT_EQ(none.column, 1);
    EXPECT_EQ(none.row, 5);
    EXPECT_EQ(HayVariantFor(HayVariant::RoundTableUpload).iniSection, QStringLiteral("RTUP"));
    EXPECT_EQ(HayVariantFor(HayVariant::EmployeeDownload).templateFile, QStringLiteral("HayEmpExport.xls"));
}

} } // namespace KESTRUM_UNITY_ID
