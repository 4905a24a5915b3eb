/*
 * Checks how an employee's week template is found and how absences are measured against it. The
 * lookup tries the employee's own day row, then the cycle named in the settings and that cycle's
 * week for the date. The template's day row then gives start, end and minutes, unless the date is
 * a company holiday. CalcAbsenceDuration builds on all of this and hands back days and hours
 * through its arguments. The lookups are called both as free functions and as methods of
 * TemplateCalendar, whose query count must not grow with the length of an absence.
 */
#include "UnityId.h"
#include "uTemplates.h"

#include "AttendanceSite.h"
#include "ScriptedDialogService.h"
#include "uTaCodec.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

class Templates : public attendancetest::AttendanceSiteTest
{
protected:
    // The -1 values stand out from any real duration, so a test can tell whether
    // CalcAbsenceDuration wrote its outputs or left them alone.
    struct Duration
    {
        double days = -1, hours = -1, result = -1;
    };
    // The default year end lies after the absences measured with it, so the year-end refusal stays
    // out of the way unless a test passes its own date.
    Duration measure(const QString &staffNo, const QDateTime &start, const QDateTime &end, const QString &units = QStringLiteral("Days"),
                     const QDate &yearEnd = QDate(2027, 6, 30))
    {
        Duration d;
        d.result = CalcAbsenceDuration(staffNo, d.days, d.hours, units, start, end, yearEnd);
        return d;
    }
};

TEST(CycleRule, WeekOfTheCycleOnADate)
{
    const QDate start(2026, 11, 30);
    const struct
    {
        // The week is the whole weeks since the start, wrapped at the cycle length, plus one.
        // Offset 21 in a 14-day cycle is 21 mod 14 = 7, hence week 2; offset 15 in a 21-day cycle
        // is week 3.
        int days, offset, week;
    } cases[] = {
        {14, 0, 1},  {14, 6, 1},  {14, 7, 2},  {14, 13, 2}, {14, 14, 1}, // a 14-day wrap
        {14, 21, 2}, {14, -1, 1}, {14, -10, 1},                          // before the start: week 1
        {0, 9, 1},   {-7, 9, 1},                                         // no length: week 1
        {21, 15, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CycleWeekNumber(start, c.days, start.addDays(c.offset)), c.week) << c.days << " " << c.offset;
}

TEST_P(Templates, EffectiveWeekTemplateFollowsTheEmployeesCycle)
{
    TemplateCalendar calendar;
    const struct
    {
        const char *staffNo, *before;
        int offset;
        const char *templ;
    } cases[] = {
        {"E001", "", 0, "37.5 hour week"},
        {"c001", "", 0, "Night"},             // week 2 of the two-week cycle, staff number in any case
        {"C001", "", 7, "37.5 hour week"},    // the first Monday after 14 days: week 1 again
        {"C001", "", -14, "37.5 hour week"},  // before the cycle's start: week 1
        {"N001", "", 0, "Night"},             // the settings name the cycle in another case
        {"X001", "", 0, "No Rows"},
        {"W001", "kept", 0, ""},              // a plain work template: no week template
        {"Z999", "kept", 0, "kept"},          // no settings row: what the caller passed
    };
    for (const auto &c : cases) {
        // The text goes in and comes out. Two cases start from "kept" because an empty start could
        // not tell clearing the text (W001) from leaving it alone (Z999).
        QString templ = QString::fromLatin1(c.before);
        calendar.EffectiveWeekTemplate(QString::fromLatin1(c.staffNo), templ, monday.addDays(c.offset));
        EXPECT_EQ(templ, QString::fromLatin1(c.templ)) << c.staffNo << " " << c.offset;
    }
    // The employee's own day row comes first.
    employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ATemplate, ADayOfWeek, DDayOfWeek, DWeekDate) "
                                        "values ('E001', 1, 'Night', 'Tuesday', :d, :w)"),
                         {{QStringLiteral("d"), at(monday.addDays(1), 0)}, {QStringLiteral("w"), at(monday, 0)}});
    QString templ;
    // The row is stored at midnight and the question is for 13:00, so the match goes by date.
    EffectiveWeekTemplate(QStringLiteral("E001"), true, templ, at(monday.addDays(1), 13));
    EXPECT_EQ(templ, QStringLiteral("Night"));
    // WeekTemplateFor does not fall back to the cycle as EffectiveWeekTemplate does. The row's
    // week date is this Monday but its day is Tuesday, so Monday finds nothing and the "Night"
    // still in the text is emptied.
    WeekTemplateFor(QStringLiteral("E001"), at(monday, 0), templ);
    EXPECT_EQ(templ, QString());
}

TEST_P(Templates, CycleWeekFallsBackToWeekOneThenToTheCycleName)
{
    const struct
    {
        const char *cycle;
        int days, offset;
        const char *templ;
    } cases[] = {
        {"Two Week", 14, 7, "Night"},
        {"Gap", 14, 7, "Night"},   // no week 2: week 1
        {"Bare", 14, 7, "Bare"},   // no weeks at all: the cycle's own name
        {"Two Week", 0, 7, "37.5 hour week"},
        {"Two Week", -3, 7, "37.5 hour week"},
    };
    for (const auto &c : cases) {
        QString templ = QStringLiteral("before");
        // Seven days into a 14-day cycle is week 2. Lengths of 0 and -3 count as week 1, in line
        // with CycleWeekNumber, so Two Week then gives its first template instead of Night.
        CycleWeekTemplate(QString::fromLatin1(c.cycle), c.days, templ, at(cycleStart.addDays(c.offset), 8), at(cycleStart, 0));
        EXPECT_EQ(templ, QString::fromLatin1(c.templ)) << c.cycle << " " << c.days;
    }
}

TEST_P(Templates, TemplateDayTimesAndCompanyHolidays)
{
    QString start, end;
    TemplateDayStart(QStringLiteral("37.5 HOUR WEEK"), QStringLiteral("monday"), start, at(monday, 0));
    TemplateDayEnd(QStringLiteral("37.5 hour week"), QStringLiteral("Monday"), end, at(monday, 0));
    EXPECT_EQ(start, QStringLiteral("09:00"));
    EXPECT_EQ(end, QStringLiteral("17:00"));
    EXPECT_EQ(TemplateDayMinutes(QStringLiteral("Night"), QStringLiteral("Friday"), at(monday, 0)), 480);
    EXPECT_EQ(TemplateDayMinutes(QStringLiteral("Night"), QStringLiteral("Sunday"), at(monday, 0)), 0);
    // A template day without a row: empty texts, callers test them.
    TemplateDayStart(QStringLiteral("No Rows"), QStringLiteral("Monday"), start, at(monday, 0));
    TemplateDayEnd(QStringLiteral("No Rows"), QStringLiteral("Monday"), end, at(monday, 0));
    // Both strings still held 09:00 and 17:00 from the calls above, so empty here means the
    // functions cleared them.
    EXPECT_EQ(start, QString());
    EXPECT_EQ(end, QString());
    EXPECT_EQ(TemplateDayMinutes(QStringLiteral("No Rows"), QStringLiteral("Monday"), at(monday, 0)), 0);
    // A day row without times, as templates added before their rows got 00:00 hold them: a day
    // from 00:00 to 00:00.
    prod().execute(QStringLiteral("insert into TTplWeek (AWeekTemplate, ADayOfWeek, IDaySeq, ATemplate, IHours) "
                                  "values ('Unset', 'SATURDAY', 6, 'Unset', 0)"));
    // This calendar is made after the insert, so it cannot hold an earlier reading of the table.
    // Empty text is kept for a missing row; a row with null times reads as 00:00.
    TemplateCalendar unset;
    unset.TemplateDayStart(QStringLiteral("Unset"), QStringLiteral("Saturday"), start, monday);
    unset.TemplateDayEnd(QStringLiteral("Unset"), QStringLiteral("Saturday"), end, monday);
    EXPECT_EQ(start, QStringLiteral("00:00"));
    EXPECT_EQ(end, QStringLiteral("00:00"));
    // The company holiday (its row at 10:00) counts for its whole date, and only that date.
    EXPECT_TRUE(IsCompanyHoliday(at(companyHoliday, 0)));
    EXPECT_TRUE(IsCompanyHoliday(at(companyHoliday, 23, 59)));
    EXPECT_FALSE(IsCompanyHoliday(at(companyHoliday.addDays(1), 0)));
    EXPECT_FALSE(IsCompanyHoliday(at(companyHoliday.addDays(-1), 12)));
    // The holiday falls on a Wednesday, which this template normally works from 09:00. The date
    // passed in turns it into a day starting at 00:00 with no minutes.
    TemplateDayStart(QStringLiteral("37.5 hour week"), QStringLiteral("Wednesday"), start, at(companyHoliday, 0));
    EXPECT_EQ(start, QStringLiteral("00:00"));
    EXPECT_EQ(TemplateDayMinutes(QStringLiteral("37.5 hour week"), QStringLiteral("Wednesday"), at(companyHoliday, 0)), 0);
    // Working days are told by their expected minutes, holidays or not.
    TemplateWorkDayStart(QStringLiteral("37.5 hour week"), QStringLiteral("WEDNESDAY"), start);
    EXPECT_EQ(start, QStringLiteral("09:00"));
    TemplateWorkDayStart(QStringLiteral("37.5 hour week"), QStringLiteral("Saturday"), start);
    EXPECT_EQ(start, QStringLiteral("ERROR"));
    TemplateWorkDayStart(QStringLiteral("No Rows"), QStringLiteral("Monday"), start);
    EXPECT_EQ(start, QStringLiteral("ERROR"));
}

TEST_P(Templates, TemplatesWrittenThroughGlobalProdAreReadThroughVezozaVU)
{
    // The test needs two separate database objects: what is written through one has to be seen
    // through the other.
    ASSERT_NE(&hr(), &prod());
    EXPECT_EQ(SystemDatabase(QStringLiteral("Vezoza-VU")), &hr());
    prod().execute(QStringLiteral("insert into TTplWeek (AWeekTemplate, ADayOfWeek, IDaySeq, ATemplate, AStart, AEnd, IHours) "
                                  "values ('Early', 'MONDAY', 1, 'Early', '06:00', '14:00', 480)"));
    hr().execute(QStringLiteral("insert into TCmpHexp (IExceptionId, ADescription, DDateFrom) values (2, 'Extra', :d)"),
                 {{QStringLiteral("d"), at(monday.addDays(2), 0)}});
    // Template times can be read with the third pointer null. The second calendar goes through
    // prod() and must find the holiday that was written through hr().
    TemplateCalendar calendar(TemplateDatabases{&employeeDb(), &hr(), nullptr});
    QString start;
    calendar.TemplateDayStart(QStringLiteral("early"), QStringLiteral("Monday"), start, monday);
    EXPECT_EQ(start, QStringLiteral("06:00"));
    TemplateCalendar throughProd(TemplateDatabases{&employeeDb(), &prod(), &prod()});
    EXPECT_TRUE(throughProd.IsCompanyHoliday(monday.addDays(2)));
}

TEST_P(Templates, AbsenceDurationAgainstTheEmployeesTemplates)
{
    const QDate mon = monday, tue = monday.addDays(1), wed = monday.addDays(2);
    const QDate holidayWeek = companyHoliday.addDays(-2); // the Monday of the holiday's week
    const struct
    {
        // Days are not simply hours divided by eight. "part days" has 7 hours on Monday and 3 on
        // Tuesday, 10 in all, but 1.37 days rather than 1.25, and 4 hours on the holiday count as
        // 1 day. The result repeats days or hours according to the unit, whose case does not
        // matter.
        const char *what, *staffNo;
        QDateTime start, end;
        const char *units;
        double days, hours, result;
    } cases[] = {
        {"whole day", "E001", at(mon, 9), at(mon, 17), "Days", 1, 8, 1},
        {"afternoon", "E001", at(mon, 13), at(mon, 17), "Days", 0.5, 4, 0.5},
        {"three days", "E001", at(mon, 9), at(wed, 17), "Days", 3, 24, 3},
        {"part days", "E001", at(mon, 10), at(tue, 12), "Days", 1.37, 10, 1.37},
        {"hours unit", "E001", at(mon, 10), at(tue, 12), "hours", 1.37, 10, 10},
        {"night shift", "N001", at(mon, 22), at(tue, 6), "Days", 1, 8, 1},
        {"night in the cycle", "C001", at(mon, 22), at(tue, 6), "Hours", 1, 8, 8},
        {"holiday inside", "E001", at(holidayWeek, 9), at(holidayWeek.addDays(4), 17), "Days", 4, 32, 4},
        {"on the holiday", "E001", at(companyHoliday, 10), at(companyHoliday, 14), "Days", 1, 4, 1},
        {"weekend between", "E001", at(mon.addDays(4), 9), at(mon.addDays(7), 17), "Days", 2, 16, 2},
        {"day without a row", "X001", at(mon, 10), at(mon, 12), "Days", 1, 2, 1},
        {"days without rows", "X001", at(mon, 10), at(wed, 12), "Days", 0, 0, 0},
        {"no week template", "W001", at(mon, 9), at(tue, 17), "Days", 0, 0, 0},
    };
    // Where the template has no day rows, an absence within one date takes its length from the
    // clock, 10:00 to 12:00 being 2 hours, while one over several dates comes to 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Duration d = measure(QString::fromLatin1(c.staffNo), c.start, c.end, QString::fromLatin1(c.units));
        EXPECT_DOUBLE_EQ(d.days, c.days);
        EXPECT_DOUBLE_EQ(d.hours, c.hours);
        EXPECT_DOUBLE_EQ(d.result, c.result);
    }
    EXPECT_TRUE(dialogs->boxes().isEmpty());

    // The employee's own day row names the week template of its date: a night on that Tuesday
    // counts its two hours before midnight.
    const QDate tuesday = monday.addDays(15);
    employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ATemplate, ADayOfWeek, DDayOfWeek, DWeekDate) "
                                        "values ('E001', 1, 'Night', 'Tuesday', :d, :w)"),
                         {{QStringLiteral("d"), at(tuesday, 0)}, {QStringLiteral("w"), at(tuesday.addDays(-1), 0)}});
    // The hours come from the template and not from the absence's own 09:00 to 17:00: Night has
    // only 22:00 to 24:00 on this date. It still counts as a whole day.
    Duration d = measure(QStringLiteral("E001"), at(tuesday, 9), at(tuesday, 17));
    EXPECT_DOUBLE_EQ(d.days, 1);
    EXPECT_DOUBLE_EQ(d.hours, 2);
    // The next day has no row of its own, so the lookup returns to the usual 8-hour day.
    d = measure(QStringLiteral("E001"), at(tuesday.addDays(1), 9), at(tuesday.addDays(1), 17));
    EXPECT_DOUBLE_EQ(d.hours, 8);
}

TEST_P(Templates, AbsenceAcrossTheHolidayYearEndIsRefused)
{
    Duration d = measure(QStringLiteral("E001"), at(QDate(2026, 12, 20), 9), at(QDate(2027, 1, 5), 17), QStringLiteral("Days"),
                         QDate(2026, 12, 31));
    // A refusal returns 0 and leaves both outputs untouched, so a caller that ignores the result
    // goes on with its old values.
    EXPECT_EQ(d.result, 0.0);
    EXPECT_EQ(d.days, -1.0); // unchanged
    EXPECT_EQ(d.hours, -1.0);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Absence cannot span Holiday Year End"));
    // Ending on the year end itself is allowed.
    d = measure(QStringLiteral("E001"), at(QDate(2026, 12, 28), 9), at(QDate(2026, 12, 31), 17), QStringLiteral("Days"),
                QDate(2026, 12, 31));
    // 28 to 31 December is Monday to Thursday, four days. The box count stays at one, so no second
    // message came.
    EXPECT_EQ(d.days, 4.0);
    EXPECT_EQ(dialogs->boxes().size(), 1);
}

TEST_P(Templates, DurationReadsTheTablesOnceWhateverItsLength)
{
    const auto reads = [this](int days) {
        // A new calendar for each run starts the query count afresh. C001 is on a cycle, so the
        // longer run passes through both of its weeks several times.
        TemplateCalendar calendar;
        double d = 0, h = 0;
        CalcAbsenceDuration(calendar, QStringLiteral("C001"), d, h, QStringLiteral("Days"), at(monday, 9),
                            at(monday.addDays(days), 17), QDate(2027, 6, 30));
        return calendar.QueriesRun();
    };
    const int week = reads(4);
    // The runs cover 5 and 41 dates. Equal counts mean that nothing is queried per day, and a
    // lookup added inside the day loop would break this.
    EXPECT_EQ(reads(40), week);
    EXPECT_LE(week, 6);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Templates, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
