/*
 * Covers the costing switches, the break rule for a day, the leave offer and the weekly time
 * sheets. BuildTimeSheet gathers one employee's TempHrs events for a week into a TIMES row with
 * the total and TmeSheet lines by pay code; CreateTimeSheets does so for the employees in an open
 * list. The remaining calls read those two tables back as week totals, hours between dates,
 * qualifying months and the working-time rows saved to a workbook. Tests of these readers insert
 * their own sheets, so they do not depend on the builder.
 */
#include "UnityId.h"
#include "uCosting.h"
#include "uTimeSheets.h"
#include "uWta.h"

#include "AttendanceSite.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "Workbook.h"
#include "d_EmpHst.h"
#include "logfile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

// The costing switches read the first start's Global.ini afresh at every call.
class Costing : public testsupport::FirstStartSiteTest
{
};

TEST_P(Costing, SwitchesAreIndependentAndReadAtEveryCall)
{
    EXPECT_FALSE(CostingEnabled(QStringLiteral("HOURS")));
    EXPECT_FALSE(NonStdPayCostingEnabled());
    EXPECT_FALSE(StdPayCostingEnabled());
    // The switch functions take no ini object and read the file themselves, so each writeString
    // must have reached the file before the next call. The keys share one section and differ only
    // in their prefix.
    IniFile ini(GlobalIniFileName());
    ini.writeString(QStringLiteral("Dravolt"), QStringLiteral("Costing"), QStringLiteral("1"));
    EXPECT_FALSE(CostingEnabled(QStringLiteral("HOURS"))) << "a plain Costing key is not the HOURS switch";
    ini.writeString(QStringLiteral("Dravolt"), QStringLiteral("HOURSCosting"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("Dravolt"), QStringLiteral("StdPayCosting"), QStringLiteral("1"));
    EXPECT_TRUE(CostingEnabled(QStringLiteral("HOURS")));
    EXPECT_TRUE(StdPayCostingEnabled());
    EXPECT_FALSE(NonStdPayCostingEnabled());
    ini.writeString(QStringLiteral("Dravolt"), QStringLiteral("NonStdPayCosting"), QStringLiteral("yes"));
    EXPECT_FALSE(NonStdPayCostingEnabled()) << "no whole number reads as off";
}

// The switches live in a settings file, the same whichever database the site has.
INSTANTIATE_TEST_SUITE_P(Drivers, Costing, ::testing::Values(QStringLiteral("sqlite")), dbtest::KindName());

TEST(WtaRule, DayBreakExceptions)
{
    // Times are hours with a fraction, so 12:10 is about 12.167. An empty optional stands for a
    // time that was not recorded.
    auto h = [](int hh, int mm) { return std::optional<double>(hh + mm / 60.0); };
    const std::nullopt_t none = std::nullopt;
    const struct
    {
        // Both the length of the lunch and the stretch before it are tested, and a day gets one
        // text at most: 6.5 hours before lunch gives kWta6Text alone, although 5 hours already
        // give kWta45Text. Without a recorded lunch there is no text, even for the nine hours from
        // 8:00 to 17:00.
        std::optional<double> s, ls, le, e;
        QString text;
    } cases[] = {
        {h(8, 0), h(12, 0), h(12, 10), h(16, 0), kWta45Text}, // a 10-minute lunch
        {h(8, 0), h(12, 0), h(12, 20), h(16, 0), kWta6Text},  // 20 minutes: too short for 8 hours
        {h(8, 0), h(12, 0), h(12, 30), h(16, 0), QString()},  // half an hour is enough
        {h(7, 0), h(13, 30), h(14, 0), h(15, 0), kWta6Text},  // 6.5 hours before lunch
        {h(8, 0), h(13, 0), h(13, 30), h(16, 0), kWta45Text}, // 5 hours before lunch
        {h(8, 0), none, none, h(17, 0), QString()},            // no lunch recorded
        {none, none, none, none, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DayBreakException(c.s, c.ls, c.le, c.e), c.text);
}

TEST(LeaveRule, OfferFollowsHoursAndScheme)
{
    const LeaveSettings v; // the defaults
    // The flag chooses the unit of the offer: with false the amounts are eight times as large, 160
    // against 20 here and 80 against 10 further down.
    EXPECT_DOUBLE_EQ(CalculateLeave(v, true, 1365, 0, 0).newAllowance, 20);
    EXPECT_DOUBLE_EQ(CalculateLeave(v, false, 1400, 0, 0).newAllowance, 160);
    EXPECT_DOUBLE_EQ(CalculateLeave(v, false, 1000, 12.5 * 6, 0).newAllowance, 80);
    // The larger amount wins. 12.5 * 6 = 75 stays below 80 and changes nothing, while 12.5 * 7 =
    // 87.5 passes it and becomes the allowance.
    EXPECT_DOUBLE_EQ(CalculateLeave(v, false, 1000, 12.5 * 7, 0).newAllowance, 87.5);
    EXPECT_DOUBLE_EQ(CalculateLeave(v, true, 1000, 0, 0).newAllowance, 10);
    EXPECT_EQ(ShortNumber(87.5), QStringLiteral("87.5"));
    EXPECT_EQ(ShortNumber(20), QStringLiteral("20"));
    LeaveSettings zero = v;
    // A zero in either field is reported with the name of its setting. The copy is reset from v in
    // between, so each fault is tested alone.
    zero.hourPerDay = 0;
    EXPECT_TRUE(LeaveSettingsFault(zero).contains(QStringLiteral("HourPerDay")));
    zero = v;
    zero.daysPerWeek = 0;
    EXPECT_TRUE(LeaveSettingsFault(zero).contains(QStringLiteral("DaysPerWeek")));
    EXPECT_TRUE(LeaveSettingsFault(v).isEmpty());
}

// Readies a site with two pay codes and two listed employees, with short ways to add events or
// whole sheets and to read the results. E001 gets the work; N001 never has events and serves as
// the empty case.
class TimeSheets : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        hst = std::make_unique<TdmEmpHst>();
        hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC) values ('BAS', 'Basic')"));
        hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC) values ('OT', 'Overtime')"));
        for (const char *s : {"E001", "N001"})
            employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department) values (:s, 'Ann', 'Lee', 'Sales')"),
                                 {{QStringLiteral("s"), QString::fromLatin1(s)}});
        // Installed after the base has set up, so the boxes counted in a test start from none. The
        // pointer declared in this class hides the base's member of the same name.
        dialogs = &ScriptedDialogService::installNew();
    }
    void TearDown() override
    {
        // Released before the base takes the site down, in the reverse order of SetUp.
        hst.reset();
        AttendanceSiteTest::TearDown();
    }

    // Stores one event under the next key, so IKey values stay distinct within a test. DWeekDate
    // is monday whatever day is passed, so DEvent alone places an event in another week.
    void event(const QString &staff, const QDate &day, int minutes, const QString &pay, const QString &code,
               bool paid = true)
    {
        employeeDb().execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, DEvent, IEventMins, APayCode, ICode, IArea, "
                                            "IPayCat, LPaid, DWeekDate) values (:s, :k, :d, :m, :p, :c, '3   Sales', 1, :l, :w)"),
                             {{QStringLiteral("s"), staff},
                              {QStringLiteral("k"), ++key},
                              {QStringLiteral("d"), QDateTime(day, QTime(0, 0))},
                              {QStringLiteral("m"), minutes},
                              {QStringLiteral("p"), pay},
                              {QStringLiteral("c"), code},
                              {QStringLiteral("l"), paid ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
                              {QStringLiteral("w"), QDateTime(monday, QTime(0, 0))}});
    }
    // The field names the event column that fills ProjectCode; brk also splits the lines by cost
    // code.
    void build(const QString &staff, const QString &field = QStringLiteral("ICode"), bool brk = false)
    {
        BuildTimeSheet(*hst, *common->zqLogFile, employeeDb(), staff, field, monday, brk);
    }
    // Inserts a TIMES row directly, with no lines. The end passed is a Sunday, the last day of the
    // sheet's week.
    void sheet(const QString &staff, int n, const QDate &end, double total)
    {
        employeeDb().execute(QStringLiteral("insert into TIMES (StaffNo, ITimesNo, WeekendDate, TotalHours) values (:s, :n, :e, :t)"),
                             {{QStringLiteral("s"), staff}, {QStringLiteral("n"), n}, {QStringLiteral("e"), QDateTime(end, QTime(0, 0))},
                              {QStringLiteral("t"), total}});
    }
    ResultSet sheets(const QString &staff)
    {
        return employeeDb().select(QStringLiteral("select * from TIMES where StaffNo = :s"), {{QStringLiteral("s"), staff}});
    }
    ResultSet lines(const QString &staff)
    {
        // The order puts BAS before OT, and lower cost codes first within a pay code. The row
        // numbers used in the tests rely on it.
        return employeeDb().select(QStringLiteral("select * from TmeSheet where StaffNo = :s order by APayCode, ACostCode"),
                                   {{QStringLiteral("s"), staff}});
    }

    int key = 0;
    std::unique_ptr<TdmEmpHst> hst;
    ScriptedDialogService *dialogs = nullptr;
};

TEST_P(TimeSheets, DefaultsGiveOneLinePerPayCodeForTheWeekOnly)
{
    event(QStringLiteral("E001"), monday, 480, QStringLiteral("BAS"), QStringLiteral("C2"));
    event(QStringLiteral("E001"), monday.addDays(1), 450, QStringLiteral("BAS"), QStringLiteral("C1"));
    event(QStringLiteral("E001"), monday.addDays(6), 60, QStringLiteral("OT"), QStringLiteral("C1"));
    event(QStringLiteral("E001"), monday.addDays(6), 60, QStringLiteral("OT"), QStringLiteral("C1"), false);
    // Carries the same DWeekDate as the others, so it can only be left out by its event date.
    event(QStringLiteral("E001"), monday.addDays(7), 600, QStringLiteral("BAS"), QStringLiteral("C1")); // next week
    build(QStringLiteral("E001"));
    const ResultSet s = sheets(QStringLiteral("E001"));
    ASSERT_EQ(s.rows.size(), 1);
    EXPECT_EQ(s.value(0, QStringLiteral("WeekendDate")).toDateTime().date(), monday.addDays(6));
    // The paid minutes are 480 + 450 + 60 = 990, which is 16.5 hours.
    EXPECT_DOUBLE_EQ(s.value(0, QStringLiteral("TotalHours")).toDouble(), 16.5) << "the unpaid hour does not count";
    const ResultSet l = lines(QStringLiteral("E001"));
    ASSERT_EQ(l.rows.size(), 2);
    EXPECT_EQ(l.value(0, QStringLiteral("AActivity")).toString(), QStringLiteral("Basic"));
    EXPECT_EQ(l.value(0, QStringLiteral("ProjectCode")).toString(), QStringLiteral("C1")) << "first event in cost-code order";
    EXPECT_DOUBLE_EQ(l.value(0, QStringLiteral("NMonday")).toDouble(), 8);
    EXPECT_DOUBLE_EQ(l.value(0, QStringLiteral("NTuesday")).toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(l.value(0, QStringLiteral("WeekTotal")).toDouble(), 15.5);
    EXPECT_DOUBLE_EQ(l.value(1, QStringLiteral("NSunday")).toDouble(), 1);
    // WeekendDate means different ends of the week in the two tables: a built TmeSheet line holds
    // the Monday, the TIMES row the Sunday six days later.
    EXPECT_EQ(l.value(1, QStringLiteral("WeekendDate")).toDateTime().date(), monday);
}

TEST_P(TimeSheets, BreakOnCostCodeSplitsAndTwiceKeepsOneSheet)
{
    event(QStringLiteral("E001"), monday, 480, QStringLiteral("BAS"), QStringLiteral("C2"));
    event(QStringLiteral("E001"), monday.addDays(1), 450, QStringLiteral("BAS"), QStringLiteral("C1"));
    build(QStringLiteral("E001"), QStringLiteral("ICode"), true);
    // Building the same week again replaces the first result: one sheet and two lines remain, not
    // two and four.
    build(QStringLiteral("E001"), QStringLiteral("ICode"), true);
    EXPECT_EQ(sheets(QStringLiteral("E001")).rows.size(), 1);
    const ResultSet l = lines(QStringLiteral("E001"));
    ASSERT_EQ(l.rows.size(), 2);
    EXPECT_EQ(l.value(0, QStringLiteral("ACostCode")).toString(), QStringLiteral("C1"));
    EXPECT_EQ(l.value(1, QStringLiteral("ACostCode")).toString(), QStringLiteral("C2"));
}

TEST_P(TimeSheets, NoEventsGiveASheetWithoutLines)
{
    build(QStringLiteral("N001"));
    const ResultSet s = sheets(QStringLiteral("N001"));
    ASSERT_EQ(s.rows.size(), 1);
    // With no events the total stays null rather than 0, so whatever reads TIMES has to allow for
    // null.
    EXPECT_TRUE(s.value(0, QStringLiteral("TotalHours")).isNull());
    EXPECT_TRUE(lines(QStringLiteral("N001")).isEmpty());
}

TEST_P(TimeSheets, RunOverTheListAndRefuseAProjectFieldThatIsNoColumn)
{
    event(QStringLiteral("E001"), monday, 480, QStringLiteral("BAS"), QStringLiteral("C1"));
    // The query is closed before its text changes, and the order by StaffNo fixes the sequence
    // that the progress check expects.
    emp->qryEmpDts.close();
    emp->qryEmpDts.setSql(QStringLiteral("select * from Master order by StaffNo"));
    emp->qryEmpDts.open();
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("ProjField"), QStringLiteral("ICode; drop table TIMES"));
    // A ProjField that is no column stops the run before the first sheet: false comes back, one
    // box names the setting, and TIMES stays empty.
    EXPECT_FALSE(CreateTimeSheets(*emp, *hst, *common->zqLogFile, employeeDb(), monday));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().at(0).text.contains(QStringLiteral("ProjField")));
    EXPECT_TRUE(sheets(QStringLiteral("E001")).isEmpty());

    // The column name is accepted in any case, and ProjectCode then takes the area text in place
    // of the cost code.
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("ProjField"), QStringLiteral("iarea"));
    QStringList seen;
    EXPECT_TRUE(CreateTimeSheets(*emp, *hst, *common->zqLogFile, employeeDb(), monday,
                                 [&](const QString &s, int, int) { seen.append(s); }));
    // Progress is reported once per employee in list order, N001 included, which has no events but
    // still gets a sheet.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("E001"), QStringLiteral("N001")}));
    EXPECT_EQ(lines(QStringLiteral("E001")).value(0, QStringLiteral("ProjectCode")).toString(), QStringLiteral("3   Sales"));
    EXPECT_EQ(sheets(QStringLiteral("N001")).rows.size(), 1);
    // The list stands on its first row again, as it did before the run.
    EXPECT_EQ(emp->qryEmpDts.recNo(), 1);
}

TEST_P(TimeSheets, WeekTotalsAgainstContractualHours)
{
    const struct
    {
        double weekday, weekend;
        float wd, we;
    } cases[] = {{40, 0, 1, 0}, {38, 0, 0, 0}, {39, 6, 0, 6}};
    int n = 0;
    for (const auto &c : cases) {
        ++n;
        // Each case has its own sheet number and two lines. One line is all zeros, so the totals
        // must not rest on a single line, and the days left out are null and have to count as 0.
        employeeDb().execute(QStringLiteral("insert into TmeSheet (ITimesNo, StaffNo, IKey, NMonday, NTuesday, NSunday) "
                                            "values (:n, 'E001', 2, 0, 0, 0)"), {{QStringLiteral("n"), n}});
        // The weekday hours are split over two days: 40 goes in as 32 on Monday and 8 on Tuesday.
        employeeDb().execute(QStringLiteral("insert into TmeSheet (ITimesNo, StaffNo, IKey, NMonday, NTuesday, NSaturday, NSunday) "
                                            "values (:n, 'E001', 1, :a, :b, :c, 0)"),
                             {{QStringLiteral("n"), n}, {QStringLiteral("a"), c.weekday - 8}, {QStringLiteral("b"), 8}, {QStringLiteral("c"), c.weekend}});
        Query q(&employeeDb());
        q.setSql(QStringLiteral("select * from TmeSheet where ITimesNo = :n"));
        q.paramByName(QStringLiteral("n")).setAsInteger(n);
        q.open();
        // Overtime is the part of the weekday hours above 39: 40 gives 1, and 38 gives 0, not -1.
        // Weekend hours are kept apart, so 39 with 6 on Saturday gives no overtime, 6 weekend
        // hours and 45 in total.
        const WeekTotals t = CalculateWeekTotals(q, 39);
        EXPECT_FLOAT_EQ(t.weekdayOvertime, c.wd) << n;
        EXPECT_FLOAT_EQ(t.weekend, c.we) << n;
        EXPECT_FLOAT_EQ(t.total, float(c.weekday + c.weekend)) << n;
    }
}

TEST_P(TimeSheets, HoursAreClippedAtBothEndsAndMonthsAtTheThresholdCount)
{
    // Sheet 1: week of Monday 7/12 (8 hours each weekday); sheet 2: week of 14/12, 40 hours whole.
    for (int n = 1; n <= 2; ++n) {
        sheet(QStringLiteral("E001"), n, monday.addDays(7 * n - 1), 40);
        employeeDb().execute(QStringLiteral("insert into TmeSheet (ITimesNo, StaffNo, IKey, NMonday, NTuesday, NWednesday, "
                                            "NThursday, NFriday) values (:n, 'E001', :n, 8, 8, 8, 8, 8)"),
                             {{QStringLiteral("n"), n}});
    }
    // The later date comes first here. From Wednesday 9/12 on, the first sheet gives three days, 3
    // * 8 = 24, and the second its full 40.
    EXPECT_DOUBLE_EQ(HoursWorkedBetween(employeeDb(), QStringLiteral("E001"), monday.addDays(20), monday.addDays(2)), 24 + 40);
    // Now the late end is cut: up to Tuesday 15/12 the second sheet gives two days, 16 hours,
    // after the full 40 of the first.
    EXPECT_DOUBLE_EQ(HoursWorkedBetween(employeeDb(), QStringLiteral("E001"), monday.addDays(8), monday), 40 + 16);
    // SheetHoursBetween takes the earlier date first, the other way round from HoursWorkedBetween.
    // Both arguments are QDate, so the compiler does not catch a swap. Friday to Sunday holds only
    // Friday's 8 hours.
    EXPECT_DOUBLE_EQ(SheetHoursBetween(employeeDb(), 1, monday.addDays(4), monday.addDays(6)), 8);
    // December holds 80 hours: a threshold of exactly 80 counts, 80.5 does not.
    EXPECT_DOUBLE_EQ(QualifyingMonthsHours(employeeDb(), QStringLiteral("E001"), 12.5, 80, QDate(2026, 12, 31), QDate(2026, 12, 20)), 12.5);
    // Months count whole: the range starts on 20/12, after the worked days of both weeks, yet all
    // 80 December hours are compared. Each counting month adds the 12.5 passed in, and one below
    // the threshold adds nothing.
    EXPECT_DOUBLE_EQ(QualifyingMonthsHours(employeeDb(), QStringLiteral("E001"), 12.5, 80.5, QDate(2026, 12, 31), QDate(2026, 12, 20)), 0);
    // November (no hours) and December: one counting month.
    EXPECT_DOUBLE_EQ(QualifyingMonthsHours(employeeDb(), QStringLiteral("E001"), 12.5, 80, QDate(2026, 12, 31), QDate(2026, 11, 5)), 12.5);
}

TEST_P(TimeSheets, WtaWeeksAndExceptionsOfListedEmployees)
{
    sheet(QStringLiteral("E001"), 1, monday.addDays(-1), 26);
    sheet(QStringLiteral("E001"), 2, monday.addDays(6), 39);
    // Z999 is not in the list passed below, so its 50 hours must not show up in the rows.
    sheet(QStringLiteral("Z999"), 3, monday.addDays(6), 50);
    // The times carry 30/12/1899, day zero of the Windows date count, so the time of day is the
    // part that matters.
    employeeDb().execute(QStringLiteral("insert into TmeSheet (ITimesNo, StaffNo, IKey, WeekendDate, WedStart, WedLunchStart, WedLunchEnd, WedEnd) "
                                        "values (2, 'E001', 1, :b, :s, :ls, :le, :e)"),
                         {{QStringLiteral("b"), QDateTime(monday.addDays(6), QTime(0, 0))},
                          {QStringLiteral("s"), QDateTime(QDate(1899, 12, 30), QTime(8, 0))},
                          {QStringLiteral("ls"), QDateTime(QDate(1899, 12, 30), QTime(12, 0))},
                          {QStringLiteral("le"), QDateTime(QDate(1899, 12, 30), QTime(12, 10))},
                          {QStringLiteral("e"), QDateTime(QDate(1899, 12, 30), QTime(16, 0))}});
    const QList<WtaEmployee> list{{QStringLiteral("E001"), QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Sales"), {}}};
    // The period's last day is the week's end: both ends are included.
    const QList<WtaWeekRow> weeks = WtaWeekRows(employeeDb(), list, monday.addDays(-1), monday.addDays(6));
    ASSERT_EQ(weeks.size(), 2);
    // The row's own week is last, at index 12, and the week before it at 11; weeks without a sheet
    // are 0. The average divides by all 13 weeks, (39 + 26) / 13 = 5, and not by the two that have
    // sheets.
    EXPECT_DOUBLE_EQ(weeks.at(1).hours[12], 39);
    EXPECT_DOUBLE_EQ(weeks.at(1).hours[11], 26);
    EXPECT_DOUBLE_EQ(weeks.at(1).hours[0], 0);
    EXPECT_DOUBLE_EQ(weeks.at(1).average, 5);
    const QList<WtaExceptionRow> ex = WtaExceptionRows(employeeDb(), list, monday, monday.addDays(6));
    ASSERT_EQ(ex.size(), 1);
    // The date follows from the columns the times stand in: the Wed times of this week give monday
    // + 2.
    EXPECT_EQ(ex.at(0).date, monday.addDays(2));
    EXPECT_EQ(ex.at(0).exception, kWta45Text);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wta.xls"));
    SaveTableToWorkbook(WtaWeekTitles(), WtaWeekTable(weeks), path);
    const office::WorkbookData book = office::readWorkbook(path);
    ASSERT_EQ(book.sheets.size(), 1);
    // Cells count from 1 and the titles take row 1, so weeks.at(1) lands in row 3, with the hours
    // of its own week, hours[12], in column 20.
    EXPECT_EQ(book.sheets.at(0).find(1, 6)->value.toString(), QStringLiteral("Week end Date"));
    EXPECT_EQ(book.sheets.at(0).find(3, 1)->value.toString(), QStringLiteral("E001"));
    EXPECT_DOUBLE_EQ(book.sheets.at(0).find(3, 20)->value.toDouble(), 39);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TimeSheets, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
