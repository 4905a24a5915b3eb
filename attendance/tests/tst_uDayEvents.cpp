/*
 * Checks the helpers behind editing a day's events, and then how a template's week row is
 * recomputed from its day events. The first tests need no database: they carve breaks, read typed
 * times, propose a time, cost code and area for a new event, and list codes kept in an ini file.
 * The TemplateWeekRow tests write events of the template Nights to TTplDay, recompute one
 * weekday's row of TTplWeek and read it back. They run once for each database kind the test
 * support offers.
 */
#include "UnityId.h"
#include "uDayEvents.h"

#include "AttendanceSite.h"
#include "IniFile.h"
#include "logfile.h"
#include "uTaCodec.h"
#include "uWeekRebuild.h"
#include "uWorkTemplates.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

// A break is cut from one end of the event and its minutes leave the total. 480-750 with 15
// minutes at the end becomes 480-735, which is 255 minutes, with the break at 735-750. With 30 at
// the start the event begins at 510 and keeps 240.
TEST(DayEvents, TimesBreaksAndTexts)
{
    const CarvedEvent atEnd = CarveBreak(8 * 60, 12 * 60 + 30, 15, true);
    EXPECT_EQ(atEnd.start, 8 * 60);
    EXPECT_EQ(atEnd.end, 12 * 60 + 15);
    EXPECT_EQ(atEnd.minutes, 255);
    EXPECT_EQ(atEnd.breakStart, 12 * 60 + 15);
    EXPECT_EQ(atEnd.breakEnd, 12 * 60 + 30);
    const CarvedEvent atStart = CarveBreak(8 * 60, 12 * 60 + 30, 30, false);
    EXPECT_EQ(atStart.start, 8 * 60 + 30);
    EXPECT_EQ(atStart.breakStart, 8 * 60);
    EXPECT_EQ(atStart.breakEnd, 8 * 60 + 30);
    EXPECT_EQ(atStart.minutes, 240);

    // A stored end of 00:00 means the end of the day, so it reads as 1440. Without that, 22:00 to
    // midnight would come out negative instead of 120.
    EXPECT_EQ(WholeMinutes(StoredEventEnd(QTime(0, 0))), 1440);
    EXPECT_EQ(WholeMinutes(StoredEventEnd(QTime(17, 30))), 17 * 60 + 30);
    EXPECT_EQ(EventMinutes(TimeValueOfMinutes(22 * 60), StoredEventEnd(QTime(0, 0))), 120);
    EXPECT_TRUE(IsAutomaticClockOut(QStringLiteral("automatic clock OUT")));
    EXPECT_FALSE(IsAutomaticClockOut(QStringLiteral("Clock Out")));
    EXPECT_EQ(ProposedEventTime({}, {}, false), QStringLiteral("9:00"));
    // The first list holds starts and the second ends. Adding after the day proposes the last end,
    // 12:30, although a start of 13:00 is later; adding before it proposes the first start, 08:00.
    EXPECT_EQ(ProposedEventTime({QStringLiteral("08:00"), QStringLiteral("13:00")}, {QStringLiteral("12:00"), QStringLiteral("12:30")}, false),
              QStringLiteral("12:30"));
    EXPECT_EQ(ProposedEventTime({QStringLiteral("08:00")}, {QStringLiteral("12:00")}, true), QStringLiteral("08:00"));
}

// A time typed in a time box is read as a whole: exactly the time typed, or nothing.
TEST(DayEvents, TypedTimes)
{
    const struct
    {
        const char *typed;
        QTime time;
        // Completeness is judged apart from validity. 8:05 is a valid time but not complete, while
        // 24:01 is complete and gives no time; 24:00 is accepted and reads as 00:00.
        bool complete;
    } cases[] = {
        {"18:00", QTime(18, 0), true},  {"1800", QTime(18, 0), true},  {"18.00", QTime(18, 0), true},
        {" 18:00 ", QTime(18, 0), false}, {"8:05", QTime(8, 5), false}, {"805", QTime(8, 5), false},
        {"18", QTime(18, 0), false},    {"7", QTime(7, 0), false},     {"24:00", QTime(0, 0), true},
        {"00:00", QTime(0, 0), true},   {"23:59", QTime(23, 59), true}, {"18:0", QTime(), false},
        {"24:01", QTime(), true},       {"18:60", QTime(), true},      {"2400x", QTime(), false},
        {"", QTime(), false},           {"1:2:3", QTime(), false},     {"-1:00", QTime(), false},
        {"123456", QTime(), false},     {":30", QTime(), false},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        EXPECT_EQ(TypedTime(typed), c.time) << c.typed;
        EXPECT_EQ(TypedTimeComplete(typed), c.complete) << c.typed;
    }
}

// A new event is charged as the event beside it, or to the employee's area.
TEST(DayEvents, ProposedAllocations)
{
    // A cost code or area is held as one text, the code, three blanks and the description, and the
    // proposal must hand that text on unchanged.
    const EventAllocation morning{QStringLiteral("10   Build"), QStringLiteral("1   Sales")};
    const EventAllocation evening{QStringLiteral("20   Fix"), QStringLiteral("2   Stores")};
    const EventAllocation bare{QStringLiteral("20   Fix"), QString()};
    const struct
    {
        const char *name;
        QList<EventAllocation> day;
        bool atStart;
        QString employee;
        EventAllocation proposed;
    } cases[] = {
        {"at the end: the last event's", {morning, evening}, false, QStringLiteral("3   Office"), evening},
        {"at the start: the first event's", {morning, evening}, true, QStringLiteral("3   Office"), morning},
        {"an empty day: the employee's area", {}, false, QStringLiteral("3   Office"), {QString(), QStringLiteral("3   Office")}},
        {"an event without area: the employee's", {bare}, false, QStringLiteral("3   Office"), {QStringLiteral("20   Fix"), QStringLiteral("3   Office")}},
        {"no area anywhere", {}, true, QString(), {}},
    };
    for (const auto &c : cases) {
        // Records whether the employee's area was looked up. The callback should run just when the
        // neighbouring event cannot supply an area, as the last check of the loop works out again
        // from the case.
        bool asked = false;
        const EventAllocation got = ProposedAllocation(c.day, c.atStart, [&] {
            asked = true;
            return c.employee;
        });
        EXPECT_EQ(got.costCode, c.proposed.costCode) << c.name;
        EXPECT_EQ(got.area, c.proposed.area) << c.name;
        // The neighbour is the first event when adding at the start and the last one otherwise;
        // first() and last() are reached only for a day that has events, because the empty test
        // comes before them.
        EXPECT_EQ(asked, c.day.isEmpty() || (c.atStart ? c.day.first() : c.day.last()).area.isEmpty()) << c.name;
    }
    const QList<QVariantList> areas{{1, QStringLiteral("Sales")}, {12, QStringLiteral("Stores")}};
    // Case and a trailing blank do not prevent a match, but the text comes back as it was given,
    // here with its small letter and blank. An unknown area gives no value.
    EXPECT_EQ(AreaItemOf(areas, QStringLiteral("sales ")), QStringLiteral("1   sales "));
    EXPECT_EQ(AreaItemOf(areas, QStringLiteral("Stores")), QStringLiteral("12   Stores"));
    EXPECT_FALSE(AreaItemOf(areas, QStringLiteral("Office")).has_value());
}

TEST(DayEvents, CodeListsOfTheMachine)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Reraru.Ini")));
    // C2 is stored before C1, yet the list must start with C1. The section name is asked for in
    // another case, and the long description comes back shortened to its first 25 characters.
    StoreNewCode(ini, QStringLiteral("DravoltCostCode"), QStringLiteral("C2   Second office"));
    StoreNewCode(ini, QStringLiteral("DravoltCostCode"), QStringLiteral("C1   A description long enough to be cut"));
    EXPECT_EQ(ini.readString(QStringLiteral("DravoltCostCode"), QStringLiteral("C2")), QStringLiteral("Second office"));
    EXPECT_EQ(CodeListFromSection(ini, QStringLiteral("dravoltcostcode")),
              (QStringList{QStringLiteral("C1   A description long enough"), QStringLiteral("C2   Second office")}));
}

// Fixture with a site whose template Nights has its week rows but no day events, so each test adds
// the events it needs.
class TemplateWeekRow : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        BuildTemplateWeekRows(prod(), *common->zqLogFile, QStringLiteral("Nights"));
    }
    // Times go in twice, as values and as text, and the minutes are taken from the same two
    // numbers, so the stored columns agree.
    void event(const QString &day, int start, int end, bool paid = true)
    {
        prod().execute(QStringLiteral("insert into TTplDay (ADAYTEMPLATE, ADAYOFWEEK, TSTART, TEND, ASTART, AEND, IEVENTMINS, LPAID) "
                                      "values ('Nights', :d, :s, :e, :as, :ae, :m, :p)"),
                       {{QStringLiteral("d"), day},
                        {QStringLiteral("s"), TimeValueOfMinutes(start)},
                        {QStringLiteral("e"), TimeValueOfMinutes(end)},
                        {QStringLiteral("as"), TimeText(TimeValueOfMinutes(start))},
                        {QStringLiteral("ae"), TimeText(TimeValueOfMinutes(end))},
                        {QStringLiteral("m"), end - start},
                        {QStringLiteral("p"), LogicalText(paid)}});
    }
    struct Row
    {
        // The hours field holds minutes, as IHours does: 480 stands for eight hours.
        int start, end, hours;
        QString astart, aend;
    };
    Row row(const QString &day)
    {
        const ResultSet rs = prod().select(QStringLiteral("select TSTART, TEND, IHOURS, ASTART, AEND from TTplWeek where "
                                                          "AWEEKTEMPLATE = 'Nights' and ADAYOFWEEK = :d"),
                                           {{QStringLiteral("d"), day}});
        const QVariantList &r = rs.rows.at(0);
        return {WholeMinutes(r.at(0).toDateTime()), WholeMinutes(r.at(1).toDateTime()), r.at(2).toInt(), r.at(3).toString(),
                r.at(4).toString()};
    }
    // The template is passed as nights although its rows say Nights, so the lookup has to ignore
    // case. The callback gives the fixed answer and counts how often the question is put.
    void recompute(const QString &day, bool answer, int *asked = nullptr)
    {
        RecomputeTemplateWeekRow(prod(), *common->zqLogFile, QStringLiteral("frmCmpWork"), QStringLiteral("nights"), day, false, [answer, asked] {
            if (asked)
                ++*asked;
            return answer;
        });
    }
};

TEST_P(TemplateWeekRow, NightDayTakesItsSpanAndTheNextMorning)
{
    // Both days have a morning and a night part. Monday's row takes its own 22:00-24:00 and
    // Tuesday's 00:00-06:00, 120 + 360 = 480 minutes, so its end of 06:00 lies before its start.
    for (const char *day : {"MONDAY", "TUESDAY"}) {
        event(QString::fromLatin1(day), 0, 6 * 60);
        event(QString::fromLatin1(day), 22 * 60, 24 * 60);
    }
    // 99 is planted so that the later 0 can only come from Sunday's row having been recomputed
    // along with Monday's.
    prod().execute(QStringLiteral("update TTplWeek set IHOURS = 99 where ADAYOFWEEK = 'SUNDAY'"));
    int asked = 0;
    recompute(QStringLiteral("Monday"), true, &asked);
    EXPECT_EQ(asked, 1);
    const Row monday = row(QStringLiteral("MONDAY"));
    EXPECT_EQ(monday.start, 22 * 60);
    EXPECT_EQ(monday.end, 6 * 60);
    EXPECT_EQ(monday.hours, 480);
    EXPECT_EQ(monday.astart, QStringLiteral("22:00"));
    EXPECT_EQ(monday.aend, QStringLiteral("06:00"));
    EXPECT_EQ(row(QStringLiteral("SUNDAY")).hours, 0) << "Sunday recomputed as a continuation";
}

TEST_P(TemplateWeekRow, NoAnswerAndDayRows)
{
    event(QStringLiteral("MONDAY"), 0, 6 * 60);
    // Monday has just a morning part. With the question answered no, its 360 minutes are not
    // counted and the row stays empty.
    recompute(QStringLiteral("MONDAY"), false);
    const Row monday = row(QStringLiteral("MONDAY"));
    EXPECT_EQ(monday.hours, 0);
    EXPECT_EQ(monday.start, 0);
    EXPECT_EQ(monday.end, 0);
    // The unpaid half hour lies inside the span but not in the total: 240 + 240 = 480 minutes
    // within 09:00-17:30. A day like this brings no question.
    event(QStringLiteral("FRIDAY"), 9 * 60, 13 * 60);
    event(QStringLiteral("FRIDAY"), 13 * 60, 13 * 60 + 30, false);
    event(QStringLiteral("FRIDAY"), 13 * 60 + 30, 17 * 60 + 30);
    int asked = 0;
    recompute(QStringLiteral("FRIDAY"), true, &asked);
    EXPECT_EQ(asked, 0);
    const Row friday = row(QStringLiteral("FRIDAY"));
    EXPECT_EQ(friday.start, 9 * 60);
    EXPECT_EQ(friday.end, 17 * 60 + 30);
    EXPECT_EQ(friday.hours, 480);
}

// Leaving a template day writes the week row's audit line, naming the screen and the table,
// only when the row changes: left again unchanged, no line (a day without events too, once its
// row holds nothing).
TEST_P(TemplateWeekRow, OnlyAChangedRowIsWrittenAndItsLineNamesTheScreenAndTable)
{
    event(QStringLiteral("FRIDAY"), 9 * 60, 17 * 60);
    // Reads the whole audit file again on each call and keeps the lines that concern the week
    // table. The file may not exist before the first write, hence the check.
    const auto weekLines = [this] {
        QStringList lines;
        if (QFileInfo::exists(common->zqLogFile->LogFileName()))
            for (const QString &line : ReadAuditFile(common->zqLogFile->LogFileName()))
                if (line.startsWith(QLatin1String("RM,")) && line.contains(QLatin1String("TTplWeek"), Qt::CaseInsensitive))
                    lines << line;
        return lines;
    };
    const struct
    {
        const char *day;
        int added; // lines the step adds; -1: not counted
    } steps[] = {{"FRIDAY", 1}, {"FRIDAY", 0}, {"WEDNESDAY", -1}, {"WEDNESDAY", 0}};
    // The audit file grows from step to step, so a step's own lines are the difference from the
    // count before it.
    qsizetype before = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.day);
        recompute(QString::fromLatin1(step.day), false);
        const QStringList lines = weekLines();
        if (step.added >= 0) {
            EXPECT_EQ(lines.size() - before, step.added) << lines.join(QLatin1Char('\n')).toStdString();
        }
        for (const QString &line : lines)
            EXPECT_TRUE(line.contains(QLatin1String(",frmCmpWork,TTplWeek,"))) << line.toStdString();
        before = lines.size();
    }
    EXPECT_EQ(row(QStringLiteral("FRIDAY")).hours, 480);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TemplateWeekRow, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
