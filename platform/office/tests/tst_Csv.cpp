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
        EXPECT_EQ(csv::parse(csv::text({c.cells})), Rows{c.cells}) << c.line;
    }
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
