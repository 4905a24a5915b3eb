/*
 * Works out leave allowances, absence costs, service days, day rows and pay-band splits from the
 * values passed in, with no state kept between calls. CalcLeaveAllowance drives the first group:
 * it settles the period end, then the service year and the split at the anniversary, and from
 * these counts months or weighs two service bands. Its helpers throw CalcError when a band or
 * grade is not found, and it turns that into errorText with an allowance of 0. The absence and
 * pay-band functions are called separately, and they read durations typed as text through
 * NumberFromText.
 */
#include "uHolCalc.h"

#include "UnityId.h"
#include "uAbsScheme.h"
#include "uLeave.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace vasselin {

CalcError::CalcError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

// --- Date and number helpers --------------------------------------------------------------

int ServiceYearAt(const QDate &start, const QDate &at)
{
    // Dates are checked here because 0 is the answer for "no service yet"; the call below needs
    // its leading :: or this function would call itself.
    if (!start.isValid() || !at.isValid() || at < start)
        return 0;
    return ::ServiceYearAt(start, at);
}

double RoundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

double NumberFromText(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

// --- Leave allowance ----------------------------------------------------------------------

QDate AllowancePeriodEnd(const QDate &leaveYearStart, const QDate &leaveYearEnd, const QDate &leaveDate,
                         const QDate &contractEnd)
{
    QDate result = leaveYearEnd;
    if (leaveDate.isValid() && leaveYearStart <= leaveDate && leaveDate <= leaveYearEnd)
        result = leaveDate;
    // Without a leaving date the limit is the contract end itself, so the test against it below
    // holds by itself. With one, a contract end counts only when it is not later than the leaving
    // date.
    const QDate limit = leaveDate.isValid() ? leaveDate : contractEnd;
    if (contractEnd.isValid() && leaveYearStart <= contractEnd && contractEnd <= limit && contractEnd <= leaveYearEnd)
        result = contractEnd;
    return result;
}

// Example: service from 1 July 2021 and the leave year 2023 give k = 2 and the next anniversary on
// 1 July 2023, so f1 = 181/365 and f2 = 184/365. If the period ends on 30 September, f2 is 273/365
// - 181/365 = 92/365.
AnniversarySplit SplitLeaveYearAtAnniversary(const QDate &serviceStart, const QDate &periodEnd, const LeaveYear &year)
{
    AnniversarySplit s;
    const QDate &ps = year.start;
    const double daysInYear = double(ps.daysTo(year.end) + 1);
    // Whole-year steps of 365 or 366 days, chosen by the year each step starts in.
    QDate anniversary = serviceStart;
    // The start counts as the first anniversary, so service beginning on the first day of the
    // leave year gives k = 1. serviceStart must be valid: a null date stays null in addDays and
    // sorts before ps, so the loop would not end.
    while (anniversary <= ps) {
        ++s.k;
        anniversary = anniversary.addDays(QDate::isLeapYear(anniversary.year()) ? 366 : 365);
    }
    // Service begins inside the leave year, so the part is measured from the service start and not
    // from the year start.
    if (s.k == 0) {
        s.f1 = RoundHalfEven(double(serviceStart.daysTo(periodEnd))) / daysInYear;
    } else if (anniversary >= periodEnd) {
        // No anniversary falls before the period end, so the whole period belongs to service year
        // k and f2 stays 0.
        s.f1 = RoundHalfEven(double(ps.daysTo(periodEnd) + 1)) / daysInYear;
    } else {
        s.f1 = RoundHalfEven(double(ps.daysTo(anniversary))) / daysInYear;
        if (periodEnd == year.end)
            s.f2 = 1.0 - s.f1;
        else
            s.f2 = std::max(0.0, double(ps.daysTo(periodEnd) + 1) / daysInYear - s.f1);
    }
    if (s.f1 + s.f2 > 1.0)
        s.f2 = 1.0 - s.f1;
    return s;
}

double BandAllowance(const QList<ServiceBand> &bands, const QString &schemeName, int years)
{
    const ServiceBand *found = nullptr;
    int count = 0;
    for (const ServiceBand &band : bands) {
        // Both ends are inclusive, so bands 0 to 2 and 2 to 5 both match 2 years, and that is an
        // error just as a gap is.
        if (band.serviceFrom <= years && band.serviceTo >= years) {
            found = &band;
            ++count;
        }
    }
    if (count != 1)
        throw CalcError(QStringLiteral("Allowance for %1 years does not exist for Scheme : %2").arg(years).arg(schemeName));
    return found->allowance;
}

namespace { namespace KESTRUM_UNITY_ID {

double gradeLeaveOf(const AllowanceInput &in)
{
    if (!in.gradeLeave)
        throw CalcError(QStringLiteral("This grade does not exist."));
    return double(*in.gradeLeave);
}

// Both bands are looked up even when a part is 0, so a scheme needs a band for k and for k + 1.
// With 20 days for k, 25 for k + 1 and parts of 181/365 and 184/365 the result is about 22.52.
double weightedBands(const AllowanceInput &in, const AnniversarySplit &split)
{
    return BandAllowance(in.bands, in.scheme->name, split.k) * split.f1
        + BandAllowance(in.bands, in.scheme->name, split.k + 1) * split.f2;
}

} } // namespace KESTRUM_UNITY_ID

AllowanceResult CalcLeaveAllowance(const AllowanceInput &in)
{
    AllowanceResult result;
    // A wte of 0 counts as full time.
    const double wte = in.wte == 0.0 ? 1.0 : in.wte;
    if (!in.scheme) {
        result.schemeMissingText = QStringLiteral("The Scheme does not exist for StaffNo : ") + in.staffNo;
        return result;
    }
    const HolidayScheme &scheme = *in.scheme;
    double rounded = 0.0;
    try {
        if (!in.leaveYear.isValid())
            throw CalcError(QStringLiteral("The leave year is not set up"));
        QDate start = in.schemeEffectiveDate.isValid() ? in.schemeEffectiveDate : in.joinDate;
        if (!start.isValid())
            throw CalcError(QStringLiteral("The employee has no date of joining"));
        // A leaving date takes precedence: the contract end is dropped here so that it cannot
        // shorten the period further.
        const QDate contractEnd = in.leaveDate.isValid() ? QDate() : in.contractEndDate;
        const QDate end = AllowancePeriodEnd(in.leaveYear.start, in.leaveYearEnd, in.leaveDate, contractEnd);
        // The qualifier is needed because the QDate arguments also bring the global ServiceYearAt
        // into the lookup.
        const int serviceYear = vasselin::ServiceYearAt(start, end);
        const AnniversarySplit split = SplitLeaveYearAtAnniversary(start, end, in.leaveYear);
        double allowance = 0.0;
        if (serviceYear == 1) {
            // Must run before start is moved to the leave year start below, since it judges the
            // month in which service really began. The split above likewise uses the unmoved
            // start.
            const int first = FirstMonthCounts(scheme.monthlyType, scheme.monthConsidered, scheme.includeWeekends, start) ? 1 : 0;
            if (in.leaveYear.start > start)
                start = in.leaveYear.start;
            const int months = std::min(12, first + MonthsBetween(start, end));
            // Flag off means a fixed number of days for each month; flag on takes the grade or
            // band allowance in proportion.
            if (!scheme.allowancePerMonthServed) {
                allowance = months * scheme.daysPerMonthServed;
            } else if (scheme.useGrades) {
                allowance = KESTRUM_UNITY_ID::gradeLeaveOf(in) / 12.0 * months;
            } else {
                // Called only for its exception; the value is not used.
                BandAllowance(in.bands, scheme.name, 1); // a first-year band must exist
                allowance = KESTRUM_UNITY_ID::weightedBands(in, split);
            }
        } else {
            allowance = scheme.useGrades ? KESTRUM_UNITY_ID::gradeLeaveOf(in) : KESTRUM_UNITY_ID::weightedBands(in, split);
        }
        rounded = scheme.rounding ? RoundAllowance(scheme.roundingType, allowance)
                                  : double(TruncToInt(allowance * 100.0)) / 100.0;
    } catch (const CalcError &e) {
        result.errorText = e.text();
        rounded = 0.0;
    }
    // The part-time factor is applied to the rounded figure, so a rounding scheme rounds a second
    // time below.
    rounded *= wte;
    if (scheme.rounding)
        rounded = RoundAllowance(scheme.roundingType, rounded);
    result.allowance = rounded;
    return result;
}

// --- Absence cost and service days --------------------------------------------------------

float AbsenceCostFromPay(const PayRecord &pay, const QString &durationText, const QString &units)
{
    const float d = float(NumberFromText(durationText));
    if (units == QLatin1String("Hours"))
        return pay.hourlyRate * d;
    if (pay.payBasis == QLatin1String("Hourly"))
        return pay.contractualHours / 5.0f * d * pay.pay;
    if (pay.payBasis == QLatin1String("Salary"))
        return d * pay.pay / 260.0f;
    if (pay.payBasis == QLatin1String("Daily"))
        return d * pay.pay;
    return pay.contractualHours / 5.0f * pay.hourlyRate * d;
}

double DayNumber(const QDateTime &moment)
{
    if (!moment.isValid())
        return 0.0;
    static const QDate zero(1899, 12, 30);
    return double(zero.daysTo(moment.date())) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

double ServiceDaysFrom(const QDateTime &serviceStart, const QDateTime &leaving, const QDateTime &now,
                       double daysToDeduct)
{
    const double end = leaving.isValid() ? DayNumber(leaving) : DayNumber(now);
    // The added 1 counts both the first and the last day: 1 to 10 March, both at midnight, is 10
    // days.
    return end - DayNumber(serviceStart) - daysToDeduct + 1.0;
}

// --- Global absence entry -----------------------------------------------------------------

QStringList SplitEmployeeKeys(const QString &text, int count)
{
    static const QString separator = QStringLiteral("||");
    QStringList keys;
    QString rest = text;
    for (int i = 0; i < count; ++i) {
        const int at = rest.indexOf(separator);
        // Text after the last separator is not a key: "A||B" yields only A, which is why
        // JoinEmployeeKeys ends every key with "||". A count above the number of keys adds
        // nothing.
        if (at < 0)
            continue;
        keys << rest.left(at);
        rest = rest.mid(at + separator.size());
    }
    return keys;
}

QString JoinEmployeeKeys(const QStringList &keys)
{
    QString text;
    for (const QString &key : keys)
        text += key + QStringLiteral("||");
    return text;
}

double CalcTotalCost(double cost, double additionalCost, double onCostPercent, double payDeducted)
{
    // On-cost is charged on cost alone: 200 + 10 + 15 % of 200 - 50 = 190.
    return cost + additionalCost + onCostPercent / 100.0 * cost - payDeducted;
}

bool IsAbsenceWorkingDay(const DayRowRules &rules, const QDate &date)
{
    if (!rules.includeWeekends && date.dayOfWeek() >= 6)
        return false;
    if (!rules.includeExceptions && rules.exceptionDates.contains(date))
        return false;
    return true;
}

double PartDayValue(const QString &daysLostText)
{
    // A duration without a fraction ends on a whole day.
    QString text = daysLostText.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const int point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 1.0;
    const double part = NumberFromText(QStringLiteral("0") + text.mid(point));
    // "2.5" gives 0.5, while "3.0" has a fraction of zero and counts as a whole day.
    return part > 0.0 ? part : 1.0;
}

QList<DayRow> AbsenceDayRows(const DayRowRules &rules, const QDate &start, const QDate &end, const QString &daysLostText)
{
    QList<DayRow> rows;
    if (!start.isValid() || !end.isValid())
        return rows;
    // The part day is written only if this date itself counts; when it is skipped, the other rows
    // stay at 1.
    const QDate partDate = rules.firstDayIsPart ? start : end;
    double total = 0.0; // the counted days' hours
    for (QDate d = start; d <= end; d = d.addDays(1)) {
        const double templateHours = rules.templateHours ? rules.templateHours->value(d, 0.0) : 0.0;
        if (rules.templateHours ? templateHours <= 0.0 : !IsAbsenceWorkingDay(rules, d))
            continue;
        double duration = 1.0;
        if (rules.hoursMode)
            duration = rules.templateHours ? templateHours : rules.hoursPerDay;
        else if (rules.partDay && d == partDate)
            duration = PartDayValue(daysLostText);
        if (rules.hoursMode)
            total += duration;
        rows.append({d, duration});
    }
    if (rules.hoursMode && !rows.isEmpty() && rows.first().date == start) {
        // The start day takes what the stated hours differ from the counted days' hours.
        const double stated = NumberFromText(daysLostText);
        // Example: 20 stated hours over three days of 7.5 total 22.5, so the first row becomes 20
        // - 15 = 5. The tolerance keeps floating-point noise from changing the row.
        if (std::abs(stated - total) > 1e-9)
            rows.first().duration = std::max(0.0, stated - (total - rows.first().duration));
    }
    return rows;
}

// --- Paid-leave rule ------------------------------------------------------------------------

double SplitIntoPayBands(const QList<PayBand> &bands, double &pay, double dailyCost, double days, double alreadyPaid)
{
    // rates[k] applies below thresholds[k], so rates holds one entry more until the closing
    // threshold is added. Bands must come in ascending order, because a lower threshold after a
    // higher one is skipped.
    QList<double> thresholds;
    QList<double> rates{1.0};
    for (const PayBand &band : bands) {
        thresholds << band.timeExceed;
        rates << band.percentPay / 100.0;
    }
    thresholds << 1000000.0;
    double position = alreadyPaid;
    double remainder = days;
    double placed = 0.0;
    double added = 0.0;
    for (int k = 0; k < thresholds.size(); ++k) {
        if (position >= thresholds[k])
            continue;
        double portion = 0.0;
        // Example: thresholds 10 (50 %) and 20 (0 %), 8 days already paid, 5 days at 100: 2 days
        // fill the first stretch for 200, the other 3 earn 150, and pay grows by 350.
        if (position + remainder > thresholds[k]) {
            portion = thresholds[k] - position;
            remainder -= portion;
            position = thresholds[k];
        } else {
            portion = remainder;
            position += remainder;
            remainder = 0.0;
        }
        placed += portion;
        added += rates[k] * portion * dailyCost;
    }
    pay += added;
    return placed;
}

double StepDaysToPayUp(double daysToPay, double duration)
{
    // A step that would pass the duration is not taken at all: 2.8 of 3 days stays 2.8.
    return daysToPay <= duration - 0.25 ? daysToPay + 0.25 : daysToPay;
}

double StepDaysToPayDown(double daysToPay)
{
    return daysToPay >= 0.25 ? daysToPay - 0.25 : daysToPay;
}

} // namespace vasselin
