#pragma once

#include "Clock.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

// Absence schemes (tCmpASch): the allowance of one employee under one scheme for one period,
// the absences a scheme counts in a period, the recalculation of an employee's schemes and
// the summary figures shown beside a new absence.
//
// The allowance is a plain calculation (CalcSchemeAllowance) over the scheme's settings and
// service bands, read once each by CalcAbsenceSchemeAllowance. A null QDate is the empty
// date; whole days are compared. Database errors are DbError and reach the caller unless
// said otherwise.

// --- Plain calculations ----------------------------------------------------------------------

// The allowance rounded by a rounding type (a whole value is returned unchanged): 0 nearest
// whole, halves to even; 1 nearest half; 2 up to whole; 3 up to the next half (an exact half
// goes to the next whole); 4 down to whole; 5 down to half; any other type 0.
double RoundAllowance(int roundingType, double value);

// The integer part of a value taken from its 15-significant-digit text, so that 0.29 x 100
// gives 29; 0 when that text is not an integer.
int TruncToInt(double value);

// The anniversary of serviceStart `years` years on; from 29 February it is 28 February in
// every later year.
QDate ServiceAnniversary(const QDate &serviceStart, int years);

// The anniversaries of serviceStart (the start included) on or before atDate: 1 in the first
// year of service, 2 from the first anniversary; 0 before the start or for an empty date.
int ServiceYearAt(const QDate &serviceStart, const QDate &atDate);

// The period split at the service anniversary that falls in it.
struct ServiceSplit
{
    int year1 = 0;
    int year2 = 0;
    double share1 = 0;
    double share2 = 0;
};
// leaveYearEnd: Params.LeaveYearEndDate; when allowanceEnd is that date the second share is
// the rest of the period.
ServiceSplit SplitServiceYears(const QDate &serviceStart, const QDate &allowanceEnd, const QDate &periodStart,
                               const QDate &periodEnd, const QDate &leaveYearEnd);

// Whether the month of `date` counts as a month of service: type 0 the 1st of the month; 1
// the calendar days to the month end (date included) are at least n; 2 the working days are
// at least n (to monthEnd when given); any other type false.
bool FirstMonthCounts(int monthlyType, int n, bool includeWeekends, const QDate &date);
bool FirstMonthCountsUntil(int monthlyType, int n, bool includeWeekends, const QDate &date, const QDate &monthEnd);

// endDate's month minus startDate's month, plus 12 when startDate's year is earlier; limited
// to 0 .. 12.
int MonthsBetween(const QDate &startDate, const QDate &endDate);

// The last day of the allowance period: the first candidate when inside the period, else the
// second when inside and not after the first, else the period end.
QDate EffectiveDateInPeriod(const QDate &periodStart, const QDate &periodEnd, const QDate &firstCandidate,
                            const QDate &secondCandidate);

// The share of value that falls inside the period, by whole days; 0 for an absence outside
// the period or with its end before its start.
double ProrateToPeriod(const QDate &periodStart, const QDate &periodEnd, const QDate &absenceStart,
                       const QDate &absenceEnd, double value);

// --- The allowance --------------------------------------------------------------------------------

// The settings of one absence scheme (tCmpASch).
struct AbsenceSchemeSettings
{
    int schemeId = 0;
    QString name;
    bool variable = false;
    int monthlyType = 0;
    int monthConsidered = 0;
    bool includeWeekends = false;
    bool perMonthServed = false;
    double allowancePerMonth = 0;
    bool rounding = false;
    int roundingType = 0;
    bool noFirstYearRule = false;
    bool rolling = false;
    QString unit;         // atype: "Days" counts days, anything else hours
    QString countedField; // afield: the Absence column that decides which absences count
};

// A service band (tCmpAAll).
struct ServiceBand
{
    double serviceFrom = 0;
    double serviceTo = 0;
    double allowance = 0;
};

// What the allowance calculation is given.
struct SchemeAllowanceInput
{
    QString staffNo;
    double wte = 1;
    QDate periodStart, periodEnd;
    QDate serviceStart, joinDate, leavingDate, contractEndDate;
    QDate leaveYearEnd;
};

struct SchemeAllowanceResult
{
    double allowance = 0;
    QStringList trace;
    // A service band was missing or ambiguous: the allowance is 0 and the caller shows
    // message 572.
    bool bandMissing = false;
};

// The allowance of a band list for a service year: the one band that holds the year;
// std::nullopt when none or several do.
std::optional<double> BandAllowance(const QList<ServiceBand> &bands, int serviceYear);

// The allowance under the scheme for the period, scaled by the whole-time equivalent (1 for
// a variable scheme or a WTE of 0), with its trace lines.
SchemeAllowanceResult CalcSchemeAllowance(const SchemeAllowanceInput &input, const AbsenceSchemeSettings &scheme,
                                          const QList<ServiceBand> &bands);

// The scheme's settings; std::nullopt when no scheme has the id.
std::optional<AbsenceSchemeSettings> ReadAbsenceScheme(int schemeId);
// The scheme's service bands.
QList<ServiceBand> ReadServiceBands(int schemeId);
// iAllowance of the one band of the scheme that holds the service year; DbError with the
// heading and text of message 572 when none or several do.
double SchemeAllowanceForService(int schemeId, int serviceYear);

// The employee's allowance under the scheme for the period. A missing scheme shows "The
// Scheme does not exist for StaffNo : <staff number>" and gives 0; any other error (a missing
// service band shows message 572) is shown in a plain message box and the allowance is 0.
// Trace, when given, receives the calculation's lines.
double CalcAbsenceSchemeAllowance(const QString &staffNo, int schemeId, double wte, const QDate &periodStart,
                                  const QDate &periodEnd, const QDate &serviceStart, const QDate &joinDate,
                                  const QDate &leavingDate, const QDate &contractEndDate, QStringList *trace = nullptr);

// --- Absences a scheme counts ------------------------------------------------------------------

// A statement with its bound values.
struct SqlStatement
{
    QString sql;
    QVariantMap params;
};

// The employee's absences that overlap the period and whose countedField holds one of the
// counted values (ignoring case); every absence that overlaps when there are none.
// countedField must be a column name already checked against Absence.
SqlStatement AbsenceOverlapSql(const QString &staffNo, const QString &countedField, const QStringList &countedValues,
                               const QDate &periodStart, const QDate &periodEnd);
// The same with the values the scheme counts (tCmpAValues rows with aallow true, by AValue).
SqlStatement AbsenceOverlapSql(const QString &staffNo, const QString &countedField, int schemeId,
                               const QDate &periodStart, const QDate &periodEnd);
// The values of tCmpAValues that the scheme counts, ordered by AValue.
QStringList SchemeCountedValues(int schemeId);

// The sum of valueField (Ndays or NHours) over the employee's absences that the scheme
// counts, each prorated to the period. valueField, and countedField when the scheme counts
// values, must be columns of Absence (DbError otherwise).
double SumAbsenceInPeriod(const QString &staffNo, const QString &databaseName, const QString &countedField,
                          const QString &valueField, int schemeId, const QDate &periodStart, const QDate &periodEnd);

// ischemeid of the scheme with that name, as text; empty when none.
QString SchemeIdByName(const QString &schemeName);

// --- Recalculation and summary -----------------------------------------------------------------

// Recalculates one scheme of one employee (the employee tracking data module's
// RecalcSchemeAllowances registers itself here).
using SchemeAllowanceRecalculator = std::function<void(const QString &staffNo, int schemeId)>;
void SetSchemeAllowanceRecalculator(SchemeAllowanceRecalculator recalculator);

// Recalculates every non-rolling absence scheme the employee belongs to (ABSSCHEMES of the
// current employee database) through the registered recalculator; returns the scheme ids in
// the order recalculated. DbError when a scheme needs recalculating and none is registered.
QList<int> RecalcEmployeeSchemes(const QString &staffNo);

// The six caption and value pairs shown beside a new absence.
struct SchemeSummary
{
    bool showSummary = false; // false: the caller shows its other panel instead
    QStringList captions;
    QStringList values;
};
// With hideSummary nothing is read. Otherwise the figures of the first scheme counting the
// category that the employee belongs to, or the category's days lost in five windows.
SchemeSummary ShowSchemeSummary(const QString &category, const QString &staffNo, bool hideSummary,
                                const QDateTime &now = wallclock::now());

// Days lost to absences of the category that start on or after `since`, truncated to two
// decimals, as the shortest decimal text ("3.5", "0").
QString AbsenceDaysSince(const QString &category, const QString &staffNo, const QDate &since);
