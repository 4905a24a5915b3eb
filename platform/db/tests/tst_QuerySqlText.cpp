/*
 * Checks, without opening a database, how SQL text is taken apart and rewritten and how field
 * values are converted. Each test runs a table of inputs through one function and prints the input
 * of a row that fails. The SQL tests share one concern: words and signs inside quotes, comments or
 * nested selects must not be mistaken for those of the outer statement. The tests share no state,
 * so their order does not matter.
 */
#include "Database.h"
#include "Field.h"
#include "SqlText.h"
#include "UnityId.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

TEST(QuerySqlText, ParametersOutsideLiteralsAndCommentsBecomePositional)
{
    // A line comment ends at its newline, so in the second case :c stays as text while :d on the
    // next line becomes a parameter. The doubled quote in 'O''Brien :n' does not end the literal,
    // and the double colon of a::int starts no parameter. Names keep their spelling and hold one
    // entry for each question mark, in order, so :x used twice gives x twice.
    const struct
    {
        const char *sql;
        const char *positional;
        QStringList names;
    } cases[] = {
        {"select * from T where a = :A and b = :b_2", "select * from T where a = ? and b = ?", {"A", "b_2"}},
        {"select ':x', \"a:b\" from T where t = '12:30' -- :c\n and d = :d", "select ':x', \"a:b\" from T where t = '12:30' -- :c\n and d = ?", {"d"}},
        {"select 'O''Brien :n' from T /* :z */ where x = :x and y = :x",
         "select 'O''Brien :n' from T /* :z */ where x = ? and y = ?", {"x", "x"}},
        {"select a::int from T where b = :OLD_b", "select a::int from T where b = ?", {"OLD_b"}},
    };
    for (const auto &c : cases) {
        const sqltext::ParsedSql parsed = sqltext::parseParameters(QLatin1String(c.sql));
        EXPECT_EQ(parsed.sql, QLatin1String(c.positional)) << c.sql;
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
    // Unlike the parsed names above, this list holds a name once whatever its case, in the
    // spelling met first: :X and :x give only X.
    EXPECT_EQ(sqltext::parameterNames(QStringLiteral("where a = :X or b = :x or c = :y")),
              (QStringList{QStringLiteral("X"), QStringLiteral("y")}));
}

TEST(QuerySqlText, TablesOfTheFromClause)
{
    // Tables come in the order written, with their case kept and aliases dropped. Those of a
    // nested select are left out, whether it stands before the outer FROM (Inner1) or after it
    // (Inner2).
    const struct
    {
        const char *sql;
        QStringList tables;
    } cases[] = {
        {"SELECT * FROM Cars ORDER BY AREG", {"Cars"}},
        {"SELECT Perscar.staffno ,forenames FROM Perscar,master WHERE master.staffno = perscar.staffno", {"Perscar", "master"}},
        {"Select a.asubject from tCmpTSub a,tcmptCrs b where a.icourseid = b.icourseid", {"tCmpTSub", "tcmptCrs"}},
        {"select x from A left outer join B on A.k = B.k join C c on c.k = B.k", {"A", "B", "C"}},
        {"select (select max(y) from Inner1) from Outer1 where z in (select z from Inner2)", {"Outer1"}},
        {"SELECT SUM (MILES) amiles FROM PersCar WHERE AReg = :Reg", {"PersCar"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sqltext::fromTables(QLatin1String(c.sql)), c.tables) << c.sql;
}

TEST(QuerySqlText, ConditionsJoinTheTopLevelWhere)
{
    // The old condition needs its brackets because AND binds tighter than OR: without them, a = 1
    // OR b = 2 AND x = 1 would let through rows with a = 1 whatever x is.
    const struct
    {
        const char *sql;
        const char *result;
    } cases[] = {
        {"SELECT * FROM T", "SELECT * FROM T WHERE (x = 1)"},
        {"SELECT * FROM T ORDER BY a", "SELECT * FROM T WHERE (x = 1) ORDER BY a"},
        {"SELECT * FROM T WHERE a = 1 OR b = 2 ORDER BY a", "SELECT * FROM T WHERE (a = 1 OR b = 2) AND (x = 1) ORDER BY a"},
        {"SELECT * FROM T WHERE k IN (SELECT k FROM U WHERE v = 'order by') GROUP BY k",
         "SELECT * FROM T WHERE (k IN (SELECT k FROM U WHERE v = 'order by')) AND (x = 1) GROUP BY k"},
        {"select (select max(y) from U where u = 1) from T", "select (select max(y) from U where u = 1) from T WHERE (x = 1)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sqltext::addCondition(QLatin1String(c.sql), QStringLiteral("x = 1")), QLatin1String(c.result)) << c.sql;
}

TEST(QuerySqlText, CountsDropOnlyATrailingOrder)
{
    // An order followed by a row limit must stay. Cutting from ORDER BY onwards in the limit 10
    // case would drop the limit too, and a count would then cover the whole table instead of at
    // most 10 rows.
    const struct
    {
        const char *sql;
        const char *result;
    } cases[] = {
        {"select * from master order by Surname, Forenames", "select * from master"},
        {"select * from master where a = 'order by' ORDER BY 1 desc", "select * from master where a = 'order by'"},
        {"select * from T where k in (select k from U order by k)", "select * from T where k in (select k from U order by k)"},
        {"select * from T order by a limit 10", "select * from T order by a limit 10"},
        {"select * from T order by a rows 1 to 5", "select * from T order by a rows 1 to 5"},
        {"select * from T order by a offset 5 rows fetch next 3 rows only", "select * from T order by a offset 5 rows fetch next 3 rows only"},
        {"select * from T", "select * from T"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sqltext::withoutTrailingOrderBy(QLatin1String(c.sql)), QLatin1String(c.result)) << c.sql;
}

TEST(QuerySqlText, AStarMayListColumnsUnlessItIsCounted)
{
    // True means only "may": a * 2 gives true although its star multiplies. The star of count(*)
    // does not count, but one in a nested select does.
    const struct
    {
        const char *sql;
        bool columns;
    } cases[] = {
        {"select * from T", true},
        {"select T.* from T", true},
        {"select count(*) from (select * from T) counted", true},
        {"select count(*) from T where a = ?", false},
        {"select count(*), max(a) from T", false},
        {"select a * 2 from T", true},
        {"select a from T", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sqltext::mayListColumns(QLatin1String(c.sql)), c.columns) << c.sql;
}

TEST(QuerySqlText, FieldValuesConvertAsTheEngineDid)
{
    // Halves round away from zero at two decimals, so -0.125 gives -0.13. Dates with slashes are
    // read day first, and empty text becomes null for a number.
    const struct
    {
        QVariant in;
        FieldType type;
        QVariant out;
    } cases[] = {
        {QStringLiteral("12.345"), ftBCD, 12.35},
        {-0.125, ftBCD, -0.13},
        {QStringLiteral(" 42 "), ftInteger, 42},
        {QStringLiteral(""), ftInteger, QVariant()},
        {QStringLiteral("3/4/2021"), ftDateTime, QDateTime(QDate(2021, 4, 3), QTime(0, 0))},
        {QStringLiteral("03/04/2021 10:05"), ftDateTime, QDateTime(QDate(2021, 4, 3), QTime(10, 5))},
        {QStringLiteral("2021-04-03T10:05:06.700"), ftDateTime, QDateTime(QDate(2021, 4, 3), QTime(10, 5, 6, 700))},
        {QDate(2021, 4, 3), ftDateTime, QDateTime(QDate(2021, 4, 3), QTime(0, 0))},
        {true, ftString, QStringLiteral("TRUE")},
        {QStringLiteral("abcdef"), ftString, QStringLiteral("abcdef")},
        {QStringLiteral("yes"), ftBoolean, true},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(fieldvalue::same(fieldvalue::convert(c.in, c.type, 0, 2), c.out)) << c.in.toString().toStdString();
    // A size of 4 cuts the text to four characters; the size of 0 used in the table above leaves
    // it whole.
    EXPECT_EQ(fieldvalue::convert(QStringLiteral("abcdef"), ftString, 4), QVariant(QStringLiteral("abcd")));
    EXPECT_THROW(fieldvalue::convert(QStringLiteral("12x"), ftInteger), DbError);
    // A day that its month lacks is refused, not rolled over into March.
    EXPECT_THROW(fieldvalue::convert(QStringLiteral("31/02/2021"), ftDateTime), DbError);
    EXPECT_EQ(fieldvalue::toText(QDateTime(QDate(2021, 4, 3), QTime(0, 0)), ftDateTime), QStringLiteral("03/04/2021"));
    // As doubles, 0.1 + 0.2 is slightly more than 0.3, and the text must not show the excess
    // digits.
    EXPECT_EQ(fieldvalue::toText(0.1 + 0.2, ftFloat), QStringLiteral("0.3"));
    EXPECT_EQ(fieldvalue::normalise(QStringLiteral("AB   "), ftString, 0, true), QVariant(QStringLiteral("AB")));
    // The bytes c3 a9 are the UTF-8 form of one letter, so the five bytes must become four
    // characters.
    EXPECT_EQ(fieldvalue::normalise(QByteArray("caf\xc3\xa9"), ftMemo), QVariant(QStringLiteral("café")));
}

} } // namespace KESTRUM_UNITY_ID
