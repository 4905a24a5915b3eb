/*
 * Checks how the company rules of an overtime scheme act on the events of one day. Times are
 * minutes from midnight, with 1440 for an end at 24:00. RulesForDay picks the rules that hold on a
 * named day, and ApplyOvertimeExceptions runs rules over the events against the template's start
 * and end. Checking rules hand back exceptions, while override rules split and re-code the
 * caller's event list in place, drawing keys for new parts from the callback.
 */
#include "UnityId.h"
#include "uCompanyRules.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

const QDate kDay(2026, 12, 7);

// The minutes come from the two times, so an event here cannot disagree with itself: ev(1, 22, 0,
// 24, 0) runs 1320-1440 and holds 120.
TaEvent ev(int key, int fromH, int fromM, int toH, int toM, const char *code = "BAS", bool paid = true)
{
    TaEvent e;
    e.key = key;
    e.realDate = e.eventDate = kDay;
    e.start = fromH * 60 + fromM;
    e.end = toH * 60 + toM;
    e.minutes = e.end - e.start;
    e.payCode = QString::fromLatin1(code);
    e.paid = paid;
    return e;
}

// The description is built from the kind because a finding carries its rule's description, which
// is how the expected rows below tell which rule fired.
CompanyRule rule(int kind, double length, int t1 = 0, int t2 = 0)
{
    CompanyRule r;
    r.kind = kind;
    r.day = QStringLiteral("ALL");
    r.length = length;
    r.time1 = t1;
    r.time2 = t2;
    r.description = QStringLiteral("Rule %1").arg(kind);
    return r;
}

// Keys and dates are left out, so a comparison covers times, codes and minutes and does not depend
// on which keys a split drew.
QStringList shape(const QList<TaEvent> &events)
{
    QStringList rows;
    for (const TaEvent &e : events)
        rows << QStringLiteral("%1-%2 %3 %4").arg(e.start).arg(e.end).arg(e.payCode).arg(e.minutes);
    return rows;
}

TEST(CompanyRules, ChecksFireOnTheirThresholds)
{
    int next = 0;
    const NewEventKey key = [&next] { return ++next; };
    // Template 09:00-17:00.
    const struct
    {
        const char *name;
        CompanyRule rule;
        QList<TaEvent> events;
        // Description, template or window time, actual time, then a figure in hours for kinds 4
        // and 5: 120 minutes worked in the 10:00-12:00 window are reported as 2.0.
        QList<CompanyException> expected;
    } cases[] = {
        {"late by 15", rule(0, 10), {ev(1, 9, 15, 17, 0)}, {{QStringLiteral("Rule 0"), 540, 555, 0}}},
        {"late by 10 exactly", rule(0, 10), {ev(1, 9, 10, 17, 0)}, {}},
        {"early leave", rule(1, 10), {ev(1, 9, 0, 16, 30)}, {{QStringLiteral("Rule 1"), 1020, 990, 0}}},
        {"worked to midnight is not early", rule(1, 10), {ev(1, 22, 0, 24, 0)}, {}},
        {"arrive after", rule(2, 0, 9 * 60), {ev(1, 9, 5, 17, 0)}, {{QStringLiteral("Rule 2"), 545, 540, 0}}},
        {"leave before midnight rule", rule(3, 0, 23 * 60), {ev(1, 20, 0, 24, 0)}, {}},
        {"only unpaid: arrive after 24:00", rule(2, 0, 9 * 60), {ev(1, 9, 0, 17, 0, "BAS", false)}, {{QStringLiteral("Rule 2"), 1440, 540, 0}}},
        {"work exactly the length", rule(4, 120, 10 * 60, 12 * 60), {ev(1, 9, 0, 17, 0)}, {}},
        {"work too little", rule(4, 121, 10 * 60, 12 * 60), {ev(1, 9, 0, 17, 0)}, {{QStringLiteral("Rule 4"), 600, 720, 2.0}}},
        {"break exactly the length fires", rule(5, 30, 12 * 60, 14 * 60), {ev(1, 9, 0, 12, 30), ev(2, 13, 0, 17, 0)},
         {{QStringLiteral("Rule 5"), 720, 840, 0.5}}},
        {"a gap outside the window counts", rule(5, 30, 12 * 60, 14 * 60), {ev(1, 8, 0, 9, 0), ev(2, 10, 0, 17, 0)}, {}},
        {"leave late", rule(8, 30, 0), {ev(1, 9, 0, 18, 0)}, {{QStringLiteral("Rule 8"), 1020, 1080, 0}}},
        {"leave early (arrive early)", rule(7, 30, 0), {ev(1, 8, 0, 17, 0)}, {{QStringLiteral("Rule 7"), 540, 480, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and the call takes a list it may rewrite, so each case works on its
        // own copy.
        QList<TaEvent> events = c.events;
        EXPECT_EQ(ApplyOvertimeExceptions({c.rule}, events, 540, 1020, key), c.expected);
    }
    QList<TaEvent> none;
    // With no events at all even the arrive-after rule stays quiet, unlike a day of unpaid events,
    // whose arrival counts as 1440.
    EXPECT_TRUE(ApplyOvertimeExceptions({rule(1, 0), rule(2, 0, 60)}, none, 540, 1020, key).isEmpty());
    CompanyRule longText = rule(0, 0);
    longText.description = QString(60, QLatin1Char('x'));
    QList<TaEvent> late{ev(1, 10, 0, 17, 0)};
    EXPECT_EQ(ApplyOvertimeExceptions({longText}, late, 540, 1020, key).first().description.size(), 50);
}

TEST(CompanyRules, OverridesSplitAtTheWindowAndASecondRunChangesNothing)
{
    int next = 100;
    const NewEventKey key = [&next] { return ++next; };
    // The window is 480-600 and the event 420-720. The cut falls at 480 and not at 600: the part
    // that starts inside the window takes the code up to its own end.
    CompanyRule r6 = rule(6, 0, 8 * 60, 10 * 60);
    r6.payCode = QStringLiteral("NEW");
    QList<TaEvent> events{ev(1, 7, 0, 12, 0)};
    ApplyOvertimeExceptions({r6}, events, 540, 1020, key);
    EXPECT_EQ(shape(events), (QStringList{QStringLiteral("420-480 BAS 60"), QStringLiteral("480-720 NEW 240")}));
    EXPECT_EQ(events.at(1).realDate, kDay) << "the part keeps its day";
    ApplyOvertimeExceptions({r6}, events, 540, 1020, key);
    EXPECT_EQ(shape(events), (QStringList{QStringLiteral("420-480 BAS 60"), QStringLiteral("480-720 NEW 240")}));

    // A second time of 0 sets no upper limit, so 540-660 is cut at 600 and the rest re-coded.
    CompanyRule late = rule(6, 0, 10 * 60, 0);
    late.payCode = QStringLiteral("NEW");
    QList<TaEvent> morning{ev(1, 9, 0, 11, 0)};
    ApplyOvertimeExceptions({late}, morning, 540, 1020, key);
    EXPECT_EQ(shape(morning), (QStringList{QStringLiteral("540-600 BAS 60"), QStringLiteral("600-660 NEW 60")}));

    // Kind 9 reads the code to replace from the description. Kind 6 re-codes the same event
    // without regard to it, so both kinds must agree here.
    for (int kind : {6, 9}) {
        CompanyRule night = rule(kind, 0, 20 * 60, 0);
        night.payCode = QStringLiteral("NIGHT");
        night.description = QStringLiteral("BAS");
        QList<TaEvent> shift{ev(1, 22, 0, 24, 0)};
        ApplyOvertimeExceptions({night}, shift, 540, 1020, key);
        EXPECT_EQ(shape(shift), QStringList{QStringLiteral("1320-1440 NIGHT 120")}) << kind;
    }
    // Rule 9 touches only the code it names.
    CompanyRule r9 = rule(9, 0, 8 * 60, 10 * 60);
    r9.payCode = QStringLiteral("NEW");
    r9.description = QStringLiteral("OT1");
    QList<TaEvent> coded{ev(1, 8, 0, 9, 0), ev(2, 9, 0, 10, 0, "OT1")};
    ApplyOvertimeExceptions({r9}, coded, 540, 1020, key);
    EXPECT_EQ(shape(coded), (QStringList{QStringLiteral("480-540 BAS 60"), QStringLiteral("540-600 NEW 60")}));
}

TEST(CompanyRules, WorkDaysRulesApplyOnlyOnWorkingDays)
{
    CompanyRule a = rule(0, 0), b = rule(1, 0), c = rule(2, 0);
    a.day = QStringLiteral("monday");
    b.day = QStringLiteral("WORK DAYS");
    c.day = QStringLiteral("Tuesday");
    // Day names match whatever their case. Monday's rule and the work-days rule hold, Tuesday's
    // does not; on a day off the work-days rule drops out too.
    EXPECT_EQ(RulesForDay({a, b, c}, QStringLiteral("Monday"), true).size(), 2);
    EXPECT_EQ(RulesForDay({a, b, c}, QStringLiteral("Monday"), false).size(), 1);
    EXPECT_EQ(CompanyWorkTimeExceptionType(), QStringLiteral("Company Work Time"));
}

} } // namespace KESTRUM_UNITY_ID
