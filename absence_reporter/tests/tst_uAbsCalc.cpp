// The calculations of an absence run: one absence cut into month rows, and the tables
// summed from the rows.
#include "UnityId.h"
#include "uAbsCalc.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// The first quarter of 2024 in days, with both ways of counting days left at their defaults. Each
// test changes its own copy, so no setting carries over from one test to the next.
RunOptions q1Options()
{
    RunOptions o;
    o.periodStart = QDate(2024, 1, 1);
    o.periodEnd = QDate(2024, 3, 31);
    o.reportOnlyDays = true;
    return o;
}

// One absence of Ann O'Hara with a WTE of 1. The staff number and first report field can be given
// so that a test can book several employees; anything else, such as field2, the caller sets on the
// returned copy.
AbsenceInput absence(QDate start, QDate end, double amount, const QString &staff = QStringLiteral("E1"),
                     const QString &field1 = QStringLiteral("Sales"))
{
    AbsenceInput a;
    a.staffNo = staff;
    a.forenames = QStringLiteral("Ann");
    a.surname = QStringLiteral("O'Hara");
    a.field1 = field1;
    a.start = start;
    a.end = end;
    a.amount = amount;
    a.wte = 1;
    return a;
}

// One expected month row. Amount and days are equal in the split cases because q1Options reports
// in days, so no hours conversion comes between them.
struct Part
{
    QDate start;
    QDate end;
    double amount;
    double days;
};

// Stored sets neither day-counting flag, so the amount on the absence is used. The other two each
// set one flag and the days are counted from the dates.
enum class Mode { Stored, Calendar, Working };

// The name becomes part of the test's name, so it must be unique and hold no spaces. An empty
// parts list means the absence must add no row at all.
struct SplitCase
{
    const char *name;
    Mode mode;
    QDate start;
    QDate end;
    double amount;
    QList<Part> parts;
};

class SplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTest, CutsTheAbsenceIntoMonthRows)
{
    const SplitCase &c = GetParam();
    RunOptions o = q1Options();
    o.calendarDays = c.mode == Mode::Calendar;
    o.workingDays = c.mode == Mode::Working;
    QList<AbsenceRow> rows;
    AddAbsenceToReport(absence(c.start, c.end, c.amount), o, rows);
    // The loop reads both lists by the same index, so a different length has to stop the test
    // here.
    ASSERT_EQ(rows.size(), c.parts.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].start, c.parts[i].start);
        EXPECT_EQ(rows[i].end, c.parts[i].end);
        // A tolerance is needed because shares such as 15 * 12 / 22 have no exact binary value.
        EXPECT_NEAR(rows[i].amount, c.parts[i].amount, 1e-9);
        EXPECT_NEAR(rows[i].days, c.parts[i].days, 1e-9);
        EXPECT_EQ(rows[i].type, QStringLiteral("Days"));
        EXPECT_EQ(rows[i].surname, QStringLiteral("O'Hara"));
    }
}

// A split absence shares its stored amount by calendar days: 20 January to 10 February is 22 days,
// so 15 gives 15 * 12 / 22 (about 8.18) to January and the rest to February. An absence cut by the
// period shows the calendar days left instead: 29 December to 3 January keeps 3, not 5 * 3 / 6 =
// 2.5. Counted as working days the split is 8 and 7, because 20 January and 10 February are both
// Saturdays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(
        SplitCase{"StoredClippedAtStart", Mode::Stored, QDate(2023, 12, 29), QDate(2024, 1, 3), 5,
                  {{QDate(2024, 1, 1), QDate(2024, 1, 3), 3, 3}}},
        SplitCase{"StoredSplit", Mode::Stored, QDate(2024, 1, 20), QDate(2024, 2, 10), 15,
                  {{QDate(2024, 1, 20), QDate(2024, 1, 31), 15.0 * 12 / 22, 15.0 * 12 / 22},
                   {QDate(2024, 2, 1), QDate(2024, 2, 10), 15.0 * 10 / 22, 15.0 * 10 / 22}}},
        SplitCase{"CalendarSplit", Mode::Calendar, QDate(2024, 1, 20), QDate(2024, 2, 10), 15,
                  {{QDate(2024, 1, 20), QDate(2024, 1, 31), 12, 12}, {QDate(2024, 2, 1), QDate(2024, 2, 10), 10, 10}}},
        SplitCase{"WorkingSplit", Mode::Working, QDate(2024, 1, 20), QDate(2024, 2, 10), 15,
                  {{QDate(2024, 1, 20), QDate(2024, 1, 31), 8, 8}, {QDate(2024, 2, 1), QDate(2024, 2, 10), 7, 7}}},
        SplitCase{"WithinOneMonthUnchanged", Mode::Stored, QDate(2024, 2, 5), QDate(2024, 2, 7), 2.75,
                  {{QDate(2024, 2, 5), QDate(2024, 2, 7), 2.75, 2.75}}},
        SplitCase{"ClippedAtEnd", Mode::Stored, QDate(2024, 3, 30), QDate(2024, 4, 2), 4,
                  {{QDate(2024, 3, 30), QDate(2024, 3, 31), 2, 2}}},
        SplitCase{"StartsOnPeriodEnd", Mode::Calendar, QDate(2024, 3, 31), QDate(2024, 4, 3), 4,
                  {{QDate(2024, 3, 31), QDate(2024, 3, 31), 1, 1}}},
        SplitCase{"EndBeforeStart", Mode::Stored, QDate(2024, 2, 10), QDate(2024, 2, 5), 3, {}},
        SplitCase{"BeforePeriod", Mode::Stored, QDate(2023, 11, 1), QDate(2023, 11, 3), 3, {}},
        SplitCase{"AfterPeriod", Mode::Calendar, QDate(2024, 4, 1), QDate(2024, 4, 3), 3, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AbsCalc, LongPeriodSplitsAtEveryMonthEnd)
{
    RunOptions o = q1Options();
    o.periodStart = QDate(2023, 1, 1);
    o.periodEnd = QDate(2024, 12, 31);
    o.calendarDays = true;
    QList<AbsenceRow> rows;
    // The stored amount is 0 on purpose: with calendar days the rows must take their figures from
    // the dates alone.
    AddAbsenceToReport(absence(QDate(2023, 1, 15), QDate(2024, 1, 10), 0), o, rows);
    ASSERT_EQ(rows.size(), 13);
    EXPECT_EQ(rows.first().end, QDate(2023, 1, 31));
    EXPECT_EQ(rows.last().start, QDate(2024, 1, 1));
    double sum = 0;
    for (const auto &r : rows)
        sum += r.amount;
    // Both end dates count, hence the + 1: 360 + 1 = 361 days. No day may be lost or counted twice
    // at a month end. Whole numbers add exactly in a double, so an exact comparison holds.
    EXPECT_EQ(sum, QDate(2023, 1, 15).daysTo(QDate(2024, 1, 10)) + 1);
}

TEST(AbsCalc, MonthLabels)
{
    // The month columns cover the year up to the period end, starting on the day after that date a
    // year earlier. Ending on 28 February 2025 they start on 1 March 2024, so 29 February 2024 is
    // still "OLD". Ending on 15 March 2024 they start on 16 March 2023.
    const struct
    {
        QDate partEnd, periodEnd;
        const char *label;
    } cases[] = {
        {QDate(2024, 2, 29), QDate(2025, 2, 28), "OLD"},
        {QDate(2024, 3, 1), QDate(2025, 2, 28), "Mar"},
        {QDate(2023, 2, 28), QDate(2024, 2, 29), "OLD"},
        {QDate(2023, 3, 1), QDate(2024, 2, 29), "Mar"},
        {QDate(2023, 3, 15), QDate(2024, 3, 15), "OLD"},
        {QDate(2023, 3, 16), QDate(2024, 3, 15), "Mar"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MonthLabel(c.partEnd, c.periodEnd), QString::fromLatin1(c.label)) << c.partEnd.toString().toStdString();
    // The headers end with the month of the period end and start with the month after it. With a
    // period ending in mid-March, the last column therefore holds days from March of both years.
    const auto headers = MonthHeaders(QDate(2024, 3, 15));
    EXPECT_EQ(headers.front(), QStringLiteral("Apr"));
    EXPECT_EQ(headers.back(), QStringLiteral("Mar"));
}

TEST(AbsCalc, RoundingAndWorkingDays)
{
    // A half goes to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    // 1.005 is stored slightly below its decimal value, so a hundred times it lies just under
    // 100.5 and the result is 1, not 1.01.
    EXPECT_EQ(RoundTo2(1.005 * 1), RoundHalfEven(100.49999999999999) / 100);
    EXPECT_EQ(WorkingDaysBetween(QDate(2024, 1, 20), QDate(2024, 2, 10)), 15);
    // 2024 starts on a Monday: 52 weeks give 260, and Monday 30 and Tuesday 31 December make 262.
    // Public holidays such as 1 January are counted as working days.
    EXPECT_EQ(WorkingDaysBetween(QDate(2024, 1, 1), QDate(2024, 12, 31)), 262);
    EXPECT_EQ(WorkingDaysBetween(QDate(2024, 1, 6), QDate(2024, 1, 7)), 0);
}

TEST(AbsCalc, HoursConversions)
{
    RunOptions o = q1Options();
    o.reportOnlyDays = false;
    o.useContractualHours = true;
    o.calendarDays = true;
    // Text that is not a number must not give a day of zero hours; the day length falls back to
    // 7.5.
    o.defaultHours = QStringLiteral("abc");
    EXPECT_DOUBLE_EQ(HoursPerDay(0, 1, o), 7.5);
    QList<AbsenceRow> rows;
    AddAbsenceToReport(absence(QDate(2024, 2, 5), QDate(2024, 2, 7), 0), o, rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].type, QStringLiteral("Hours"));
    // Three calendar days at 7.5 hours make 22.5, while the days stay at 3.
    EXPECT_DOUBLE_EQ(rows[0].amount, 22.5);
    EXPECT_DOUBLE_EQ(rows[0].days, 3);

    // Without contractual hours the stored amount is turned into days by the day length.
    o.useContractualHours = false;
    o.calendarDays = false;
    // AddAbsenceToReport appends, so without this rows[0] would still be the 22.5 hour row.
    rows.clear();
    AddAbsenceToReport(absence(QDate(2024, 2, 5), QDate(2024, 2, 7), 16), o, rows);
    EXPECT_DOUBLE_EQ(rows[0].days, 2);

    o.wteUsed = true;
    // The result fits 40 hours over five days, 8 a day, times the WTE of 0.5.
    EXPECT_DOUBLE_EQ(HoursPerDay(40, 0.5, o), 4);
}

TEST(AbsCalc, ValueListRestrictsWhenEmployeesWithoutAbsencesAreNotShown)
{
    RunOptions o = q1Options();
    o.showAll = false;
    // "SALES" and "Sales" differ only in case, and the unticked one comes first. It must not shut
    // out an absence that also matches the ticked one. Admin is listed but unticked and Other is
    // not listed, so neither gets a row.
    o.fieldValues = {{QStringLiteral("SALES"), false}, {QStringLiteral("Sales"), true}, {QStringLiteral("Admin"), false}};
    QList<AbsenceRow> rows;
    AddAbsenceToReport(absence(QDate(2024, 2, 5), QDate(2024, 2, 7), 3, QStringLiteral("E1"), QStringLiteral("sales")), o, rows);
    AddAbsenceToReport(absence(QDate(2024, 2, 5), QDate(2024, 2, 7), 3, QStringLiteral("E2"), QStringLiteral("Admin")), o, rows);
    AddAbsenceToReport(absence(QDate(2024, 2, 5), QDate(2024, 2, 7), 3, QStringLiteral("E3"), QStringLiteral("Other")), o, rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].staffNo, QStringLiteral("E1"));
}

TEST(AbsCalc, TotalsPerEmployeeGroupAndPair)
{
    RunOptions o;
    o.periodStart = QDate(2023, 1, 1);
    o.periodEnd = QDate(2024, 3, 15);
    o.reportOnlyDays = true;
    o.threshold = 7;
    QList<AbsenceRow> rows;
    // Collects all absences in the one list that BuildReportTables sums, adding the second report
    // field that the absence helper does not set.
    auto add = [&](const char *staff, const char *dept, const char *site, QDate s, QDate e, double amount) {
        AbsenceInput a = absence(s, e, amount, QString::fromLatin1(staff), QString::fromLatin1(dept));
        a.field2 = QString::fromLatin1(site);
        AddAbsenceToReport(a, o, rows);
    };
    add("E1", "Sales", "North", QDate(2023, 3, 1), QDate(2023, 3, 2), 2);   // before the month columns
    add("E1", "Sales", "North", QDate(2023, 3, 20), QDate(2023, 3, 21), 2); // "Mar" of last year
    add("E1", "Sales", "North", QDate(2024, 3, 4), QDate(2024, 3, 6), 3);   // "Mar" of this year
    add("E2", " sales ", "South", QDate(2024, 1, 8), QDate(2024, 1, 14), 6.99);
    add("E3", "Admin", "North", QDate(2024, 2, 5), QDate(2024, 2, 5), 1);
    const ReportTables t = BuildReportTables(rows, o, true);

    ASSERT_EQ(t.employees.size(), 3);
    const EmployeeTotal &e1 = t.employees[0];
    EXPECT_EQ(e1.staffNo, QStringLiteral("E1"));
    EXPECT_DOUBLE_EQ(e1.before, 2);
    // The last column adds 2 days from March 2023 and 3 from March 2024, as both carry the label
    // "Mar".
    EXPECT_DOUBLE_EQ(e1.months[11], 5);
    EXPECT_DOUBLE_EQ(e1.total, 7);
    // A yearly figure, not the weekdays of the period, which would be 315 from 1 January 2023 to
    // 15 March 2024.
    EXPECT_DOUBLE_EQ(e1.workDays, 261);
    EXPECT_DOUBLE_EQ(e1.percentLost, 7.0 / 261 * 100);

    // Threshold 7: exactly 7 is listed, 6.99 is not.
    ASSERT_EQ(t.threshold.size(), 1);
    EXPECT_EQ(t.threshold[0].staffNo, QStringLiteral("E1"));

    // Groups match trimmed and without case; sorted by value.
    ASSERT_EQ(t.groups.size(), 2);
    EXPECT_EQ(t.groups[0].value1, QStringLiteral("Admin"));
    EXPECT_EQ(t.groups[1].value1, QStringLiteral("Sales"));
    EXPECT_DOUBLE_EQ(t.groups[1].total, 7 + 6.99);
    EXPECT_DOUBLE_EQ(t.groups[0].noOfEmp, 1);
    EXPECT_DOUBLE_EQ(t.groups[0].workDays, 261);

    // Pairs match on both values without case, not trimmed.
    EXPECT_EQ(t.pairs.size(), 3);

    // Percentages: "Before" has 261 - 261 = 0 working days, so its cells are 0.
    EXPECT_DOUBLE_EQ(t.employeePercent[0].before, 0);
    EXPECT_DOUBLE_EQ(t.employeePercent[0].months[11], 5.0 / 22 * 100);

    EXPECT_EQ(t.employeeTotal.staffNo, QStringLiteral("Total"));
    EXPECT_DOUBLE_EQ(t.employeeTotal.total, 7 + 6.99 + 1);
    // The total row's percentage is worked out again from its own sums; adding up the percentages
    // of the rows would give another figure.
    EXPECT_DOUBLE_EQ(t.groupTotal.percentLost, t.groupTotal.total / t.groupTotal.workDays * 100);
}

TEST(AbsCalc, GroupPercentagesWithoutHoursLeaveTheCellEmpty)
{
    RunOptions o = q1Options();
    o.reportInHours = true;
    GroupTotal g;
    g.value1 = QStringLiteral("Sales");
    g.noOfEmp = 1;
    g.avgHours = 0;
    g.months[11] = 5;
    const auto p = FillGroupPercentages({g}, o);
    ASSERT_EQ(p.size(), 1);
    // NaN marks the cell as empty, since average hours of 0 leave nothing to divide by. NaN is not
    // equal to itself, so isnan is needed here.
    EXPECT_TRUE(std::isnan(p[0].months[11]));
    o.annualWorkDays = 250;
    o.reportInHours = false;
    g.before = 11;
    // The days before the month columns are the annual days less 261: 250 - 261 = -11. A negative
    // divisor is used as it is, giving -100, and only zero days give a cell of 0.
    EXPECT_DOUBLE_EQ(FillGroupPercentages({g}, o)[0].before, 11.0 / -11 * 100);
}

TEST(AbsCalc, EmptyGroupTableTotalDividesByOne)
{
    // The total row exists even without rows, and its average hours must be 0, not the NaN that 0
    // / 0 would give.
    const ReportTables t = BuildReportTables({}, q1Options(), false);
    EXPECT_TRUE(t.groups.isEmpty());
    EXPECT_EQ(t.groupTotal.value1, QStringLiteral("Total"));
    EXPECT_DOUBLE_EQ(t.groupTotal.avgHours, 0);
}

} } // namespace KESTRUM_UNITY_ID
