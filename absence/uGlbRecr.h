#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// Recurring absences: a pattern goes in, the list of occurrences (start, end, comment) comes
// out. Occurrences are calendar ranges; weekends and holiday exceptions only change the days
// counted for each when it is saved. Weekday numbers run 1 = Sunday to 7 = Saturday.

enum class RecurrenceKind { Daily, Weekly, Monthly, Yearly };
enum class WeekOrder { First, Second, Third, Fourth, Last };

struct RecurrencePattern
{
    RecurrenceKind kind = RecurrenceKind::Weekly;
    // Daily: every N days between occurrences, or every week on the start's weekday.
    bool everyWeekday = false;
    int everyDays = 1;
    // Weekly: every P weeks (on the start's weekday).
    int everyWeeks = 1;
    // Monthly: "Day" N of every M months, or "The" order weekday of every M months.
    bool byDay = true;
    int day = 1;
    int everyMonths = 1;
    WeekOrder order = WeekOrder::First;
    int weekday = 1;
    // Yearly: every month/day, or the order weekday of the month.
    int month = 1;
    // Range: the first start, and either a number of occurrences or an end date.
    QDate start;
    bool endAfter = true;
    int occurrences = 1;
    QDate endBy;
};

struct Occurrence
{
    QDate start;
    QDate end;
    QString comment; // empty, "Split Before Year End" or "Split After Year End"
};

// The duration text as a number; none when blank, 0 or less, or not a number.
std::optional<double> ParseRecurrenceDuration(const QString &text);
// The days an occurrence spans after its first: D - 1 for whole D, else the whole part of D.
int DurationSpan(double duration);
// The days one occurrence lasts for a duration in the scheme's unit: an hours scheme's hours
// make days at the employee's hours per day; without hours per day the number is days.
double RecurrenceDays(double duration, double hoursPerDay);

// The order weekday of a month ("Last" found back from the month's last day).
QDate NthWeekdayOfMonth(int year, int month, WeekOrder order, int weekday);
// Day N of the month, clamped to the month's length.
QDate ClampedDay(int year, int month, int day);

// The start the pattern aligns the range's start to (day N of its month, the order weekday,
// the yearly day in the start's year). A yearly day that does not exist (30 February) gives
// std::invalid_argument with a message for the user; the start is then kept by the caller.
QDate AlignedStart(const RecurrencePattern &pattern);
// The k-th start (k from 0) of the pattern with an aligned start and the given duration.
QDate NthStart(const RecurrencePattern &pattern, double duration, int k);
// The "End By" date that "End After" gives.
QDate RecurrenceEndDate(const RecurrencePattern &pattern, double duration);
// The occurrences: exactly the count for "End After", else every start up to the end date;
// one that runs past the leave-year end is split in two there.
QList<Occurrence> BuildOccurrences(const RecurrencePattern &pattern, double duration, const QDate &leaveYearEnd);

// The figures of one occurrence's absence row: the duration in the scheme's units and the
// hours. W is the weekly hours; a day is W / 7 when weekends count, else W / 5.
struct OccurrenceFigures
{
    double duration = 0;
    double hours = 0;
};
OccurrenceFigures OccurrenceFiguresOf(double workingDays, double weeklyHours, bool hoursScheme, bool includeWeekends);
// The days of an occurrence of a part-day duration in a days scheme (D not whole): its working
// days with the part day counted as its part (0.5 of a day for D 0.5, so 1.5 days over two
// working days), on the occurrence's first or last day as the user chose. A piece of an
// occurrence split at the leave-year end without that day keeps its days whole.
double PartDayOccurrenceDays(double workingDays, double duration, const Occurrence &occurrence, bool firstDayIsPart);

// With part days switched off every occurrence is booked in whole days: the text refusing a
// duration that makes part of a day (days: duration, hours: duration / hoursPerDay); empty
// when it makes whole days.
QString WholeDaysOnlyRefusal(double duration, double hoursPerDay);

// What the recurrence dialog hands to the absence screen when it closes with OK.
struct RecurringAbsence
{
    QString category;
    QString reason;
    QString durationText;
    double duration = 0;
    double days = 0; // the duration in days (RecurrenceDays)
    QVariant pay;
    QString annualLeave; // "True" / "False"
    QString service;
    QVariant onCost;
    QVariant additionalCost;
    bool partDay = false;
    bool firstDayIsPart = true;
    QList<Occurrence> occurrences;
};

// The message of an error part-way through writing the occurrences: the ones written and the
// one that failed.
QString RecurrenceRunError(const QList<Occurrence> &occurrences, int failed, const QString &error);
