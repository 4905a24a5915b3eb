#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// The calculations of the holiday and absence library as plain functions over plain data:
// leave allowance by scheme and service, absence cost from a pay record, service days, the
// day rows of a booked absence and the split of paid days over a rule's pay bands. The
// data modules read the rows in sets and hand them in; nothing here touches a database.
//
// A null QDate stands for the zero date ("no date").
namespace vasselin {

// An error of a calculation whose text the library shows as a plain message.
class CalcError : public std::runtime_error
{
public:
    explicit CalcError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// --- Date and number helpers --------------------------------------------------------------

// The company leave year of Params: start from CurrentLeaveYear, LeaveYearStartMonth and
// LeaveYearStartDay, end LeaveYearEndDate.
struct LeaveYear
{
    QDate start;
    QDate end;
    bool isValid() const { return start.isValid() && end.isValid(); }
};

} // namespace vasselin

// The program's own date and rounding rules (core/uLeave.h, core/uAbsScheme.h), which the
// library shares. They are declared here rather than by including those headers, whose
// ServiceYearAt would make the library's own ServiceYearAt below ambiguous wherever both
// are seen.
int CountWorkingDays(bool includeWeekends, const QDate &startDate, const QDate &endDate);
bool FirstMonthCounts(int monthlyType, int n, bool includeWeekends, const QDate &date);
int MonthsBetween(const QDate &startDate, const QDate &endDate);
double RoundAllowance(int roundingType, double value);
int TruncToInt(double value);

namespace vasselin {

using ::CountWorkingDays;
using ::FirstMonthCounts;
using ::MonthsBetween;
using ::RoundAllowance;
using ::TruncToInt;

// Anniversaries of start (start itself included) on or before at: 1 in the first year of
// service, 0 before the start. The program's count: a start on 29 February has its
// anniversaries on 28 February.
int ServiceYearAt(const QDate &start, const QDate &at);
// Nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);
// A number written with "." as decimal point; 0 when the text is no number.
double NumberFromText(const QString &text);

// --- Leave allowance ----------------------------------------------------------------------

// The columns of a holiday scheme (tCmpHSch) the allowance reads.
struct HolidayScheme
{
    int id = 0;
    QString name;
    int monthlyType = 0;
    int monthConsidered = 0;
    bool includeWeekends = false;
    bool allowancePerMonthServed = false; // lAllPerMthServed
    double daysPerMonthServed = 0.0;       // IAllPerMthServed
    bool rounding = false;
    int roundingType = 0;
    bool useGrades = false;
};

// One service band of a scheme (tCmpHall).
struct ServiceBand
{
    double allowance = 0.0;
    int serviceFrom = 0;
    int serviceTo = 0;
};

struct AllowanceInput
{
    QString staffNo;
    std::optional<HolidayScheme> scheme; // empty: the scheme does not exist
    QList<ServiceBand> bands;            // the scheme's bands
    std::optional<int> gradeLeave;       // Leave of the grade in payscale; empty: no such grade
    double wte = 0.0;
    QDate leaveYearEnd;                  // LeaveYrEnd given by the caller
    LeaveYear leaveYear;                 // Params
    QDate schemeEffectiveDate;
    QDate joinDate;
    QDate leaveDate;
    QDate contractEndDate;
};

struct AllowanceResult
{
    double allowance = 0.0;
    // The box the library shows: the scheme is missing (a message box), or a calculation
    // error (a plain message). Empty when none.
    QString schemeMissingText;
    QString errorText;
};

// The end of the allowance period: the leaving date when it lies in the leave year up to
// leaveYearEnd, else (only without leaving date) the contract end date when it does, else
// leaveYearEnd.
QDate AllowancePeriodEnd(const QDate &leaveYearStart, const QDate &leaveYearEnd, const QDate &leaveDate,
                         const QDate &contractEnd);

struct AnniversarySplit
{
    int k = 0;      // service year in force at the leave year start
    double f1 = 0.0; // part of the leave year in service year k
    double f2 = 0.0; // part in service year k + 1
};
// The library's own split, not the program's SplitServiceYears: it steps whole years of 365
// or 366 days from the service start (so an anniversary may drift by a day) and caps the two
// parts at the whole leave year, as the allowances it has always returned assume.
AnniversarySplit SplitLeaveYearAtAnniversary(const QDate &serviceStart, const QDate &periodEnd, const LeaveYear &year);

// iAllowance of the one band covering the years; CalcError when none or several do.
double BandAllowance(const QList<ServiceBand> &bands, const QString &schemeName, int years);

AllowanceResult CalcLeaveAllowance(const AllowanceInput &input);

// --- Absence cost and service days --------------------------------------------------------

// The pay record in force (PayHist); all zero and empty when there is none.
struct PayRecord
{
    QString payBasis;
    float pay = 0.0f;
    float contractualHours = 0.0f;
    float hourlyRate = 0.0f;
};

// Cost of a duration: units exactly "Hours" at the hourly rate, otherwise by pay basis.
float AbsenceCostFromPay(const PayRecord &pay, const QString &durationText, const QString &units);

// Service length in days: (leaving date, or now when there is none) - service start - days to
// deduct + 1. Dates carry their time of day.
double ServiceDaysFrom(const QDateTime &serviceStart, const QDateTime &leaving, const QDateTime &now,
                       double daysToDeduct);

// Delphi's day number of a moment (days since 30/12/1899, the time as fraction); 0 when null.
double DayNumber(const QDateTime &moment);

// --- Global absence entry -----------------------------------------------------------------

// The key list of koGlobalUp.Employees: count times, the text up to the next "||".
QStringList SplitEmployeeKeys(const QString &text, int count);
// The same form from a key list: each key followed by "||".
QString JoinEmployeeKeys(const QStringList &keys);

// TotalCost = NCost + AdditionalCost + XOnCost / 100 x NCost - NPayDed.
double CalcTotalCost(double cost, double additionalCost, double onCostPercent, double payDeducted);

struct DayRowRules
{
    bool includeWeekends = false;
    bool includeExceptions = false;
    QList<QDate> exceptionDates; // company holiday exceptions (tCmpHExp.DDateFrom)
    bool partDay = false;
    bool firstDayIsPart = false;
    // Hours mode (an hours scheme): every counted day gets hoursPerDay and the start day
    // absorbs the difference between the stated duration and the counted days' hours (never
    // below 0); the part-day flags do not apply.
    bool hoursMode = false;
    double hoursPerDay = 0.0;
    // The employee's week template, when the employee works one: the hours it expects on each
    // date (0 on its days off and on company holidays). A date then counts when the template
    // expects hours on it, whatever the weekend and exception flags, and in hours mode gets
    // those hours, so that the rows add up to the duration measured against the template.
    std::optional<QHash<QDate, double>> templateHours;
};

struct DayRow
{
    QDate date;
    double duration = 0.0;
};

// Whether a date gets a day row: weekends only when included, exception dates only when
// included.
bool IsAbsenceWorkingDay(const DayRowRules &rules, const QDate &date);
// The part of a day of a duration text: the characters from the first "." on read as a
// number; the whole duration when there is no ".".
double PartDayValue(const QString &daysLostText);
// Day rows from start to end: 1 a day, the part day on the first or last date (or hours, in
// hours mode). The exceptions are those of the rules, read once for the whole absence.
QList<DayRow> AbsenceDayRows(const DayRowRules &rules, const QDate &start, const QDate &end, const QString &daysLostText);

// --- Paid-leave rule ------------------------------------------------------------------------

struct PayBand
{
    int timeExceed = 0;
    int rollingPeriod = 0;
    double percentPay = 0.0;
};

// Places `days` after `alreadyPaid` days into the stretches of the bands (100 % below the
// first threshold, each band's percentage from its threshold on) and adds their pay at the
// daily cost to `pay`. Returns the days placed.
double SplitIntoPayBands(const QList<PayBand> &bands, double &pay, double dailyCost, double days, double alreadyPaid);

// The up-down of the pay confirmation: quarter days within 0 .. duration.
double StepDaysToPayUp(double daysToPay, double duration);
double StepDaysToPayDown(double daysToPay);

} // namespace vasselin
