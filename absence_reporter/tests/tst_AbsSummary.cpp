// The summary definitions and the engine over plain result tables.
#include "IniFile.h"
#include "UnityId.h"
#include "Workbook.h"
#include "uAbsSummary.h"
#include "uRepFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// The file is closed when f goes out of scope, so its text is on disk before the caller reads it.
// The folder goes with the QTemporaryDir, which the caller must keep alive meanwhile.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// Absence rows: staff, start, end, days, category.
ResultTable absenceRows(const QList<std::tuple<QString, QDate, QDate, double, QString>> &rows)
{
    // The column order is a contract with sourceDefinition(), whose indexes 0 to 4 point at these
    // five columns.
    ResultTable t;
    t.headers = {QStringLiteral("Emp No"), QStringLiteral("Start Date"), QStringLiteral("End Date"), QStringLiteral("Days"),
                 QStringLiteral("Category")};
    for (const auto &[staff, from, to, days, category] : rows)
        t.rows << QVariantList{staff, from, to, days, category};
    return t;
}

// Used in two roles: as the employee list stored under "grdEmp", and as a summary that already has
// its five fixed columns. Because of those five, the first computed column is number 5 throughout
// the tests.
ResultTable summaryOf(const QStringList &staff)
{
    ResultTable t;
    t.headers = {QStringLiteral("Emp No"), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Dept"),
                 QString()};
    for (const QString &s : staff)
        t.rows << QVariantList{s, QString(), QString(), QString(), QString()};
    return t;
}

// Describes the table made by absenceRows(): staff number in column 0, dates in 1 and 2, days in
// 3, category in 4. Naming the restriction column restricts nothing by itself; the tests add a
// list or a day limit where they need one.
SummaryDefinition sourceDefinition(SummaryType type)
{
    SummaryDefinition d;
    d.type = type;
    d.grid = QStringLiteral("grdAbsReport");
    d.empnoCol = 0;
    d.dateFrom = 1;
    d.dateTo = 2;
    d.column = 3;
    d.restrictCol = 4;
    return d;
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

TEST(AbsSummaryDefinitions, TypesDefaultsAndMathChain)
{
    QTemporaryDir dir;
    // Each definition has a section named by its number, counted from 0 up to count - 1. Several
    // keys are left out on purpose, so that the checks below see the defaults.
    const QString file = writeFile(dir, QStringLiteral("absSumRep.ini"),
                                   "[Columns]\ncount=4\nconvert=2\n"
                                   "[0]\nTitle=Lower\ntype=total\nhide=1\n"
                                   "[1]\nTitle=Sum\ntype=SUM\nhide1=1\n"
                                   "[2]\ntype=math\nfigure1=10\nfigure2=4\nMath1=SUBTRACT\nfigure3=2\n"
                                   "[3]\ntype=LastXCount\nconvert=1\nconvertLabel=Days\n");
    const SummaryDefinitions defs = ReadSummaryDefinitions(file);
    // Stops the test here when the count is wrong, because the checks below index the list.
    ASSERT_EQ(defs.definitions.size(), 4);
    // [Columns] has no title of its own, so this is the default one, with its placeholders still
    // unfilled.
    EXPECT_EQ(defs.title, QStringLiteral("%start% to %end%"));
    EXPECT_FALSE(defs.runPayscale);
    EXPECT_EQ(defs.convert, 2);
    // Type names are read without regard to case, and "SUM" is another word for total.
    EXPECT_EQ(defs.definitions[0].type, SummaryType::Total);
    EXPECT_EQ(defs.definitions[1].type, SummaryType::Total);
    // Hiding is kept per view: the key "hide" stands for view 0 and "hide1" for view 1, so hiding
    // a column in one leaves it shown in the other.
    EXPECT_TRUE(defs.definitions[0].hidden(0));
    EXPECT_FALSE(defs.definitions[0].hidden(1));
    EXPECT_TRUE(defs.definitions[1].hidden(1));
    EXPECT_EQ(defs.definitions[2].type, SummaryType::Math);
    EXPECT_EQ(defs.definitions[2].math.size(), 1); // Math2 is empty: the chain ends
    // A missing Column key reads as -1 and not as 0, which would be a real column. A count over
    // column -1 gives zero, as CountWithoutColumnAndMissingGridGiveZero checks.
    EXPECT_EQ(defs.definitions[0].column, -1);
    EXPECT_EQ(defs.definitions[3].type, SummaryType::LastXCount);
    // The flag records that a label was given, so a definition without one can keep its title as
    // its heading.
    EXPECT_TRUE(defs.definitions[3].hasConvertLabel);
    EXPECT_FALSE(defs.definitions[0].hasConvertLabel);

    // A missing file or count: no definitions.
    EXPECT_TRUE(ReadSummaryDefinitions(dir.filePath(QStringLiteral("none.ini"))).definitions.isEmpty());
}

// The expectations fit a search of the list for the cell's upper-cased text between percent signs.
// "SICK LEAVE" becomes "%SICK LEAVE%", which "%SICK%" does not contain, so an entry matches a
// whole cell and not the beginning of one.
TEST(AbsSummaryDefinitions, RestrictionListKeepsItsSubstringRule)
{
    EXPECT_TRUE(RestrictionAccepts(QStringLiteral("%SICK%"), QStringLiteral("sick")));
    EXPECT_FALSE(RestrictionAccepts(QStringLiteral("%SICK%"), QStringLiteral("SICK LEAVE")));
    EXPECT_TRUE(RestrictionAccepts(QStringLiteral("%SICK LEAVE%%SICK%"), QStringLiteral("SICK LEAVE")));
    EXPECT_TRUE(RestrictionAccepts(QStringLiteral("%SICK LEAVE%%SICK%"), QStringLiteral("Sick")));
    // "%%" where two entries meet accepts an empty cell.
    EXPECT_TRUE(RestrictionAccepts(QStringLiteral("%SICK%%MATERNITY%"), QString()));
    // An empty cell is searched for as "%%", and a list of one entry has no such place.
    EXPECT_FALSE(RestrictionAccepts(QStringLiteral("%SICK%"), QString()));
    // The placeholders are found in either case, and dates are written day first.
    EXPECT_EQ(SummaryTitle(QStringLiteral("From %START% to %end%"), QDate(2009, 1, 1), QDate(2009, 3, 31)),
              QStringLiteral("From 01/01/2009 to 31/03/2009"));
}

// One column to compute and the figure expected for E1; both parameterised tests below run each
// case, once on a single column and once through a whole summary.
struct EngineCase
{
    const char *name;
    SummaryType type;
    QString restrictList;
    // A limit in days reckoned back from the end of the period; -1 means that none is given.
    int restrictDate;
    QString day;
    bool calendar;
    double expected;
};

class AbsSummaryEngine : public ::testing::TestWithParam<EngineCase>
{
};

TEST_P(AbsSummaryEngine, ColumnOfOneEmployee)
{
    const EngineCase &c = GetParam();
    ResultTables tables;
    // E1 has 8 days of SICK and 10 of SICK LEAVE. E2's row overlaps the first in dates and shares
    // its category, so a mistake in matching staff numbers shows in E1's figure.
    tables.insert(QStringLiteral("grdAbsReport"),
                  absenceRows({{QStringLiteral("E1"), QDate(2009, 3, 20), QDate(2009, 3, 31), 8, QStringLiteral("SICK")},
                               {QStringLiteral("E1"), QDate(2009, 3, 3), QDate(2009, 3, 16), 10, QStringLiteral("SICK LEAVE")},
                               {QStringLiteral("E2"), QDate(2009, 3, 27), QDate(2009, 3, 31), 3, QStringLiteral("SICK")}}));
    SummaryContext context{&tables, QDate(2009, 1, 1), QDate(2009, 3, 31), c.calendar, 60};
    SummaryDefinition d = sourceDefinition(c.type);
    d.restrictList = c.restrictList;
    d.restrictDate = c.restrictDate;
    d.day = c.day;
    ResultTable summary = summaryOf({QStringLiteral("E1"), QStringLiteral("E2")});
    // The column has to exist before it is computed: ComputeSummaryColumn fills the cells of
    // column 5 and is given no title to add one with.
    summary.appendColumn(QStringLiteral("X"));
    ComputeSummaryColumn(summary, 5, d, context, 5);
    // Results are stored as text with two decimals, so the expected 18 is compared as "18.00".
    EXPECT_EQ(summary.cell(0, 5).toString(), TwoDecimals(c.expected)) << c.name;
}

// The same column as one definition of a whole summary, which reads its tables' cells once for
// all its definitions; a row of another employee lies between E1's rows, as after a sort.
TEST_P(AbsSummaryEngine, ColumnOfOneEmployeeInAWholeSummary)
{
    const EngineCase &c = GetParam();
    ResultTables tables;
    tables.insert(QStringLiteral("grdAbsReport"),
                  absenceRows({{QStringLiteral("E1"), QDate(2009, 3, 20), QDate(2009, 3, 31), 8, QStringLiteral("SICK")},
                               {QStringLiteral("E2"), QDate(2009, 3, 27), QDate(2009, 3, 31), 3, QStringLiteral("SICK")},
                               {QStringLiteral("E1"), QDate(2009, 3, 3), QDate(2009, 3, 16), 10, QStringLiteral("SICK LEAVE")}}));
    // BuildSummary takes its employees from this table, so without it there would be no rows to
    // fill.
    tables.insert(QStringLiteral("grdEmp"), summaryOf({QStringLiteral("E1"), QStringLiteral("E2")}));
    const SummaryContext context{&tables, QDate(2009, 1, 1), QDate(2009, 3, 31), c.calendar, 60};
    SummaryDefinitions definitions;
    SummaryDefinition d = sourceDefinition(c.type);
    d.restrictList = c.restrictList;
    d.restrictDate = c.restrictDate;
    d.day = c.day;
    // As the first definition, its figures land in column 5, right after the fixed columns.
    definitions.definitions << d;
    ResultTable summary;
    BuildSummary(summary, definitions, context, QStringLiteral("Dept"), QString(), {});
    ASSERT_EQ(summary.rowCount(), 2);
    EXPECT_EQ(summary.cell(0, 5).toString(), TwoDecimals(c.expected)) << c.name;
}

// Without a restriction E1 has 8 + 10 = 18 days in 2 rows. The SICK row covers twelve dates up to
// the end of the period, of which a limit of 7 leaves 7; with no limit that type gives 0. The SICK
// LEAVE row, 3 to 16 March, holds ten working days and two Mondays, the 9th and the 16th. Its 10
// days make 1 for each working day, so the Monday total is 2 as well.
INSTANTIATE_TEST_SUITE_P(
    Types, AbsSummaryEngine,
    ::testing::Values(EngineCase{"total", SummaryType::Total, {}, -1, {}, false, 18},
                      EngineCase{"count", SummaryType::Count, {}, -1, {}, false, 2},
                      EngineCase{"restricted total", SummaryType::Total, QStringLiteral("%SICK%"), -1, {}, false, 8},
                      EngineCase{"last 7 counted days", SummaryType::LastXCount, QStringLiteral("%SICK%"), 7, {}, false, 7},
                      EngineCase{"no restrictdate", SummaryType::LastXCount, {}, -1, {}, false, 0},
                      EngineCase{"monday count", SummaryType::DayCount, QStringLiteral("%SICK LEAVE%"), -1,
                                 QStringLiteral("monday"), false, 2},
                      EngineCase{"monday total", SummaryType::DayTotal, QStringLiteral("%SICK LEAVE%"), -1,
                                 QStringLiteral("Monday"), false, 2}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so "last 7 counted days"
        // becomes "last_7_counted_days". The cast is needed because isalnum is undefined for a
        // negative char.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// The columns of one summary read the same table under different restrictions: each column
// counts the rows its own restriction accepts (the rows of one employee need not be together,
// as after a sort of the grid).
TEST(AbsSummaryEngineRules, ColumnsOfOneSummaryKeepTheirOwnRestrictions)
{
    ResultTables tables;
    tables.insert(QStringLiteral("grdAbsReport"),
                  absenceRows({{QStringLiteral("E1"), QDate(2009, 3, 20), QDate(2009, 3, 31), 8, QStringLiteral("SICK")},
                               {QStringLiteral("E2"), QDate(2009, 3, 27), QDate(2009, 3, 31), 3, QStringLiteral("SICK")},
                               {QStringLiteral("E1"), QDate(2009, 3, 3), QDate(2009, 3, 16), 10, QStringLiteral("SICK LEAVE")}}));
    tables.insert(QStringLiteral("grdEmp"), summaryOf({QStringLiteral("E1"), QStringLiteral("E2")}));
    const struct
    {
        SummaryType type;
        QString restrictList;
        // Usually the category column. The case with 0 restricts by staff number instead: "%E1%"
        // accepts both of E1's rows and none of E2's.
        int restrictCol;
        // The first and last columns are alike on purpose: the same restriction must give the same
        // figures again after other restrictions, another column and an empty list have been used
        // on the same table.
        QStringList expected; // E1, E2
    } columns[] = {
        {SummaryType::Total, QStringLiteral("%SICK LEAVE%"), 4, {QStringLiteral("10.00"), QStringLiteral("0.00")}},
        {SummaryType::Total, QStringLiteral("%SICK%"), 4, {QStringLiteral("8.00"), QStringLiteral("3.00")}},
        {SummaryType::Count, QStringLiteral("%SICK%"), 4, {QStringLiteral("1.00"), QStringLiteral("1.00")}},
        {SummaryType::Total, QString(), 4, {QStringLiteral("18.00"), QStringLiteral("3.00")}},
        {SummaryType::Count, QStringLiteral("%E1%"), 0, {QStringLiteral("2.00"), QStringLiteral("0.00")}},
        {SummaryType::Total, QStringLiteral("%SICK LEAVE%"), 4, {QStringLiteral("10.00"), QStringLiteral("0.00")}},
    };
    SummaryDefinitions definitions;
    for (const auto &c : columns) {
        SummaryDefinition d = sourceDefinition(c.type);
        d.title = QStringLiteral("C%1").arg(definitions.definitions.size());
        d.restrictList = c.restrictList;
        d.restrictCol = c.restrictCol;
        definitions.definitions << d;
    }
    const SummaryContext context{&tables, QDate(2009, 1, 1), QDate(2009, 3, 31), false, 60};
    ResultTable summary;
    BuildSummary(summary, definitions, context, QStringLiteral("Dept"), QString(), {});
    ASSERT_EQ(summary.rowCount(), 2);
    // Definition n fills column 5 + n, so the order of the cases is the order of the columns.
    for (int n = 0; n < int(std::size(columns)); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ((QStringList{summary.cell(0, 5 + n).toString(), summary.cell(1, 5 + n).toString()}), columns[n].expected);
    }
}

// Each summary row takes its own employee's rows whatever the order of the employee list, an
// employee listed twice (from two databases) takes them in both rows, and rows of a staff
// number the list lacks add to no row; a bad date is named as a bad number is.
TEST(AbsSummaryEngineRules, RowsFindTheirEmployeeInAnyListOrder)
{
    ResultTables tables;
    tables.insert(QStringLiteral("grdAbsReport"),
                  absenceRows({{QStringLiteral("E1"), QDate(2009, 3, 2), QDate(2009, 3, 3), 8, QStringLiteral("SICK")},
                               {QStringLiteral("E1"), QDate(2009, 3, 9), QDate(2009, 3, 9), 1, QStringLiteral("SICK")},
                               {QStringLiteral("E4"), QDate(2009, 3, 2), QDate(2009, 3, 3), 5, QStringLiteral("SICK")},
                               {QStringLiteral("E2"), QDate(2009, 3, 2), QDate(2009, 3, 3), 3, QStringLiteral("SICK")},
                               {QStringLiteral("E3"), QDate(2009, 3, 2), QDate(2009, 3, 3), 2, QStringLiteral("SICK")}}));
    // E1's two rows add up to 8 + 1 = 9. E5 has no absence rows and must show 0.00 rather than an
    // empty cell. E4 has a row but stands in none of the lists, so it needs no total here.
    const QHash<QString, QString> totals{{QStringLiteral("E1"), QStringLiteral("9.00")},
                                         {QStringLiteral("E2"), QStringLiteral("3.00")},
                                         {QStringLiteral("E3"), QStringLiteral("2.00")},
                                         {QStringLiteral("E5"), QStringLiteral("0.00")}};
    SummaryDefinitions definitions;
    definitions.definitions << sourceDefinition(SummaryType::Total);
    const SummaryContext context{&tables, QDate(2009, 1, 1), QDate(2009, 3, 31), false, 0};
    // The second list lacks E2, which has rows, and holds E5, which has none; the third is out of
    // order, and the fourth names E2 twice with another employee between.
    const QList<QStringList> orders{{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")},
                                    {QStringLiteral("E1"), QStringLiteral("E3"), QStringLiteral("E5")},
                                    {QStringLiteral("E3"), QStringLiteral("E1"), QStringLiteral("E2")},
                                    {QStringLiteral("E2"), QStringLiteral("E1"), QStringLiteral("E2")}};
    for (const QStringList &order : orders) {
        SCOPED_TRACE(order.join(QLatin1Char(',')).toStdString());
        // Replaces the list of the pass before. The context holds a pointer to tables, so it sees
        // the new list without being built again.
        tables.insert(QStringLiteral("grdEmp"), summaryOf(order));
        ResultTable summary;
        BuildSummary(summary, definitions, context, QStringLiteral("Dept"), QString(), {});
        ASSERT_EQ(summary.rowCount(), int(order.size()));
        for (int r = 0; r < summary.rowCount(); ++r)
            EXPECT_EQ(summary.cell(r, 5).toString(), totals.value(order.at(r)));
    }

    // Row 3 is E2's and column 2 is the end date. The last list of the loop is still in place and
    // contains E2, so the bad cell belongs to an employee who is counted.
    tables[QStringLiteral("grdAbsReport")].setCell(3, 2, QStringLiteral("3 March"));
    // The definition changes from a plain total to a type that works from the dates, and it gets a
    // limit of 60 days, since without a limit this type gives 0.
    definitions.definitions[0] = sourceDefinition(SummaryType::LastXCount);
    // The title is set because the message has to name the column as well as the cell.
    definitions.definitions[0].title = QStringLiteral("Recent");
    definitions.definitions[0].restrictDate = 60;
    ResultTable summary;
    try {
        BuildSummary(summary, definitions, context, QStringLiteral("Dept"), QString(), {});
        // Reached when BuildSummary returns normally, which would mean the bad date had passed
        // unnoticed.
        FAIL() << "a text that is no date was counted";
    } catch (const SummaryError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"3 March\" is not a date"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Recent")));
    }
}

// A row's days are shared out evenly over its working days, and the shares that fall inside the
// limit are added.
TEST(AbsSummaryEngineRules, LastXTotalSpreadsOverWorkingDays)
{
    ResultTables tables;
    tables.insert(QStringLiteral("grdAbsReport"),
                  absenceRows({{QStringLiteral("E2"), QDate(2009, 3, 27), QDate(2009, 3, 31), 3, QStringLiteral("SICK")},
                               // Saturday and Sunday only: no day to spread over, adds 0.
                               {QStringLiteral("E2"), QDate(2009, 3, 28), QDate(2009, 3, 29), 5, QStringLiteral("SICK")}}));
    SummaryContext context{&tables, QDate(2009, 1, 1), QDate(2009, 3, 31), false, 0};
    SummaryDefinition d = sourceDefinition(SummaryType::LastXTotal);
    // The first row's 3 days fall on Friday 27, Monday 30 and Tuesday 31 March, 1 each. The last
    // three dates of the period are 29 to 31 March, which take in the Monday and the Tuesday:
    // 2.00.
    d.restrictDate = 3;
    ResultTable summary = summaryOf({QStringLiteral("E2")});
    summary.appendColumn(QStringLiteral("X"));
    ComputeSummaryColumn(summary, 5, d, context, 5);
    EXPECT_EQ(summary.cell(0, 5).toString(), QStringLiteral("2.00"));
    d.type = SummaryType::DayTotal;
    d.day = QStringLiteral("Saturday");
    // Computing the same column again replaces the earlier 2.00 and does not add to it.
    ComputeSummaryColumn(summary, 5, d, context, 5);
    // The first row's Saturday takes one share; the weekend-only row adds nothing.
    EXPECT_EQ(summary.cell(0, 5).toString(), QStringLiteral("1.00"));
}

TEST(AbsSummaryEngineRules, CountWithoutColumnAndMissingGridGiveZero)
{
    ResultTables tables;
    tables.insert(QStringLiteral("grdAbsReport"),
                  absenceRows({{QStringLiteral("E1"), QDate(2009, 3, 2), QDate(2009, 3, 3), 2, QStringLiteral("SICK")}}));
    SummaryContext context{&tables, QDate(2009, 1, 1), QDate(2009, 3, 31), false, 0};
    ResultTable summary = summaryOf({QStringLiteral("E1")});
    summary.appendColumn(QStringLiteral("X"));
    SummaryDefinition d = sourceDefinition(SummaryType::Count);
    // A count adds up no cells, but it still needs a column: with -1 the result is zero although
    // E1 has a matching row.
    d.column = -1;
    ComputeSummaryColumn(summary, 5, d, context, 5);
    EXPECT_EQ(summary.cell(0, 5).toString(), QStringLiteral("0.00"));
    // Starts from a fresh definition with a valid column, so that the missing table is the one
    // thing under test. It gives zero and no error.
    d = sourceDefinition(SummaryType::Total);
    d.grid = QStringLiteral("grdNothing");
    ComputeSummaryColumn(summary, 5, d, context, 5);
    EXPECT_EQ(summary.cell(0, 5).toString(), QStringLiteral("0.00"));
}

// The second definition sums the category column, where "SICK" is no number. The definition before
// it must keep its result, and the one after it must not be started.
TEST(AbsSummaryEngineRules, BadCellIsNamedAndEarlierColumnsStay)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("absSumRep.ini"),
                                   "[Columns]\ncount=3\n"
                                   "[0]\nTitle=Days\ntype=TOTAL\nGrid=grdAbsReport\nempnoCol=0\nColumn=3\n"
                                   "[1]\nTitle=Bad\ntype=TOTAL\nGrid=grdAbsReport\nempnoCol=0\nColumn=4\n"
                                   "[2]\nTitle=Later\ntype=COUNT\nGrid=grdAbsReport\nempnoCol=0\nColumn=3\n");
    ResultTables tables;
    tables.insert(QStringLiteral("grdAbsReport"),
                  absenceRows({{QStringLiteral("E1"), QDate(2009, 3, 2), QDate(2009, 3, 3), 2, QStringLiteral("SICK")}}));
    ResultTable emp;
    emp.headers = {QStringLiteral("Emp No"), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Dept"),
                   QString()};
    // Rows whose first cell reads "total", in either spelling, are not taken as employees.
    emp.rows << QVariantList{QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Sales"), QString()}
             << QVariantList{QStringLiteral("total"), QString(), QString(), QString(), QString()}
             << QVariantList{QStringLiteral("Total"), QString(), QString(), QString(), QString()};
    tables.insert(QStringLiteral("grdEmp"), emp);
    SummaryContext context{&tables, QDate(2009, 1, 1), QDate(2009, 3, 31), false, 0};
    ResultTable summary;
    try {
        // The summary is the caller's own object and is filled as the work goes on, so what was
        // done before the exception can still be read afterwards.
        BuildSummary(summary, ReadSummaryDefinitions(file), context, QStringLiteral("Dept"), QString(), {});
        FAIL() << "a text cell was summed";
    } catch (const SummaryError &e) {
        // Both the offending text and the title of its column are in the message, so that a user
        // can find the cell.
        EXPECT_TRUE(e.message().contains(QStringLiteral("SICK"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Bad")));
    }
    ASSERT_EQ(summary.rowCount(), 1); // the total rows are no employees
    EXPECT_EQ(summary.cell(0, 5).toString(), QStringLiteral("2.00"));
    // Five fixed columns plus "Days" and "Bad": the failing column had already been added, and
    // "Later" had not.
    EXPECT_EQ(summary.columnCount(), 7);
}

// A first figure with at most one step after it; an empty math1 leaves the figure alone and tests
// the rounding.
struct MathCase
{
    const char *name;
    // figure2Type says how figure2 is read: as a number when empty, as the number of a computed
    // column when it is "column" in either case.
    QString figure1, figure2, math1, figure2Type;
    // Extra decimals are cut and not rounded: with one place, 2.46 gives 2.4 and -2.46 gives -2.4.
    int places;
    double expected;
};

class AbsSummaryMath : public ::testing::TestWithParam<MathCase>
{
};

TEST_P(AbsSummaryMath, Evaluates)
{
    const MathCase &c = GetParam();
    SummaryDefinition d;
    d.type = SummaryType::Math;
    d.figure1 = c.figure1;
    if (!c.math1.isEmpty())
        d.math << MathStep{c.math1, c.figure2Type, c.figure2};
    d.numberOfPlaces = c.places;
    // The two added columns are computed columns 0 and 1 for the formulas, holding 0.00 and 4.00
    // in table columns 5 and 6.
    ResultTable table = summaryOf({QStringLiteral("E1")});
    table.appendColumn(QStringLiteral("Zero"));
    table.setCell(0, 5, QStringLiteral("0.00"));
    table.appendColumn(QStringLiteral("Four"));
    table.setCell(0, 6, QStringLiteral("4.00"));
    // The 5 is where the computed columns begin, so figure "1" means table column 6. The 20 takes
    // the place of %Days%, hence 20 / 4 = 5 in "days by column".
    EXPECT_DOUBLE_EQ(EvaluateMath(d, 0, table, 5, 20), c.expected) << c.name;
}

// Dividing by the zero column gives 0 instead of infinity. Operation names are read in either
// case, and an unknown one such as "PLUS" adds. The figure "x" is no number and counts as 0, so 1
// + 0 stays 1.
INSTANTIATE_TEST_SUITE_P(
    Chains, AbsSummaryMath,
    ::testing::Values(MathCase{"subtract", QStringLiteral("10"), QStringLiteral("4"), QStringLiteral("SUBTRACT"), {}, 2, 6},
                      MathCase{"divide whole", QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("divide"), {}, 0, 3},
                      MathCase{"days by zero column", QStringLiteral("%Days%"), QStringLiteral("0"), QStringLiteral("DIVIDE"),
                               QStringLiteral("column"), 2, 0},
                      MathCase{"days by column", QStringLiteral("%Days%"), QStringLiteral("1"), QStringLiteral("DIVIDE"),
                               QStringLiteral("COLUMN"), 2, 5},
                      MathCase{"one place", QStringLiteral("2.46"), {}, {}, {}, 1, 2.4},
                      MathCase{"one place negative", QStringLiteral("-2.46"), {}, {}, {}, 1, -2.4},
                      MathCase{"multiple", QStringLiteral("1.5"), QStringLiteral("3"), QStringLiteral("MULTIPLE"), {}, 2, 4.5},
                      MathCase{"other adds", QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("PLUS"), {}, 2, 1}),
    [](const auto &info) {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(AbsSummaryDisplay, HideConvertAndColumnMap)
{
    SummaryDefinitions defs;
    // Names definition 0, in table column 5, as the divisor for the conversion to days.
    defs.convert = 0;
    defs.title = QStringLiteral("Summary %start%");
    for (int n = 0; n < 3; ++n) {
        SummaryDefinition d;
        d.number = n;
        d.title = QStringLiteral("D%1").arg(n);
        defs.definitions << d;
    }
    defs.definitions[0].convert = true; // the divisor itself converts
    defs.definitions[1].convert = true;
    defs.definitions[1].hasConvertLabel = true;
    defs.definitions[1].convertLabel = QStringLiteral("In Days");
    defs.definitions[2].convert = true;
    // Hides the middle definition in view 0, so that the places of the shown columns and the
    // numbers of the definitions no longer run together.
    defs.definitions[1].hide.insert(0, true);
    ResultTable sum = summaryOf({QStringLiteral("E1"), QStringLiteral("E2")});
    for (int n = 0; n < 3; ++n)
        sum.appendColumn(defs.definitions[n].title, 50);
    // Each row has the five fixed cells followed by one for each definition: E1 has divisor 2.00
    // with 8.00 and 4.00 behind it, E2 has divisor 0.00.
    sum.rows[0] = {QStringLiteral("E1"), {}, {}, {}, {}, QStringLiteral("2.00"), QStringLiteral("8.00"), QStringLiteral("4.00")};
    sum.rows[1] = {QStringLiteral("E2"), {}, {}, {}, {}, QStringLiteral("0.00"), QStringLiteral("3.00"), QStringLiteral("1.00")};

    // With true the hidden definition is left out, so 7 of the 8 columns remain. With false,
    // further down, all 8 stay and the column numbers agree with those of the summary again.
    SummaryDisplay shown = ShowSummaryTable(sum, defs, true, 0, QDate(2009, 1, 1), QDate(2009, 3, 31));
    EXPECT_EQ(shown.title, QStringLiteral("Summary 01/01/2009"));
    ASSERT_EQ(shown.headers.size(), 7);
    // Without this map, a click on shown column 6 would be taken as 6 - 5 = 1, the hidden
    // definition.
    EXPECT_EQ(shown.definitionOfColumn.at(6), 2); // the click on the last column is definition 2
    EXPECT_EQ(shown.rows[0].at(6), QStringLiteral("4.00"));

    SummaryDisplay full = ShowSummaryTable(sum, defs, false, 0, QDate(2009, 1, 1), QDate(2009, 3, 31));
    // Divides the shown texts by the row's divisor: 4.00 / 2.00 = 2.00 and 8.00 / 2.00 = 4.00. The
    // divisor's own cell becomes 1.00 but must not be used in that form for the other cells, or
    // they would stay undivided.
    ConvertSummaryToDays(full, defs);
    // Above the divisor: divided by its computed value; the divisor 1.00; below it (none here).
    EXPECT_EQ(full.rows[0].at(7), QStringLiteral("2.00"));
    EXPECT_EQ(full.rows[0].at(6), QStringLiteral("4.00"));
    EXPECT_EQ(full.rows[0].at(5), QStringLiteral("1.00"));
    // The label replaces the heading where the definition has one; the next check shows a
    // converted column without a label keeping its title.
    EXPECT_EQ(full.headers.at(6), QStringLiteral("In Days"));
    EXPECT_EQ(full.headers.at(7), QStringLiteral("D2"));
    // A zero divisor keeps the row.
    EXPECT_EQ(full.rows[1].at(6), QStringLiteral("3.00"));
    // The working summary keeps its values.
    EXPECT_EQ(sum.cell(0, 6).toString(), QStringLiteral("8.00"));

    // Not a bare count of Mondays to Fridays, which would give 261 for 2009, so such a count
    // cannot take the place of this function.
    EXPECT_EQ(WorkingDaysOfPeriod(QDate(2009, 1, 1), QDate(2009, 12, 31)), 259);
}

TEST(AbsSummaryOutputs, ManagerFilesAreNamedByLettersAndNumbered)
{
    SummaryDisplay d;
    d.title = QStringLiteral("T");
    d.headers = {QStringLiteral("Emp No"), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Manager")};
    auto row = [](const char *staff, const char *manager) {
        return QStringList{QString::fromUtf8(staff), QString(), QString(), QString::fromUtf8(manager)};
    };
    // "O'Brien" and "o'brien" are one manager, since case does not matter. "A. Smith" and "ASmith"
    // remain two managers, although both are left with the same letters for a file name.
    d.rows = {row("1", "O'Brien"), row("2", "A. Smith"), row("3", "o'brien"), row("4", "ASmith"), row("5", "123")};
    const QList<ManagerRows> managers = SummaryManagers(d);
    ASSERT_EQ(managers.size(), 4);
    EXPECT_EQ(managers[0].rows.size(), 2);
    EXPECT_EQ(ExportsFolder(QStringLiteral("/x"), QDate(2009, 3, 31)), QStringLiteral("/x/Exports/2009/03/31"));

    QTemporaryDir dir;
    // The folder does not exist yet; the export has to create it.
    const QString folder = dir.filePath(QStringLiteral("out"));
    QStringList names;
    for (const QString &path : WriteManagerCsvFiles(d, folder))
        names << QFileInfo(path).fileName();
    // Names keep the letters alone, in upper case. The second ASMITH gets a number so that it does
    // not overwrite the first, and "123" has no letters, which leaves the number 1 as its whole
    // name.
    EXPECT_EQ(names, (QStringList{QStringLiteral("OBRIEN.csv"), QStringLiteral("ASMITH.csv"), QStringLiteral("ASMITH1.csv"),
                                  QStringLiteral("1.csv")}));
    // A second export of the day numbers every file.
    EXPECT_TRUE(WriteManagerCsvFiles(d, folder).first().endsWith(QStringLiteral("OBRIEN1.csv")));
    const QList<QStringList> rows = ReadCsvFile(QDir(folder).filePath(QStringLiteral("OBRIEN.csv")));
    // The file holds the title, the headings and the manager's two rows; the last of these is
    // staff number 3, from the row spelled "o'brien".
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].value(0), QStringLiteral("T"));
    EXPECT_EQ(rows[1].value(3), QStringLiteral("Manager"));
    EXPECT_EQ(rows[3].value(0), QStringLiteral("3"));
}

TEST(AbsSummaryGroups, PairsMatchOnBothGroupColumns)
{
    QTemporaryDir dir;
    // The first two definitions match a row by its columns 0 and 1 together and read column 2. The
    // third divides computed column 0 by computed column 1, so it has to come after both.
    const QString file = writeFile(dir, QStringLiteral("absSumRepGrp.ini"),
                                   "[Columns]\ncount=3\n"
                                   "[0]\nTitle=Days\ntype=FIELD\nGrid=grdAbsReport\nGroup1Col=0\nGroup2Col=1\nColumn=2\n"
                                   "[1]\nTitle=Spells\ntype=COUNT\nGrid=grdAbsReport\nGroup1Col=0\nGroup2Col=1\nColumn=2\n"
                                   "[2]\nTitle=Avg\ntype=MATH\nfigure1=0\nfigure1type=COLUMN\nMath1=DIVIDE\nfigure2=1\n"
                                   "figure2type=COLUMN\n");
    ResultTables tables;
    ResultTable rows;
    rows.headers = {QStringLiteral("Dept"), QStringLiteral("Area"), QStringLiteral("Days")};
    rows.rows << QVariantList{QStringLiteral("Sales"), QStringLiteral("North"), 3.0}
              << QVariantList{QStringLiteral("Sales"), QStringLiteral("South"), 5.0}
              << QVariantList{QStringLiteral("Sales"), QStringLiteral("North"), 2.0};
    tables.insert(QStringLiteral("grdAbsReport"), rows);
    ResultTable pairs;
    pairs.headers = {QStringLiteral("Dept"), QStringLiteral("Area")};
    // Both pairs share "Sales", so matching on the first group alone would give each of them all
    // three rows. The "Total" row is no pair and gets no line in the result.
    pairs.rows << QVariantList{QStringLiteral("Sales"), QStringLiteral("North")}
               << QVariantList{QStringLiteral("Sales"), QStringLiteral("South")}
               << QVariantList{QStringLiteral("Total"), QString()};
    // The group summary takes its pairs from this table, as the employee summary takes its
    // employees from "grdEmp".
    tables.insert(QStringLiteral("grdCombine"), pairs);
    ResultTable sum;
    BuildGroupSummary(sum, ReadSummaryDefinitions(file), SummaryContext{&tables, {}, QDate(2009, 3, 31), false, 0},
                      QStringLiteral("Dept"), QStringLiteral("Area"));
    ASSERT_EQ(sum.rowCount(), 2);
    EXPECT_EQ(sum.headers, (QStringList{QStringLiteral("Dept"), QStringLiteral("Area"), QStringLiteral("Days"),
                                        QStringLiteral("Spells"), QStringLiteral("Avg")}));
    // Two group columns stand in front here instead of five, so the results start at column 2.
    // Sales and North have 3 + 2 = 5 days in 2 rows, an average of 2.50.
    EXPECT_EQ(sum.cell(0, 2).toString(), QStringLiteral("5.00"));
    EXPECT_EQ(sum.cell(0, 3).toString(), QStringLiteral("2.00"));
    EXPECT_EQ(sum.cell(0, 4).toString(), QStringLiteral("2.50"));
    EXPECT_EQ(sum.cell(1, 2).toString(), QStringLiteral("5.00"));
}

TEST(AbsSummaryCounter, LastRowOfEachEmployeeCountsInItsOwnDatabase)
{
    // E1 has two rows, so its first is not its last and must not ask for a count. The rows differ
    // in unit because hours and days are turned into a result in different ways.
    const QList<CounterRow> rows{{QStringLiteral("E1"), QStringLiteral("db1"), QDate(2024, 3, 1), QStringLiteral("Hours"), 2, 7.5},
                                 {QStringLiteral("E1"), QStringLiteral("db1"), QDate(2024, 3, 9), QStringLiteral("Days"), 1, 7.5},
                                 {QStringLiteral("E2"), QStringLiteral("db2"), QDate(2024, 3, 9), QStringLiteral("Hours"), 1, 7.5}};
    QStringList asked;
    // The callback receives the end of the window before its start. Both are dates, so the
    // compiler would not notice if they were swapped.
    auto count = [&](const QString &database, const QString &staff, const QDate &to, const QDate &from) {
        asked << database + QLatin1Char('/') + staff + QLatin1Char('/') + from.toString(Qt::ISODate) + QLatin1Char('/') +
                     to.toString(Qt::ISODate);
        return 16.0;
    };
    const QList<double> plain = RollingTotals(rows, 10, false, 8, count);
    // One question for each employee, put to the database of that employee's last row. The ten
    // days count both ends: 9 March 2024 back to 29 February.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("db1/E1/2024-02-29/2024-03-09"), QStringLiteral("db2/E2/2024-02-29/2024-03-09")}));
    EXPECT_DOUBLE_EQ(plain[0], 2);  // Hours, not last: its own days
    EXPECT_DOUBLE_EQ(plain[1], 16); // Days, last: the window's days
    EXPECT_DOUBLE_EQ(plain[2], 3);  // Hours, last: days + 16 / 8
    // Now an employee's own hours a day, 7.5, divide the 16 hours in place of the general 8. In
    // this mode the row's own days are not added, and a row that is not the last gives 0.
    const QList<double> contractual = RollingTotals(rows, 10, true, 8, count);
    EXPECT_DOUBLE_EQ(contractual[2], 16 / 7.5);
    EXPECT_DOUBLE_EQ(contractual[0], 0);
    int days = 0;
    // A fraction is refused, while spaces around a whole number are allowed.
    EXPECT_FALSE(ParseCountFrom(QStringLiteral("3.5"), days));
    EXPECT_TRUE(ParseCountFrom(QStringLiteral(" 365 "), days));
    EXPECT_EQ(days, 365);
}

TEST(AbsSummaryGroupManager, MonthsHistoryAndPlacedPairs)
{
    QTemporaryDir dir;
    // The settings place each pair by its "first-second" name in a row of the grid. datesheader=2
    // puts the month names in grid row 3, while Sales-North=2 puts that pair in row 2.
    writeFile(dir, QStringLiteral("abssumgrp.ini"), "[groupman]\ndatesheader=2\n[Settings]\nSales-North=2\nAdmin-South=12\n");
    // History of an earlier month, from which the report fills that month's column; it must be
    // there before the report is built.
    writeFile(dir, QStringLiteral("Dec 08.ini"), "[dates]\nSales-North=4.50\n");
    ResultTable sum;
    for (int c = 0; c < 11; ++c)
        sum.headers << QStringLiteral("C%1").arg(c);
    QVariantList sales{QStringLiteral("Sales"), QStringLiteral("North")};
    // Each cell holds its own column number, so the expected texts show which summary column went
    // where.
    for (int c = 2; c < 11; ++c)
        sales << TwoDecimals(c);
    QVariantList admin = sales;
    admin[0] = QStringLiteral("Admin");
    admin[1] = QStringLiteral("South");
    QVariantList unplaced = sales;
    // Stores-North has no entry in the settings, so it has no row in the grid.
    unplaced[0] = QStringLiteral("Stores");
    sum.rows << sales << admin << unplaced;
    const QList<QStringList> grid = BuildGroupManagerReport(sum, dir.path(), QDate(2009, 1, 15));
    ASSERT_EQ(grid.size(), 13); // a pair at row 12 makes 13 rows
    ASSERT_EQ(grid[3].size(), 11);
    // The months run backwards from the given date, across the turn of the year.
    EXPECT_EQ(grid[3][7], QStringLiteral("Jan 09"));
    EXPECT_EQ(grid[3][8], QStringLiteral("Dec 08"));
    EXPECT_EQ(grid[3][9], QStringLiteral("Nov 08"));
    // The first group's name is left out, and so are summary columns 5 and 6: the values jump from
    // 4.00 to 7.00. The last value, 10.00, stands under the first month.
    EXPECT_EQ(grid[2].mid(0, 8), (QStringList{QStringLiteral("North"), QStringLiteral("2.00"), QStringLiteral("3.00"),
                                              QStringLiteral("4.00"), QStringLiteral("7.00"), QStringLiteral("8.00"),
                                              QStringLiteral("9.00"), QStringLiteral("10.00")}));
    EXPECT_EQ(grid[2][8], QStringLiteral("4.50"));
    EXPECT_EQ(grid[2][9], QString()); // no history file for November
    // Every pair, placed or not, goes to the first month's history.
    const IniFile history(QDir(dir.path()).filePath(QStringLiteral("Jan 09.ini")));
    // Building the report also writes "Jan 09.ini" with each pair's last value, so a later month's
    // report can read it as the 4.50 was read here.
    EXPECT_EQ(history.readString(QStringLiteral("dates"), QStringLiteral("Sales-North")), QStringLiteral("10.00"));
    EXPECT_EQ(history.readString(QStringLiteral("dates"), QStringLiteral("Stores-North")), QStringLiteral("10.00"));
    // A percent sign in the month text does not get into the file name.
    EXPECT_EQ(HistoryFile(QStringLiteral("/g"), QStringLiteral("Mar% 09")), QStringLiteral("/g/Mar 09.ini"));
}

TEST(AbsSummaryGroupManager, ANewTargetStartsAsACopyOfTheMaster)
{
    QTemporaryDir dir;
    office::WorkbookData master;
    office::Sheet sheet;
    sheet.name = QStringLiteral("Report");
    // A text at row 1, column 1 marks the master, so that it can be recognised in the copy.
    sheet.at(1, 1).value = QStringLiteral("Managers' report");
    master.sheets << sheet;
    const QString masterFile = dir.filePath(QStringLiteral("master.xlsx"));
    office::writeWorkbook(master, masterFile);
    // Grid rows match sheet rows of the same number, while grid column 0 goes to sheet column 1.
    // Grid row 1 stays empty here and must leave the master's heading in place.
    QList<QStringList> grid(3, QStringList(3));
    grid[0][0] = QStringLiteral("row 0 is not written");
    grid[2] = {QStringLiteral("North"), QStringLiteral("2.50"), QString()};
    const QString target = dir.filePath(QStringLiteral("march.xlsx"));
    // There is neither a target nor a master to copy, so the call must fail. It uses the same
    // target as the next call, which still has to start from the master.
    EXPECT_THROW(WriteGroupManagerWorkbook(grid, target, dir.filePath(QStringLiteral("none.xlsx"))), SummaryError);
    WriteGroupManagerWorkbook(grid, target, masterFile);
    grid[2][0] = QStringLiteral("South");
    // The empty master path shows that the master is not needed once the target exists.
    WriteGroupManagerWorkbook(grid, target, QString()); // an existing target is written again
    const office::WorkbookData back = office::readWorkbook(target);
    const office::Sheet &s = back.sheets.at(back.activeSheet);
    EXPECT_EQ(s.find(1, 1)->value.toString(), QStringLiteral("Managers' report"));
    EXPECT_EQ(s.find(2, 1)->value.toString(), QStringLiteral("South"));
    EXPECT_DOUBLE_EQ(s.find(2, 2)->value.toDouble(), 2.5);
    // An empty grid text makes no cell at all, not even an empty one.
    EXPECT_EQ(s.find(2, 3), nullptr);
    // The rows went into the copy; the master must stay as it was for the next new target.
    EXPECT_EQ(office::readWorkbook(masterFile).sheets.at(0).find(2, 1), nullptr);
}
