/*
 * Exercises the Hay rules in two groups: conversions that need no database, and queries, pushes
 * and reports run against real tables once per database driver. The HayDb fixture supplies the
 * site, and its helpers insert points and job evaluations that each test then reads back through
 * the functions under test. Points and job evaluations are linked by score, so most checks pair a
 * score that should match with one that should not. Where a result follows the table's own order,
 * the expected list is read from the same table without sorting.
 */
#include "UnityId.h"
#include "uHay.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "TestSite.h"
#include "uDBBrowser.h"

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Both readers must agree on what counts as an amount: where HayAmount gives a null variant,
// HayScore gives an empty optional. Text that is no number, such as "abc", is treated like a blank
// and not as zero.
TEST(HayRules, AmountsAndScoresReadEitherSeparatorAndEmptyIsNull)
{
    const struct
    {
        const char *text;
        bool null;
        double value;
    } cases[] = {{"", true, 0}, {"  ", true, 0}, {"12.5", false, 12.5}, {"12,5", false, 12.5}, {" 300 ", false, 300}, {"abc", true, 0}};
    for (const auto &c : cases) {
        const QVariant v = HayAmount(QString::fromLatin1(c.text));
        EXPECT_EQ(v.isNull(), c.null) << c.text;
        // The value column is filler in the null rows, so it is compared only where a number is
        // expected.
        if (!c.null) {
            EXPECT_DOUBLE_EQ(v.toDouble(), c.value) << c.text;
        }
        EXPECT_EQ(HayScore(QString::fromLatin1(c.text)).has_value(), !c.null) << c.text;
    }
}

TEST(HayRules, ConnectionParametersFollowTheSitesDriver)
{
    // Only the first entry is checked for STANDARD, while the INTRBASE list below is compared
    // whole, including the order of its four entries.
    EXPECT_EQ(HayConnectionParams(QStringLiteral("STANDARD"), QStringLiteral("/data/north/")).first(), QStringLiteral("PATH=/data/north/"));
    EXPECT_EQ(HayConnectionParams(QStringLiteral("INTRBASE"), QStringLiteral("srv:/db/n.fdb")),
              (QStringList{QStringLiteral("Server Name=srv:/db/n.fdb"), QStringLiteral("User Name=quivren"),
                           QStringLiteral("PASSWORD=pomtalk"), QStringLiteral("ENABLE BCD=True")}));
}

// Runs once per database driver; GetParam names the kind that newEmployeeDatabase creates.
class HayDb : public testsupport::DriverSiteTest
{
protected:
    // Names the two tables that addPoint and addJob fill.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.registered = {{QStringLiteral("Vezoza-VU"), {QStringLiteral("haypoint"), QStringLiteral("hayJobEval")}}}};
    }
    // The limits are variants so that a test can pass a null one. Their defaults, 100 and 200,
    // form a band that the exact-score test relies on.
    void addPoint(double point, const QString &cat, const QString &grade, const QVariant &min = 100, const QVariant &max = 200)
    {
        testsupport::TestSite::insertRow(vezoza(), QStringLiteral("haypoint"),
                                         {{QStringLiteral("bHayPoint"), point}, {QStringLiteral("aHayCat"), cat},
                                          {QStringLiteral("aHayGrade"), grade}, {QStringLiteral("bHayMin"), min},
                                          {QStringLiteral("bHayMax"), max}, {QStringLiteral("bIncomeMin"), 1000},
                                          {QStringLiteral("bIncomeMax"), 2000}});
    }
    void addJob(const QString &role, const QString &division, double point, const QString &cat)
    {
        testsupport::TestSite::insertRow(vezoza(), QStringLiteral("hayJobEval"),
                                         {{QStringLiteral("aHayRole"), role}, {QStringLiteral("aHayDivision"), division},
                                          {QStringLiteral("bHayPoint"), point}, {QStringLiteral("aHayCat"), cat}});
    }
    // A new employee database of the driver under test, with two evaluations.
    HayDatabase newEmployeeDatabase(const QString &name, std::unique_ptr<Database> &opened)
    {
        // The returned value carries only a name and a location. The open connection goes to the
        // caller through opened, which keeps it available for reading the tables afterwards.
        const dbtest::Target target = dbtest::newTarget(GetParam());
        // Kept as a side effect for the push, which needs the driver as well as the locations; a
        // test must therefore create a database before it reads this field.
        driver = target.driver;
        opened = dbtest::connect(target, QStringLiteral("Employee"));
        testsupport::TestSite::createTables(*opened, QStringLiteral("Employee"), {QStringLiteral("HayEval")});
        // Both rows start with the category "old". The one at 300 is the target of a push and the
        // one at 400 shows that other scores stay untouched.
        for (const auto &[key, point] : {std::pair{1, 300.0}, std::pair{2, 400.0}})
            testsupport::TestSite::insertRow(*opened, QStringLiteral("HayEval"),
                                             {{QStringLiteral("STAFFNO"), QStringLiteral("E1")}, {QStringLiteral("IKEY"), key},
                                              {QStringLiteral("bHayPoint"), point}, {QStringLiteral("aHayCat"), QStringLiteral("old")}});
        return {name, testsupport::TestSite::location(target)};
    }
    static QString category(Database &db, const QString &table, double point)
    {
        // A table name cannot be a bound parameter, so it is put into the text, while the score is
        // bound.
        return db.scalar(QStringLiteral("select aHayCat from %1 where bHayPoint = :p").arg(table), {{QStringLiteral("p"), point}}).toString();
    }
    QString driver;
};

TEST_P(HayDb, APointIsFoundByItsExactScore)
{
    addPoint(300, QStringLiteral("A"), QStringLiteral("G1"));
    addPoint(250.5, QStringLiteral("B"), QStringLiteral("G2"));
    EXPECT_TRUE(HayPointExists(vezoza(), 300));
    EXPECT_FALSE(HayPointExists(vezoza(), 301));
    ASSERT_TRUE(FindHayPoint(vezoza(), 250.5).has_value());
    EXPECT_EQ(FindHayPoint(vezoza(), 250.5)->grade, QStringLiteral("G2"));
    // 150 lies between the default limits 100 and 200 of both points, yet neither has that score.
    EXPECT_FALSE(FindHayPoint(vezoza(), 150).has_value()); // inside a band is not a match
    // The scores come in the database's own order, unsorted by the program.
    QStringList stored;
    // Fifteen significant digits print 250.5 as "250.5" and 300 as "300", without trailing zeros,
    // which is the form HayPointScores must return.
    for (const QVariantList &row : vezoza().select(QStringLiteral("select bHayPoint from haypoint")).rows)
        stored << QString::number(row.at(0).toDouble(), 'g', 15);
    EXPECT_EQ(HayPointScores(vezoza()), stored);
    EXPECT_TRUE(stored.contains(QStringLiteral("250.5")));
}

TEST_P(HayDb, ThePushBindsValuesAndReachesEveryDatabaseItCanAndNamesTheOthers)
{
    addJob(QStringLiteral("Clerk"), QStringLiteral("Sales"), 300, QStringLiteral("old"));
    addJob(QStringLiteral("Chief"), QStringLiteral("Sales"), 400, QStringLiteral("old"));
    std::unique_ptr<Database> north, south;
    // The unreachable database stands between two good ones, so a push that stopped at the first
    // failure would miss South.
    const QList<HayDatabase> databases{newEmployeeDatabase(QStringLiteral("North"), north),
                                       {QStringLiteral("Gone"), QStringLiteral("/no/such/folder/")},
                                       newEmployeeDatabase(QStringLiteral("South"), south)};
    // A quote in the category, a comma amount and an empty amount.
    HayPointValues v{300.0, QStringLiteral("O'K"), QStringLiteral("G1"), HayAmount(QStringLiteral("12,5")),
                     HayAmount(QString()), 1000.0, 2000.0};
    // The result is the number of job rows changed: of the scores 300 and 400, one matches.
    EXPECT_EQ(PushToJobEvaluations(vezoza(), v), 1);
    EXPECT_EQ(category(vezoza(), QStringLiteral("hayJobEval"), 300), QStringLiteral("O'K"));
    EXPECT_EQ(category(vezoza(), QStringLiteral("hayJobEval"), 400), QStringLiteral("old"));
    // An amount left blank is stored as null and must not turn into zero.
    EXPECT_TRUE(vezoza().scalar(QStringLiteral("select bHayMax from hayJobEval where bHayPoint = 300")).isNull());
    EXPECT_DOUBLE_EQ(vezoza().scalar(QStringLiteral("select bHayMin from hayJobEval where bHayPoint = 300")).toDouble(), 12.5);

    // Starts unconnected; the push uses this one object for the whole list of databases.
    Database connection;
    const QStringList missed = PushToEmployeeEvaluations(connection, databases, driver, v);
    // A database that cannot be reached is reported by name, and the call still returns normally.
    EXPECT_EQ(missed, QStringList{QStringLiteral("Gone")});
    for (Database *db : {north.get(), south.get()}) {
        EXPECT_EQ(category(*db, QStringLiteral("HayEval"), 300), QStringLiteral("O'K"));
        EXPECT_EQ(category(*db, QStringLiteral("HayEval"), 400), QStringLiteral("old"));
    }
    // The push must not leave the connection open on the last database it visited.
    EXPECT_FALSE(connection.connected());
}

TEST_P(HayDb, TheDatabaseListGivesItsEmployeeDatabasesInOrder)
{
    // The list itself is SQLite whatever driver the test runs for; the parameter plays no part
    // here.
    auto list = dbtest::newDatabase(QStringLiteral("sqlite"));
    testsupport::TestSite::createTables(*list, QStringLiteral("DBList"));
    // The entries the administrator adds through the list's own unit: an employee database and
    // the census database.
    AddDatabaseToList(*list, {QStringLiteral("North"), QString(), QStringLiteral("/n/")});
    AddDatabaseToList(*list, {QStringLiteral("Census"), QString(), QStringLiteral("/c/"), QStringLiteral("census")});
    // Closed has the type employee, so its location is what must keep it out of the result.
    const struct
    {
        const char *name, *location, *type;
    } rows[] = {{"Closed", "<<NONE>>", "employee"}, {"Old", "/o/", ""}};
    // Rows as older lists hold them (no type, a closed entry), which the list's own unit never writes.
    for (const auto &r : rows)
        list->execute(QStringLiteral("INSERT INTO DBLIST (Name, Location, type) VALUES (:n, :l, :t)"),
                      {{QStringLiteral("n"), QString::fromLatin1(r.name)}, {QStringLiteral("l"), QString::fromLatin1(r.location)},
                       {QStringLiteral("t"), QString::fromLatin1(r.type)}});
    QStringList names;
    for (const HayDatabase &d : HayEmployeeDatabases(*list))
        names << d.name;
    // Sorting makes the comparison one of membership: North and Old come back, Census and Closed
    // do not.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("North"), QStringLiteral("Old")}));
}

TEST_P(HayDb, GradeRangesListThePointsInTableOrder)
{
    addPoint(500, QStringLiteral("C"), QStringLiteral("G5"), 450, 550);
    // The null minimum is there for the last check, which looks at how a missing amount is
    // printed.
    addPoint(100, QStringLiteral("A"), QStringLiteral("G1"), QVariant(), 150);
    const HayReport r = GradeRangesReport(vezoza(), QStringLiteral("Acme"));
    EXPECT_EQ(r.widths, (QList<int>{80, 80, 80, 100, 100}));
    // Five heading rows, 0 to 4, and one row for each of the two points. The assertion stops the
    // test before rows 5 and 6 are dereferenced.
    ASSERT_EQ(r.rows, 7);
    QStringList grades;
    for (const QVariantList &row : vezoza().select(QStringLiteral("select aHayGrade from haypoint")).rows)
        grades << row.at(0).toString();
    EXPECT_EQ((QStringList{r.cell(5, 0)->text, r.cell(6, 0)->text}), grades);
    EXPECT_EQ(r.cell(0, 0)->text, QStringLiteral("Acme"));
    EXPECT_EQ(r.cell(0, 0)->span, 5);
    EXPECT_EQ(r.cell(1, 0)->text, QStringLiteral("Hay Grade Ranges"));
    EXPECT_EQ(r.cell(3, 1)->text, QStringLiteral("Hay Points"));
    // This heading covers columns 3 and 4, and the row below splits it, with Max in column 4.
    EXPECT_EQ(r.cell(3, 3)->span, 2);
    EXPECT_EQ(r.cell(4, 4)->text, QStringLiteral("Max"));
    // The table's order is not fixed, so the row of G5 is looked up. The other point is then at 11
    // minus that row: 5 gives 6 and 6 gives 5.
    const int g5 = r.cell(5, 0)->text == QLatin1String("G5") ? 5 : 6;
    EXPECT_EQ(r.cell(g5, 1)->text, QStringLiteral("450.00"));
    EXPECT_EQ(r.cell(11 - g5, 1)->text, QString()); // an empty amount prints empty
}

// Divisions are grouped without regard to case, and the marker %NONE% stands for jobs that get no
// division heading.
TEST_P(HayDb, RelativityGridHeadsEachDivisionOnceAndNoneBeforeANoneDivision)
{
    addJob(QStringLiteral("Clerk"), QStringLiteral("%NONE%"), 100, QStringLiteral("A"));
    addJob(QStringLiteral("Chief"), QStringLiteral("Sales"), 400, QStringLiteral("C"));
    addJob(QStringLiteral("Rep"), QStringLiteral("sales"), 200, QStringLiteral("B"));
    const HayReport r = RelativityReport(vezoza(), QStringLiteral("Acme"));
    EXPECT_EQ(r.cell(0, 0)->text, QStringLiteral("Acme- Relativity Grid"));
    EXPECT_TRUE(r.cell(0, 0)->bold);
    EXPECT_EQ(r.cell(3, 0)->text, QStringLiteral("Clerk")); // no heading before "%none%"
    QStringList headings;
    // Headings are found by their text because their row depends on the jobs before them; the
    // division's name is in column 1 of the same row.
    for (const HayReportCell &c : r.cells)
        if (c.text == QLatin1String("Division:"))
            headings << r.cell(c.row, 1)->text;
    ASSERT_EQ(headings.size(), 1); // "Sales" and "sales" share one
    // Either spelling may head the group, so the comparison is made in upper case.
    EXPECT_EQ(headings.first().toUpper(), QStringLiteral("SALES"));
    // Three rows above the first job, the Clerk row, four rows that come with the Sales heading,
    // and two Sales jobs make 10.
    EXPECT_EQ(r.rows, 3 + 1 + 4 + 2);
}

TEST_P(HayDb, TheRoleDivisionAndPointChoicesComeFromTheJobEvaluations)
{
    addJob(QStringLiteral("Clerk"), QStringLiteral("Sales"), 300, QStringLiteral("A"));
    addJob(QStringLiteral("CLERK"), QStringLiteral("Admin"), 200, QStringLiteral("B"));
    addJob(QStringLiteral("Clerk"), QStringLiteral("Sales"), 100, QStringLiteral("C"));
    addJob(QStringLiteral("Chief"), QStringLiteral("Sales"), 400, QStringLiteral("D"));
    const QStringList roles = HayRoles(vezoza());
    EXPECT_EQ(roles.size(), 2); // "Clerk" and "CLERK" are one role
    // The list may hold "Clerk" or "CLERK", and the lookup must find either from "clerk".
    EXPECT_GE(HayListIndex(roles, QStringLiteral("clerk")), 0);
    const QStringList divisions = HayDivisions(vezoza(), QStringLiteral("clerk"));
    // Three job rows match the role in any case: Sales, Admin and Sales again. The Chief's Sales
    // row is not among them.
    EXPECT_EQ(divisions.size(), 3);
    EXPECT_EQ(divisions.count(QStringLiteral("Sales")), 2); // a repeated division is listed twice
    QStringList points = HayRolePoints(vezoza(), QStringLiteral("Clerk"), QStringLiteral("SALES"));
    // The scores are text and come in table order, so they are sorted before the comparison.
    points.sort();
    EXPECT_EQ(points, (QStringList{QStringLiteral("100"), QStringLiteral("300")}));
    EXPECT_EQ(HayListIndex(divisions, QStringLiteral("Gone")), -1);
}

// Repeats the HayDb tests for each kind of database the test environment offers; the plain
// HayRules tests run once.
INSTANTIATE_TEST_SUITE_P(Drivers, HayDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
