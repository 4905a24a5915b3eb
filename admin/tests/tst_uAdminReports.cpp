/*
 * Tests the rules behind the administration reports and tools at three levels: pure functions fed
 * with literal values, functions run against a site's databases, and settings files in a temporary
 * site. The database tests share the AdminReports fixture and run once per driver; they insert
 * rows, call the function under test and read tables, result cells or the audit file back. One of
 * them starts two child processes that run the Rounds test and steers them line by line. The copy
 * clock and the program folder are replaced for a test and put back at its end.
 */
#include "Csv.h"
#include "UnityId.h"
#include "uAutoUp.h"
#include "uChanges.h"
#include "uIncrements.h"
#include "uLatePoints.h"
#include "uPoints.h"
#include "uPostName.h"
#include "uSyncOptions.h"
#include "uTurnover.h"
#include "uUsers.h"

#include "ChildCopy.h"
#include "CopySite.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "SecurityRights.h"
#include "uUserAdmin.h"
#include "d_EmpCom.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "logfile.h"
#include "uConnections.h"
#include "uLocks.h"
#include "Paths.h"
#include "uSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace { namespace KESTRUM_UNITY_ID {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// --- Pure rules ------------------------------------------------------------------------------

TEST(Changes, CellTextKeepsDatesTimesAndPlainDecimals)
{
    // A time of midnight is left out, so a pure date reads as one. The number 1234567 guards
    // against a six-digit general format, which would give 1.23457e+06. The comma in the name
    // stays unquoted, because quoting is left to the CSV writer.
    const struct {
        QVariant value;
        const char *text;
    } cases[] = {
        {QVariant(), ""},
        {QDateTime(d(2010, 3, 15), QTime(0, 0)), "15/03/2010"},
        {QDateTime(d(2010, 3, 15), QTime(9, 5, 7)), "15/03/2010 09:05:07"},
        {25000.5, "25000.5"},
        {1234567.0, "1234567"},
        {37.25, "37.25"},
        {QStringLiteral("O'Brien, Jr"), "O'Brien, Jr"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(changes::CellText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(Changes, CsvQuotesWhatNeedsItAndReadsItBack)
{
    // One cell for each reason to quote (comma, quote mark, line break), then a plain one and an
    // empty one. Inner quote marks are doubled, and the empty last cell shows as the trailing
    // comma.
    const QStringList cells{QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("two\nlines"), QStringLiteral("plain"), QString()};
    const QString line = csv::line(cells);
    EXPECT_EQ(line, QStringLiteral("\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",plain,"));
    // The line break inside the third cell must not end the record, and the final line end must
    // not add a third one; hence exactly two rows.
    const QList<QStringList> back = csv::parse(line + QStringLiteral("\r\nx,y\r\n"), csv::BlankLines::Skip);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0], cells);
    EXPECT_EQ(back[1], (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

TEST(Changes, ListsNewChangedClearedAndRemovedEmployees)
{
    // Each row has 20 columns with the staff number in column 0. The columns used here are 1 for
    // the forename, 9 for the job title and 15 for the pay.
    QStringList ann(20), bob(20), cat(20);
    ann[0] = QStringLiteral("e1");
    ann[1] = QStringLiteral("Ann");
    ann[15] = QStringLiteral("100");
    bob[0] = QStringLiteral("E2");
    bob[1] = QStringLiteral("Bob");
    bob[9] = QStringLiteral("Clerk");
    cat[0] = QStringLiteral("E3");
    // The copies are taken after the old rows are filled, so just the cells altered below differ
    // between the two runs.
    QStringList annNow = ann, bobNow = bob;
    annNow[0] = QStringLiteral("E1"); // the same employee in another letter case
    annNow[15] = QStringLiteral("110");
    annNow[1] = QStringLiteral("ANN"); // a change of case is a change
    bobNow[9].clear();
    QStringList dan(20);
    dan[0] = QStringLiteral("E4");

    // Current rows come first and past rows second. Cat is in the past alone and Dan in the
    // present alone, which gives the removed and the new employee.
    const QList<changes::Change> list = changes::ListChanges({annNow, bobNow, dan}, {ann, bob, cat});
    QStringList seen;
    for (const changes::Change &c : list)
        seen << c.staffNo + QLatin1Char('|') + c.field + QLatin1Char('|') + c.oldValue + QLatin1Char('|') + c.newValue + QLatin1Char('|') + c.comments;
    // Two changes for Ann and one for Bob make 3; Dan adds one "New Employee" entry and 19 field
    // entries, one for each column after the staff number, even though they are empty; Cat's
    // removal is the last. That is 24 in all.
    ASSERT_EQ(list.size(), 3 + 1 + 19 + 1);
    EXPECT_EQ(seen[0], QStringLiteral("E1|Forename|Ann|ANN|Field Updated"));
    EXPECT_EQ(seen[1], QStringLiteral("E1|Pay|100|110|Field Updated"));
    EXPECT_EQ(seen[2], QStringLiteral("E2|Job Title|Clerk||Field Deleted"));
    EXPECT_EQ(seen[3], QStringLiteral("E4||||New Employee"));
    EXPECT_EQ(seen[4], QStringLiteral("E4|Forename|||Field Updated"));
    // Dan's field entries start at index 4 with column 1, so index 22 is column 19, the last one.
    // The removal follows all current employees.
    EXPECT_EQ(seen[22], QStringLiteral("E4|Date Of Leaving|||Field Updated"));
    EXPECT_EQ(seen[23], QStringLiteral("E3||||Record Removed"));

    // Each translation gives the comment, the field and the payroll code. The first is written in
    // other letter cases than the change it must match.
    const changes::Grid trans{{QStringLiteral("field deleted"), QStringLiteral("JOB TITLE"), QStringLiteral("JT")},
                              {QStringLiteral("Field Updated"), QStringLiteral("Pay"), QStringLiteral("PY")},
                              {QStringLiteral("New Employee"), QString(), QStringLiteral("NEW")}};
    // Of the 24 changes four find a translation. A deleted field writes DELE in place of a value,
    // and Dan's empty pay leaves the bare code PY. Ann's forename and Cat's removal have no
    // translation and so no line.
    EXPECT_EQ(changes::PayrollLines(list, trans),
              (QStringList{QStringLiteral("296E1\tPY110"), QStringLiteral("296E2\tJTDELE"), QStringLiteral("296E4\tNEW"), QStringLiteral("296E4\tPY")}));
}

// Months break at the calendar month, so the first period runs from the start date to the month's
// end and the last one stops at the end date, also across a year's end. By weeks, 1 to 17 March
// gives two full weeks and a rest of three days.
TEST(Turnover, PeriodsHaveShortEnds)
{
    const auto text = [](const QList<turnover::Period> &periods) {
        QStringList out;
        for (const auto &p : periods)
            out << p.start.toString(QStringLiteral("dd/MM")) + QLatin1Char('-') + p.end.toString(QStringLiteral("dd/MM"));
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(text(turnover::Periods(d(2010, 3, 15), d(2010, 5, 10), false)), QStringLiteral("15/03-31/03 01/04-30/04 01/05-10/05"));
    EXPECT_EQ(text(turnover::Periods(d(2010, 12, 20), d(2011, 1, 3), false)), QStringLiteral("20/12-31/12 01/01-03/01"));
    EXPECT_EQ(text(turnover::Periods(d(2010, 3, 1), d(2010, 3, 17), true)), QStringLiteral("01/03-07/03 08/03-14/03 15/03-17/03"));
}

// Digits past the second decimal are cut off, not rounded: 2 of 3 is 66.666... and reads 66.66%,
// where rounding would give 66.67%. The pair 29 and 100 is a trap for binary fractions, as 0.29 *
// 100 comes out just below 29 and would be cut to 28.99. Zero staff gives 0% instead of a division
// by zero.
TEST(Turnover, TurnoverIsTruncatedToTwoDecimals)
{
    const struct {
        int leavers, staff;
        const char *text;
    } cases[] = {{1, 8, "12.5%"}, {1, 3, "33.33%"}, {2, 3, "66.66%"}, {29, 100, "29%"}, {0, 5, "0%"}, {3, 0, "0%"}, {1, 7, "14.28%"}};
    for (const auto &c : cases)
        EXPECT_EQ(turnover::TurnoverText(c.leavers, c.staff), QString::fromLatin1(c.text)) << c.leavers << "/" << c.staff;
    // The classes come out in upper case, each in double quotes and joined by commas.
    EXPECT_EQ(turnover::ClassRestrictionText({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("\"A\",\"B\""));
}

// The point's number is what follows "Point ", with one digit or two. Text that is no number
// counts as point 0, so the next point is 1. The lateness steps are checked here too.
TEST(Increments, PointsAndStepsReadAsWritten)
{
    EXPECT_EQ(increments::CurrentPointText(QStringLiteral("Point 5")), QStringLiteral("5"));
    EXPECT_EQ(increments::CurrentPointText(QStringLiteral("Point 12")), QStringLiteral("12"));
    EXPECT_EQ(increments::NextPoint(QStringLiteral("5")), 6);
    EXPECT_EQ(increments::NextPoint(QStringLiteral("x")), 1);

    LatenessPointSettings s;
    // Each step is a limit in minutes and its points, and the limit itself still belongs to the
    // step: 5 minutes give 1 point, 6 give 2. The 45 minutes lie beyond the last limit and get the
    // default of 10.
    s.steps = {{5, 1}, {15, 2}, {30, 3}};
    s.defaultPoints = 10;
    const struct {
        double minutes, points;
    } cases[] = {{1, 1}, {5, 1}, {6, 2}, {20, 3}, {30, 3}, {45, 10}};
    for (const auto &c : cases)
        EXPECT_EQ(s.PointsFor(c.minutes), c.points) << c.minutes;
}

// --- Against a site's databases ---------------------------------------------------------------

class AdminReports : public testsupport::FirstStartSiteTest
{
protected:
    // The base set-up can skip the test, but a skip ends just the function it is called in.
    // Without the check the rest would go on with a site that was not set up. The audit log gets a
    // new folder for each test, so line counts start from nothing.
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ANNE"));
        log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/20100101.kol"));
    }
    Database &employee() const { return *modules->employee().dbsEmp; }
    static Database &setup() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    static Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    // Inserts one row into Master. Entries of `more` replace the defaults when their key is
    // spelled the same way, since the map's keys are case-sensitive. Staff number E1 alone gives
    // the forename "e1" and the surname "SE1".
    void addEmployee(const QString &staffNo, const QVariantMap &more = {})
    {
        QVariantMap row{{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("Forenames"), staffNo.toLower()},
                        {QStringLiteral("Surname"), QStringLiteral("S") + staffNo}};
        row.insert(more);
        testsupport::TestSite::insertRow(employee(), QStringLiteral("Master"), row);
    }
    // The row of a user code among the product's users.
    static users::UserRow userRow(const QList<users::UserRow> &rows, const char *code)
    {
        for (const users::UserRow &row : rows)
            if (row.userCode == QLatin1String(code))
                return row;
        // Records the failure and returns a default row, so that the caller can go on and report
        // its other checks.
        ADD_FAILURE() << "no user " << code;
        return {};
    }
    TLogFile log;
};

// Saves two snapshots within the same minute, at 10:30:05 and 10:30:25. Both files are kept, but
// the list of runs shows the minute once, and choosing it must load the later of the two.
TEST_P(AdminReports, ChangesRunsKeepSnapshotsAndOneEntryPerMinute)
{
    addEmployee(QStringLiteral("E1"), {{QStringLiteral("NPay"), 25000.5}, {QStringLiteral("DateOfJoin"), QDateTime(d(2009, 1, 5), QTime(0, 0))}});
    const changes::Grid first = changes::ReadCurrent(employee());
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0][15], QStringLiteral("25000.5"));
    EXPECT_EQ(first[0][18], QStringLiteral("05/01/2009"));
    // Before the first snapshot the last run is an empty grid, not an error.
    EXPECT_TRUE(changes::LoadPastRun(QStringLiteral("last"), QStringLiteral("Filename")).isEmpty());
    const QList<changes::Change> news = changes::ListChanges(first, {});
    // Against an empty past the one employee is new: one "New Employee" entry and 19 field
    // entries.
    EXPECT_EQ(news.size(), 20);
    const QDateTime minute(d(2010, 3, 15), QTime(10, 30, 5));
    const QString zero = changes::SaveSnapshot(first, minute);
    EXPECT_TRUE(zero.endsWith(QStringLiteral("Changes/0.csv")));
    // The file opens with a title row. Its last line ends in a comma because the leaving date, the
    // last column, is empty for E1.
    EXPECT_EQ(testenv::readFile(zero).left(8), QByteArray("Emp No,F"));
    EXPECT_TRUE(testenv::readFile(zero).endsWith("05/01/2009,\r\n"));

    // The job title set here is what tells the second snapshot from the first when the run is
    // loaded back.
    employee().execute(QStringLiteral("update master set jobtitle = :j"), {{QStringLiteral("j"), QStringLiteral("Clerk")}});
    const QString one = changes::SaveSnapshot(changes::ReadCurrent(employee()), minute.addSecs(20));
    EXPECT_TRUE(one.endsWith(QStringLiteral("Changes/1.csv")));
    EXPECT_EQ(changes::RunList(), QStringList{QStringLiteral("15/03/2010 10:30")});
    const changes::Grid past = changes::LoadPastRun(QStringLiteral("list"), QStringLiteral("15/03/2010 10:30"));
    // The title "Clerk" proves that the second file was read, and comparing it with the unchanged
    // table finds no differences, so dates and decimals survive the way through the file.
    ASSERT_EQ(past.size(), 1);
    EXPECT_EQ(past[0][9], QStringLiteral("Clerk"));
    EXPECT_EQ(changes::ListChanges(changes::ReadCurrent(employee()), past).size(), 0);
}

// A1 stays throughout, A2 leaves on 1 April and B1 joins on 20 April. The department carries an
// apostrophe to show that such names pass through the queries, and the classes are stored in mixed
// letter case to show that filters ignore it.
TEST_P(AdminReports, TurnoverCountsByPeriodGroupAndClass)
{
    const auto when = [](int y, int m, int day) { return QDateTime(d(y, m, day), QTime(0, 0)); };
    addEmployee(QStringLiteral("A1"), {{QStringLiteral("DateOfJoin"), when(2005, 1, 1)}, {QStringLiteral("Department"), QStringLiteral("O'Brien's")},
                                       {QStringLiteral("ABSClass"), QStringLiteral("a")}});
    addEmployee(QStringLiteral("A2"), {{QStringLiteral("DateOfJoin"), when(2005, 1, 1)}, {QStringLiteral("DateOfLeaving"), when(2010, 4, 1)},
                                       {QStringLiteral("Department"), QStringLiteral("O'Brien's")}, {QStringLiteral("ABSClass"), QStringLiteral("A")}});
    addEmployee(QStringLiteral("B1"), {{QStringLiteral("DateOfJoin"), when(2010, 4, 20)}, {QStringLiteral("Department"), QStringLiteral("Sales")},
                                       {QStringLiteral("ABSClass"), QStringLiteral("b")}});
    // A leaver on the first day of April counts in April's staff and as April's leaver.
    const turnover::Counts april = turnover::CountPeriod(employee(), d(2010, 4, 1), d(2010, 4, 30), {});
    // The two are A1 and A2. B1 joins after the period has begun and so counts as a starter but
    // not in the staff.
    EXPECT_EQ(april.staff, 2);
    EXPECT_EQ(april.leavers, 1);
    EXPECT_EQ(april.starters, 1);

    // Class A finds both "a" and "A". The two employees share a department, which is listed once,
    // and Sales drops out because B1 is in class b.
    EXPECT_EQ(turnover::GroupingValues(employee(), QStringLiteral("Department"), {QStringLiteral("A")}), QStringList{QStringLiteral("O'Brien's")});
    const QList<turnover::ReportRow> rows = turnover::RunReport(employee(), d(2010, 3, 15), d(2010, 5, 10), false, QStringLiteral("Department"),
                                                                {QStringLiteral("O'Brien's")}, {QStringLiteral("a")});
    // Three periods (to 31 March, April, from 1 May), then the department's total and the overall
    // total.
    ASSERT_EQ(rows.size(), 3 + 1 + 1);
    // The cells are the start, end, staff, leavers, starters, turnover and group. One leaver among
    // two staff is 50%, and B1 is missing from the starters because of the department and class
    // chosen.
    EXPECT_EQ(rows[1].cells, (QStringList{QStringLiteral("01/04/2010"), QStringLiteral("30/04/2010"), QStringLiteral("2"), QStringLiteral("1"),
                                          QStringLiteral("0"), QStringLiteral("50%"), QStringLiteral("O'Brien's")}));
    EXPECT_EQ(rows[3].cells[6], QStringLiteral("O'Brien's Total"));
    // The overall total spans the full range asked for and has an empty group cell, which sets it
    // apart from the department's total above.
    EXPECT_EQ(rows[4].cells[0], QStringLiteral("15/03/2010"));
    EXPECT_EQ(rows[4].cells[1], QStringLiteral("10/05/2010"));
    EXPECT_EQ(rows[4].cells[6], QString());
    // A column name cannot be passed as a bound value in SQL, so a grouping name that carries more
    // than a column must be turned down with an exception.
    EXPECT_THROW(turnover::GroupingValues(employee(), QStringLiteral("x; drop table master"), {}), std::invalid_argument);

    // A range of a single day finds the leaver of that day, so both ends are included.
    const QList<QStringList> leavers = turnover::ListLeavers(employee(), d(2010, 4, 1), d(2010, 4, 1), {}, QStringLiteral("Department"));
    ASSERT_EQ(leavers.size(), 1);
    EXPECT_EQ(leavers[0][0], QStringLiteral("A2"));
    EXPECT_EQ(leavers[0][6], QStringLiteral("01/04/2010"));
    EXPECT_EQ(leavers[0][8], QStringLiteral("O'Brien's"));
    // The same day with class b finds nobody, as A2 is in class A; an empty grouping name is
    // accepted here.
    EXPECT_TRUE(turnover::ListLeavers(employee(), d(2010, 4, 1), d(2010, 4, 1), {QStringLiteral("b")}, {}).isEmpty());
}

// Lists the increments due and applies two of them with 18 March as today. E1 was due on the 15th
// and E2 is due on the 20th, which shows the difference between a date already passed and one
// still to come.
TEST_P(AdminReports, IncrementMovesOnePointAndTheMasterOnlyWhenDue)
{
    // The move from point 5 to 6 needs two values of the scale: the months to the next increment
    // under the old point, and the pay under the new one.
    QVariantMap scale{{QStringLiteral("GRADE"), QStringLiteral("G1")}, {QStringLiteral("Month5"), 12}, {QStringLiteral("Point6"), 30000.0}};
    testsupport::TestSite::insertRow(setup(), QStringLiteral("PayScale"), scale);
    const auto master = [](const QDate &due) {
        return QVariantMap{{QStringLiteral("AGrade"), QStringLiteral("G1")}, {QStringLiteral("PointOnScale"), QStringLiteral("Point 5")},
                           {QStringLiteral("NPay"), 28000.0}, {QStringLiteral("DIncrementDate"), QDateTime(due, QTime(0, 0))}};
    };
    addEmployee(QStringLiteral("E1"), master(d(2010, 3, 15)));
    addEmployee(QStringLiteral("E2"), master(d(2010, 3, 20)));
    addEmployee(QStringLiteral("E3"), master(d(2010, 3, 16)));
    addEmployee(QStringLiteral("E4"), master(d(2010, 5, 1))); // outside the range
    // Each of the three gets an earlier pay record with the key 90000, which also lets the checks
    // below tell the new record from the old.
    for (const char *staff : {"E1", "E2", "E3"})
        testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                         {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)}, {QStringLiteral("IKey"), 90000},
                                          {QStringLiteral("NPay"), 28000.0}, {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                                          {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")}, {QStringLiteral("ContractualHours"), 40.0},
                                          {QStringLiteral("ACurrency"), QStringLiteral("GBP")}, {QStringLiteral("Pension"), 5.0},
                                          {QStringLiteral("FromDate"), QDateTime(d(2009, 3, 15), QTime(0, 0))}});

    // The filter turns E3 away although its date lies in the range, and E4 falls outside the
    // range, so E1 and E2 remain.
    const QList<increments::DueRow> due = increments::ListIncrementsDue(employee(), setup(), d(2010, 3, 1), d(2010, 3, 31),
                                                                        [](const QString &s) { return s != QLatin1String("E3"); });
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0].current, QStringLiteral("5"));
    EXPECT_EQ(due[0].next, 6);
    // Twelve months, from the scale's Month5, after 15 March 2010.
    EXPECT_EQ(due[0].nextDue, d(2011, 3, 15));

    // Due before today: a new record at Point 6 and the master's pay move on.
    EXPECT_EQ(increments::ApplyIncrement(employee(), setup(), log, due[0], QStringLiteral("ANNE"), d(2010, 3, 18)).outcome,
              increments::Outcome::Applied);
    // Leaving out the key 90000 selects the record the increment has just written.
    ResultSet pay = employee().select(QStringLiteral("select * from PayHist where StaffNo = 'E1' and IKey <> 90000"));
    ASSERT_EQ(pay.rows.size(), 1);
    EXPECT_EQ(pay.value(0, QStringLiteral("APoint")).toString(), QStringLiteral("Point 6"));
    EXPECT_DOUBLE_EQ(pay.value(0, QStringLiteral("NPay")).toDouble(), 30000.0);
    EXPECT_EQ(pay.value(0, QStringLiteral("AReason")).toString(), QStringLiteral("Automatic Inc. Update"));
    // The new pay counts from the due date, not from the day the increment is applied.
    EXPECT_EQ(pay.value(0, QStringLiteral("FromDate")).toDate(), d(2010, 3, 15));
    // The currency is not part of the due row or the scale; it is carried over from the earlier
    // pay record.
    EXPECT_EQ(pay.value(0, QStringLiteral("ACurrency")).toString(), QStringLiteral("GBP"));
    EXPECT_EQ(pay.value(0, QStringLiteral("SYear")).toInt(), 2010);
    // 30000 a year divided by 12 months.
    EXPECT_DOUBLE_EQ(pay.value(0, QStringLiteral("MonthlyPay")).toDouble(), 2500.0);
    // With the due date passed, the master takes over the pay and the point as well, and its next
    // date moves on a year.
    ResultSet e1 = employee().select(QStringLiteral("select * from master where StaffNo = 'E1'"));
    EXPECT_DOUBLE_EQ(e1.value(0, QStringLiteral("NPay")).toDouble(), 30000.0);
    EXPECT_EQ(e1.value(0, QStringLiteral("PointOnScale")).toString(), QStringLiteral("Point 6"));
    EXPECT_EQ(e1.value(0, QStringLiteral("DIncrementDate")).toDate(), d(2011, 3, 15));
    EXPECT_DOUBLE_EQ(e1.value(0, QStringLiteral("Spare4")).toDouble(), 5.0);

    // Not yet due: the record is written, the master keeps its pay, the date moves on.
    ASSERT_EQ(increments::ApplyIncrement(employee(), setup(), log, due[1], QStringLiteral("ANNE"), d(2010, 3, 18)).outcome,
              increments::Outcome::Applied);
    // The date must move on even though pay and point stay, otherwise the same increment would be
    // listed as due again.
    ResultSet e2 = employee().select(QStringLiteral("select * from master where StaffNo = 'E2'"));
    EXPECT_DOUBLE_EQ(e2.value(0, QStringLiteral("NPay")).toDouble(), 28000.0);
    EXPECT_EQ(e2.value(0, QStringLiteral("PointOnScale")).toString(), QStringLiteral("Point 5"));
    EXPECT_EQ(e2.value(0, QStringLiteral("DIncrementDate")).toDate(), d(2011, 3, 20));
    // Both calls have given their lock back, and both lines of work leave something in the audit
    // file.
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    EXPECT_FALSE(ReadAuditFile(log.LogFileName()).isEmpty());
}

TEST_P(AdminReports, IncrementLeavesLockedAndBrokenEmployeesAloneAndReleasesItsLock)
{
    // The grade has no row in the pay scale, so there is no pay to move to.
    addEmployee(QStringLiteral("E1"), {{QStringLiteral("AGrade"), QStringLiteral("GONE")}, {QStringLiteral("PointOnScale"), QStringLiteral("Point 5")}});
    testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"), {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 1}});
    // The due row is filled by hand because the listing is not under test here.
    increments::DueRow row;
    row.staffNo = QStringLiteral("E1");
    row.grade = QStringLiteral("GONE");
    row.next = 6;
    row.due = d(2010, 3, 15);
    const increments::Result missing = increments::ApplyIncrement(employee(), setup(), log, row, QStringLiteral("ANNE"), d(2010, 3, 18));
    // The employee is passed over with a message naming the grade, and the lock taken for the
    // attempt is gone again.
    EXPECT_EQ(missing.outcome, increments::Outcome::Skipped);
    EXPECT_TRUE(missing.message.contains(QStringLiteral("GONE")));
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);

    // Another user's lock on the pay page: left alone, that lock stays.
    testsupport::TestSite::insertRow(employee(), QStringLiteral("TLock"),
                                     {{QStringLiteral("ALockID"), QStringLiteral("frmEmpPay")}, {QStringLiteral("ALockRecord"), QStringLiteral("E1")},
                                      {QStringLiteral("ALockUser"), QStringLiteral("BOB")},
                                      {QStringLiteral("ALockCopy"), QStringLiteral("elsewhere/1/boot/1")}});
    // The row is the same as before, yet the outcome is now Locked and not Skipped: the lock is
    // tried before the pay scale is looked at. The message ends with the holder's name.
    const increments::Result locked = increments::ApplyIncrement(employee(), setup(), log, row, QStringLiteral("ANNE"), d(2010, 3, 18));
    EXPECT_EQ(locked.outcome, increments::Outcome::Locked);
    EXPECT_TRUE(locked.message.endsWith(QStringLiteral(" BOB")));
    // The one lock left is BOB's, and the single pay record is the one inserted at the start.
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 1);
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from PayHist")).toInt(), 1);
}

TEST_P(AdminReports, LatenessSummaryAndRecalculation)
{
    addEmployee(QStringLiteral("E1"));
    addEmployee(QStringLiteral("E2"));
    // Inserts one lateness record. Each starts with 7 points, a value that none of the steps below
    // gives, so a recalculated record can be told from an untouched one.
    const auto late = [this](const char *staff, int key, const QDate &day, double minutes, const QDate &expiry, const char *manual) {
        testsupport::TestSite::insertRow(employee(), QStringLiteral("tEmpLat"),
                                         {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("DDate"), QDateTime(day, QTime(0, 0))}, {QStringLiteral("NMinutes"), minutes},
                                          {QStringLiteral("NPoints"), 7.0}, {QStringLiteral("DExpiry"), QDateTime(expiry, QTime(0, 0))},
                                          {QStringLiteral("LManual"), QString::fromLatin1(manual)}});
    };
    // Expires on the report date itself and still counts.
    late("E1", 1, d(2009, 6, 10), 20, d(2010, 6, 9), "TRUE");
    late("E1", 2, d(2010, 6, 9), 45, d(2011, 6, 8), "FALSE");  // dated on the report date: not counted
    late("E2", 3, d(2009, 1, 1), 3, d(2010, 6, 8), "FALSE");   // expired the day before
    const QList<latepoints::SummaryRow> rows = latepoints::Summary(employee(), d(2010, 6, 9));
    // One record of E1 is left, with its stored 7 points. E2 has none that counts and gets no row
    // at all.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].staffNo, QStringLiteral("E1"));
    EXPECT_EQ(rows[0].instances, 1);
    EXPECT_DOUBLE_EQ(rows[0].points, 7.0);

    LatenessPointSettings settings;
    settings.expiryCount = 1;
    settings.expiryUnits = QStringLiteral("Years");
    settings.steps = {{5, 1}, {15, 2}, {30, 3}};
    settings.defaultPoints = 10;
    // The filter lets E1 through, so two records are updated and E2's keeps its values.
    EXPECT_EQ(latepoints::UpdatePastLateness(employee(), log, settings, [](const QString &s) { return s == QLatin1String("E1"); }), 2);
    const ResultSet after = employee().select(QStringLiteral("select IKey, NPoints, DExpiry from tEmpLat order by IKey"));
    // 20 minutes lie above the limit of 15 and within that of 30, which gives 3 points.
    EXPECT_DOUBLE_EQ(after.rows[0][1].toDouble(), 3.0); // manual points recomputed as well
    // One year from 10 June 2009 less a day: the expiry date is the last day on which the record
    // counts.
    EXPECT_EQ(after.rows[0][2].toDate(), d(2010, 6, 9));
    // 45 minutes are more than the last limit and take the default.
    EXPECT_DOUBLE_EQ(after.rows[1][1].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(after.rows[2][1].toDouble(), 7.0); // not in the list: untouched

    // Without steps the stored points are left alone; the default of 10 must not replace E2's 7.
    // The run has no filter this time and so covers all three records.
    settings.steps.clear();
    latepoints::UpdatePastLateness(employee(), log, settings);
    EXPECT_DOUBLE_EQ(employee().scalar(QStringLiteral("select NPoints from tEmpLat where IKey = 3")).toDouble(), 7.0);
    const QStringList audit = ReadAuditFile(log.LogFileName());
    // Two lines from the run for E1 and three from the run without steps, so that second run still
    // goes through each record.
    EXPECT_EQ(audit.size(), 2 + 3);
    for (const QString &line : audit) // each line names the employee history's lateness records
        EXPECT_TRUE(line.contains(QLatin1String(",dmEmpHst,qryEmpLat,"))) << line.toStdString();
}

TEST_P(AdminReports, AllowLoginIsStoredByUserCodeAndNeverForAdministrators)
{
    Database &central = AdminReports::central();
    const auto user = [&](const char *code, const char *security, bool admin) {
        // An empty text means that the user was added; otherwise it differs and the message shows
        // in the failure.
        ASSERT_EQ(useradmin::AddUser(central, QString::fromLatin1(code), admin), QString());
        testsupport::setSecurityCode(central, QString::fromLatin1(code), QString::fromLatin1(security));
    };
    user("ANN", "CLERKS", false);
    user("BOB", "CLERKS", false);
    user("CAROL", "ADMINS", true);
    EXPECT_TRUE(users::SaveAllowLogin(central, QStringLiteral("ANN"), true)); // stored as "True": read in any case
    const QList<users::UserRow> rows = users::ProductUsers(central);
    ASSERT_EQ(rows.size(), 3 + 1); // and the first start's administrator
    // Cell 5 is the tick for allowing log-in, and cell 4 below it says whether the user is an
    // administrator.
    EXPECT_EQ(users::UserStatusCells(userRow(rows, "ANN")).at(5), QStringLiteral("Y"));
    EXPECT_EQ(users::UserStatusCells(userRow(rows, "CAROL")).at(4), QStringLiteral("Yes"));

    // The code is given in lower case and must still find ANN. For the administrator CAROL the
    // call returns false and writes nothing.
    EXPECT_TRUE(users::SaveAllowLogin(central, QStringLiteral("ann"), false));
    EXPECT_FALSE(users::SaveAllowLogin(central, QStringLiteral("CAROL"), false));
    // The letter case tells who was written: the save stores "False" or "True", while the rows it
    // left alone still read "TRUE".
    const ResultSet after = central.select(QStringLiteral("select cUserCode, LALLOWLOGIN from USERS "
                                                          "where cUserCode in ('ANN', 'BOB', 'CAROL') order by cUserCode"));
    ASSERT_EQ(after.rows.size(), 3);
    EXPECT_EQ(after.rows[0][1].toString(), QStringLiteral("False"));
    EXPECT_EQ(after.rows[1][1].toString(), QStringLiteral("TRUE")); // shares ANN's security code
    EXPECT_EQ(after.rows[2][1].toString(), QStringLiteral("TRUE"));
}

// A window saves every row; a row it shows unchanged keeps the permission another user has set
// since the window read it.
TEST_P(AdminReports, AllowLoginKeepsAnotherUsersChangeToARowLeftAsShown)
{
    struct Case
    {
        const char *name;
        bool shown;            // as the window read it
        const char *storedNow; // after another user's save, before this one
        bool ticked;           // the box when saved
        bool written;
        const char *after;
    };
    // The save is held back in one situation: the box is as it was shown, but the stored value has
    // become different. Taking the second row, shown and ticked are both false while "TRUE" is
    // stored, so it stays. A box that was changed here is written whatever is stored, and a stored
    // null reads as not allowed.
    const Case cases[] = {
        {"unchanged anywhere", false, "FALSE", false, true, "False"},
        {"changed elsewhere only", false, "TRUE", false, false, "TRUE"},
        {"cleared elsewhere only", true, nullptr, true, false, ""},
        {"changed here only", false, "FALSE", true, true, "True"},
        {"changed here and elsewhere alike", true, "false", false, true, "False"},
    };
    Database &central = AdminReports::central();
    ASSERT_EQ(useradmin::AddUser(central, QStringLiteral("ANN"), false), QString());
    for (const Case &c : cases) {
        // Null is stored as a database null rather than as text, the state of a user whose
        // permission was never set; it reads back as an empty string.
        central.execute(QStringLiteral("update USERS set LALLOWLOGIN = :v where cUserCode = 'ANN'"),
                        {{QStringLiteral("v"), c.storedNow ? QVariant(QString::fromLatin1(c.storedNow)) : QVariant()}});
        // The written value is in mixed case, so "FALSE" turning into "False" proves a write even
        // where the meaning is the same.
        EXPECT_EQ(users::SaveAllowLogin(central, QStringLiteral("ann"), c.ticked, c.shown), c.written) << c.name;
        EXPECT_EQ(central.scalar(QStringLiteral("select LALLOWLOGIN from USERS where cUserCode = 'ANN'")).toString(),
                  QString::fromLatin1(c.after))
            << c.name;
    }
}

// "Logged in" says whether a copy of the user runs: the flag a log-in sets is not enough (a
// second copy of the same user clears it as it ends; a copy that was killed leaves it set).
TEST_P(AdminReports, TheUsersReportShowsAUserAsLoggedInWhileACopyOfTheirsRuns)
{
    Database &central = AdminReports::central();
    // A fixed clock makes the age of each mark exact, so the limit for a stale one can be tested
    // without waiting.
    qint64 now = 2000000000;
    SetCopyClock([&now] { return now; });
    MarkRunningCopyAlive(); // ANNE's copy, this one: runs, though her flag says no
    struct Case { const char *code; const char *flag; qint64 markAge; const char *shown; };
    // A mark age of -1 means that the test inserts no mark. BOB's is 10 seconds old and counts as
    // running; CAROL's is 5 seconds past the limit and outweighs her flag. DAVE and ERIN have no
    // mark, so their flags decide.
    const Case cases[] = {
        {"ANNE", "FALSE", -1, "Yes"},                         // this copy's own mark
        {"BOB", "FALSE", 10, "Yes"},                          // another copy runs; its flag was cleared
        {"CAROL", "TRUE", kCopyStaleSeconds + 5, "No"},       // killed: flag left set, mark stale
        {"DAVE", "TRUE", -1, "Yes"},                          // no mark at all: the flag stands
        {"ERIN", "FALSE", -1, "No"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(useradmin::AddUser(central, QString::fromLatin1(c.code), false), QString());
        // The flag as the user's last log-in or log-out left it.
        central.execute(QStringLiteral("update USERS set LLOGGEDIN = :f where cUserCode = :u"),
                        {{QStringLiteral("f"), QString::fromLatin1(c.flag)}, {QStringLiteral("u"), QString::fromLatin1(c.code)}});
        // The mark carries the user in lower case while USERS has the code as given, so the two
        // must be matched in any letter case.
        if (c.markAge >= 0)
            central.execute(QStringLiteral("insert into TCopyAlive (ACopy, AUser, NAlive) values (:c, :u, :a)"),
                            {{QStringLiteral("c"), QStringLiteral("far.example/1/abcdef12/%1").arg(c.code)},
                             {QStringLiteral("u"), QString::fromLatin1(c.code).toLower()},
                             {QStringLiteral("a"), double(now - c.markAge)}});
    }
    const QList<users::UserRow> rows = users::ProductUsers(central);
    ASSERT_EQ(rows.size(), 5 + 1); // and the first start's administrator
    // Cell 3 of the report row is the "logged in" text.
    for (const Case &c : cases)
        EXPECT_EQ(users::UsersReportCells(userRow(rows, c.code)).at(3), QString::fromLatin1(c.shown)) << c.code;
    EndRunningCopyMarks();
    // The clock reads the local `now`, so it has to be removed before the test returns.
    SetCopyClock({});
}

// Makes the save of a pay record fail on a duplicate key, to show that the lock, the pay records
// and the master are then as before.
TEST_P(AdminReports, IncrementThatFailsInTheDatabaseStoresNothingAndReleasesItsLock)
{
    testsupport::TestSite::insertRow(setup(), QStringLiteral("PayScale"),
                                     {{QStringLiteral("GRADE"), QStringLiteral("G1")}, {QStringLiteral("Month5"), 12}, {QStringLiteral("Point6"), 300.0}});
    addEmployee(QStringLiteral("E1"), {{QStringLiteral("AGrade"), QStringLiteral("G1")}, {QStringLiteral("PointOnScale"), QStringLiteral("Point 5")},
                                       {QStringLiteral("NPay"), 280.0}, {QStringLiteral("DIncrementDate"), QDateTime(d(2010, 3, 15), QTime(0, 0))}});
    // The key the new pay record will draw is taken already: the save fails.
    const int next = setup().scalar(QStringLiteral("select iUnique from SYSNO")).toInt() + 1;
    // The record with the key 90000 is the employee's ordinary pay history; the other one occupies
    // the number that follows the counter in SYSNO.
    for (int key : {90000, next})
        testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"), {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), key}});
    const QList<increments::DueRow> due = increments::ListIncrementsDue(employee(), setup(), d(2010, 3, 1), d(2010, 3, 31));
    ASSERT_EQ(due.size(), 1);
    // The database's error reaches the caller as an exception, unlike a lock or a missing grade,
    // which come back as an outcome.
    EXPECT_THROW(increments::ApplyIncrement(employee(), setup(), log, due[0], QStringLiteral("ANNE"), d(2010, 3, 18)), DbError);
    // No lock is left, the two pay records are the ones inserted above, and the master still has
    // the old pay.
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from PayHist")).toInt(), 2);
    EXPECT_DOUBLE_EQ(employee().scalar(QStringLiteral("select NPay from master")).toDouble(), 280.0);
}

// The environment variable that marks a process as a child copy and carries its settings, one per
// line. In an ordinary run it is not set, and the Rounds test is skipped.
constexpr const char *kIncrementChild = "KESTRUM_INCREMENT_COPY";

// Runs only as a child process of TwoCopiesOfTheIncrementManager: in each round lists the
// increments due and applies every one listed, as the Increment Manager's Start and Proceed
// do, after the word to go on; it says what it listed and what became of each employee.
TEST(IncrementManagerChild, Rounds)
{
    const QString setting = qEnvironmentVariable(kIncrementChild);
    if (setting.isEmpty())
        GTEST_SKIP() << "child process of another test";
    // the site, then the rounds
    ScriptedDialogService::installNew();
    testsupport::CopySite site(setting.split(QLatin1Char('\n')));
    Database &employee = *site.employee;
    Database &setup = *site.setup;
    std::string line;
    for (int round = 0; round < site.extra(0).toInt(); ++round) {
        // The range is wide enough to list an employee again in each round, after the due date has
        // moved on by a year.
        const QList<increments::DueRow> due = increments::ListIncrementsDue(employee, setup, d(2000, 1, 1), d(2099, 12, 31));
        // std::endl flushes the line; a plain line break could leave it in the buffer while the
        // parent waits for it.
        std::cout << "LISTED " << due.size() << std::endl;
        // Waits for "go", which the parent sends after both copies have reported their lists. This
        // makes both work from the same, soon outdated, list.
        std::getline(std::cin, line);
        int applied = 0, changed = 0, locked = 0, other = 0;
        for (const increments::DueRow &row : due) {
            // With 2100 as today each due date has passed, so the master moves on in every round
            // and not just the pay history.
            switch (increments::ApplyIncrement(employee, setup, site.log, row, site.user(), d(2100, 1, 1)).outcome) {
            case increments::Outcome::Applied:
                ++applied;
                break;
            case increments::Outcome::ChangedMeanwhile:
                ++changed;
                break;
            case increments::Outcome::Locked:
                ++locked;
                break;
            default:
                ++other;
            }
        }
        std::cout << "RESULT " << applied << ' ' << changed << ' ' << locked << ' ' << other << std::endl;
        // Waits for "next", so that the parent can check the tables before a copy lists or writes
        // again.
        std::getline(std::cin, line);
    }
}

// Two users run the Increment Manager over the same employees at once, both listing before
// either writes, round after round: every employee moves up exactly one point a round, with
// one new pay record, and each listed employee is applied by one copy and left alone (moved
// on meanwhile, or held by the other's lock at that moment) by the other.
TEST_P(AdminReports, TwoCopiesOfTheIncrementManagerGiveEachEmployeeOneIncrementARound)
{
    const int staff = GetParam() == QLatin1String("sqlite") ? 40 : 20;
    const int rounds = 3;
    // Three rounds lead from point 1 to point 4, so the scale covers points 1 to 4. Point n pays
    // 1000 times n, which lets the pay be checked from the round's number.
    QVariantMap scale{{QStringLiteral("GRADE"), QStringLiteral("G1")}};
    for (int point = 1; point <= rounds + 1; ++point) {
        scale.insert(QStringLiteral("Month") + QString::number(point), 12);
        scale.insert(QStringLiteral("Point") + QString::number(point), 1000.0 * point);
    }
    testsupport::TestSite::insertRow(setup(), QStringLiteral("PayScale"), scale);
    QStringList staffNos;
    // Staff numbers run R000, R001 and so on. Each employee starts at point 1 with one pay record,
    // whose key is set apart from the others by `i`.
    for (int i = 0; i < staff; ++i) {
        const QString staffNo = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        staffNos << staffNo;
        addEmployee(staffNo, {{QStringLiteral("AGrade"), QStringLiteral("G1")}, {QStringLiteral("PointOnScale"), QStringLiteral("Point 1")},
                              {QStringLiteral("NPay"), 1000.0}, {QStringLiteral("DIncrementDate"), QDateTime(d(2010, 3, 15), QTime(0, 0))}});
        testsupport::TestSite::insertRow(employee(), QStringLiteral("PayHist"),
                                         {{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("IKey"), 900000 + i}, {QStringLiteral("NPay"), 1000.0},
                                          {QStringLiteral("AGrade"), QStringLiteral("G1")}, {QStringLiteral("APoint"), QStringLiteral("Point 1")},
                                          {QStringLiteral("PayBasis"), QStringLiteral("Salary")}, {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")},
                                          {QStringLiteral("FromDate"), QDateTime(d(2009, 3, 15), QTime(0, 0))}});
    }
    const QString audit = testenv::newDir(QStringLiteral("audit-copies")) + QStringLiteral("/20100101.kol");
    testsupport::ChildCopy copies[2];
    const char *const users[] = {"ann", "bob"};
    // The last argument supplies the further lines for each copy's settings; here it is the number
    // of rounds, which the child reads as extra(0).
    testsupport::StartCopies(copies, QStringLiteral("IncrementManagerChild.Rounds"), kIncrementChild, users, employee(), setup(), audit,
                             [&](const QString &) { return QStringList{QString::number(rounds)}; });
    for (int round = 1; round <= rounds; ++round) {
        // Both have listed every employee before either writes.
        for (testsupport::ChildCopy &c : copies)
            ASSERT_EQ(c.waitFor(QStringLiteral("LISTED ")), QStringLiteral("LISTED %1").arg(staff)) << c.output();
        for (testsupport::ChildCopy &c : copies)
            ASSERT_TRUE(c.send("go"));
        int applied = 0;
        for (testsupport::ChildCopy &c : copies) {
            const QString result = c.waitFor(QStringLiteral("RESULT "));
            // The four numbers are applied, changed meanwhile, locked and other, in the order the
            // child prints them.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^RESULT (\\d+) (\\d+) (\\d+) (\\d+)$")).match(result);
            ASSERT_TRUE(m.hasMatch()) << c.output();
            EXPECT_EQ(m.captured(4).toInt(), 0) << c.output();
            // Each copy must account for its full list: with 40 employees, 25 applied here and 15
            // left alone would do, as long as the other copy applied the 15.
            EXPECT_EQ(m.captured(1).toInt() + m.captured(2).toInt() + m.captured(3).toInt(), staff) << c.output();
            applied += m.captured(1).toInt();
        }
        // Added over both copies, one increment for each employee: a lower sum means that some
        // were missed, a higher one that some were applied twice.
        EXPECT_EQ(applied, staff) << "round " << round;
        const ResultSet counts = employee().select(QStringLiteral("select StaffNo, count(*) from PayHist group by StaffNo"));
        ASSERT_EQ(counts.rows.size(), staff);
        // The record from the start and one more for each round so far; this would also show an
        // increment that a copy wrote but did not report.
        for (const QVariantList &row : counts.rows)
            EXPECT_EQ(row.value(1).toInt(), round + 1) << row.value(0).toString().toStdString() << " round " << round;
        const ResultSet masters = employee().select(QStringLiteral("select StaffNo, PointOnScale, DIncrementDate, NPay from master"));
        for (const QVariantList &row : masters.rows) {
            // After round 2, for example, an employee is at point 3 with a pay of 3000, and the
            // next date is 15 March 2012.
            EXPECT_EQ(row.value(1).toString(), QStringLiteral("Point %1").arg(round + 1)) << row.value(0).toString().toStdString();
            EXPECT_EQ(row.value(2).toDate(), d(2010 + round, 3, 15)) << row.value(0).toString().toStdString();
            EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 1000.0 * (round + 1)) << row.value(0).toString().toStdString();
        }
        // Sent after the tables have been checked, as the copies go straight on to their next
        // list.
        for (testsupport::ChildCopy &c : copies)
            ASSERT_TRUE(c.send("next"));
    }
    // A child whose own test failed ends with a code other than 0, which is reported here with its
    // output.
    for (testsupport::ChildCopy &c : copies)
        EXPECT_EQ(c.finish(), 0) << c.output();
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
}

// Runs each AdminReports test once for each driver kind, with the kind in the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, AdminReports, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// --- Settings files ----------------------------------------------------------------------------

TEST(AdminFiles, AdvisorTreeListsPdfDocumentsInAnyCase)
{
    const testsupport::TestSite site(QStringLiteral("sqlite"));
    const QString root = site.globalFolder() + QStringLiteral("Advisors/");
    // Creates Law along with the empty folder inside it.
    QDir().mkpath(root + QStringLiteral("Law/Empty"));
    testenv::writeFile(root + QStringLiteral("Guide.PDF"), "%PDF");
    testenv::writeFile(root + QStringLiteral("Note.pdf.pdf"), "%PDF");
    testenv::writeFile(root + QStringLiteral("readme.txt"), "x");
    testenv::writeFile(root + QStringLiteral("Law/Contract.pdf"), "%PDF");
    ASSERT_EQ(advisors::AdvisorsFolder(), root);
    const QList<advisors::Node> tree = advisors::AdvisorTree(advisors::AdvisorsFolder());
    QStringList names;
    for (const auto &n : tree)
        names << n.name;
    // Folders come before documents. Names lose the ending in any letter case, and lose it twice
    // for "Note.pdf.pdf"; the text file is not listed.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Law"), QStringLiteral("Guide"), QStringLiteral("Note")}));
    // The empty folder is listed too, ahead of the contract.
    ASSERT_EQ(tree[0].children.size(), 2);
    EXPECT_TRUE(tree[0].children[0].folder);
    // The way back from the names shown to the file on disk: the real ending has to be found
    // again, be it ".pdf", ".PDF" or a doubled one. A folder gives an empty path.
    EXPECT_EQ(advisors::DocumentPath({QStringLiteral("Law"), QStringLiteral("Contract")}), root + QStringLiteral("Law/Contract.pdf"));
    EXPECT_EQ(advisors::DocumentPath({QStringLiteral("Guide")}), root + QStringLiteral("Guide.PDF"));
    EXPECT_EQ(advisors::DocumentPath({QStringLiteral("Note")}), root + QStringLiteral("Note.pdf.pdf"));
    EXPECT_TRUE(advisors::DocumentPath({QStringLiteral("Law"), QStringLiteral("Empty")}).isEmpty());
}

// Writes three rows of which the middle one has no field name. It is left out although its first
// text is filled, and Surname moves up to become field2.
TEST(AdminFiles, PostNameBuilderSkipsEmptyRowsAndNumbersWithoutGaps)
{
    const testsupport::TestSite site(QStringLiteral("sqlite"));
    postname::Write({true,
                     {{QString(), QStringLiteral("Forenames"), QStringLiteral(". "), QStringLiteral("Y")},
                      {QStringLiteral("x"), QString(), QString(), QStringLiteral("N")},
                      {QString(), QStringLiteral("Surname"), QString(), QStringLiteral("N")}}});
    const IniFile ini(postname::FileName());
    EXPECT_EQ(ini.readString(QStringLiteral("field1"), QStringLiteral("fieldname")), QStringLiteral("Forenames"));
    EXPECT_EQ(ini.readString(QStringLiteral("field1"), QStringLiteral("First")), QStringLiteral("Y"));
    // Looks at the file's own bytes because the blank after the point belongs to the suffix and
    // has to be stored.
    EXPECT_TRUE(testenv::readFile(postname::FileName()).contains("suffix=. "));
    EXPECT_EQ(ini.readString(QStringLiteral("field2"), QStringLiteral("fieldname")), QStringLiteral("Surname"));
    EXPECT_EQ(ini.readString(QStringLiteral("field2"), QStringLiteral("First")), QStringLiteral("N"));
    // A third section would mean that the empty row had left a gap or that the numbers had not
    // moved up.
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("field3")));
    const postname::Builder back = postname::Read();
    EXPECT_TRUE(back.use);
    ASSERT_EQ(back.pieces.size(), 2);
    EXPECT_EQ(back.pieces[1].fieldName, QStringLiteral("Surname"));
}

TEST(AdminFiles, SyncOptionsShowOnlyCaptionedOptionsAndSaveThem)
{
    const testsupport::TestSite site(QStringLiteral("sqlite"));
    IniFile global = site.globalIni();
    // Three options are announced, but the second has no caption, just a stored run flag.
    global.writeString(QStringLiteral("FileSyncOptions"), QStringLiteral("Options"), QStringLiteral("3"));
    global.writeString(QStringLiteral("FileSyncOptions"), QStringLiteral("Option1"), QStringLiteral("Service days"));
    global.writeString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunOption2"), QStringLiteral("1"));
    global.writeString(QStringLiteral("FileSyncOptions"), QStringLiteral("Option3"), QStringLiteral("Ages"));
    const syncoptions::Options options = syncoptions::Read();
    ASSERT_EQ(options.shown.size(), 2);
    // The option keeps its stored number 3 although it is the second one shown; saving by its
    // position would write to the wrong entry.
    EXPECT_EQ(options.shown[1].number, 3);
    syncoptions::Save(true, {{1, QStringLiteral("Service days"), true}, {3, QStringLiteral("Ages"), false}});
    const IniFile after = site.globalIni();
    EXPECT_EQ(after.readString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunOption1")), QStringLiteral("1"));
    // Option 2 was not shown and so not passed to Save; its flag has to stay as it was.
    EXPECT_EQ(after.readString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunOption2")), QStringLiteral("1"));
    EXPECT_EQ(after.readString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunOption3")), QStringLiteral("0"));
    EXPECT_EQ(after.readString(QStringLiteral("FileSyncOptions"), QStringLiteral("RunAtStart")), QStringLiteral("1"));
}

// Saves settings and loads them back, then replaces one number by a word. Load must throw, so that
// a damaged value is not taken for 0 and used to work out points.
TEST(AdminFiles, PointsSettingsThatAreNoNumbersAreRefused)
{
    const testsupport::TestSite site(QStringLiteral("sqlite"));
    LatenessPointSettings s;
    s.steps = {{5, 1}, {30, 3}};
    s.defaultPoints = 10;
    s.Save();
    const LatenessPointSettings back = LatenessPointSettings::Load();
    ASSERT_EQ(back.steps.size(), 2);
    EXPECT_EQ(back.steps[1].minutes, 30);
    EXPECT_EQ(back.defaultPoints, 10);
    IniFile(LatenessPointSettings::FileName()).writeString(QStringLiteral("Point"), QStringLiteral("Total2"), QStringLiteral("lots"));
    EXPECT_THROW(LatenessPointSettings::Load(), std::runtime_error);
}

TEST(AutoUpdate, ProgressShowsKilobytesOf1028RoundedHalfToEven)
{
    const struct {
        qint64 position, size;
        const char *text;
    } cases[] = {{20560, 20560, "a.exe - 100% - Size:20k"}, {1285, 2570, "a.exe - 50% - Size:2k"}, {3000, 3000, "a.exe - 100% - Size:3k"},
                 {1, 8, "a.exe - 12% - Size:0k"}, {0, 0, "a.exe - 0% - Size:0k"}};
    for (const auto &c : cases)
        EXPECT_EQ(autoupdate::FileProgressText(QStringLiteral("a.exe"), c.position, c.size), QString::fromLatin1(c.text));
    EXPECT_EQ(autoupdate::RoundHalfEven(2.5), 2);
    EXPECT_EQ(autoupdate::RoundHalfEven(3.5), 4);
    // A port that is no number falls back to 21, the standard FTP port.
    EXPECT_EQ(autoupdate::FtpPort(QStringLiteral("2121")), 2121);
    EXPECT_EQ(autoupdate::FtpPort(QStringLiteral("x")), 21);
}

TEST(AutoUpdate, TokensInAnyCaseAndTheRewriteAfterARun)
{
    const testsupport::TestSite site(QStringLiteral("sqlite"));
    const QString program = testenv::newDir(QStringLiteral("program")) + QLatin1Char('/');
    // Replaces the program folder for the whole process, which is why the last line of the test
    // clears it again.
    paths::setProgramDir(program);
    IniFile(paths::join(paths::windowsDir(), QStringLiteral("brannic.ini")))
        .writeString(QStringLiteral("program"), QStringLiteral("Path"), QStringLiteral("/opt/brannic"));
    // Has one token twice in different letter cases, to show that each occurrence is replaced. The
    // stored path of {Brannic} has no closing slash, so the one in the text provides it; the other
    // two folders bring their own.
    QString path = QStringLiteral("{KESTRUM}bin/{kestrum}x|{Brannic}/a|{ombriskglobal}g");
    autoupdate::ConvertPrefix(path);
    EXPECT_EQ(path, program + QStringLiteral("bin/") + program + QStringLiteral("x|/opt/brannic/a|") + site.globalFolder() + QLatin1Char('g'));

    QDir().mkpath(autoupdate::UpdateFolder());
    IniFile control(autoupdate::ControlFileName());
    control.writeString(QStringLiteral("file1"), QStringLiteral("URL"), QStringLiteral("{kestrum}wuapp.inf"));
    control.writeString(QStringLiteral("file2"), QStringLiteral("URL"), QStringLiteral("http://updates.example/v2/app.exe"));
    control.writeString(QStringLiteral("file3"), QStringLiteral("URL"), QStringLiteral("http://updates.example/v2/other.exe"));
    control.writeString(QStringLiteral("Action"), QStringLiteral("msg"), QStringLiteral("Restart, please"));
    // Finishes a run of two files. The entries up to that number now point to the copy in the
    // update folder, under the last part of the old address; the third keeps its address.
    autoupdate::FinishRun(2, QDate(2026, 3, 15));
    const IniFile after(autoupdate::ControlFileName());
    EXPECT_EQ(after.readString(QStringLiteral("file2"), QStringLiteral("URL")), autoupdate::UpdateFolder() + QStringLiteral("app.exe"));
    EXPECT_EQ(after.readString(QStringLiteral("file3"), QStringLiteral("URL")), QStringLiteral("http://updates.example/v2/other.exe"));
    // The message must come through the rewrite whole, with its comma.
    EXPECT_EQ(after.readString(QStringLiteral("Action"), QStringLiteral("msg")), QStringLiteral("Restart, please"));
    EXPECT_EQ(testsupport::TestSite::reraru().readString(QStringLiteral("WebLocation"), QStringLiteral("lastUpdate")), QStringLiteral("15/03/2026"));
    // Without a valid date the last update is stored as 01/01/1980.
    autoupdate::FinishRun(0, QDate());
    EXPECT_EQ(testsupport::TestSite::reraru().readString(QStringLiteral("WebLocation"), QStringLiteral("lastUpdate")), QStringLiteral("01/01/1980"));
    paths::setProgramDir({});
}

} } // namespace KESTRUM_UNITY_ID
