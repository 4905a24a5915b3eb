// The additions to a run over fixture employee databases (SQLite, and Firebird when a
// server is given): the named filter with bound values, additional columns, employees
// without absences, pay costs, values at a point in time and the certified table.
#include "DbTestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uAbsRun.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <map>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// Runs the absence report against two small databases that are filled anew for each test, and
// compares the returned rows with figures worked out by hand. SetUp fills db1 and db2, selection
// supplies a basic run that a test then alters, and connector opens the database behind each
// location. The locations in selection must therefore match the keys of targets. Results beyond
// the report tables come back through RunExtras. Two tests near the end need no database and call
// the selection check and the certified table directly.
QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// GetParam gives the kind of database, so every TEST_P of this fixture runs once for each kind.
// The fixture rows are shared by all of these tests: a new employee or absence changes counts and
// positions that several of them expect.
class AbsExtraDb : public testsupport::DriverSiteTest
{
protected:
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        for (const char *name : {"db1", "db2"}) {
            // The target is kept in the map because later calls open their own connections to the
            // same database; the one made here lasts for one pass of the loop.
            targets[QString::fromLatin1(name)] = dbtest::newTarget(GetParam());
            auto db = dbtest::connect(targets[QString::fromLatin1(name)], QStringLiteral("Employee"));
            testsupport::TestSite::createTables(*db, QStringLiteral("Employee"),
                                                {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("Groups"),
                                                 QStringLiteral("PayHist"), QStringLiteral("Career")});
        }
        auto db1 = open("db1");
        // E1 and E2 have absences, E4 has none, and E5 has none and leaves on 15 February, inside
        // the period. An empty QVariant as the last argument leaves the leaving date unset.
        employee(*db1, "E1", "O'Brien", "Sales", "North", at(2020, 1, 1), QVariant());
        employee(*db1, "E2", "Smith", "Admin", "South", at(2020, 1, 1), QVariant());
        employee(*db1, "E4", "Idle", "Admin", "South", at(2020, 1, 1), QVariant());
        employee(*db1, "E5", "Gone", "Admin", "South", at(2020, 1, 1), at(2024, 2, 15));
        // Three categories on purpose: the certified table counts the 5 and the 2 days but not the
        // single "Sick" day, which gives 7 overall.
        absence(*db1, "E1", 1, "Self Certified", at(2024, 1, 8), at(2024, 1, 12), 5);
        absence(*db1, "E2", 2, "Uncertified Sick", at(2024, 2, 5), at(2024, 2, 6), 2);
        absence(*db1, "E2", 3, "Sick", at(2024, 3, 4), at(2024, 3, 4), 1);
        db1->execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, HourlyRate, FromDate) VALUES ('E1', 1, 10, :d)"),
                     {{QStringLiteral("d"), at(2023, 1, 1)}});
        // The rate rises on the second day of E1's absence (8 to 12 January), so the cost shows
        // which day's rate is taken.
        db1->execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, HourlyRate, FromDate) VALUES ('E1', 2, 20, :d)"),
                     {{QStringLiteral("d"), at(2024, 1, 9)}});
        // The department changed on the point-in-time date itself: the value before it.
        db1->execute(QStringLiteral("INSERT INTO Career (StaffNo, IKey, DDate, AEvent, OldValue, NewValue) "
                                    "VALUES ('E1', 1, :d, 'Department', 'Stores', 'Sales')"),
                     {{QStringLiteral("d"), at(2024, 2, 1)}});
        // A later change than the one on 1 February. If the lookup took this row instead of the
        // nearest one, the value would be "Older" and not "Stores". The event is also spelled in
        // another letter case.
        db1->execute(QStringLiteral("INSERT INTO Career (StaffNo, IKey, DDate, AEvent, OldValue, NewValue) "
                                    "VALUES ('E1', 2, :d, 'department', 'Older', 'Stores')"),
                     {{QStringLiteral("d"), at(2024, 3, 1)}});
        auto db2 = open("db2");
        // E1 is in both databases, here without absences, pay or career rows. E3 exists only here.
        employee(*db2, "E1", "O'Brien", "Sales", "North", at(2020, 1, 1), QVariant());
        employee(*db2, "E3", "Dunne", "Sales", "South", at(2020, 1, 1), QVariant());
    }

    // Gives a new connection on each call. A name that SetUp did not put in the map makes at()
    // throw std::out_of_range.
    std::unique_ptr<Database> open(const char *name) { return dbtest::connect(targets.at(QString::fromLatin1(name))); }

    static void employee(Database &db, const char *staff, const char *sur, const char *dept, const char *division,
                         const QDateTime &joined, const QVariant &left)
    {
        // Forename, 40 contractual hours and a whole-time equivalent of 1 are the same for all
        // employees, so tests can rely on them. The rest is bound, which lets "O'Brien" go in
        // without escaping the quote.
        db.execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, ContractualHours, "
                                  "NWTE, DateOfJoin, DateOfLeaving) VALUES (:s, 'F', :n, :d, :v, 40, 1, :j, :l)"),
                   {{QStringLiteral("s"), QString::fromLatin1(staff)},
                    {QStringLiteral("n"), QString::fromLatin1(sur)},
                    {QStringLiteral("d"), QString::fromLatin1(dept)},
                    {QStringLiteral("v"), QString::fromLatin1(division)},
                    {QStringLiteral("j"), joined},
                    {QStringLiteral("l"), left}});
    }

    static void absence(Database &db, const char *staff, int key, const char *category, const QDateTime &start,
                        const QDateTime &end, double days)
    {
        // The reason is the constant 'R', since no test here filters by it. DaysLost is given by
        // the caller and not derived from the two dates.
        db.execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                  "VALUES (:s, :k, :c, 'R', :a, :b, :d)"),
                   {{QStringLiteral("s"), QString::fromLatin1(staff)},
                    {QStringLiteral("k"), key},
                    {QStringLiteral("c"), QString::fromLatin1(category)},
                    {QStringLiteral("a"), start},
                    {QStringLiteral("b"), end},
                    {QStringLiteral("d"), days}});
    }

    RunSelection selection() const
    {
        RunSelection s;
        s.options.periodStart = QDate(2024, 1, 1);
        s.options.periodEnd = QDate(2024, 3, 31);
        s.options.reportOnlyDays = true;
        s.options.showAll = false; // so only employees with absences, all values ticked
        // "Stores" is not in this list, although the point-in-time test gets it as a value of
        // field 1.
        s.options.fieldValues = {{QStringLiteral("Sales"), true}, {QStringLiteral("Admin"), true}};
        s.field1Caption = QStringLiteral("Department");
        s.field1Column = QStringLiteral("Department");
        // The second member is the location handed to the connector; it has to be a key of
        // targets.
        s.databases = {{QStringLiteral("First"), QStringLiteral("db1"), true}, {QStringLiteral("Second"), QStringLiteral("db2"), true}};
        s.categories = {QStringLiteral("Self Certified"), QStringLiteral("Uncertified Sick"), QStringLiteral("Sick")};
        return s;
    }

    DatabaseConnector connector()
    {
        // The function captures the fixture, so it must not be used after the test has ended.
        return [this](const QString &location) { return dbtest::connect(targets.at(location), QStringLiteral("EmpAbsAnl")); };
    }

    static QStringList staffOf(const ReportTables &t)
    {
        // Keeps the order of the employee table, so a comparison with this list checks the sorting
        // as well as the selection.
        QStringList staff;
        for (const auto &e : t.employees)
            staff << e.staffNo;
        return staff;
    }

    std::map<QString, dbtest::Target> targets;
};

TEST_P(AbsExtraDb, NamedFilterValuesAreBoundOneByOne)
{
    RunSelection s = selection();
    // "o'brien" finds "O'Brien", so letter case does not matter, and a value nobody has does no
    // harm beside one that matches. The second condition has no column and is left out; E1 would
    // not be expected otherwise.
    s.namedFilter = {{QStringLiteral("Surname"), QStringLiteral("Surname"),
                      FormatValueList({QStringLiteral("o'brien"), QStringLiteral("Nobody")})},
                     {QStringLiteral("Ignored"), QString(), QStringLiteral("'x' ")}};
    EXPECT_EQ(staffOf(RunAbsenceReport(s, connector())), QStringList{QStringLiteral("E1")});
    // Conditions are joined by "and".
    s.namedFilter << FilterCondition{QStringLiteral("Division"), QStringLiteral("Division"), FormatValueList({QStringLiteral("South")})};
    // E1 is in the North in both databases, so surname and division together leave nobody.
    EXPECT_TRUE(staffOf(RunAbsenceReport(s, connector())).isEmpty());
}

TEST_P(AbsExtraDb, AdditionalFieldsBecomeColumnsOfTheRows)
{
    RunSelection s = selection();
    s.extraFields = {{true, QStringLiteral("Division"), QStringLiteral("Division")},
                     {true, QStringLiteral("Surname"), QStringLiteral("Surname")}};
    const ReportTables t = RunAbsenceReport(s, connector());
    ASSERT_FALSE(t.absences.isEmpty());
    // The values stand in the order of extraFields, not in the order of the table's columns.
    EXPECT_EQ(t.absences[0].extra, (QStringList{QStringLiteral("North"), QStringLiteral("O'Brien")}));
}

TEST_P(AbsExtraDb, EmployeesWithoutAbsencesGetTheirRows)
{
    RunSelection s = selection();
    s.options.showAll = true;
    // E4 and E3 have no absence; E5 left inside the period and has none; E1 is in both
    // databases and is one employee.
    const ReportTables t = RunAbsenceReport(s, connector());
    // The order is by staff number across the databases: E3 comes from the second one but stands
    // before E4 from the first.
    EXPECT_EQ(staffOf(t), (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4")}));
    EXPECT_DOUBLE_EQ(t.employees[3].total, 0);
    // The period has only 91 days, so this figure is not cut down to the period.
    EXPECT_DOUBLE_EQ(t.employees[3].workDays, 261);
    EXPECT_DOUBLE_EQ(t.employees[3].hoursPerDay, 8) << "the day length";
    EXPECT_DOUBLE_EQ(t.employees[0].total, 5);
}

TEST_P(AbsExtraDb, PayCostsComeFromThePayHistory)
{
    auto db = open("db1");
    // A rate counts from its FromDate onwards, that day included: 10 on the 8th, 20 on the 9th.
    // Without a pay record the rate is 0.
    EXPECT_DOUBLE_EQ(HourlyRateAt(*db, QStringLiteral("E1"), QDate(2024, 1, 8)), 10);
    EXPECT_DOUBLE_EQ(HourlyRateAt(*db, QStringLiteral("E1"), QDate(2024, 1, 9)), 20);
    EXPECT_DOUBLE_EQ(HourlyRateAt(*db, QStringLiteral("E2"), QDate(2024, 1, 9)), 0);
    // The text is a percentage added to the rate: 10 + 10.5 % = 11.05. Text that is not a number
    // adds nothing.
    EXPECT_NEAR(PayPerHour(10, QStringLiteral("10.5")), 11.05, 1e-9);
    EXPECT_DOUBLE_EQ(PayPerHour(10, QStringLiteral("abc")), 10);

    RunSelection s = selection();
    s.showPay = true;
    s.options.useContractualHours = true;
    const ReportTables t = RunAbsenceReport(s, connector());
    ASSERT_EQ(t.absences.size(), 3);
    // The selection sets no percentage, so the 10.5 % comes from its default. The rate is that of
    // the first day, 8 January, for the whole absence, though it doubles on the 9th: 5 x 8 x 11.05
    // = 442.
    EXPECT_NEAR(t.absences[0].payPerHour, 11.05, 1e-9);
    EXPECT_NEAR(t.absences[0].cost, 5 * 8 * 11.05, 1e-9); // days x hours per day x rate
    EXPECT_DOUBLE_EQ(t.absences[1].cost, 0) << "no pay record";
    EXPECT_NEAR(t.employees[0].cost, 5 * 8 * 11.05, 1e-9);
}

TEST_P(AbsExtraDb, PointInTimeValuesReplaceTheFieldValues)
{
    RunSelection s = selection();
    s.pointInTime = true;
    s.pitDate = QDate(2024, 2, 1);
    s.pitEvent1 = QStringLiteral("DEPARTMENT");
    RunExtras extras;
    const ReportTables t = RunAbsenceReport(s, connector(), {}, &extras);
    // Four rows from db1 and two from db2; E1 is counted per database here, not merged.
    ASSERT_EQ(extras.pointInTime.size(), 6) << "every employee of both databases";
    EXPECT_EQ(extras.pointInTime[0].field1, QStringLiteral("Sales"));
    EXPECT_EQ(extras.pointInTime[0].field1At, QStringLiteral("Stores"));
    // The absence row carries the earlier value too, so grouping by field 1 follows the chosen
    // date.
    EXPECT_EQ(t.absences[0].field1, QStringLiteral("Stores"));
    // Employed in the period: E1 (twice), E2, E4, E5, E3.
    QStringList totals;
    for (const auto &v : extras.pitValues)
        totals << v.value1 + QLatin1Char('=') + QString::number(v.total);
    // Admin is E2, E4 and E5. Sales is E3 and the E1 of db2, who has no career rows and keeps the
    // value of Master. Stores is the E1 of db1.
    EXPECT_EQ(totals, (QStringList{QStringLiteral("Admin=3"), QStringLiteral("Sales=2"), QStringLiteral("Stores=1")}));
}

TEST_P(AbsExtraDb, CertifiedTableSplitsTheSickLeave)
{
    RunExtras extras;
    RunAbsenceReport(selection(), connector(), {}, &extras);
    const CertifiedTable &c = extras.certified;
    EXPECT_EQ(c.values, (QStringList{QStringLiteral("Admin"), QStringLiteral("Sales")}));
    EXPECT_DOUBLE_EQ(c.total.overall, 7) << "Sick counts as neither";
    EXPECT_DOUBLE_EQ(c.total.uncertified, 2);
    // columns runs parallel to values, so index 1 is Sales, with E1's 5 self-certified days.
    EXPECT_DOUBLE_EQ(c.columns[1].certified, 5);
    EXPECT_DOUBLE_EQ(c.columns[1].shortTerm, 5);
    EXPECT_DOUBLE_EQ(c.columns[1].longTerm, 0);
}

TEST(AbsRunCheck, RefusesARunWithoutACategoryOrADatabase)
{
    RunSelection s;
    s.databases = {{QStringLiteral("Head Office"), QStringLiteral("head"), false}};
    // Both choices are missing here, and the absence type is reported first. An unticked database
    // counts as none; an empty text means the run may start.
    EXPECT_EQ(CheckRunSelection(s), QStringLiteral("Please select at least one absence type."));
    s.categories = {QStringLiteral("Sick")};
    EXPECT_EQ(CheckRunSelection(s), QStringLiteral("Please select at least one database."));
    s.databases[0].ticked = true;
    EXPECT_EQ(CheckRunSelection(s), QString());
}

TEST(CertifiedTable, TheTwentyEightDayTestAppliesPerRow)
{
    AbsenceRow a;
    a.field1 = QStringLiteral("X");
    a.category = QStringLiteral("Certified Sick");
    a.days = 20;
    AbsenceRow b = a;
    b.days = 29;
    // The rows add up to 69 days, but each is judged alone: 20 + 20 = 40 are short term, and only
    // the row of 29 is long term.
    const CertifiedTable t = FillCertifiedReport({a, a, b});
    EXPECT_DOUBLE_EQ(t.total.shortTerm, 40);
    EXPECT_DOUBLE_EQ(t.total.longTerm, 29);
}

// Without this line the TEST_P cases above would have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Drivers, AbsExtraDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
