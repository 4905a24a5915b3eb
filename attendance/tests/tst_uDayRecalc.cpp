/*
 * Checks the recalculation of an employee's day at three depths. The first tests feed event lists
 * to the pure functions: events get the date of the shift they belong to, overtime splits and
 * re-codes them, the day row is totalled and the exceptions are found. DayRecalcStore runs the
 * same work through the database on a small hand-made site, down to the week row, the audit log
 * and the screen's datasets. DayRecalcOnANewSite repeats it on a site as the program's first start
 * makes it, with templates built by the wizard. Times are minutes from midnight, and the columns
 * named hours hold minutes too.
 */
#include "UnityId.h"
#include "uDayRecalc.h"

#include "AttendanceSite.h"
#include "FirstStartSite.h"
#include "IniFile.h"
#include "logfile.h"
#include "uSettings.h"
#include "uTaCommands.h"
#include "d_EmpDts.h"
#include "uBreaks.h"
#include "uTemplateWizard.h"
#include "uWeekRebuild.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

// The real date is left unset: the dating functions are there to fill it, and tests that call
// RecalcDay directly must set it themselves, since that date decides which day an event counts
// for.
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
    // The first event starts at 00:00 and so belongs to the night before. The second follows after
    // 60 minutes, within the 90-minute limit, and goes with it. The third comes 120 minutes after
    // the second and keeps its own date.
    QList<TaEvent> events{clocked(1, kX, 0, 0, 2, 0), clocked(2, kX, 3, 0, 6, 0), clocked(3, kX, 8, 0, 12, 0)};
    // The dates are filled first and the overnight events moved afterwards, the order in which
    // both functions are used throughout this test.
    FixShiftEventDates(events, kX);
    AttachOvernightEvents(events, kX);
    EXPECT_EQ(events.at(0).realDate, kX.addDays(-1));
    EXPECT_EQ(events.at(1).realDate, kX.addDays(-1));
    EXPECT_EQ(events.at(2).realDate, kX);

    // One minute past midnight is enough to end the rule: the first event no longer touches the
    // day before, so the event that follows it within 90 minutes has nothing to be attached to
    // either.
    QList<TaEvent> late{clocked(1, kX, 0, 1, 2, 0), clocked(2, kX, 3, 0, 6, 0)};
    FixShiftEventDates(late, kX);
    AttachOvernightEvents(late, kX);
    EXPECT_EQ(late.at(0).realDate, kX);
    EXPECT_EQ(late.at(1).realDate, kX);

    // The dating reaches back less than a week. An event five days old gets its own date, one
    // seven days old keeps an invalid date and so counts for no day.
    QList<TaEvent> old{clocked(1, kX.addDays(-7), 8, 0, 9, 0), clocked(2, kX.addDays(-5), 8, 0, 9, 0)};
    FixShiftEventDates(old, kX);
    EXPECT_FALSE(old.at(0).realDate.isValid()) << "seven days back stays undated";
    EXPECT_EQ(old.at(1).realDate, kX.addDays(-5));
}

TEST(DayRecalc, TheClockSpanFollowsTheGapRule)
{
    // The second argument of DayClockSpan is a gap of 240 minutes. Between 06:00 and 22:00 lie 960
    // minutes, so the span starts with the evening event and ends with the morning one, 22:00 to
    // 06:00, although the events are listed in clock order. No events give 0 and 0.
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
    // Nothing but the day is set, so there is no scheme, no template time and no rule: what comes
    // out is the plain total of the events.
    DayInput in;
    in.day = kX;
    QList<TaEvent> day{clocked(1, kX, 8, 0, 12, 0), clocked(2, kX, 13, 0, 17, 0)};
    // Without a real date these events would not belong to the day being calculated.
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

    // The stages reached, in order: a day without events has no overtime stage.
    QList<DayStage> stages;
    // The callback holds a reference to the list above and appends to it, so the list has to
    // outlive the calls and be cleared between two runs.
    in.progress = [&stages](DayStage s) { stages << s; };
    RecalcDay(in, day, key);
    EXPECT_EQ(stages, QList<DayStage>({DayStage::Overtime, DayStage::Events, DayStage::Exceptions}));
    stages.clear();
    RecalcDay(in, {}, key);
    EXPECT_EQ(stages, QList<DayStage>({DayStage::Events, DayStage::Exceptions}));
}

TEST(DayRecalc, TheDayAfterIsCheckedAfterTheDay)
{
    // The day itself is 15:00-23:00. What is looked at here is the following part of the result,
    // which holds the checks of the next day made in the same run.
    DayInput in;
    in.day = kX;
    in.checkWorkingTime = true;
    QList<TaEvent> day{clocked(1, kX, 15, 0, 23, 0)};
    day.first().realDate = kX;
    const NewEventKey key = [] { return 100; };
    // The day ended at 23:00: the day after, starting 09:00 with no 11-hour rest, gets the
    // 24-hour row; an arrears break of its own keeps it clear of the 4.5-hour row.
    DayChecks next;
    next.day = kX.addDays(1);
    // From 23:00 to 09:00 is 10 hours of rest, one short of 11. The 15 minutes between 13:00 and
    // 13:15 break up the work, so no 4.5-hour row joins the finding, whose times are both 0.
    next.events = {clocked(2, kX.addDays(1), 9, 0, 13, 0), clocked(3, kX.addDays(1), 13, 15, 14, 0)};
    next.previousDayEnd = 23 * 60;
    in.following = next;
    DayResult r = RecalcDay(in, day, key);
    ASSERT_TRUE(r.following.has_value());
    EXPECT_EQ(r.following->findings,
              (QList<WorkTimeFinding>{{QStringLiteral("24 hours without 11 hour concurrent break"), 0, 0}}));
    // Now 09:00-14:00 is 300 minutes without a break, over the 270 of the 4.5-hour check, and the
    // finding names that stretch. A previous day's end of 0 means there is no earlier work to
    // measure the rest from, so the 24-hour row is gone.
    next.events = {clocked(2, kX.addDays(1), 9, 0, 14, 0), clocked(3, kX.addDays(1), 14, 30, 15, 0)};
    next.arrears = {WorkTimeEvent{14 * 60, 14 * 60 + 30, true, false}};
    next.previousDayEnd = 0;
    in.following = next;
    r = RecalcDay(in, day, key);
    EXPECT_EQ(r.following->findings,
              (QList<WorkTimeFinding>{{QStringLiteral("4.5 hours without 15 min break"), 9 * 60, 14 * 60}}));

    // The day after's company rules re-code its events; a day without events runs nothing after.
    CompanyRule override;
    // The rule has a start of 12:00 and no end. It cuts 540-840 at 720 and re-codes the part from
    // there on, and it re-codes 870-900 whole, which gives the three parts expected below.
    override.kind = CompanyRule::EventOverride;
    override.time1 = 12 * 60;
    override.payCode = QStringLiteral("LATE");
    next.companyRules = {override};
    in.following = next;
    in.checkWorkingTime = false;
    r = RecalcDay(in, day, key);
    QStringList parts;
    for (const TaEvent &e : r.following->events)
        parts << QStringLiteral("%1-%2 %3").arg(e.start).arg(e.end).arg(e.payCode);
    EXPECT_EQ(parts, (QStringList{QStringLiteral("540-720 BAS"), QStringLiteral("720-840 LATE"), QStringLiteral("870-900 LATE")}));
    EXPECT_FALSE(RecalcDay(in, {}, key).following.has_value());
    in.overtimeByScreen = true; // the day details screen runs the rules itself
    // Two events are left, as they were put in: the override that made three of them a moment ago
    // has not run.
    EXPECT_EQ(RecalcDay(in, day, key).following->events.size(), 2);
}

// A step that fails is recorded under its number, leaves the events as they were before it
// (no half split, no minutes lost) and the run goes on.
TEST(DayRecalc, AFailingStepIsRecordedAndTheRunGoesOn)
{
    // The scheme's bands are given in hours and the events in minutes: the first 120 overtime
    // minutes are band 1, the next 240 band 2 and the rest band 3. Minutes before the template's
    // start go to the morning code.
    OvertimeScheme scheme;
    scheme.name = QStringLiteral("Day");
    scheme.day = true;
    scheme.band1Hours = 2;
    scheme.band2Hours = 4;
    scheme.payBand1 = QStringLiteral("OT1");
    scheme.payBand2 = QStringLiteral("OT2");
    scheme.payBand3 = QStringLiteral("OT3");
    scheme.payMorning = QStringLiteral("MOR");
    // Takes the list by value, so it dates and returns its own copy.
    const auto dayOf = [](QList<TaEvent> events) {
        for (TaEvent &e : events)
            e.realDate = kX;
        return events;
    };
    // 07:00-12:00 and 12:30-18:00 are 300 + 330 = 630 paid minutes, the figure that the row's
    // actual minutes must keep in each case, whatever step fails.
    const QList<TaEvent> day = dayOf({clocked(1, kX, 7, 0, 12, 0), clocked(2, kX, 12, 30, 18, 0)});
    // Splitting an event needs a key for the new part, so a key source that throws makes each
    // split fail. The return type is written out because a body that only throws would otherwise
    // be taken as returning nothing.
    const NewEventKey noKey = [] () -> int { throw DbError(QStringLiteral("no system number")); };
    CompanyRule override;
    override.kind = CompanyRule::EventOverride;
    override.time1 = 8 * 60;
    override.time2 = 10 * 60;
    override.payCode = QStringLiteral("EARLY");
    const struct
    {
        const char *name;
        std::function<void(DayInput &)> set;
        // The failed steps in the order they were recorded. The split case lists the same step
        // twice, since a failure in one assignment does not stop the next.
        QList<int> steps;
        QStringList events;
        // With the template 09:00-17:00, 120 minutes lie before it and 60 after it, so the split
        // case leaves 630 - 180 = 450 basic minutes. In the other two cases nothing is moved into
        // a band and all 630 stay basic.
        int hours;
    } cases[] = {
        // Both bands end inside an event: neither split can be had, each assignment ends alone.
        {"split", [](DayInput &) {}, {EngineStep::AssignEventPayCode, EngineStep::AssignEventPayCode},
         {QStringLiteral("420-720 BAS 300"), QStringLiteral("750-1080 BAS 330")}, 450},
        // The template has no times for the day: the split ends, the events keep their codes.
        {"template", [](DayInput &in) { in.templateKnown = false; }, {EngineStep::EventSplit},
         {QStringLiteral("420-720 BAS 300"), QStringLiteral("750-1080 BAS 330")}, 630},
        // An override's part cannot be copied: its event stays whole and the walk goes on.
        {"override",
         [&override](DayInput &in) {
             // The scheme is taken away so that its own splits cannot fail as well: the one step
             // recorded must come from the override, which would cut the first event at 08:00.
             in.scheme.reset();
             in.companyRules = {override};
         },
         {EngineStep::CopyEventPart},
         {QStringLiteral("420-720 BAS 300"), QStringLiteral("750-1080 BAS 330")}, 630},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DayInput in;
        in.day = kX;
        in.scheme = scheme;
        in.templateStart = 9 * 60;
        in.templateEnd = 17 * 60;
        in.expected = 480;
        in.basicPayCode = QStringLiteral("BAS");
        c.set(in);
        // Failures collect outside the result, so those of earlier calculations are taken off
        // before the run. Otherwise they would be read as steps of this case.
        TakeEngineFailures();
        const DayResult r = RecalcDay(in, day, noKey);
        QList<int> steps;
        for (const EngineFailure &f : TakeEngineFailures())
            steps << f.step;
        EXPECT_EQ(steps, c.steps);
        QStringList events;
        int minutes = 0;
        for (const TaEvent &e : r.events) {
            events << QStringLiteral("%1-%2 %3 %4").arg(e.start).arg(e.end).arg(e.payCode).arg(e.minutes);
            // Paid minutes are not the same as the event's minutes. In the split case the printed
            // minutes still add up to 630, while the paid ones must come to the 450 of the day
            // row.
            minutes += e.paidMinutes();
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(r.row.actual, 630);
        EXPECT_EQ(int(r.row.hours), c.hours) << "the run went on to the day's bands";
        EXPECT_EQ(minutes, c.hours) << "the events pay what the day row says";
    }
}

TEST(DayRecalc, BypassCalcDayKeepsTheDaysBandsFromThePayCodeStep)
{
    // An 08:00-16:00 day coded OT1 whose overtime the screen does, so that only the closing
    // pay-code step can move its minutes into band 1; a scheme switched off never lets the
    // pay codes decide, so its day keeps its 480 paid minutes as basic either way.
    const struct
    {
        const char *name, *flag;
        bool bypass;
        // The two figures of each case add up to the 480 minutes of 08:00-16:00: the day is either
        // basic or band 1 as a whole, and no minute may be lost or counted twice.
        double hours, band1;
    } cases[] = {{"on", "TRUE", false, 0, 480},    {"on, bypassed", "TRUE", true, 480, 0},
                 {"off", "false", false, 480, 0},  {"off, bypassed", "false", true, 480, 0},
                 {"OFF", "FALSE", false, 480, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OvertimeScheme scheme;
        scheme.name = QStringLiteral("Shop");
        scheme.day = true;
        scheme.overrideFlag = QString::fromLatin1(c.flag);
        scheme.payBand1 = QStringLiteral("OT1");
        DayInput in;
        in.day = kX;
        in.scheme = scheme;
        in.overtimeByScreen = true;
        in.bypassCalcDay = c.bypass;
        QList<TaEvent> day{clocked(1, kX, 8, 0, 16, 0)};
        day.first().realDate = kX;
        // The helper codes events BAS; the day needs the scheme's band 1 code here, or the
        // pay-code step would find nothing to move.
        day.first().payCode = QStringLiteral("OT1");
        const DayRow row = RecalcDay(in, day, [] { return 100; }).row;
        EXPECT_DOUBLE_EQ(row.hours, c.hours);
        EXPECT_DOUBLE_EQ(row.band1, c.band1);
    }
}

// Fixture with one employee, W001, on the 37.5 hour week and a day scheme with bands of two and
// four hours. The row keys are fixed, 400 for the week and 500 to 506 for Monday to Sunday, and
// the tests read rows by them. Events are added by each test through punch().
class DayRecalcStore : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        // The base class makes the site and its databases, which the inserts below write to, so it
        // has to run first.
        AttendanceSiteTest::SetUp();
        employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department, JobTitle) "
                                            "values ('W001', 'Ann', 'Lee', 'Sales', 'Basic')"));
        hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC, LDEFAULT) values ('BAS', 'basic', 'False')"));
        // LDAY marks a scheme that counts overtime by the day; the tests of week schemes insert a
        // second one with FALSE and point the employee at it. Overtime beyond the 2 + 4 hours goes
        // to the third code.
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT) values ('Day Hours', 'TRUE', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
        employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Day Hours' where StaffNo = 'W001'"));
        employeeDb().execute(QStringLiteral("insert into tempWork (StaffNo, IKey, DDate, ATemplate, LUseScheme) "
                                            "values ('W001', 400, :w, '37.5 hour week', 'TRUE')"),
                             {{QStringLiteral("w"), QDateTime(monday, QTime(0, 0))}});
        // The key follows the day's place in the week, so 500 is Monday and 504 Friday. The tests
        // use these numbers directly, so a change here has to be carried through to them.
        for (int d = 0; d < 7; ++d)
            employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ATemplate, ADayOfWeek, DDayOfWeek, DWeekDate) "
                                                "values ('W001', :k, '37.5 hour week', :n, :d, :w)"),
                                 {{QStringLiteral("k"), 500 + d},
                                  {QStringLiteral("n"), LongDayName(monday.addDays(d)).toUpper()},
                                  {QStringLiteral("d"), QDateTime(monday.addDays(d), QTime(0, 0))},
                                  {QStringLiteral("w"), QDateTime(monday, QTime(0, 0))}});
    }
    // Writes a paid BAS event as the clock would leave it: no real-event date and no adjustment.
    // The start takes whole hours, so a test that needs 09:30 updates the row afterwards, minutes
    // included. The week date is that of the fixture's Monday whatever date is passed. An end hour
    // of 24 gives 1440.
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
    // Lists the stored events in time order. An event that still carries an adjustment in IDayNo
    // is marked adj, so an expected list without that mark also states that no adjustment is left
    // behind.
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
    // Reads the row again on each call, so a value taken after a recalculation is the stored one.
    ResultSet mondayRow()
    {
        return employeeDb().select(QStringLiteral("select * from ttplWeek where IKey = 500"));
    }
};

TEST_P(DayRecalcStore, ADayIsSplitIntoBandsAndItsEventsRecoded)
{
    // The two events touch at 12:00 and hold 300 + 360 = 660 minutes. The template cuts them at
    // 09:00 and 17:00, and the two basic parts on either side of noon become one event again: 120
    // morning, 480 basic and 60 in band 1.
    punch(1, monday, 7, 12);
    punch(2, monday, 12, 18); // template 09:00-17:00; the basic parts join
    const QStringList expected{QStringLiteral("07:00-09:00 MOR 120"), QStringLiteral("09:00-17:00 BAS 480"),
                               QStringLiteral("17:00-18:00 OT1 60")};
    // The second run starts from events that are already split and coded. It must arrive at the
    // same three events and totals, or days would drift each time they are recalculated.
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
        // Monday is the one day with events, so the week row must show Monday's own figures. This
        // proves that the totals are carried up from the day to the week.
        const ResultSet week = employeeDb().select(QStringLiteral("select * from tempWork where IKey = 400"));
        EXPECT_EQ(week.value(0, QStringLiteral("IActualHours")).toInt(), 660);
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NWeekHours")).toDouble(), 480);
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NOT1")).toDouble(), 60);
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NMorningOT")).toDouble(), 120);
    }
}

TEST_P(DayRecalcStore, ANightShiftsTailCountsForTheDayBefore)
{
    // The whole shift lies outside the template's 09:00-17:00 and is overtime. Its 480 minutes
    // fill the bands in time order: 120 to midnight in band 1, 240 to 04:00 in band 2 and the last
    // 120 in band 3.
    punch(1, monday, 22, 24);
    punch(2, monday.addDays(1), 0, 6);
    RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
    EXPECT_EQ(events(), (QStringList{QStringLiteral("22:00-00:00 OT1 120"), QStringLiteral("00:00-04:00 OT2 240"),
                                     QStringLiteral("04:00-06:00 OT3 120")}));
    // The parts and their adjustments must still add up to the 480 minutes clocked, all dated on
    // Monday. The next check makes sure that no part was left undated or given to Tuesday.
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
    // This is the 660-minute day from above with its 120 morning minutes. The recalculation
    // therefore has to split events before it reaches the day row, which is the write that is made
    // to fail.
    punch(1, monday, 7, 12);
    punch(2, monday, 12, 18);
    const QStringList before = events();
    // The day row is written last: a table that refuses overtime on it fails that write.
    employeeDb().execute(QStringLiteral("drop table ttplWeek"));
    // The check constraint on NMorningOT accepts 0 and nothing else. The row inserted below passes
    // it, and the update with 120 morning minutes does not.
    employeeDb().execute(QStringLiteral("create table ttplWeek (StaffNo varchar(20), IKey integer, ADesc varchar(100), TStart timestamp, "
                                        "TEnd timestamp, THours timestamp, IHours integer, ATemplate varchar(100), ADayOfWeek varchar(20), "
                                        "DDayOfWeek timestamp, DWeekDate timestamp, AStart varchar(10), AEnd varchar(10), "
                                        "NMorningOT numeric(15,2) check (NMorningOT = 0), NOT1 numeric(15,2), NOT2 numeric(15,2), "
                                        "NOT3 numeric(15,2), TActualStart timestamp, TActualEnd timestamp, IHoliday integer, "
                                        "IActualHours integer, IMins integer, primary key (StaffNo, IKey))"));
    employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ATemplate, ADayOfWeek, DDayOfWeek, DWeekDate, NMorningOT) "
                                        "values ('W001', 500, '37.5 hour week', 'MONDAY', :d, :d, 0)"),
                         {{QStringLiteral("d"), QDateTime(monday, QTime(0, 0))}});
    // Called directly, the recalculation lets the error out. The events must then read as before,
    // which shows that the splits already made were undone together with the failed write.
    EXPECT_THROW(RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday), std::exception);
    EXPECT_EQ(events(), before);
    // Run as the day screen runs it: recorded and returned, not raised.
    const DayRecalcOutcome outcome = RunDayRecalculation(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures.first().step, EngineStep::DayStages);
    EXPECT_EQ(events(), before);
    // The clocked total is compared as well, adjustments included: 300 + 360 minutes, with nothing
    // lost or doubled after two failed runs.
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select sum(IEventMins + IDayNo) from TempHrs")).toInt(), 660);
}

TEST_P(DayRecalcStore, CompanyRulesAndChecksReplaceTheDaysExceptionRows)
{
    // The scheme name and the day are written in another case than the scheme row and the day
    // names, so the rule is found only if both are compared without regard to case.
    prod().execute(QStringLiteral("insert into toverExp (ASCHEME, IKEY, IRULE, ADAY, BLENGTH, ADESC) "
                                  "values ('DAY HOURS', 1, 0, 'all', 10, 'Late')"));
    // The working-time checks depend on this setting; without it the two break rows expected below
    // would be missing.
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("CheckWTCalcs"), QStringLiteral("1"));
    punch(1, monday, 9, 16);
    // From 09:30 to 16:00 is 390 minutes without a break, which passes both the 4.5-hour and the
    // 6-hour limit. The start is 30 minutes after the template's 09:00, more than the 10 that the
    // Late rule allows.
    employeeDb().execute(QStringLiteral("update TempHrs set TEventTimeStart = :s, IEventMins = 390 where IKey = 9001"),
                         {{QStringLiteral("s"), TimeValueOfMinutes(9 * 60 + 30)}});
    for (int run = 0; run < 2; ++run) {
        RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
        const ResultSet rows = employeeDb().select(QStringLiteral("select AType, ADescription, AStart, AEnd from TempExc order by AType, ADescription"));
        // Still three rows after the second run: the day's old exceptions are replaced and not
        // added to. ASSERT is used because the lines below read rows 0 to 2.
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
    // LDAY is FALSE, so overtime is counted over the week: the minutes above the week's expected
    // total are overtime, and they are taken from the end of the week backwards.
    prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, APAYPREOT) "
                                  "values ('Week', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
    employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Week' where StaffNo = 'W001'"));
    for (int d = 0; d < 5; ++d)
        punch(d + 1, monday.addDays(d), 8, 17, 30); // 5 x 570 = 2850 against 2400 expected
    employeeDb().execute(QStringLiteral("update TempHrs set DRealEvent = DEvent")); // the other days were dated before
    for (int run = 0; run < 2; ++run) {
        RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
        const ResultSet friday = employeeDb().select(QStringLiteral("select * from ttplWeek where IKey = 504"));
        // 2850 - 2400 leaves 450 minutes of overtime, filling the bands with 120, 240 and 90.
        // Friday's 570 minutes are enough for all of it, so Friday keeps 120 basic minutes and
        // Monday is untouched at 570.
        EXPECT_DOUBLE_EQ(friday.value(0, QStringLiteral("NOT1")).toDouble(), 120) << run;
        EXPECT_DOUBLE_EQ(friday.value(0, QStringLiteral("NOT2")).toDouble(), 240);
        EXPECT_DOUBLE_EQ(friday.value(0, QStringLiteral("NOT3")).toDouble(), 90);
        EXPECT_EQ(friday.value(0, QStringLiteral("IHours")).toInt(), 120);
        EXPECT_EQ(mondayRow().value(0, QStringLiteral("IHours")).toInt(), 570);
        // The first four entries are Monday to Thursday, one event each. Friday's event is cut at
        // 10:00, 12:00 and 16:00, the bands running forward from where the overtime begins to the
        // end of the day.
        EXPECT_EQ(events().mid(4), (QStringList{QStringLiteral("08:00-10:00 BAS 120"), QStringLiteral("10:00-12:00 OT1 120"),
                                                QStringLiteral("12:00-16:00 OT2 240"), QStringLiteral("16:00-17:30 OT3 90")}));
        const ResultSet week = employeeDb().select(QStringLiteral("select * from tempWork where IKey = 400"));
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NOT2")).toDouble(), 240);
        // The week's basic hours are what is left after the 450 overtime minutes, 2400.
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NWeekHours")).toDouble(), 2850 - 450);
    }
}

TEST_P(DayRecalcStore, TheDayAftersChecksAndRulesRunWithTheDay)
{
    const QDate tuesday = monday.addDays(1);
    // The rule is tied to Tuesday while Monday is the day recalculated. It can fire only if the
    // following day is checked with its own day name and its own events.
    prod().execute(QStringLiteral("insert into toverExp (ASCHEME, IKEY, IRULE, ADAY, BLENGTH, ADESC) "
                                  "values ('DAY HOURS', 1, 0, 'Tuesday', 10, 'Late on Tuesday')"));
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("CheckWTCalcs"), QStringLiteral("1"));
    punch(1, monday, 15, 23);
    punch(2, tuesday, 9, 14); // from 09:30 below: 10.5 hours after Monday's 23:00, and late
    // 09:30-14:00 is 270 minutes, exactly 4.5 hours, and exactly that much brings no break row.
    // Tuesday is therefore left with the rest finding and the late one.
    employeeDb().execute(QStringLiteral("update TempHrs set TEventTimeStart = :s, IEventMins = 270 where IKey = 9002"),
                         {{QStringLiteral("s"), TimeValueOfMinutes(9 * 60 + 30)}});
    // An old finding planted on Tuesday. It must be gone after the run, which shows that the day
    // after has its exception rows replaced and not merely added to.
    employeeDb().execute(QStringLiteral("insert into TempExc (StaffNo, AType, IKey, DEvent, ADescription) "
                                        "values ('W001', 'Work Time', 77, :d, 'stale')"),
                         {{QStringLiteral("d"), QDateTime(tuesday, QTime(0, 0))}});
    // Gives the exceptions of one date as type and text. It also checks that the rows of both
    // dates name the fixture's Monday as their week.
    const auto rowsOf = [this](const QDate &d) {
        QStringList list;
        const ResultSet rows = employeeDb().select(QStringLiteral("select AType, ADescription, DWeekEvent from TempExc where DEvent = :d "
                                                                  "order by AType, ADescription"),
                                                   {{QStringLiteral("d"), QDateTime(d, QTime(0, 0))}});
        for (int r = 0; r < rows.rows.size(); ++r) {
            EXPECT_EQ(rows.value(r, QStringLiteral("DWeekEvent")).toDateTime().date(), monday);
            list << rows.value(r, QStringLiteral("AType")).toString() + QLatin1Char('|') + rows.value(r, QStringLiteral("ADescription")).toString();
        }
        return list;
    };
    // Monday's run is repeated to show that the rows of either day are not doubled. Monday's own
    // 15:00-23:00 is eight hours without a break and so has both break findings.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
        EXPECT_EQ(rowsOf(tuesday), (QStringList{QStringLiteral("Company Work Time|Late on Tuesday"),
                                                QStringLiteral("Work Time|24 hours without 11 hour concurrent break")}));
        EXPECT_EQ(rowsOf(monday), (QStringList{QStringLiteral("Work Time|4.5 hours without 15 min break"),
                                               QStringLiteral("Work Time|6 hours without 30 min break")}));
    }
}

TEST_P(DayRecalcStore, AWeekSchemeRunsTheCompanyRulesOfEveryDayOfTheWeek)
{
    prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, APAYPREOT) "
                                  "values ('Week', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
    // Kind 2 with 07:30 fires on an arrival after that time, and the 08:00 starts below are such
    // arrivals.
    prod().execute(QStringLiteral("insert into toverExp (ASCHEME, IKEY, IRULE, ADAY, DTIME1, ADESC) "
                                  "values ('WEEK', 1, 2, 'work days', :t, 'After 07:30')"),
                   {{QStringLiteral("t"), TimeValueOfMinutes(7 * 60 + 30)}});
    employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Week' where StaffNo = 'W001'"));
    // Three of the working days get an event. Thursday and Friday have none and must bring no
    // exception, so exactly three rows are expected although the rule holds on working days in
    // general.
    for (int d = 0; d < 3; ++d)
        punch(d + 1, monday.addDays(d), 8, 16);
    // In the running program each day would be dated by its own recalculation; here one statement
    // stands in for that, because a single run for Monday has to find the events of the other
    // days.
    employeeDb().execute(QStringLiteral("update TempHrs set DRealEvent = DEvent"));
    RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
    const ResultSet rows = employeeDb().select(QStringLiteral("select DEvent from TempExc where AType = 'Company Work Time' order by DEvent"));
    ASSERT_EQ(rows.rows.size(), 3);
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(rows.value(d, QStringLiteral("DEvent")).toDateTime().date(), monday.addDays(d));
}

TEST_P(DayRecalcStore, AFailingStepIsLoggedUnderItsNumberAndTheDayIsStillRecalculated)
{
    punch(1, monday, 7, 12);
    punch(2, monday, 12, 18);
    // The day row now names a template that does not exist, so there are no start and end times to
    // split the events by.
    employeeDb().execute(QStringLiteral("update ttplWeek set ATemplate = 'No Such Week' where IKey = 500"));
    const DayRecalcOutcome outcome = RunDayRecalculation(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
    // One failure, and it is marked as logged. The count in ACTITEMS then shows that the entry was
    // really written to the central database, and once only.
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures.first().step, EngineStep::EventSplit);
    EXPECT_TRUE(outcome.failures.first().logged);
    EXPECT_EQ(global->dbsCentralGlobal.scalar(QStringLiteral("select count(*) from ACTITEMS where iSolution = 2006")).toInt(), 1);
    EXPECT_EQ(events(), (QStringList{QStringLiteral("07:00-12:00 BAS 300"), QStringLiteral("12:00-18:00 BAS 360")}))
        << "the split ended before re-coding anything";
    const ResultSet row = mondayRow();
    EXPECT_EQ(row.value(0, QStringLiteral("IActualHours")).toInt(), 660);
    // With no template times nothing is told apart as morning or overtime, so all 660 minutes stay
    // basic. The week row still receives them: the failed step did not stop the totals.
    EXPECT_EQ(row.value(0, QStringLiteral("IHours")).toInt(), 660);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select IActualHours from tempWork where IKey = 400")).toInt(), 660);

    // Reading the events fails: the run ends as step 2002 and nothing changes.
    employeeDb().execute(QStringLiteral("update ttplWeek set IActualHours = 0 where IKey = 500"));
    employeeDb().execute(QStringLiteral("drop table TempHrs"));
    const DayRecalcOutcome dating = RunDayRecalculation(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
    ASSERT_EQ(dating.failures.size(), 1);
    EXPECT_EQ(dating.failures.first().step, EngineStep::EventDating);
    EXPECT_EQ(mondayRow().value(0, QStringLiteral("IActualHours")).toInt(), 0);
}

TEST_P(DayRecalcStore, TheEmployeeDatasetsStandOnTheDayAfterwards)
{
    // Follows what the day screen does: datasets are open, one of them in the middle of an edit,
    // the day is recalculated in the database behind them, and they are then brought to that day.
    const QDate wednesday = monday.addDays(2);
    punch(1, wednesday, 8, 16);
    TdmEmpDts &dm = *emp;
    dm.qryEmpWork.paramByName(QStringLiteral("EmpNo")).setValue(QStringLiteral("W001"));
    dm.qryEmpWork.open();
    dm.qryEmpWork.edit();
    // A value typed but not yet posted. It must survive the repositioning, while the totals of the
    // same row are brought up to date around it.
    dm.qryEmpWork.fieldByName(QStringLiteral("ATemplate")).setValue(QStringLiteral("Typed"));
    dm.qryTimes.paramByName(QStringLiteral("EmpNo")).setValue(QStringLiteral("W001"));
    dm.qryTimes.paramByName(QStringLiteral("devent")).setValue(QDateTime(wednesday, QTime(0, 0)));
    dm.qryTimes.open();
    RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), wednesday);
    // This comes after the recalculation because the datasets were opened before it and would
    // otherwise go on showing the totals from then.
    PositionEmployeeDataSets(dm, QStringLiteral("W001"), wednesday);

    EXPECT_EQ(dm.qryEmpWeek.fieldByName(QStringLiteral("ADayOfWeek")).asString(), QStringLiteral("WEDNESDAY"));
    EXPECT_EQ(dm.qryEmpWeek.fieldByName(QStringLiteral("IActualHours")).asInteger(), 480);
    EXPECT_TRUE(dm.qryEmpNDay.active());
    // The dataset is placed by the Monday of the week, not by the Wednesday that was asked for.
    EXPECT_EQ(dm.qryEmpNDay.paramByName(QStringLiteral("devent")).value().toDateTime().date(), monday);
    EXPECT_TRUE(dm.qryExpWeek.active());
    // It was opened above on Wednesday and has to be closed afterwards, so its old rows cannot be
    // taken for the recalculated ones.
    EXPECT_FALSE(dm.qryTimes.active());
    // The week row being edited holds the stored totals and what the user typed, and saves.
    ASSERT_EQ(dm.qryEmpWork.state(), dsEdit);
    EXPECT_EQ(dm.qryEmpWork.fieldByName(QStringLiteral("IActualHours")).asInteger(), 480);
    EXPECT_EQ(dm.qryEmpWork.fieldByName(QStringLiteral("ATemplate")).asString(), QStringLiteral("Typed"));
    // Posting and applying must store both halves: the typed template name, and 480 minutes. Had
    // the edited row kept its old totals, this save would write them over the recalculated ones.
    dm.qryEmpWork.post();
    common->zqLogFile->ApplyAndLog(employeeDb(), {&dm.qryEmpWork});
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select ATemplate from tempWork where IKey = 400")).toString(), QStringLiteral("Typed"));
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select IActualHours from tempWork where IKey = 400")).toInt(), 480);
}

// A rebuilt week: its events carry no real-event date and its week row takes whether the
// scheme counts from the settings. The Monday's recalculation dates the whole week and a
// week scheme counts every day of it.
TEST_P(DayRecalcStore, ARebuiltWeekIsCountedWholeByTheSchemeTheSettingsAllow)
{
    prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, APAYPREOT) "
                                  "values ('Week', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
    employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Week' where StaffNo = 'W001'"));
    // Puts one paid event of 570 minutes on each working day of the template, 08:00 to 17:30. The
    // date 30 December 1899 is day zero of Delphi's date type and stands for a time without a day.
    for (const char *day : {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY"})
        prod().execute(QStringLiteral("insert into TTplDay (ADayTemplate, ADayOfWeek, TStart, TEnd, IEventMins, LPaid, APayCode) "
                                      "values ('37.5 hour week', :d, :s, :e, 570, 'TRUE', 'BAS')"),
                       {{QStringLiteral("d"), QString::fromLatin1(day)},
                        {QStringLiteral("s"), QDateTime(QDate(1899, 12, 30), QTime(8, 0))},
                        {QStringLiteral("e"), QDateTime(QDate(1899, 12, 30), QTime(17, 30))}}); // 5 x 570 against 2400
    const struct
    {
        const char *useSchemes; // Global.ini [Dravolt] UseOTSchemes, "" when not set
        const char *stored;     // the rebuilt week row's LUseScheme
        double not1, not2, not3;
        // Friday carries the week's overtime when the scheme counts, 570 - 450 = 120 basic
        // minutes. When it does not count, the 570 stay whole.
        int fridayHours;
    } cases[] = {
        {"", "True", 120, 240, 90, 120},
        {"0", "False", 0, 0, 0, 570}, // no scheme overtime: every day's bands from its pay codes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.useSchemes);
        IniFile ini(GlobalIniFileName());
        // The first case leaves the setting out, so the default is what is tested there. The order
        // of the cases matters: once the second has written 0, the setting stays in the file.
        if (*c.useSchemes)
            ini.writeString(QStringLiteral("Dravolt"), QStringLiteral("UseOTSchemes"), QString::fromLatin1(c.useSchemes));
        // The week is built anew for each case, which replaces the events that the case before has
        // split and puts the setting into the new week row.
        RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {QStringLiteral("W001"), QStringLiteral("37.5 hour week"), monday, false});
        // This is the starting point the test depends on: five planned events, none of them dated.
        // The matching count at the end of the loop must be 0, although only Monday was
        // recalculated.
        ASSERT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempHrs where DRealEvent is null")).toInt(), 5);
        RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
        const ResultSet week = employeeDb().select(QStringLiteral("select * from tempWork where StaffNo = 'W001'"));
        ASSERT_EQ(week.rows.size(), 1);
        EXPECT_EQ(week.value(0, QStringLiteral("LUseScheme")).toString(), QString::fromLatin1(c.stored));
        // The day is found by employee and date and not by key 504, since the rebuild has replaced
        // the fixture's rows.
        const ResultSet friday = employeeDb().select(QStringLiteral("select * from ttplWeek where StaffNo = 'W001' and DDayOfWeek = :d"),
                                                     {{QStringLiteral("d"), QDateTime(monday.addDays(4), QTime(0, 0))}});
        ASSERT_EQ(friday.rows.size(), 1);
        EXPECT_DOUBLE_EQ(friday.value(0, QStringLiteral("NOT1")).toDouble(), c.not1);
        EXPECT_DOUBLE_EQ(friday.value(0, QStringLiteral("NOT2")).toDouble(), c.not2);
        EXPECT_DOUBLE_EQ(friday.value(0, QStringLiteral("NOT3")).toDouble(), c.not3);
        EXPECT_EQ(friday.value(0, QStringLiteral("IHours")).toInt(), c.fridayHours);
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NOT1")).toDouble(), c.not1);
        EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempHrs where DRealEvent is null")).toInt(), 0);
    }
}

// A company holiday worked: the scheme's holiday scheme counts it, and the scheme's
// "work days" rules still run when the template day is a working day.
TEST_P(DayRecalcStore, ACompanyHolidayWorkedCountsByTheHolidaySchemeAndItsWorkDayRules)
{
    // ATEMPLATE of a scheme names the scheme that takes its place on a company holiday. The
    // employee stays on Day Hours, so the switch has to be made by the recalculation.
    prod().execute(QStringLiteral("update toverTme set ATEMPLATE = 'Holiday' where ASCHEME = 'Day Hours'"));
    prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                  "APAYPREOT) values ('Holiday', 'TRUE', 'TRUE', 1, 1, 'H1', 'H2', 'H3', 'HM')"));
    prod().execute(QStringLiteral("insert into toverExp (ASCHEME, IKEY, IRULE, ADAY, BLENGTH, ADESC) "
                                  "values ('DAY HOURS', 1, 0, 'work days', 10, 'Late')"));
    RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {QStringLiteral("W001"), QStringLiteral("37.5 hour week"), companyHoliday.addDays(-2), false});
    // Eight hours on the holiday. The Holiday scheme counts against a target and has bands of one
    // hour each, so the 480 minutes become 60 in band 1, 60 in band 2 and 360 in band 3, leaving
    // nothing basic.
    punch(1, companyHoliday, 9, 17);
    RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), companyHoliday);
    const ResultSet row = employeeDb().select(QStringLiteral("select * from ttplWeek where StaffNo = 'W001' and DDayOfWeek = :d"),
                                              {{QStringLiteral("d"), QDateTime(companyHoliday, QTime(0, 0))}});
    ASSERT_EQ(row.rows.size(), 1);
    EXPECT_DOUBLE_EQ(row.value(0, QStringLiteral("NOT1")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(row.value(0, QStringLiteral("NOT2")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(row.value(0, QStringLiteral("NOT3")).toDouble(), 360);
    // The pay code comes from the holiday scheme too: the 360 minutes form one event coded H3, not
    // the OT3 of the employee's own scheme.
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempHrs where APayCode = 'H3'")).toInt(), 1);
    // The rule was entered under Day Hours, not under Holiday. The row therefore shows that the
    // rules come from the employee's scheme even where the overtime comes from another.
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempExc where AType = 'Company Work Time' and DEvent = :d"),
                                  {{QStringLiteral("d"), QDateTime(companyHoliday, QTime(0, 0))}}).toInt(), 1);
}

// A week scheme that the week does not use computes no overtime, but every day of the week
// still takes its bands from its events' pay codes.
TEST_P(DayRecalcStore, AWeekNotUsingItsWeekSchemeTakesEveryDaysBandsFromThePayCodes)
{
    prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, APAYPREOT) "
                                  "values ('Week', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
    employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Week' where StaffNo = 'W001'"));
    // The employee still has the week scheme, but this week's row says not to use it, and it is
    // the row that decides.
    employeeDb().execute(QStringLiteral("update tempWork set LUseScheme = 'FALSE'"));
    punch(1, monday, 9, 17);
    punch(2, monday.addDays(1), 9, 17);
    punch(3, monday.addDays(1), 17, 18);
    employeeDb().execute(QStringLiteral("update TempHrs set DRealEvent = DEvent"));
    // Tuesday's last hour is coded as overtime beforehand. As no overtime is computed, this code
    // is the only thing that can put minutes into band 1.
    employeeDb().execute(QStringLiteral("update TempHrs set APayCode = 'OT1' where IKey = 9003"));
    RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
    const ResultSet tuesday = employeeDb().select(QStringLiteral("select * from ttplWeek where IKey = 501"));
    // Tuesday's 60 minutes arrive in its row although Monday was recalculated, while Monday, with
    // BAS alone, stays at 0.
    EXPECT_DOUBLE_EQ(tuesday.value(0, QStringLiteral("NOT1")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(mondayRow().value(0, QStringLiteral("NOT1")).toDouble(), 0);
    // The scheme's overtime was not computed: the events keep their codes.
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempHrs where APayCode = 'BAS'")).toInt(), 2);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempHrs where APayCode = 'OT1'")).toInt(), 1);
}

// A week scheme's day loses its paid rounding event and its adjustments as a day scheme's does.
TEST_P(DayRecalcStore, AWeekSchemesDayLosesItsRoundingEvents)
{
    prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, APAYPREOT) "
                                  "values ('Week', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
    employeeDb().execute(QStringLiteral("update tweektpl set AOvertime = 'Week' where StaffNo = 'W001'"));
    punch(1, monday, 9, 17);
    // A paid event from 17:00 to 17:15, turned into a rounding event by the update below. The
    // adjustment of 5 is put on the real event, so both leftovers of an earlier calculation are
    // present.
    punch(2, monday, 17, 17, 15);
    employeeDb().execute(QStringLiteral("update TempHrs set AEvent = 'Rounding' where IKey = 9002"));
    employeeDb().execute(QStringLiteral("update TempHrs set IDayNo = 5 where IKey = 9001"));
    RecalcEmployeeDay(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday);
    // Both must go before overtime is counted, or the 15 and the 5 minutes would be counted again
    // with each recalculation.
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from TempHrs where AEvent = 'Rounding'")).toInt(), 0);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select IDayNo from TempHrs where IKey = 9001")).toInt(), 0);
}

// The day details screen recalculates day after day; a scheme or a company holiday changed
// in between, by this program or by another user's connection, counts at the next day: the
// days come out as a run over them gives them, which reads everything afresh.
TEST_P(DayRecalcStore, ASchemeOrHolidayChangedBetweenDaysCountsAtTheNextDay)
{
    punch(1, monday, 7, 12);
    punch(2, monday, 12, 18);
    punch(3, monday.addDays(1), 9, 18);
    punch(4, monday.addDays(2), 9, 18);
    // Second connections to the same databases stand in for another user. What they write does not
    // pass through the connections the recalculation reads by, so it cannot rely on noticing its
    // own writes.
    const std::unique_ptr<Database> otherProd = prod().openReader();
    const std::unique_ptr<Database> otherHr = hr().openReader();
    // Takes the events and the figures of the day rows together as text, so one comparison covers
    // the splits, the codes and the totals of the week.
    const auto days = [&] {
        QStringList rows = events();
        for (const QVariantList &r : employeeDb().select(QStringLiteral("select IKey, IActualHours, IHours, NMorningOT, NOT1 from ttplWeek "
                                                                        "where StaffNo = 'W001' order by IKey")).rows)
            rows << QStringLiteral("%1 %2 %3 %4 %5").arg(r.value(0).toInt()).arg(r.value(1).toInt()).arg(r.value(2).toInt())
                        .arg(r.value(3).toDouble()).arg(r.value(4).toDouble());
        return rows;
    };
    const struct
    {
        const char *name;
        std::function<void()> change;
        // Empty for the holiday case, which changes Wednesday's totals and not the code of
        // Monday's late hour; the check for that code is skipped then.
        QString lateCode; // the late hour's pay code after the change
    } cases[] = {
        {"scheme here", [&] { prod().execute(QStringLiteral("update toverTme set APAYOT1 = 'XA' where ASCHEME = 'Day Hours'")); },
         QStringLiteral("XA")},
        {"scheme by another user",
         [&] { otherProd->execute(QStringLiteral("update toverTme set APAYOT1 = 'XB' where ASCHEME = 'Day Hours'")); },
         QStringLiteral("XB")},
        {"holiday by another user",
         [&] {
             otherHr->execute(QStringLiteral("insert into TCmpHexp (IExceptionId, ADescription, DDateFrom) values (7, 'Extra', :d)"),
                              {{QStringLiteral("d"), QDateTime(monday.addDays(2), QTime(0, 0))}});
         },
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // These runs bring the three days up to date before the change, and give anything the
        // recalculation keeps between days the chance to be filled. The changes of earlier cases
        // stay in force.
        for (int d = 0; d < 3; ++d)
            EXPECT_TRUE(RunDayRecalculation(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday.addDays(d)).failures.isEmpty());
        const QStringList before = days();
        c.change();
        for (int d = 0; d < 3; ++d)
            EXPECT_TRUE(RunDayRecalculation(*common->zqLogFile, employeeDb(), QStringLiteral("W001"), monday.addDays(d)).failures.isEmpty());
        const QStringList dayAtATime = days();
        // If a scheme or holiday were kept from the first round, the second would give the same
        // figures again, and this line would fail.
        EXPECT_NE(dayAtATime, before);
        if (!c.lateCode.isEmpty()) {
            // Monday's 12:00-18:00 is cut at 17:00, so the late hour is an event of its own and
            // shows the band 1 code in force at the time.
            EXPECT_TRUE(dayAtATime.contains(QStringLiteral("17:00-18:00 ") + c.lateCode + QStringLiteral(" 60"))) << dayAtATime.join(QLatin1Char('\n')).toStdString();
        }
        // Recalculating the range must change nothing. A day that had been worked out with an
        // outdated scheme or holiday would be corrected here and so differ from what was noted
        // before.
        EXPECT_TRUE(RecalcEmployeeDays(*common->zqLogFile, employeeDb(), {QStringLiteral("W001")}, monday, monday.addDays(2)).failures.isEmpty());
        EXPECT_EQ(days(), dayAtATime);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DayRecalcStore, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// On the site the program's first start makes: a night template made with the template wizard
// (22:00 for 8 hours with half an hour's break at 02:00, Monday to Friday nights), an employee's
// week rebuilt from its cycle, and the planned week recalculated day by day. Each night counts
// for the day it started on, its tail after midnight included.
class DayRecalcOnANewSite : public testsupport::FirstStartSiteTest
{
};

// The template is written by the wizard, the week is rebuilt from it and the seven days are
// recalculated in turn, so each night's tail is met twice: once with its own day and once when the
// next date is worked out.
TEST_P(DayRecalcOnANewSite, AWizardsNightShiftCountsForTheDayItStarted)
{
    Database &employee = *modules->employee().dbsEmp;
    TLogFile &log = *modules->employee().zqLogFile;
    const QDate monday(2026, 11, 30);
    WizardAnswers a;
    a.name = QStringLiteral("Nights");
    a.startDate = monday;
    a.startMinutes = 22 * 60;
    // The steps build on one another: the day rows come from the answers, the breaks from the day
    // rows, and the staging from all three. Only WriteWizard stores anything, and it returns the
    // name of the template it wrote.
    const QList<WizardDayRow> rows = BuildWizardDays(a);
    const QList<WizardBreak> breaks = BuildWizardBreaks(rows, true);
    ASSERT_EQ(WriteWizard(modules->global().dbsGlobalProd, log, a, BuildWizardStaging(a, rows, breaks), breaks, false,
                          AutoBreakFileName(), QStringLiteral("frmWizTemp")),
              QStringLiteral("Nights"));
    testsupport::TestSite::insertRow(employee, QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("Surname"), QStringLiteral("Murphy")}});
    testsupport::TestSite::insertRow(employee, QStringLiteral("tweektpl"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("ATemplate"), QStringLiteral("Nights")},
                                      {QStringLiteral("LLastWeek"), QStringLiteral("FALSE")}, {QStringLiteral("LClock"), QStringLiteral("FALSE")}});
    RebuildEmployeeWeek(log, employee, {QStringLiteral("1001"), QStringLiteral("Nights"), monday});
    // Going on through Saturday and Sunday matters. Saturday's run must not claim Friday's hours
    // after midnight, and both weekend rows must end at 0.
    for (int d = 0; d < 7; ++d)
        RecalcEmployeeDay(log, employee, QStringLiteral("1001"), monday.addDays(d));

    const ResultSet days = employee.select(QStringLiteral("select DDayOfWeek, AStart, AEnd, IActualHours from ttplWeek "
                                                         "where StaffNo = '1001' order by DDayOfWeek"));
    QStringList figures;
    for (int r = 0; r < days.rows.size(); ++r)
        figures << QStringLiteral("%1 %2-%3 %4")
                       .arg(days.value(r, QStringLiteral("DDayOfWeek")).toDateTime().date().toString(QStringLiteral("ddd")),
                            days.value(r, QStringLiteral("AStart")).toString(), days.value(r, QStringLiteral("AEnd")).toString())
                       .arg(days.value(r, QStringLiteral("IActualHours")).toInt());
    // 22:00 to 06:30 is 510 minutes, less the half hour's break 480. The end shown is on the
    // following morning.
    EXPECT_EQ(figures, (QStringList{QStringLiteral("Mon 22:00-06:30 480"), QStringLiteral("Tue 22:00-06:30 480"),
                                    QStringLiteral("Wed 22:00-06:30 480"), QStringLiteral("Thu 22:00-06:30 480"),
                                    QStringLiteral("Fri 22:00-06:30 480"), QStringLiteral("Sat 00:00-00:00 0"),
                                    QStringLiteral("Sun 00:00-00:00 0")}));
    // Five nights of 480 minutes. Were a tail counted for both dates, or for neither, this total
    // would show it.
    EXPECT_EQ(employee.scalar(QStringLiteral("select IActualHours from tempWork where StaffNo = '1001'")).toInt(), 2400);
}

// The recalculation's own examples on a first-start site, the employee's week rebuilt from a
// wizard's day template and the day's clockings in place of the planned events: the 90-minute
// night-shift rule, a first event at 00:01, an old undated clocking, a split day with a holiday
// event, a night shift across midnight and a day without events.
TEST_P(DayRecalcOnANewSite, TheDaysOwnExamplesGiveTheirDatesAndTotals)
{
    // Works through a table of small days. Each case replaces the stored events, recalculates one
    // date and compares three things: the real date given to each event, the span of one day row
    // and its totals.
    Database &employee = *modules->employee().dbsEmp;
    TLogFile &log = *modules->employee().zqLogFile;
    const QDate monday(2026, 11, 30), tuesday = monday.addDays(1);
    WizardAnswers a;
    a.name = QStringLiteral("Days");
    a.startDate = monday;
    a.startMinutes = 9 * 60;
    const QList<WizardDayRow> rows = BuildWizardDays(a);
    const QList<WizardBreak> breaks = BuildWizardBreaks(rows, true);
    ASSERT_EQ(WriteWizard(modules->global().dbsGlobalProd, log, a, BuildWizardStaging(a, rows, breaks), breaks, false,
                          AutoBreakFileName(), QStringLiteral("frmWizTemp")),
              QStringLiteral("Days"));
    testsupport::TestSite::insertRow(employee, QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("Surname"), QStringLiteral("Murphy")}});
    testsupport::TestSite::insertRow(employee, QStringLiteral("tweektpl"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("ATemplate"), QStringLiteral("Days")},
                                      {QStringLiteral("LLastWeek"), QStringLiteral("FALSE")}, {QStringLiteral("LClock"), QStringLiteral("TRUE")}});
    RebuildEmployeeWeek(log, employee, {QStringLiteral("1001"), QStringLiteral("Days"), monday});

    struct Clocking
    {
        QDate date;
        // Both times belong to the same date, so a shift across midnight is entered as two
        // clockings, one ending at 1440 and one starting at 0.
        int from, to; // minutes; 1440 is 24:00
        bool holiday = false;
    };
    const struct
    {
        const char *name;
        QList<Clocking> clockings;
        QDate recalculated;
        // An invalid date in this list stands for an event that is left undated: a null column
        // reads back as an invalid date, so the two compare equal.
        QList<QDate> realDates; // of the clockings, in order
        QDate day;              // the day row checked
        const char *span;       // its AStart-AEnd
        // Holiday minutes are part of the paid ones and not added to them: the split day has 240 +
        // 240 = 480 paid, of which the afternoon's 240 are holiday. In the 90-minute case Tuesday
        // keeps 240, since its first two events went to Monday; from 00:01 it is 119 + 180 = 299.
        int paid, basic, holiday;
    } cases[] = {
        {"90-minute rule", {{tuesday, 0, 120}, {tuesday, 180, 360}, {tuesday, 480, 720}}, tuesday,
         {monday, monday, tuesday}, tuesday, "08:00-12:00", 240, 240, 0},
        {"first event at 00:01", {{tuesday, 1, 120}, {tuesday, 180, 360}}, tuesday, {tuesday, tuesday}, tuesday, "00:01-06:00", 299, 299, 0},
        {"seven days back", {{tuesday.addDays(-7), 480, 540}, {tuesday, 480, 540}}, tuesday, {QDate(), tuesday}, tuesday, "08:00-09:00", 60, 60, 0},
        {"split day", {{tuesday, 480, 720}, {tuesday, 780, 1020, true}}, tuesday, {tuesday, tuesday}, tuesday, "08:00-17:00", 480, 480, 240},
        {"night shift", {{monday, 1320, 1440}, {tuesday, 0, 360}}, monday, {monday, monday}, monday, "22:00-06:00", 480, 480, 0},
        {"no events", {}, tuesday, {}, tuesday, "00:00-00:00", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the planned events of the rebuilt week as well as the clockings of the case
        // before. The week and day rows stay, which is why the case without events still finds a
        // row to check.
        employee.execute(QStringLiteral("delete from TempHrs"));
        int key = 9000;
        // The keys rise in the order of the table, so reading the events by key returns them in
        // the order of the expected dates.
        for (const Clocking &k : c.clockings)
            testsupport::TestSite::insertRow(employee, QStringLiteral("TempHrs"),
                                             {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("IKey"), ++key},
                                              {QStringLiteral("DEvent"), QDateTime(k.date, QTime(0, 0))},
                                              {QStringLiteral("TEventTimeStart"), TimeValueOfMinutes(k.from)},
                                              {QStringLiteral("TEventTimeEnd"), TimeValueOfMinutes(k.to)},
                                              {QStringLiteral("IEventMins"), k.to - k.from}, {QStringLiteral("IDayNo"), 0},
                                              {QStringLiteral("LPaid"), QStringLiteral("TRUE")},
                                              {QStringLiteral("LHoliday"), k.holiday ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
                                              {QStringLiteral("DWeekDate"), QDateTime(monday, QTime(0, 0))},
                                              {QStringLiteral("ADayOfWeek"), LongDayName(k.date)}});
        RecalcEmployeeDay(log, employee, QStringLiteral("1001"), c.recalculated);
        const ResultSet events = employee.select(QStringLiteral("select DRealEvent from TempHrs order by IKey"));
        QList<QDate> dates;
        for (int r = 0; r < events.rows.size(); ++r)
            dates << events.value(r, QStringLiteral("DRealEvent")).toDateTime().date();
        EXPECT_EQ(dates, c.realDates);
        const ResultSet row = employee.select(QStringLiteral("select * from ttplWeek where StaffNo = '1001' and DDayOfWeek = :d"),
                                              {{QStringLiteral("d"), QDateTime(c.day, QTime(0, 0))}});
        // Stops here when the row is missing, because the checks below read row 0.
        ASSERT_EQ(row.rows.size(), 1);
        EXPECT_EQ(row.value(0, QStringLiteral("AStart")).toString() + QLatin1Char('-') + row.value(0, QStringLiteral("AEnd")).toString(),
                  QString::fromLatin1(c.span));
        EXPECT_EQ(row.value(0, QStringLiteral("IActualHours")).toInt(), c.paid);
        EXPECT_EQ(row.value(0, QStringLiteral("IHours")).toInt(), c.basic);
        EXPECT_EQ(row.value(0, QStringLiteral("IHoliday")).toInt(), c.holiday);
    }
}

// The overtime examples on a first-start site: template 08:00-16:00 (480 minutes), paid
// clockings 07:00-12:00 and 12:30-18:00, a first band of two hours. By the day with morning
// minutes making up basic time the day has 30 morning and 120 band-1 minutes and its events
// split at 07:30 and 16:00; by the target the excess of 150 is 120 in band 1 and 30 in band 2,
// the latest minutes of the day.
TEST_P(DayRecalcOnANewSite, TheOvertimeExamplesSplitTheDayAndItsEvents)
{
    // Runs the same two clockings under two schemes that differ in LTARGET alone, so the
    // difference in the results comes from the way overtime is counted: by the template's times or
    // by the day's total.
    Database &employee = *modules->employee().dbsEmp;
    TLogFile &log = *modules->employee().zqLogFile;
    const QDate monday(2026, 11, 30), tuesday = monday.addDays(1);
    WizardAnswers a;
    a.name = QStringLiteral("Early");
    a.startDate = monday;
    a.startMinutes = 8 * 60;
    // No lunch is planned, so 08:00-16:00 is a full 480 minutes. The employee's own gap from 12:00
    // to 12:30 then leaves the day short inside the template, which is what calls for morning
    // minutes.
    a.lunchMinutes = 0;
    const QList<WizardDayRow> rows = BuildWizardDays(a);
    const QList<WizardBreak> breaks = BuildWizardBreaks(rows, false);
    ASSERT_EQ(WriteWizard(modules->global().dbsGlobalProd, log, a, BuildWizardStaging(a, rows, breaks), breaks, false,
                          AutoBreakFileName(), QStringLiteral("frmWizTemp")),
              QStringLiteral("Early"));
    Database &prod = modules->global().dbsGlobalProd;
    testsupport::TestSite::insertRow(modules->global().dbsGlobalHR, QStringLiteral("tpaycode"),
                                     {{QStringLiteral("APAYCODE"), QStringLiteral("BAS")}, {QStringLiteral("ADESC"), QStringLiteral("Basic")},
                                      {QStringLiteral("LDEFAULT"), QStringLiteral("TRUE")}});
    // lMustworkBasicMorn is TRUE in both schemes: minutes before the start first fill up missing
    // basic time, and only what remains is paid as morning overtime.
    for (const char *scheme : {"By Day", "By Target"})
        testsupport::TestSite::insertRow(prod, QStringLiteral("toverTme"),
                                         {{QStringLiteral("ASCHEME"), QString::fromLatin1(scheme)}, {QStringLiteral("LDAY"), QStringLiteral("TRUE")},
                                          {QStringLiteral("LTARGET"), QString::fromLatin1(scheme) == QLatin1String("By Target") ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
                                          {QStringLiteral("BOT1HOURS"), 2}, {QStringLiteral("BOT2HOURS"), 4},
                                          {QStringLiteral("lMustworkBasicMorn"), QStringLiteral("TRUE")},
                                          {QStringLiteral("APAYOT1"), QStringLiteral("OT1")}, {QStringLiteral("APAYOT2"), QStringLiteral("OT2")},
                                          {QStringLiteral("APAYOT3"), QStringLiteral("OT3")}, {QStringLiteral("APAYPREOT"), QStringLiteral("MOR")}});
    testsupport::TestSite::insertRow(employee, QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("Surname"), QStringLiteral("Murphy")},
                                      {QStringLiteral("JobTitle"), QStringLiteral("Fitter")}});
    testsupport::TestSite::insertRow(employee, QStringLiteral("tweektpl"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("ATemplate"), QStringLiteral("Early")},
                                      {QStringLiteral("LLastWeek"), QStringLiteral("FALSE")}, {QStringLiteral("LClock"), QStringLiteral("TRUE")}});
    RebuildEmployeeWeek(log, employee, {QStringLiteral("1001"), QStringLiteral("Early"), monday});

    const struct
    {
        const char *scheme;
        QStringList events;
        // By the day, 240 + 210 = 450 minutes lie inside the template, 30 short of 480. Half of
        // the hour before 08:00 fills that gap, which puts the cut at 07:30 and leaves 30 morning
        // minutes. By the target, 630 - 480 = 150 are taken from the end of the day: 15:30-17:30
        // for band 1 and 17:30-18:00 for band 2.
        int basic, morning, band1, band2;
    } cases[] = {
        {"By Day",
         {QStringLiteral("07:00-07:30 MOR 30"), QStringLiteral("07:30-12:00 BAS 270"), QStringLiteral("12:30-16:00 BAS 210"),
          QStringLiteral("16:00-18:00 OT1 120")},
         480, 30, 120, 0},
        {"By Target",
         {QStringLiteral("07:00-12:00 BAS 300"), QStringLiteral("12:30-15:30 BAS 180"), QStringLiteral("15:30-17:30 OT1 120"),
          QStringLiteral("17:30-18:00 OT2 30")},
         480, 0, 120, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scheme);
        // The employee is switched to the scheme of the case while the rebuilt week stays as it
        // is.
        employee.execute(QStringLiteral("update tweektpl set AOvertime = :s"), {{QStringLiteral("s"), QString::fromLatin1(c.scheme)}});
        // The second case must start from the two raw clockings again, not from the parts and
        // codes that the first one stored.
        employee.execute(QStringLiteral("delete from TempHrs"));
        int key = 9000;
        // No pay code is given to the clockings. The BAS in the expected events comes from the
        // default pay code entered above.
        for (auto [from, to] : {std::pair{7 * 60, 12 * 60}, std::pair{12 * 60 + 30, 18 * 60}})
            testsupport::TestSite::insertRow(employee, QStringLiteral("TempHrs"),
                                             {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("IKey"), ++key},
                                              {QStringLiteral("DEvent"), QDateTime(tuesday, QTime(0, 0))},
                                              {QStringLiteral("TEventTimeStart"), TimeValueOfMinutes(from)},
                                              {QStringLiteral("TEventTimeEnd"), TimeValueOfMinutes(to)},
                                              {QStringLiteral("IEventMins"), to - from}, {QStringLiteral("IDayNo"), 0},
                                              {QStringLiteral("LPaid"), QStringLiteral("TRUE")},
                                              {QStringLiteral("DWeekDate"), QDateTime(monday, QTime(0, 0))},
                                              {QStringLiteral("ADayOfWeek"), LongDayName(tuesday)}});
        RecalcEmployeeDay(log, employee, QStringLiteral("1001"), tuesday);
        QStringList events;
        const ResultSet e = employee.select(QStringLiteral("select AStart, AEnd, APayCode, IEventMins, IDayNo from TempHrs "
                                                           "order by TEventTimeStart"));
        for (int r = 0; r < e.rows.size(); ++r) {
            events << QStringLiteral("%1-%2 %3 %4")
                          .arg(e.value(r, QStringLiteral("AStart")).toString(), e.value(r, QStringLiteral("AEnd")).toString(),
                               e.value(r, QStringLiteral("APayCode")).toString())
                          .arg(e.value(r, QStringLiteral("IEventMins")).toInt());
            // No adjustment may remain once the events are split, or the minutes shown would
            // differ from the minutes paid.
            EXPECT_EQ(e.value(r, QStringLiteral("IDayNo")).toInt(), 0) << r;
        }
        EXPECT_EQ(events, c.events);
        const ResultSet row = employee.select(QStringLiteral("select * from ttplWeek where StaffNo = '1001' and DDayOfWeek = :d"),
                                              {{QStringLiteral("d"), QDateTime(tuesday, QTime(0, 0))}});
        ASSERT_EQ(row.rows.size(), 1);
        EXPECT_EQ(row.value(0, QStringLiteral("IActualHours")).toInt(), 630);
        EXPECT_EQ(row.value(0, QStringLiteral("IHours")).toInt(), c.basic);
        EXPECT_DOUBLE_EQ(row.value(0, QStringLiteral("NMorningOT")).toDouble(), c.morning);
        EXPECT_DOUBLE_EQ(row.value(0, QStringLiteral("NOT1")).toDouble(), c.band1);
        EXPECT_DOUBLE_EQ(row.value(0, QStringLiteral("NOT2")).toDouble(), c.band2);
        const ResultSet week = employee.select(QStringLiteral("select * from tempWork where StaffNo = '1001'"));
        ASSERT_EQ(week.rows.size(), 1);
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NOT1")).toDouble(), c.band1);
        EXPECT_EQ(week.value(0, QStringLiteral("IActualHours")).toInt(), 4 * 480 + 630); // the other days as rebuilt
    }
}

// A company holiday worked 08:00-17:00 by an employee whose scheme names a holiday scheme
// that is switched off, or that does not exist: the day has no overtime, its 540 paid minutes
// are its basic hours and reach the week, and its events keep their codes.
TEST_P(DayRecalcOnANewSite, ACompanyHolidayWithoutAHolidaySchemeInForceKeepsItsPaidMinutes)
{
    Database &employee = *modules->employee().dbsEmp;
    Database &prod = modules->global().dbsGlobalProd;
    Database &hr = modules->global().dbsGlobalHR;
    TLogFile &log = *modules->employee().zqLogFile;
    // The holiday is the Wednesday of the week, a working day of the template, so without the
    // holiday entry the employee's own scheme would count it.
    const QDate monday(2026, 11, 30), holiday = monday.addDays(2);
    WizardAnswers a;
    a.name = QStringLiteral("Days");
    a.startDate = monday;
    a.startMinutes = 9 * 60;
    const QList<WizardDayRow> rows = BuildWizardDays(a);
    const QList<WizardBreak> breaks = BuildWizardBreaks(rows, true);
    ASSERT_EQ(WriteWizard(prod, log, a, BuildWizardStaging(a, rows, breaks), breaks, false, AutoBreakFileName(), QStringLiteral("frmWizTemp")),
              QStringLiteral("Days"));
    testsupport::TestSite::insertRow(hr, QStringLiteral("tpaycode"),
                                     {{QStringLiteral("APAYCODE"), QStringLiteral("BAS")}, {QStringLiteral("ADESC"), QStringLiteral("Basic")},
                                      {QStringLiteral("LDEFAULT"), QStringLiteral("TRUE")}});
    // The holiday is entered before the week is rebuilt in the loop below, so that the rebuilt day
    // already falls on it.
    testsupport::TestSite::insertRow(hr, QStringLiteral("TCmpHexp"),
                                     {{QStringLiteral("IExceptionId"), 1}, {QStringLiteral("ADescription"), QStringLiteral("Company day")},
                                      {QStringLiteral("DDateFrom"), QDateTime(holiday, QTime(0, 0))}});
    // Both schemes get the same bands and codes. Either of them, if wrongly applied, would
    // therefore leave overtime and codes behind on a day that runs beyond the template.
    for (const char *scheme : {"Shop Floor", "Bank Holiday"})
        testsupport::TestSite::insertRow(prod, QStringLiteral("toverTme"),
                                         {{QStringLiteral("ASCHEME"), QString::fromLatin1(scheme)}, {QStringLiteral("LDAY"), QStringLiteral("TRUE")},
                                          {QStringLiteral("LTARGET"), QStringLiteral("FALSE")}, {QStringLiteral("BOT1HOURS"), 2},
                                          {QStringLiteral("BOT2HOURS"), 4}, {QStringLiteral("APAYOT1"), QStringLiteral("OT1")},
                                          {QStringLiteral("APAYOT2"), QStringLiteral("OT2")}, {QStringLiteral("APAYOT3"), QStringLiteral("OT3")},
                                          {QStringLiteral("APAYPREOT"), QStringLiteral("MOR")}});
    // LOVERRIDE set to FALSE switches the holiday scheme off: it exists and is named, but must not
    // count.
    prod.execute(QStringLiteral("update toverTme set LOVERRIDE = 'FALSE' where ASCHEME = 'Bank Holiday'"));
    testsupport::TestSite::insertRow(employee, QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("Surname"), QStringLiteral("Murphy")},
                                      {QStringLiteral("JobTitle"), QStringLiteral("Basic")}});
    testsupport::TestSite::insertRow(employee, QStringLiteral("tweektpl"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("ATemplate"), QStringLiteral("Days")},
                                      {QStringLiteral("AOvertime"), QStringLiteral("Shop Floor")},
                                      {QStringLiteral("LLastWeek"), QStringLiteral("FALSE")}, {QStringLiteral("LClock"), QStringLiteral("TRUE")}});
    const struct
    {
        const char *name;
        const char *holidayScheme; // the scheme's ATEMPLATE
    } cases[] = {{"switched off", "Bank Holiday"}, {"no such scheme", "No Such Scheme"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The two cases differ just in the name the employee's scheme gives: one leads to the
        // scheme switched off, the other to none.
        prod.execute(QStringLiteral("update toverTme set ATEMPLATE = :h where ASCHEME = 'Shop Floor'"),
                     {{QStringLiteral("h"), QString::fromLatin1(c.holidayScheme)}});
        // Rebuilding first gives both cases the same starting rows, so the figures of the first
        // cannot pass for results of the second.
        RebuildEmployeeWeek(log, employee, {QStringLiteral("1001"), QStringLiteral("Days"), monday});
        employee.execute(QStringLiteral("delete from TempHrs"));
        testsupport::TestSite::insertRow(employee, QStringLiteral("TempHrs"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("IKey"), 9001},
                                          {QStringLiteral("DEvent"), QDateTime(holiday, QTime(0, 0))},
                                          {QStringLiteral("TEventTimeStart"), TimeValueOfMinutes(8 * 60)},
                                          {QStringLiteral("TEventTimeEnd"), TimeValueOfMinutes(17 * 60)},
                                          {QStringLiteral("IEventMins"), 540}, {QStringLiteral("IDayNo"), 0},
                                          {QStringLiteral("LPaid"), QStringLiteral("TRUE")}, {QStringLiteral("APayCode"), QStringLiteral("BAS")},
                                          {QStringLiteral("DWeekDate"), QDateTime(monday, QTime(0, 0))},
                                          {QStringLiteral("ADayOfWeek"), LongDayName(holiday)}});
        RecalcEmployeeDay(log, employee, QStringLiteral("1001"), holiday);
        const ResultSet row = employee.select(QStringLiteral("select * from ttplWeek where StaffNo = '1001' and DDayOfWeek = :d"),
                                              {{QStringLiteral("d"), QDateTime(holiday, QTime(0, 0))}});
        ASSERT_EQ(row.rows.size(), 1);
        // 08:00-17:00 is 540 minutes, and here they are all actual and all basic. Had the
        // employee's own scheme been used instead, the hour before 09:00 would appear as morning
        // overtime.
        EXPECT_EQ(row.value(0, QStringLiteral("IActualHours")).toInt(), 540);
        EXPECT_EQ(row.value(0, QStringLiteral("IHours")).toInt(), 540);
        for (const char *band : {"NMorningOT", "NOT1", "NOT2", "NOT3"})
            EXPECT_DOUBLE_EQ(row.value(0, QString::fromLatin1(band)).toDouble(), 0) << band;
        // One event of the full length is left: it was neither split nor re-coded.
        EXPECT_EQ(employee.scalar(QStringLiteral("select count(*) from TempHrs where APayCode = 'BAS' and IEventMins = 540")).toInt(), 1);
        const ResultSet week = employee.select(QStringLiteral("select * from tempWork where StaffNo = '1001'"));
        ASSERT_EQ(week.rows.size(), 1);
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NOT1")).toDouble(), 0);
        // The week's basic hours: the other days as rebuilt, and the holiday's 540.
        EXPECT_DOUBLE_EQ(week.value(0, QStringLiteral("NWeekHours")).toDouble(),
                         employee.scalar(QStringLiteral("select sum(IHours) from ttplWeek where StaffNo = '1001' and DDayOfWeek <> :d"),
                                         {{QStringLiteral("d"), QDateTime(holiday, QTime(0, 0))}}).toDouble() + 540);
    }
}

// An employee database made before the indexes the day recalculation reads its rows by (the
// events and exceptions by staff number and date, the day rows by staff number and day) gets
// them when the program next starts, and a start that finds them keeps them.
TEST_P(DayRecalcOnANewSite, AnOlderEmployeeDatabaseGetsTheDayIndexesAtTheStart)
{
    // The indexes are dropped to make the database look like an older one, and the program is then
    // started twice: the first start has to create them, the second has to cope with finding them.
    const QStringList indexes{QStringLiteral("idx_temphrs_event"), QStringLiteral("idx_ttplweek_day"), QStringLiteral("idx_tempexc_event")};
    {
        // The reference belongs to the data modules, which are destroyed below, so it is kept
        // inside this block and fetched anew after each start.
        Database &employee = *modules->employee().dbsEmp;
        for (const QString &index : indexes) {
            ASSERT_TRUE(employee.indexExists(index)) << index.toStdString(); // a new site's
            employee.execute(QStringLiteral("DROP INDEX ") + index);
            ASSERT_FALSE(employee.indexExists(index)) << index.toStdString();
        }
    }
    for (int start = 0; start < 2; ++start) {
        // The old modules are closed before new ones are made. With the assignment alone, the new
        // ones would be built while the old still held the databases open.
        modules.reset(); // the program ends, and starts again
        modules = std::make_unique<testsupport::ProgramDataModules>();
        Database &employee = *modules->employee().dbsEmp;
        for (const QString &index : indexes)
            EXPECT_TRUE(employee.indexExists(index)) << index.toStdString() << " after start " << start + 1;
    }
    // The recalculation reads the undated events by the real-event date's index.
    if (GetParam() == QLatin1String("sqlite")) {
        // Wrapping DEvent in coalesce keeps SQLite from using an index on that column for the date
        // condition. That leaves the staff number and the null real date to choose the index by,
        // which is the one expected here.
        const ResultSet plan = modules->employee().dbsEmp->select(
            QStringLiteral("explain query plan select * from TempHrs where StaffNo in ('1001') and DRealEvent is null "
                           "and coalesce(DEvent, DEvent) > '2026-12-01'"));
        ASSERT_FALSE(plan.isEmpty());
        // The last column of a plan row is the text that names the index used.
        EXPECT_TRUE(plan.rows.last().last().toString().contains(QLatin1String("idx_temphrs_realevent"), Qt::CaseInsensitive))
            << plan.rows.last().last().toString().toStdString();
    }
}

// A new employee's settings, made as Assign Employee Templates makes them on a new site, name
// the site's own week template; rebuilding the week from them gives Monday to Friday
// 09:00-16:30, 450 paid minutes a day and a planned event each, 37.5 hours in all. A name no
// template holds (typed, or a site default changed to it) is refused and writes nothing.
TEST_P(DayRecalcOnANewSite, ANewEmployeesDefaultTemplateIsTheSitesOwnWeek)
{
    Database &employee = *modules->employee().dbsEmp;
    TLogFile &log = *modules->employee().zqLogFile;
    const QDate monday(2026, 11, 30);
    testsupport::TestSite::insertRow(employee, QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("1001")}, {QStringLiteral("Surname"), QStringLiteral("Murphy")}});
    TdmEmpDts dm;
    // The callback answers yes to the question the assignment may ask, so the settings are made
    // without a screen.
    ASSERT_TRUE(AssignEmployeeTemplates(dm, log, employee, QStringLiteral("1001"), [] { return true; }));
    const QString templ = employee.scalar(QStringLiteral("select ATemplate from tweektpl where StaffNo = '1001'")).toString();
    EXPECT_EQ(templ, QStringLiteral("37.5 hour week"));
    RebuildEmployeeWeek(log, employee, {QStringLiteral("1001"), templ, monday});
    const ResultSet days = employee.select(QStringLiteral("select AStart, AEnd, IHours from ttplWeek where StaffNo = '1001' order by DDayOfWeek"));
    QStringList figures;
    for (int r = 0; r < days.rows.size(); ++r)
        figures << QStringLiteral("%1-%2 %3").arg(days.value(r, QStringLiteral("AStart")).toString(), days.value(r, QStringLiteral("AEnd")).toString())
                       .arg(days.value(r, QStringLiteral("IHours")).toInt());
    // 09:00-16:30 is exactly 450 minutes, so no break is taken off, and five such days make 2250
    // minutes, the 37.5 hours of the template's name.
    EXPECT_EQ(figures.join(QLatin1Char(',')), QStringLiteral("09:00-16:30 450,09:00-16:30 450,09:00-16:30 450,09:00-16:30 450,"
                                                             "09:00-16:30 450,00:00-00:00 0,00:00-00:00 0"));
    EXPECT_EQ(employee.scalar(QStringLiteral("select NWeekHours from tempWork where StaffNo = '1001'")).toInt(), 5 * 450);
    EXPECT_EQ(employee.scalar(QStringLiteral("select count(*) from TempHrs where StaffNo = '1001' and IEventMins = 450")).toInt(), 5);

    // The key counter and the length of the audit file are noted before the refused rebuilds.
    // Comparing them afterwards shows that the refusal comes before a key is drawn or a line is
    // written, and not by undoing work already done.
    const QVariant number = modules->global().dbsGlobalHR.scalar(QStringLiteral("select IUNIQUE from SYSNO"));
    const qsizetype lines = ReadAuditFile(log.LogFileName()).size();
    // One name is a slip of the existing template's name and the other unlike it. Neither may be
    // matched to the nearest template.
    for (const char *missing : {"37.5 hour wek", "Gone"}) {
        SCOPED_TRACE(missing);
        try {
            RebuildEmployeeWeek(log, employee, {QStringLiteral("1001"), QString::fromLatin1(missing), monday});
            // Reached only when the rebuild returns normally. Without this line a missing refusal
            // would pass unnoticed, as the check of the message stands in the handler.
            ADD_FAILURE() << "a missing template was not refused";
        } catch (const DbError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("There is no template \"%1\": the week of 30/11/2026 was not changed.").arg(QLatin1String(missing)));
        }
        // The week built earlier must still be there whole, with its total and its five events: a
        // rebuild that cleared the week before looking for the template would fail here.
        EXPECT_EQ(employee.scalar(QStringLiteral("select NWeekHours from tempWork where StaffNo = '1001'")).toInt(), 5 * 450);
        EXPECT_EQ(employee.scalar(QStringLiteral("select count(*) from TempHrs where StaffNo = '1001'")).toInt(), 5);
        EXPECT_EQ(modules->global().dbsGlobalHR.scalar(QStringLiteral("select IUNIQUE from SYSNO")), number) << "no key was drawn";
        EXPECT_EQ(ReadAuditFile(log.LogFileName()).size(), lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DayRecalcOnANewSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
