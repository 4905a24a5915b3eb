#include "UnityId.h"
#include "uDayRecalc.h"

#include "AttendanceSite.h"
#include "IniFile.h"
#include "logfile.h"
#include "uSettings.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

TaEvent clocked(int key, const QDate &date, int fromH, int fromM, int toH, int toM, bool paid = true)
{
    TaEvent e;
    e.key = key;
    e.eventDate = date;
    e.start = fromH * 60 + fromM;
    e.end = toH * 60 + toM;
    e.minutes = e.end - e.start;
    e.paid = paid;
    e.payCode = QStringLiteral("BAS");
    return e;
}

const QDate kX(2026, 12, 8);

TEST(DayRecalc, EventsAreDatedByTheNightShiftRule)
{
    QList<TaEvent> events{clocked(1, kX, 0, 0, 2, 0), clocked(2, kX, 3, 0, 6, 0), clocked(3, kX, 8, 0, 12, 0)};
    FixShiftEventDates(events, kX);
    AttachOvernightEvents(events, kX);
    EXPECT_EQ(events.at(0).realDate, kX.addDays(-1));
    EXPECT_EQ(events.at(1).realDate, kX.addDays(-1));
    EXPECT_EQ(events.at(2).realDate, kX);

    QList<TaEvent> late{clocked(1, kX, 0, 1, 2, 0), clocked(2, kX, 3, 0, 6, 0)};
    FixShiftEventDates(late, kX);
    AttachOvernightEvents(late, kX);
    EXPECT_EQ(late.at(0).realDate, kX);
    EXPECT_EQ(late.at(1).realDate, kX);

    QList<TaEvent> old{clocked(1, kX.addDays(-7), 8, 0, 9, 0), clocked(2, kX.addDays(-5), 8, 0, 9, 0)};
    FixShiftEventDates(old, kX);
    EXPECT_FALSE(old.at(0).realDate.isValid()) << "seven days back stays undated";
    EXPECT_EQ(old.at(1).realDate, kX.addDays(-5));
}

TEST(DayRecalc, TheClockSpanFollowsTheGapRule)
{
    const struct
    {
        QList<TaEvent> events;
        int start, end;
    } cases[] = {{{clocked(1, kX, 0, 0, 6, 0), clocked(2, kX, 22, 0, 24, 0)}, 22 * 60, 6 * 60},
                 {{clocked(1, kX, 8, 0, 12, 0), clocked(2, kX, 13, 0, 17, 0)}, 13 * 60, 17 * 60},
                 {{}, 0, 0}};
    for (const auto &c : cases) {
        const ClockSpan span = DayClockSpan(c.events, 240);
        EXPECT_EQ(span.start, c.start);
        EXPECT_EQ(span.end, c.end);
    }
}

TEST(DayRecalc, ADayRowGetsItsTotalsAndANightShiftItsSpan)
{
    DayInput in;
    in.day = kX;
    QList<TaEvent> day{clocked(1, kX, 8, 0, 12, 0), clocked(2, kX, 13, 0, 17, 0)};
    for (TaEvent &e : day)
        e.realDate = kX;
    int next = 0;
    const NewEventKey key = [&next] { return ++next; };
    DayResult r = RecalcDay(in, day, key);
    EXPECT_EQ(r.row.start, 480);
    EXPECT_EQ(r.row.end, 1020);
    EXPECT_EQ(r.row.actual, 480);
    EXPECT_EQ(r.row.holiday, 0);
    EXPECT_DOUBLE_EQ(r.row.hours, 480) << "no scheme row: the day keeps its paid minutes";

    // Monday 22:00-24:00 and Tuesday's 00:00-06:00 both count for Monday.
    QList<TaEvent> night{clocked(1, kX, 22, 0, 24, 0), clocked(2, kX.addDays(1), 0, 0, 6, 0)};
    for (TaEvent &e : night)
        e.realDate = kX;
    r = RecalcDay(in, night, key);
    EXPECT_EQ(r.row.start, 22 * 60);
    EXPECT_EQ(r.row.end, 6 * 60);
    EXPECT_EQ(r.row.actual, 480);

    r = RecalcDay(in, {}, key);
    EXPECT_EQ(r.row.start, 0);
    EXPECT_EQ(r.row.end, 0);
    EXPECT_DOUBLE_EQ(r.row.hours, 0);
}

class DayRecalcStore : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department, JobTitle) "
                                            "values ('W001', 'Ann', 'Lee', 'Sales', 'Basic')"));
        hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC, LDEFAULT) values ('BAS', 'basic', 'False')"));
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT) values ('Day Hours', 'TRUE', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
        employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Day Hours' where StaffNo = 'W001'"));
        employeeDb().execute(QStringLiteral("insert into tempWork (StaffNo, IKey, DDate, ATemplate, LUseScheme) "
                                            "values ('W001', 400, :w, '37.5 hour week', 'TRUE')"),
                             {{QStringLiteral("w"), QDateTime(monday, QTime(0, 0))}});
        for (int d = 0; d < 7; ++d)
            employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ATemplate, ADayOfWeek, DDayOfWeek, DWeekDate) "
                                                "values ('W001', :k, '37.5 hour week', :n, :d, :w)"),
                                 {{QStringLiteral("k"), 500 + d},
                                  {QStringLiteral("n"), LongDayName(monday.addDays(d)).toUpper()},
                                  {QStringLiteral("d"), QDateTime(monday.addDays(d), QTime(0, 0))},
                                  {QStringLiteral("w"), QDateTime(monday, QTime(0, 0))}});
    }
    void punch(int key, const QDate &date, int fromH, int toH, int toM = 0)
    {
        employeeDb().execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, DEvent, TEventTimeStart, TEventTimeEnd, IEventMins, "
                                            "IDayNo, LPaid, APayCode, DWeekDate) values ('W001', :k, :d, :s, :e, :m, 0, 'TRUE', 'BAS', :w)"),
                             {{QStringLiteral("k"), 9000 + key}, // clear of the system numbers that split parts take
                              {QStringLiteral("d"), QDateTime(date, QTime(0, 0))},
                              {QStringLiteral("s"), TimeValueOfMinutes(fromH * 60)},
                              {QStringLiteral("e"), TimeValueOfMinutes(toH * 60 + toM)},
                              {QStringLiteral("m"), toH * 60 + toM - fromH * 60},
                              {QStringLiteral("w"), QDateTime(monday, QTime(0, 0))}});
    }
    QStringList events()
    {
        QStringList list;
        const ResultSet rows = employeeDb().select(QStringLiteral("select AStart, AEnd, APayCode, IEventMins, IDayNo from TempHrs "
                                                                  "where StaffNo = 'W001' order by DEvent, TEventTimeStart"));
        for (int r = 0; r < rows.rows.size(); ++r)
            list << QStringLiteral("%1-%2 %3 %4%5")
                        .arg(rows.value(r, QStringLiteral("AStart")).toString(), rows.value(r, QStringLiteral("AEnd")).toString(),
                             rows.value(r, QStringLiteral("APayCode")).toString())
                        .arg(rows.value(r, QStringLiteral("IEventMins")).toInt())
                        .arg(rows.value(r, QStringLiteral("IDayNo")).toInt() ? QStringLiteral(" adj") : QString());
        return list;
    }
    ResultSet mondayRow()
    {
        return employeeDb().select(QStringLiteral("select * from ttplWeek where IKey = 500"));
    }
};

TEST_P(DayRecalcStore, ADayIsSplitIntoBandsAndItsEventsRecoded)
{
    punch(1, monday, 7, 12);
    punch(2, monday, 12, 18); // template 09:00-17:00; the basic parts join
    const QStringList expected{QStringLiteral("07:00-09:00 MOR 120"), QStringLiteral("09:00-17:00 BAS 480"),
                               QStringLiteral("17:00-18:00 OT1 60")};
    for (int run = 0; run < 2; ++run) { // a second run changes nothing
        SCOPED_TRACE(run);
        RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
        EXPECT_EQ(events(), expected);
        const ResultSet row = mondayRow();
        EXPECT_EQ(row.value(0, QStringLiteral("IActualHours")).toInt(), 660);
        EXPECT_EQ(row.value(0, QStringLiteral("IHours")).toInt(), 480);
        EXPECT_DOUBLE_EQ(row.value(0, QStringLiteral("NMorningOT")).toDouble(), 120);
        EXPECT_DOUBLE_EQ(row.value(0, QStringLiteral("NOT1")).toDouble(), 60);
        EXPECT_EQ(row.value(0, QStringLiteral("AStart")).toString(), QStringLiteral("07:00"));
        EXPECT_EQ(row.value(0, QStringLiteral("AEnd")).toString(), QStringLiteral("18:00"));
        const ResultSet week = employeeDb().select(QStringLiteral("select * from tempWork where IKey = 400"));
        EXPECT_EQ(week.value(0, QStringLiteral("IActualHours")).toInt(), 660);
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NWeekHours")).toDouble(), 480);
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NOT1")).toDouble(), 60);
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NMorningOT")).toDouble(), 120);
    }
}

TEST_P(DayRecalcStore, ANightShiftsTailCountsForTheDayBefore)
{
    punch(1, monday, 22, 24);
    punch(2, monday.addDays(1), 0, 6);
    RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
    EXPECT_EQ(events(), (QStringList{QStringLiteral("22:00-00:00 OT1 120"), QStringLiteral("00:00-04:00 OT2 240"),
                                     QStringLiteral("04:00-06:00 OT3 120")}));
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select sum(IEventMins + IDayNo) from TempHrs where DRealEvent = :d"),
                                  {{QStringLiteral("d"), QDateTime(monday, QTime(0, 0))}}).toInt(), 480);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempHrs where DRealEvent is null or DRealEvent <> :d"),
                                  {{QStringLiteral("d"), QDateTime(monday, QTime(0, 0))}}).toInt(), 0);
    const ResultSet row = mondayRow();
    EXPECT_EQ(row.value(0, QStringLiteral("AStart")).toString(), QStringLiteral("22:00"));
    EXPECT_EQ(row.value(0, QStringLiteral("AEnd")).toString(), QStringLiteral("06:00"));
    EXPECT_EQ(row.value(0, QStringLiteral("IActualHours")).toInt(), 480);
}

TEST_P(DayRecalcStore, AFailureAtTheLastWriteLeavesNoHalfSplit)
{
    punch(1, monday, 7, 12);
    punch(2, monday, 12, 18);
    const QStringList before = events();
    // The day row is written last: a table that refuses overtime on it fails that write.
    employeeDb().execute(QStringLiteral("drop table ttplWeek"));
    employeeDb().execute(QStringLiteral("create table ttplWeek (StaffNo varchar(20), IKey integer, ADesc varchar(100), TStart timestamp, "
                                        "TEnd timestamp, THours timestamp, IHours integer, ATemplate varchar(100), ADayOfWeek varchar(20), "
                                        "DDayOfWeek timestamp, DWeekDate timestamp, AStart varchar(10), AEnd varchar(10), "
                                        "NMorningOT numeric(15,2) check (NMorningOT = 0), NOT1 numeric(15,2), NOT2 numeric(15,2), "
                                        "NOT3 numeric(15,2), TActualStart timestamp, TActualEnd timestamp, IHoliday integer, "
                                        "IActualHours integer, IMins integer, primary key (StaffNo, IKey))"));
    employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ATemplate, ADayOfWeek, DDayOfWeek, DWeekDate, NMorningOT) "
                                        "values ('W001', 500, '37.5 hour week', 'MONDAY', :d, :d, 0)"),
                         {{QStringLiteral("d"), QDateTime(monday, QTime(0, 0))}});
    EXPECT_THROW(RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday), std::exception);
    EXPECT_EQ(events(), before);
    // Run as the day screen runs it: recorded and returned, not raised.
    const DayRecalcOutcome outcome = RunDayRecalculation(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures.first().step, EngineStep::DayStages);
    EXPECT_EQ(events(), before);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select sum(IEventMins + IDayNo) from TempHrs")).toInt(), 660);
}

TEST_P(DayRecalcStore, CompanyRulesAndChecksReplaceTheDaysExceptionRows)
{
    prod().execute(QStringLiteral("insert into toverExp (ASCHEME, IKEY, IRULE, ADAY, BLENGTH, ADESC) "
                                  "values ('DAY HOURS', 1, 0, 'all', 10, 'Late')"));
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("CheckWTCalcs"), QStringLiteral("1"));
    punch(1, monday, 9, 16);
    employeeDb().execute(QStringLiteral("update TempHrs set TEventTimeStart = :s, IEventMins = 390 where IKey = 9001"),
                         {{QStringLiteral("s"), TimeValueOfMinutes(9 * 60 + 30)}});
    for (int run = 0; run < 2; ++run) {
        RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
        const ResultSet rows = employeeDb().select(QStringLiteral("select AType, ADescription, AStart, AEnd from TempExc order by AType, ADescription"));
        ASSERT_EQ(rows.rows.size(), 3) << run;
        EXPECT_EQ(rows.value(0, QStringLiteral("AType")).toString(), QStringLiteral("Company Work Time"));
        EXPECT_EQ(rows.value(0, QStringLiteral("ADescription")).toString(), QStringLiteral("Late"));
        EXPECT_EQ(rows.value(0, QStringLiteral("AStart")).toString(), QStringLiteral("09:00"));
        EXPECT_EQ(rows.value(0, QStringLiteral("AEnd")).toString(), QStringLiteral("09:30"));
        EXPECT_EQ(rows.value(1, QStringLiteral("ADescription")).toString(), QStringLiteral("4.5 hours without 15 min break"));
        EXPECT_EQ(rows.value(2, QStringLiteral("ADescription")).toString(), QStringLiteral("6 hours without 30 min break"));
    }
}

TEST_P(DayRecalcStore, AWeekSchemeCodesTheWeeksLatestMinutesAsOvertime)
{
    prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, APAYPREOT) "
                                  "values ('Week', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
    employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Week' where StaffNo = 'W001'"));
    for (int d = 0; d < 5; ++d)
        punch(d + 1, monday.addDays(d), 8, 17, 30); // 5 x 570 = 2850 against 2400 expected
    employeeDb().execute(QStringLiteral("update TempHrs set DRealEvent = DEvent")); // the other days were dated before
    for (int run = 0; run < 2; ++run) {
        RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
        const ResultSet friday = employeeDb().select(QStringLiteral("select * from ttplWeek where IKey = 504"));
        EXPECT_DOUBLE_EQ(friday.value(0, QStringLiteral("NOT1")).toDouble(), 120) << run;
        EXPECT_DOUBLE_EQ(friday.value(0, QStringLiteral("NOT2")).toDouble(), 240);
        EXPECT_DOUBLE_EQ(friday.value(0, QStringLiteral("NOT3")).toDouble(), 90);
        EXPECT_EQ(friday.value(0, QStringLiteral("IHours")).toInt(), 120);
        EXPECT_EQ(mondayRow().value(0, QStringLiteral("IHours")).toInt(), 570);
        EXPECT_EQ(events().mid(4), (QStringList{QStringLiteral("08:00-10:00 BAS 120"), QStringLiteral("10:00-12:00 OT1 120"),
                                                QStringLiteral("12:00-16:00 OT2 240"), QStringLiteral("16:00-17:30 OT3 90")}));
        const ResultSet week = employeeDb().select(QStringLiteral("select * from tempWork where IKey = 400"));
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NOT2")).toDouble(), 240);
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NWeekHours")).toDouble(), 2850 - 450);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DayRecalcStore, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
