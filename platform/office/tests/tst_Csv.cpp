/*
 * Checks comma-separated text in both directions: lists of cells are written by csv::line and
 * csv::text and read back by csv::parse, with blank lines kept or skipped. Tables of cases give
 * the exact text or rows expected, and the last test demands a csv::ParseError for input that is
 * not usable text.
 */
#include "Csv.h"

#include <gtest/gtest.h>

using Rows = QList<QStringList>;

TEST(Csv, QuotesOnlyTheCellsThatNeedIt)
{
    const struct
    {
        QStringList cells;
        const char *line;
    } cases[] = {
        {{QStringLiteral("plain"), QString(), QStringLiteral(" blanks ")}, "plain,, blanks "},
        {{QStringLiteral("a,b")}, "\"a,b\""},
        {{QStringLiteral("say \"hi\"")}, "\"say \"\"hi\"\"\""},
        {{QStringLiteral("two\nlines"), QStringLiteral("cr\r")}, "\"two\nlines\",\"cr\r\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(csv::line(c.cells), QString::fromUtf8(c.line)) << c.line;
        // Whatever was quoted must parse back to the same cells, so a line that matches the table
        // but cannot be read again still fails.
        EXPECT_EQ(csv::parse(csv::text({c.cells})), Rows{c.cells}) << c.line;
    }
    // Each row ends with CR LF, the last one included.
    EXPECT_EQ(csv::text({{QStringLiteral("a")}, {QStringLiteral("b"), QStringLiteral("c")}}), QStringLiteral("a\r\nb,c\r\n"));
}

TEST(Csv, ReadsWhatSpreadsheetsWrite)
{
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    const QStringList blank{QString()};
    const struct
    {
        const char *text;
        Rows keep;
        // Rows expected under BlankLines::Skip. A line with nothing on it is dropped, but a line
        // holding "" still counts as a row with one empty cell.
        Rows skip;
    } cases[] = {
        {"", {}, {}},
        {"a,b", {ab}, {ab}},
        {"a,b\r\nc", {ab, {QStringLiteral("c")}}, {ab, {QStringLiteral("c")}}},
        {"a,b\nc\rd\n", {ab, {QStringLiteral("c")}, {QStringLiteral("d")}}, {ab, {QStringLiteral("c")}, {QStringLiteral("d")}}},
        {"\"x,\"\"y\"\"\",,z", {{QStringLiteral("x,\"y\""), QString(), QStringLiteral("z")}}, {{QStringLiteral("x,\"y\""), QString(), QStringLiteral("z")}}},
        {"\"two\r\nlines\"\r\n", {{QStringLiteral("two\r\nlines")}}, {{QStringLiteral("two\r\nlines")}}},
        // An empty line, and lines holding only an empty quoted cell or a comma.
        {"a,b\r\n\r\n\"\"\r\n,\r\n", {ab, blank, blank, {QString(), QString()}}, {ab, blank, {QString(), QString()}}},
        {"\n\n", {blank, blank}, {}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(csv::parse(text), c.keep) << c.text;
        EXPECT_EQ(csv::parse(text, csv::BlankLines::Skip), c.skip) << c.text;
    }
}

TEST(Csv, RandomBytesAndAnUnclosedQuoteAreRefusedNamingTheLine)
{
    // Bytes of no text (a fixed pseudo-random fill, so each run sees the same bytes).
    QByteArray random(4096, '\0');
    // A linear congruential generator in wrapping 32-bit arithmetic; the top byte is taken because
    // the low bits of such a generator repeat after short periods.
    quint32 state = 12345;
    for (char &byte : random) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    const struct
    {
        const char *what;
        QString text;
        const char *said;
    } cases[] = {
        {"random bytes", QString::fromUtf8(random), "not comma-separated text"},
        {"a zero byte on line 2", QString::fromUtf8("a,b\r\nc", 6) + QChar(0) + QStringLiteral("d\r\n"), "Line 2 holds characters"},
        {"quote never closed", QStringLiteral("a,b\r\nc,\"open cell\r\nnext,line\r\n"), "starts on line 2 is never closed"},
    };
    for (const auto &c : cases) {
        // Skipping blank lines must not make the parser more lenient, so both modes have to refuse
        // the same text.
        for (const auto blankLines : {csv::BlankLines::Keep, csv::BlankLines::Skip}) {
            try {
                csv::parse(c.text, blankLines);
                ADD_FAILURE() << c.what << ": read without a word";
            } catch (const csv::ParseError &e) {
                EXPECT_TRUE(e.message().contains(QLatin1String(c.said))) << c.what << ": " << e.message().toStdString();
            }
        }
    }
    // A tab, and a line break inside a closed quote, are text.
    EXPECT_EQ(csv::parse(QStringLiteral("a\tb,\"x\ny\"\r\n")), (Rows{{QStringLiteral("a\tb"), QStringLiteral("x\ny")}}));
}
