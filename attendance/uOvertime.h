#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;

// Overtime by scheme: how a day's (or a week's) paid minutes split into basic time, morning
// overtime and three overtime bands. Plain functions over plain data; all figures are minutes.
namespace attendance {

// One event of a day as the overtime rules see it, in the day's order.
struct OvertimeEvent
{
    int start = 0;        // ASTART as minutes after midnight
    int end = 0;          // AEND as minutes after midnight; 1440 for an end of 24:00
    double minutes = 0;   // IEVENTMINS
    bool paid = false;    // LPAID
    bool otherDate = false; // clocked on another date than its day (DEVENT is not DREALEVENT)
};

// A rounding rule: step, margin and rule name ("UP", "Down", "Up/Down" or nearest).
struct RoundRule
{
    int step = 0;
    int margin = 0;
    QString rule;
};

// The columns of a tOvertme row that the calculation reads.
struct OvertimeScheme
{
    QString name;
    QString holidayScheme;   // ATEMPLATE: the scheme used instead on a company holiday
    QString overrideFlag;    // LOVERRIDE: only "FALSE" (any case) switches the scheme off
    bool day = false;        // LDAY
    bool target = false;     // LTARGET
    double band1Hours = 0;   // BOT1HOURS
    double band2Hours = 0;   // BOT2HOURS
    bool mustWorkBasicMorning = false; // LMUSTWORKBASICMORN
    bool mustWorkBasicLate = false;    // LMUSTWORKBASICOT
    bool minimums = false;   // LBEFOREMIN
    int band1Minimum = 0, band2Minimum = 0, band3Minimum = 0, morningMinimum = 0;
    bool round = false;      // LROUNDOT
    RoundRule overtimeRule, normalRule, morningRule;
    bool maxBasicExpected = false; // LMAXBASICEXPECTED
    QString payBand1, payBand2, payBand3, payMorning; // APAYOT1..3, APAYPREOT

    bool switchedOff() const;
    // Target mode: by the day, against the day's expected minutes, wherever worked.
    bool targetMode() const { return day && target; }
};

// The scheme row of `name` (letter case ignored) from tOvertme of `db`; none for an empty
// name or a name without a row.
std::optional<OvertimeScheme> ReadOvertimeScheme(Database &db, const QString &name);
// The names of the overtime schemes, in order.
QStringList OvertimeSchemeNames(Database &db);

// Whether the scheme counts overtime by the week: only an existing row with LDAY false. An
// empty or unknown scheme is not a week scheme.
bool IsWeekOvertimeScheme(const std::optional<OvertimeScheme> &scheme);

// A day's or a week's split.
struct OvertimeSplit
{
    double basic = 0;   // IHOURS (NWEEKHOURS in week mode)
    double morning = 0; // NMORNINGOT
    double band1 = 0, band2 = 0, band3 = 0; // NOT1, NOT2, NOT3
};

// Rounds minutes within the hour (Offset is always 0): the rule names are compared, letter
// case ignored, with their translations in the user's language. Step 0 or whole hours give
// the value unchanged; m may reach 60 (8:58 "UP" by 15 gives 540).
double RoundMinutes(int step, int margin, const QString &rule, int offset, double value);
double RoundMinutes(const RoundRule &rule, double value);

// Paid minutes before the template's start `start`, from the first event while events start
// before it; halves rounded to the even minute.
double MinutesBeforeStart(const QList<OvertimeEvent> &events, int start);
// Paid minutes after the template's end `end`, walking back from the last event while an
// event ends after it, ends at 24:00 or was clocked on another date.
double MinutesAfterEnd(const QList<OvertimeEvent> &events, int end);
// The paid events' minutes, cut to whole minutes.
int TotalPaidMinutes(const QList<OvertimeEvent> &events);

// Excess minutes into the three bands: band 1 up to l1, band 2 up to l2, the rest band 3.
void SplitBands(double excess, double l1, double l2, double &band1, double &band2, double &band3);

// Day mode: morning minutes before the template's start, overtime after its end (bands of
// whole hours), basic the rest, with the scheme's make-up, minimum, rounding and maximum
// rules. `expected` is the template's minutes of the day.
OvertimeSplit SplitBasicAndOvertime(const OvertimeScheme &scheme, const QList<OvertimeEvent> &events, int start, int end,
                                    int expected);
// Target mode: `actual` is the day row's IACTUALHOURS, `paid` the paid events' minutes and
// `expected` the template's minutes of the day.
OvertimeSplit TargetOvertime(const OvertimeScheme &scheme, double actual, double paid, double expected);
// Week mode: the weekly row's bands from the week's paid and expected minutes; its week
// hours and morning overtime rounded when the scheme rounds.
OvertimeSplit WeekOvertime(const OvertimeScheme &scheme, double paid, double expected, double weekHours, double morning);

// The expected minutes of the week from `weekDate`: the sum of `dayMinutes` over its seven
// dates (a company holiday gives 0 there).
int WeekExpectedMinutes(const QDate &weekDate, const std::function<int(const QDate &)> &dayMinutes);
// The same for a week template, through the template times.
int WeekExpectedMinutes(const QString &templ, const QDate &weekDate);

// The company holidays from `first` to `last` that a week scheme with a holiday scheme leaves
// out of the week's paid minutes; none for any other scheme.
QList<QDate> CompanyHolidayExclusion(const OvertimeScheme &scheme, const QDate &last, const QDate &first,
                                     const std::function<bool(const QDate &)> &isCompanyHoliday);
// The employee's paid minutes (IEVENTMINS + IDAYNO of paid events) of the days from `first`
// to `last`, without the days `excluded`; every value bound.
int PaidMinutesInWeek(Database &employee, const QString &staffNo, const QDate &last, const QDate &first,
                      const QList<QDate> &excluded);

} // namespace attendance
