// The day-row reports over fixture employee databases (SQLite, and Firebird when a server
// is given): sick-leave tracking, the weekly emerging-issues table and the weekday trends.
#include "DbTestEnv.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uAbsDays.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <map>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// The date columns are bound as date-times, so the fixture stores each day at midnight.
QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// Runs every test once per database driver on two small employee databases. The expected numbers
// in the tests all come from the rows inserted here, so a changed row usually means changes in
// several tests.
class AbsDaysDb : public testsupport::DriverSiteTest
{
protected:
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        for (const char *name : {"db1", "db2"}) {
            // Each name gets a new target for each test, so no rows carry over from one test to
            // the next.
            targets[QString::fromLatin1(name)] = dbtest::newTarget(GetParam());
            auto db = dbtest::connect(targets[QString::fromLatin1(name)], QStringLiteral("Employee"));
            testsupport::TestSite::createTables(*db, QStringLiteral("Employee"),
                                                {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("TAbsDate")});
        }
        auto db1 = open("db1");
        employee(*db1, "E1", "Ann O'Brien", "Sales", QDate(2023, 7, 19)); // 225 days to 29/02/2024
        employee(*db1, "E2", "Bob Smith", "Admin", QDate(2020, 1, 1));
        employee(*db1, "E3", "Cy Dunne", "Admin", QDate(2020, 1, 1));
        // E1: one absence with day rows on 5, 6, 7 and 10 February.
        absence(*db1, "E1", 1, "Sick", QDate(2024, 2, 5), QDate(2024, 2, 10), 4);
        // 8 and 9 February lie inside the absence but have no day row. This gap is what splits
        // E1's February into two lines in the sick-leave detail.
        for (int d : {5, 6, 7, 10})
            day(*db1, "E1", 1, QDate(2024, 2, d), 1);
        // E2: 10 days last year and half a day in January; E3 exactly 10 days last year.
        absence(*db1, "E2", 2, "Sick", QDate(2023, 3, 1), QDate(2023, 3, 14), 10);
        // The category is in lower case on purpose: the expected totals hold only if it still
        // matches the ticked "Sick".
        absence(*db1, "E2", 3, "sick", QDate(2024, 1, 15), QDate(2024, 1, 15), 0.5);
        day(*db1, "E2", 3, QDate(2024, 1, 15), 0.5);
        absence(*db1, "E3", 4, "Sick", QDate(2023, 3, 1), QDate(2023, 3, 14), 10);
        // A holiday on the same date as the sick day below. Its category is not ticked, so
        // counting it would raise E3's total from 11 to 12 and that Friday from 1 to 2.
        absence(*db1, "E3", 5, "Holiday", QDate(2024, 2, 2), QDate(2024, 2, 2), 1);
        day(*db1, "E3", 5, QDate(2024, 2, 2), 1);
        // A day on Friday 2 February, of a ticked category.
        absence(*db1, "E3", 6, "Sick", QDate(2024, 2, 2), QDate(2024, 2, 2), 1);
        day(*db1, "E3", 6, QDate(2024, 2, 2), 1);
        auto db2 = open("db2");
        employee(*db2, "F1", "Di Kerr", "Sales", QDate(2020, 1, 1));
        // The absence number 1 is already used in the first database, so a report that mixed the
        // keys of the two databases would show here.
        absence(*db2, "F1", 1, "Sick", QDate(2024, 2, 8), QDate(2024, 2, 8), 1);
        day(*db2, "F1", 1, QDate(2024, 2, 8), 1);
    }

    std::unique_ptr<Database> open(const char *name) { return dbtest::connect(targets.at(QString::fromLatin1(name))); }

    static void employee(Database &db, const char *staff, const char *post, const char *dept, const QDate &joined)
    {
        db.execute(QStringLiteral("INSERT INTO Master (StaffNo, PostName, Department, DateOfJoin) VALUES (:s, :p, :d, :j)"),
                   {{QStringLiteral("s"), QString::fromLatin1(staff)},
                    {QStringLiteral("p"), QString::fromLatin1(post)},
                    {QStringLiteral("d"), QString::fromLatin1(dept)},
                    {QStringLiteral("j"), at(joined)}});
    }

    static void absence(Database &db, const char *staff, int key, const char *category, const QDate &start, const QDate &end,
                        double days)
    {
        db.execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, StartDate, EndDate, DaysLost) "
                                  "VALUES (:s, :k, :c, :a, :b, :d)"),
                   {{QStringLiteral("s"), QString::fromLatin1(staff)},
                    {QStringLiteral("k"), key},
                    {QStringLiteral("c"), QString::fromLatin1(category)},
                    {QStringLiteral("a"), at(start)},
                    {QStringLiteral("b"), at(end)},
                    {QStringLiteral("d"), days}});
    }

    // Not static like the other helpers, because the running dayKey gives each day row its own key
    // across both databases.
    void day(Database &db, const char *staff, int absenceKey, const QDate &date, double duration)
    {
        db.execute(QStringLiteral("INSERT INTO TAbsDate (Staffno, IAbsNo, Ikey, DDate, NDuration) VALUES (:s, :a, :k, :d, :n)"),
                   {{QStringLiteral("s"), QString::fromLatin1(staff)},
                    {QStringLiteral("a"), absenceKey},
                    {QStringLiteral("k"), ++dayKey},
                    {QStringLiteral("d"), at(date)},
                    {QStringLiteral("n"), duration}});
    }

    // Both databases are ticked and "Sick" is the single category; a test wanting other choices
    // changes the returned copy.
    DayReportSource source()
    {
        DayReportSource s;
        s.databases = {{QStringLiteral("First"), QStringLiteral("db1"), true}, {QStringLiteral("Second"), QStringLiteral("db2"), true}};
        // The location is the key in targets, and at() throws for an unknown one. The function
        // holds this, so a source must not outlive its fixture.
        s.connect = [this](const QString &location) { return dbtest::connect(targets.at(location), QStringLiteral("EmpAbsAnl")); };
        s.categories = {QStringLiteral("Sick")};
        s.fieldColumn = QStringLiteral("Department");
        return s;
    }

    std::map<QString, dbtest::Target> targets;
    int dayKey = 0;
};

TEST_P(AbsDaysDb, SickLeaveTrackingChecksEachEmployeeAgainstTheBand)
{
    // The first band allows nothing and the others 10 days. E1 has 8 months of service and so must
    // get 10; a result of 0 would mean the wrong band.
    const Allowances allowances{0, 10, 10, 10};
    const SltReport r = SickLeaveTracking(source(), allowances, QDate(2024, 3, 15));
    // The report covers the month before the given date: 15 March leads to 29 February, the
    // leap-year month end.
    EXPECT_EQ(r.reportDate, QDate(2024, 2, 29));
    EXPECT_EQ(r.reportMonth, 2);
    ASSERT_EQ(r.rows.size(), 4);
    const SltRow &e1 = r.rows[0];
    EXPECT_EQ(e1.serviceDays, 225);
    EXPECT_EQ(e1.serviceMonths, 8);
    EXPECT_EQ(e1.allowance, 10);
    EXPECT_DOUBLE_EQ(e1.toLastYear, 0);
    EXPECT_TRUE(e1.counted[0] && e1.counted[1]);
    // Months count from 0, so index 1 is February, with E1's four day rows.
    EXPECT_DOUBLE_EQ(e1.months[1], 4);
    EXPECT_EQ(e1.check, QStringLiteral("OK"));
    EXPECT_DOUBLE_EQ(r.rows[1].toLastYear, 10);
    // 10 days from last year and the half day in January make 10.5, just over the allowance of 10,
    // so the check becomes "Problem".
    EXPECT_DOUBLE_EQ(r.rows[1].total, 10.5);
    EXPECT_EQ(r.rows[1].check, QStringLiteral("Problem"));
    EXPECT_DOUBLE_EQ(r.rows[2].total, 11) << "the ticked day of 2 February";
    // The detail of February: 5 to 7 and 10 February of E1, 2 February of E3, 8 February of F1.
    ASSERT_EQ(r.detail.size(), 4);
    EXPECT_EQ(r.detail[0].first, QDate(2024, 2, 5));
    EXPECT_EQ(r.detail[0].last, QDate(2024, 2, 7));
    // Three consecutive days form one line with their sum. 10 February follows after the gap as a
    // line of its own.
    EXPECT_DOUBLE_EQ(r.detail[0].sum, 3);
    EXPECT_EQ(r.detail[1].first, QDate(2024, 2, 10));
    EXPECT_EQ(r.detail[1].last, QDate(2024, 2, 10));
    // The index runs from Monday as 1 to Saturday as 6. The emerging-issues functions number the
    // days differently, with Sunday as 1.
    EXPECT_DOUBLE_EQ(r.weekdays[1], 1); // Monday 5 February
    EXPECT_DOUBLE_EQ(r.weekdays[5], 1); // Friday 2 February
    EXPECT_DOUBLE_EQ(r.weekdays[4], 1); // Thursday 8 February, from the second database
    EXPECT_DOUBLE_EQ(r.weekdays[6], 1); // Saturday 10 February
}

TEST_P(AbsDaysDb, EmergingIssuesSumTheTickedWeeksPerValue)
{
    const QList<WeekEntry> weeks = FillWeekList(2024, QDate(2024, 2, 12), 6);
    ASSERT_GE(weeks.size(), 6);
    // The entries are Fridays, the week endings: the first is 5 January, and five weeks later
    // index 5 is 9 February, week 6.
    EXPECT_EQ(weeks[0].date, QDate(2024, 1, 5));
    EXPECT_EQ(weeks[5].date, QDate(2024, 2, 9));
    EXPECT_EQ(weeks[5].number, 6);
    const QString larvesh = testenv::newDir(QStringLiteral("lar")) + QStringLiteral("/Larvesh.ini");
    // The key joins the year and the week-ending date, "2024" and "02/02/2024". It marks that week
    // as already done, while 9 February has no entry and stays pending.
    IniFile(larvesh).writeBool(QStringLiteral("EBISettings"), QStringLiteral("202402/02/2024"), true);
    const QList<WeekSelectRow> selection = WeekSelection(weeks, QDate(2024, 2, 29), QDate(2024, 2, 12), larvesh);
    // Of the listed weeks, only the February Fridays up to 12 February remain, the 2nd and the
    // 9th.
    ASSERT_EQ(selection.size(), 2);
    EXPECT_EQ(selection[0].status, QStringLiteral("Done"));
    EXPECT_EQ(selection[1].status, QStringLiteral("Pending"));
    // The done week is passed in as well and still gives its row: the status does not keep a week
    // out of the sums.
    const QList<EbiRow> rows = EmergingIssues(source(), selection);
    QStringList text;
    // E1's 5, 6 and 7 February make the 3 for Sales; 10 February falls after the end of week 6.
    // The holiday is left out of the 1 for Admin.
    for (const EbiRow &e : rows)
        text << QStringLiteral("%1 %2 %3").arg(e.week).arg(e.value).arg(e.days);
    // Week 5 ends Friday 2 February; week 6 covers 3 to 9 February. Sales is in both
    // databases and gives a row from each.
    EXPECT_EQ(text, (QStringList{QStringLiteral("5 Admin 1"), QStringLiteral("6 Sales 3"), QStringLiteral("6 Sales 1")}));
}

TEST_P(AbsDaysDb, TrendsSpreadTheDaysOverTheWeekdays)
{
    EXPECT_EQ(TrendsEnd(QDate(2024, 3, 15)), QDate(2024, 2, 29));
    // Without options there is one row per employee and month. E2's ten days in March 2023 lie
    // before the period and give no row.
    const QList<TrendRow> byEmployee = DayOfWeekTrends(source(), QDate(2024, 1, 1), QDate(2024, 2, 29), {});
    QStringList text;
    for (const TrendRow &r : byEmployee)
        text << r.staffNo + QLatin1Char(' ') + r.month;
    EXPECT_EQ(text, (QStringList{QStringLiteral("E1 Feb - 24"), QStringLiteral("E2 Jan - 24"), QStringLiteral("E3 Feb - 24"),
                                 QStringLiteral("F1 Feb - 24")}));
    // Monday 5, Tuesday 6, Wednesday 7 and Saturday 10 February, one day each.
    EXPECT_DOUBLE_EQ(byEmployee[0].days[1] + byEmployee[0].days[2] + byEmployee[0].days[3] + byEmployee[0].days[6], 4);
    const QList<TrendRow> byValue = DayOfWeekTrends(source(), QDate(2024, 1, 1), QDate(2024, 2, 29), {false, true});
    // Here the two databases are merged: Sales occurs in both yet gives a single row, unlike in
    // the emerging issues.
    ASSERT_EQ(byValue.size(), 2);
    EXPECT_EQ(byValue[0].name, QStringLiteral("Admin"));
    EXPECT_EQ(byValue[0].month, QStringLiteral("Total"));
    const TrendRow totals = AddGrandTotals(byValue);
    EXPECT_EQ(totals.name, QStringLiteral("Totals"));
    double all = 0;
    for (double d : totals.days)
        all += d;
    // E1 gives 4 days, E2 0.5, E3 1 and F1 1, so 6.5 in all; grouping by department must not lose
    // any.
    EXPECT_DOUBLE_EQ(all, 6.5);
    EnsureAbsDateIndex(*open("db1")); // the index exists: no error
}

// The lines of the progress form, "database|item" per report: each ticked database by its
// name, then each employee (sick leave), value (emerging issues) or absence (trends) read.
TEST_P(AbsDaysDb, EachReportSaysWhatItIsReading)
{
    QStringList lines;
    // Makes one callback for each level, which adds a line to the shared list. The index arrives
    // counted from 0 and is written from 1. It returns true every time, and the reports below run
    // to their end.
    const auto record = [&lines](const char *level) {
        return [&lines, level](int index, int count, const QString &text) {
            lines << QStringLiteral("%1 %2/%3 %4").arg(QLatin1String(level)).arg(index + 1).arg(count).arg(text);
            return true;
        };
    };
    const DayReportProgress progress{record("db"), record("item")};
    SickLeaveTracking(source(), {0, 10, 10, 10}, QDate(2024, 3, 15), progress);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("db 1/2 Processing Database : First"),
                                  QStringLiteral("item 1/3 Analysing Employee : E1 - Ann O'Brien"),
                                  QStringLiteral("item 2/3 Analysing Employee : E2 - Bob Smith"),
                                  QStringLiteral("item 3/3 Analysing Employee : E3 - Cy Dunne"),
                                  QStringLiteral("db 2/2 Processing Database : Second"),
                                  QStringLiteral("item 1/1 Analysing Employee : F1 - Di Kerr")}));
    lines.clear();
    // Admin has no days in week 6 but is still announced, because progress counts the values read
    // and not the rows produced.
    EmergingIssues(source(), {{6, QDate(2024, 2, 9), QStringLiteral("Pending")}}, progress);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("db 1/2 Processing Database : First"),
                                  QStringLiteral("item 1/2 Analysing Department : Admin"),
                                  QStringLiteral("item 2/2 Analysing Department : Sales"),
                                  QStringLiteral("db 2/2 Processing Database : Second"),
                                  QStringLiteral("item 1/1 Analysing Department : Sales")}));
    lines.clear();
    // E3 is read once although it has two absences in the period, since the holiday is not a
    // ticked category. The text has the staff number without the name.
    DayOfWeekTrends(source(), QDate(2024, 1, 1), QDate(2024, 2, 29), {}, progress);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("db 1/2 Processing Database : First"),
                                  QStringLiteral("item 1/3 Analysing Employee : E1"),
                                  QStringLiteral("item 2/3 Analysing Employee : E2"),
                                  QStringLiteral("item 3/3 Analysing Employee : E3"),
                                  QStringLiteral("db 2/2 Processing Database : Second"),
                                  QStringLiteral("item 1/1 Analysing Employee : F1")}));
}

TEST(AbsDays, BandsAllowancesAndLists)
{
    // At 30 days a month these are 6.5 and 7.5, giving 6 and 8: both halves go to the even number,
    // so ordinary rounding up would fail the first check.
    EXPECT_EQ(ServiceMonths(195), 6);
    EXPECT_EQ(ServiceMonths(225), 8);
    const Allowances a{1, 2, 3, 4};
    // Four different allowances show which band was picked. 6 is the last month of the first band
    // and 7 the first of the second, while 0 and 1000 months lie outside the bands and allow
    // nothing.
    EXPECT_EQ(BandAllowance(6, a), 1);
    EXPECT_EQ(BandAllowance(7, a), 2);
    EXPECT_EQ(BandAllowance(61, a), 4);
    EXPECT_EQ(BandAllowance(0, a), 0);
    EXPECT_EQ(BandAllowance(1000, a), 0);
    Allowances parsed{9, 9, 9, 9};
    // The fraction in the second entry makes the whole call fail, and the values parsed before it
    // must not be stored either.
    EXPECT_FALSE(ParseAllowances({QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("3"), QStringLiteral("4")}, parsed));
    EXPECT_EQ(parsed.upTo6, 9) << "nothing changed";
    // A leading space is accepted, so " 2" is read as 2.
    EXPECT_TRUE(ParseAllowances({QStringLiteral("1"), QStringLiteral(" 2"), QStringLiteral("3"), QStringLiteral("4")}, parsed));
    EXPECT_EQ(parsed.upTo24, 2);
    // Categories are upper-cased, which fits matching without regard to case. They stand in double
    // quotes, so the apostrophe in "o'x" needs no doubling.
    EXPECT_EQ(SelectedCategoryList({QStringLiteral("Sick"), QStringLiteral("o'x")}), QStringLiteral("(\"SICK\",\"O'X\")"));
    EXPECT_EQ(EbiWeekDayOf(QDate(2024, 2, 9)), 6); // Friday
    EXPECT_EQ(EbiWeekDayOf(QDate(2024, 2, 11)), 1); // Sunday
    // Neither databases nor categories are set here, and the message about the absence types is
    // the one returned.
    DayReportSource s;
    s.fieldColumn = QStringLiteral("Department");
    EXPECT_EQ(CheckDayReportSource(s), QStringLiteral("Please select at least one absence type."));
}

// Creates the database tests once for each driver kind that is available, with the kind in the
// test name.
INSTANTIATE_TEST_SUITE_P(Drivers, AbsDaysDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
