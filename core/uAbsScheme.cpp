/*
 * Calculates absence-scheme allowances, sums the absences a scheme counts and builds an employee's
 * leave summary. CalcAbsenceSchemeAllowance loads the scheme, its service bands and the leave year
 * end and hands them to CalcSchemeAllowance, which works out the service year, the rounding and
 * the WTE and records its steps in a trace. Scheme definitions are read through the VezozaVU
 * alias, memberships and summary absences through Employee. The recalculation hook is kept between
 * calls and must be set before RecalcEmployeeSchemes meets a scheme that is not rolling, or that
 * call throws.
 */
#include "uAbsScheme.h"

#include "Aliases.h"
#include "Database.h"
#include "SqlDialect.h"
#include "DialogService.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uDateText.h"
#include "uLeave.h"
#include "uMessages.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// Flags are compared as text: " true " counts, while a null, an empty text or "1" is false.
bool isTrue(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

bool isWhole(double value)
{
    return value == std::trunc(value);
}

// Nearest whole number, halves to the even neighbour.
double roundHalfEven(double value)
{
    // floor keeps the difference between 0 and 1 for negative values as well. 2.5 gives 2, 3.5
    // gives 4 and -2.5 gives -2.
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5)
        return lower + 1;
    if (diff < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// A missing date becomes empty text, so its trace line still appears with the label alone.
QString dateText(const QDate &date)
{
    return date.isNull() ? QString() : date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString number2(double value)
{
    return QString::number(value, 'f', 2);
}

// A stored number as the shortest decimal text.
QString numberText(const QVariant &value)
{
    // A null stays distinct from 0: it gives empty text, not "0". Fifteen digits hide binary
    // remainders, so 0.1 + 0.2 reads 0.3.
    if (value.isNull())
        return {};
    return QString::number(value.toDouble(), 'g', 15);
}

// The column as Absence spells it, quoted by the dialect; identifiers cannot be bound, so
// only a real column of the table is ever put into a statement.
QString absenceColumn(Database &db, const QString &column)
{
    // Case and surrounding spaces are ignored. An empty name matches no column and throws, so
    // callers must not ask for a column they do not need.
    const QString wanted = column.trimmed();
    for (const QString &name : db.columnNames(QStringLiteral("Absence")))
        if (name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return db.dialect().quoteIdentifier(name.trimmed());
    throw DbError(QStringLiteral("Absence has no column %1").arg(column));
}

// Days truncated to two decimals as the shortest decimal text.
QString daysText(double days)
{
    // 2.999 days become 299.9, are cut to 299 and give 2.99.
    return QString::number(TruncToInt(days * 100) / 100.0, 'g', 15);
}

QString bandErrorText()
{
    return MessageHeading(572) + MessageText(572);
}

SchemeAllowanceRecalculator &recalculator()
{
    // Created on first use, so the hook can be set during start-up whatever the order in which
    // files are initialised.
    static SchemeAllowanceRecalculator hook;
    return hook;
}

// A band lookup failure inside the calculation.
struct MissingBand
{
};

// The exception leaves the calculation at once and is caught in CalcSchemeAllowance, so the steps
// after a missing band are neither done nor traced.
double bandOrThrow(const QList<ServiceBand> &bands, int year)
{
    const std::optional<double> allowance = BandAllowance(bands, year);
    if (!allowance)
        throw MissingBand{};
    return *allowance;
}

} } // namespace KESTRUM_UNITY_ID

// --- Plain calculations ----------------------------------------------------------------------

double RoundAllowance(int roundingType, double value)
{
    // Whole values must leave here, since types 2 and 3 add a step and would turn 3 into 4 or 3.5.
    // An unknown type therefore passes whole values through and gives 0 for the others.
    if (KESTRUM_UNITY_ID::isWhole(value))
        return value;
    // With 2.7 the types 0 to 5 give 3, 2.5, 3, 3, 2 and 2.5. The odd types work in halves by
    // doubling the value first, and type 1 sends ties to the even neighbour: 2.25 gives 2.
    switch (roundingType) {
    case 0:
        return KESTRUM_UNITY_ID::roundHalfEven(value);
    case 1:
        return KESTRUM_UNITY_ID::roundHalfEven(2 * value) / 2;
    case 2:
        return std::trunc(value) + 1;
    case 3:
        return (std::trunc(2 * value) + 1) / 2;
    case 4:
        return std::trunc(value);
    case 5:
        return std::trunc(2 * value) / 2;
    default:
        return 0;
    }
}

int TruncToInt(double value)
{
    if (value == 0)
        return 0;
    // Going through 15 digits removes binary remainders before cutting: 0.29 * 100 is slightly
    // below 29 and would be cut to 28, but its text is "29". A whole part that does not fit an
    // int, such as 3000000000, gives 0.
    const QString text = QString::number(value, 'g', 15);
    bool ok = false;
    const int result = text.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok ? result : 0;
}

QDate ServiceAnniversary(const QDate &serviceStart, int years)
{
    if (serviceStart.isNull() || years == 0)
        return serviceStart;
    // A start on 29 February has its anniversary on 28 February even in leap years: 29/02/2020
    // plus 4 years is 28/02/2024, where addYears would give the 29th.
    if (serviceStart.month() == 2 && serviceStart.day() == 29)
        return QDate(serviceStart.year() + years, 2, 28);
    return serviceStart.addYears(years);
}

int ServiceYearAt(const QDate &serviceStart, const QDate &atDate)
{
    // Years of service count from 1; 0 means that service has not begun or a date is missing.
    if (serviceStart.isNull() || atDate.isNull() || atDate < serviceStart)
        return 0;
    // For a start on 15/06/2020, the day 14/06/2023 gives 3 years, reduced to 2 because the
    // anniversary is still ahead, so it lies in service year 3. The day after lies in year 4.
    int years = atDate.year() - serviceStart.year();
    if (ServiceAnniversary(serviceStart, years) > atDate)
        --years;
    return years + 1;
}

// Divides the period at the service anniversary and returns the service years on both sides with
// their shares of the period's days. For a start on 01/07/2020 and the year 2024, year 4 gets 182
// of 366 days and year 5 the other 184.
ServiceSplit SplitServiceYears(const QDate &serviceStart, const QDate &allowanceEnd, const QDate &periodStart,
                               const QDate &periodEnd, const QDate &leaveYearEnd)
{
    ServiceSplit split;
    if (serviceStart.isNull() || allowanceEnd.isNull() || periodStart.isNull() || periodEnd.isNull())
        return split;
    split.year1 = ServiceYearAt(serviceStart, periodStart);
    split.year2 = split.year1 + 1;
    // daysTo leaves out the last day, hence the 1. A period that ends before it starts gives 0 or
    // less and must return before the divisions.
    const double periodDays = double(periodStart.daysTo(periodEnd) + 1);
    if (periodDays <= 0)
        return split;
    // Year 0 means that the start lies after the first day of the period. A start after the
    // allowance end would give negative days, which are raised to 0.
    if (split.year1 == 0) {
        // Service starts inside the period: the days after the start day up to the end.
        split.share1 = qMax<double>(0, serviceStart.daysTo(allowanceEnd)) / periodDays;
        return split;
    }
    // The number of the current service year is also the number of the next anniversary: year 4
    // ends at the fourth.
    const QDate anniversary = ServiceAnniversary(serviceStart, split.year1);
    // No anniversary falls before the end, so a single service year covers all the days, first and
    // last included.
    if (anniversary >= allowanceEnd) {
        split.share1 = double(periodStart.daysTo(allowanceEnd) + 1) / periodDays;
        return split;
    }
    // The anniversary itself is not counted here and belongs to the second service year.
    split.share1 = double(periodStart.daysTo(anniversary)) / periodDays;
    // When the allowance runs to the end of the leave year, the second share is the remainder, so
    // that both add up to 1. Otherwise the days after the allowance end belong to neither share.
    if (allowanceEnd == leaveYearEnd)
        split.share2 = 1 - split.share1;
    else
        split.share2 = qMax(0.0, double(periodStart.daysTo(allowanceEnd) + 1) / periodDays - split.share1);
    return split;
}

// Uses the last day of the date's own month as the limit for counting working days.
bool FirstMonthCounts(int monthlyType, int n, bool includeWeekends, const QDate &date)
{
    if (date.isNull())
        return false;
    return FirstMonthCountsUntil(monthlyType, n, includeWeekends, date,
                                 QDate(date.year(), date.month(), date.daysInMonth()));
}

// Decides whether the month in which service starts counts as a month served. Type 0 wants a start
// on the 1st, type 1 at least n calendar days left, type 2 at least n working days up to monthEnd.
// Starting on 20 April leaves 30 - 20 + 1 = 11 calendar days. An unknown type does not count the
// month.
bool FirstMonthCountsUntil(int monthlyType, int n, bool includeWeekends, const QDate &date, const QDate &monthEnd)
{
    if (date.isNull())
        return false;
    switch (monthlyType) {
    case 0:
        return date.day() == 1;
    case 1:
        return date.daysInMonth() - date.day() + 1 >= n;
    case 2:
        return CountWorkingDays(includeWeekends, date, monthEnd) >= n;
    default:
        return false;
    }
}

int MonthsBetween(const QDate &startDate, const QDate &endDate)
{
    if (startDate.isNull() || endDate.isNull())
        return 0;
    // Days of the month play no part: October 2023 to March 2024 is 3 - 10 + 12 = 5.
    int months = endDate.month() - startDate.month();
    // Twelve is added once whatever the distance, so the dates are expected to lie in the same or
    // in consecutive years.
    if (startDate.year() < endDate.year())
        months += 12;
    // An end before the start in the same year would be negative and becomes 0.
    return qBound(0, months, 12);
}

QDate EffectiveDateInPeriod(const QDate &periodStart, const QDate &periodEnd, const QDate &firstCandidate,
                            const QDate &secondCandidate)
{
    auto inside = [&](const QDate &date) { return !date.isNull() && periodStart <= date && date <= periodEnd; };
    // Without a usable candidate the period's own end applies.
    QDate result = periodEnd;
    if (inside(firstCandidate))
        result = firstCandidate;
    // The second candidate wins only when it is not later than the first: with 30/09 first and
    // 30/06 second, both inside the period, the result is 30/06.
    if (inside(secondCandidate) && (firstCandidate.isNull() || secondCandidate <= firstCandidate))
        result = secondCandidate;
    return result;
}

double ProrateToPeriod(const QDate &periodStart, const QDate &periodEnd, const QDate &absenceStart,
                       const QDate &absenceEnd, double value)
{
    // An absence without both dates or with reversed dates adds nothing, and the divisor below is
    // at least 1.
    if (absenceStart.isNull() || absenceEnd.isNull() || absenceEnd < absenceStart)
        return 0;
    const QDate from = qMax(periodStart, absenceStart);
    const QDate to = qMin(periodEnd, absenceEnd);
    if (to < from)
        return 0;
    // Shares the value by calendar days. An absence from 29 December to 4 January with value 5 has
    // 3 of its 7 days in a period ending on 31 December, which gives 5 * 3 / 7, about 2.14.
    return value * double(from.daysTo(to) + 1) / double(absenceStart.daysTo(absenceEnd) + 1);
}

// --- The allowance ----------------------------------------------------------------------------------

std::optional<double> BandAllowance(const QList<ServiceBand> &bands, int serviceYear)
{
    // Both ends of a band belong to it. Overlapping bands leave the answer open, so with 1 to 3
    // and 3 to 5, year 3 gives no allowance, just as a year without any band does.
    std::optional<double> found;
    for (const ServiceBand &band : bands) {
        if (band.serviceFrom <= serviceYear && serviceYear <= band.serviceTo) {
            if (found)
                return std::nullopt;
            found = band.allowance;
        }
    }
    return found;
}

// Works out the allowance from values already loaded. A missing band is reported through the
// result and not thrown, so the caller receives the trace written up to that point.
SchemeAllowanceResult CalcSchemeAllowance(const SchemeAllowanceInput &input, const AbsenceSchemeSettings &scheme,
                                          const QList<ServiceBand> &bands)
{
    SchemeAllowanceResult result;
    QStringList &trace = result.trace;
    // A WTE of 0 is treated as not entered and counts as 1.
    double wte = input.wte == 0 ? 1 : input.wte;
    QDate start = input.serviceStart.isNull() ? input.joinDate : input.serviceStart;
    trace << QStringLiteral("Scheme Effective date:") + KESTRUM_UNITY_ID::dateText(start);
    // Variable schemes are not reduced for part-time work, whatever WTE was passed.
    if (scheme.variable)
        wte = 1;

    // Declared outside the try block because the WTE step below also runs after a missing band,
    // with 0.
    double rounded = 0;
    try {
        // The contract end is passed only when there is no leaving date, so a leaving date takes
        // precedence even when it is the later one.
        const QDate end = EffectiveDateInPeriod(input.periodStart, input.periodEnd, input.leavingDate,
                                                input.leavingDate.isNull() ? input.contractEndDate : QDate());
        trace << QStringLiteral("End of allowance date:") + KESTRUM_UNITY_ID::dateText(end);
        // Service is measured at the end of the allowance, not at the start of the period, and
        // this year selects the branch below.
        const int year = ServiceYearAt(start, end);
        trace << QStringLiteral("Service length:") + QString::number(year);
        const ServiceSplit split = SplitServiceYears(start, end, input.periodStart, input.periodEnd, input.leaveYearEnd);
        trace << QStringLiteral("Service length 1:") + QString::number(split.year1) + QLatin1Char(' ')
                + KESTRUM_UNITY_ID::number2(split.share1);
        trace << QStringLiteral("Service length 2:") + QString::number(split.year2) + QLatin1Char(' ')
                + KESTRUM_UNITY_ID::number2(split.share2);

        double allowance = 0;
        if (year == 1 && !scheme.noFirstYearRule) {
            trace << QStringLiteral("First Year of service");
            // Must be asked with the real start date, before it is moved to the period start;
            // otherwise the first day of the period would be tested instead.
            int months = FirstMonthCounts(scheme.monthlyType, scheme.monthConsidered, scheme.includeWeekends, start) ? 1 : 0;
            if (start < input.periodStart)
                start = input.periodStart;
            // MonthsBetween leaves out the starting month, which the flag above adds. Starting on
            // 10/03/2024 with type 0 and an end in December gives 0 + 9 months; starting on
            // 01/03/2024 gives 10.
            months = qMin(12, months + MonthsBetween(start, end));
            trace << QStringLiteral("Number of months:") + QString::number(months);
            if (!scheme.perMonthServed) {
                allowance = months * scheme.allowancePerMonth;
                trace << QStringLiteral("First year allowance(months):") + KESTRUM_UNITY_ID::number2(allowance);
            } else {
                // The result is not used: the call makes a missing band for year 1 fail the
                // calculation even when the shares need other bands.
                KESTRUM_UNITY_ID::bandOrThrow(bands, 1);
                // Service that starts inside the period weighs its days with the band of
                // year 0 (year1); a share of 0 needs no band.
                if (split.share1 != 0)
                    allowance += KESTRUM_UNITY_ID::bandOrThrow(bands, split.year1) * split.share1;
                if (split.share2 != 0)
                    allowance += KESTRUM_UNITY_ID::bandOrThrow(bands, split.year2) * split.share2;
                trace << QStringLiteral("First year allowance(full):") + KESTRUM_UNITY_ID::number2(allowance);
            }
            // This value goes to the trace alone. The allowance stays unrounded and is rounded
            // once below, so a first-year trace has two such lines.
            const double firstRounded = scheme.rounding ? RoundAllowance(scheme.roundingType, allowance)
                                                        : TruncToInt(allowance * 100) / 100.0;
            trace << QStringLiteral("After rounding:") + KESTRUM_UNITY_ID::number2(firstRounded);
        } else {
            // After the first year the full band of the service year applies. The two shares were
            // traced above but do not enter this result.
            allowance = KESTRUM_UNITY_ID::bandOrThrow(bands, year);
            trace << QStringLiteral("Leave from allowance:") + KESTRUM_UNITY_ID::number2(allowance);
        }
        rounded = scheme.rounding ? RoundAllowance(scheme.roundingType, allowance) : TruncToInt(allowance * 100) / 100.0;
        trace << QStringLiteral("After rounding:") + KESTRUM_UNITY_ID::number2(rounded);
    } catch (const KESTRUM_UNITY_ID::MissingBand &) {
        // The caller shows the message; the allowance then comes out as 0.
        result.bandMissing = true;
        rounded = 0;
    }

    trace << QStringLiteral("WTE: ") + KESTRUM_UNITY_ID::number2(wte);
    // The rounded allowance is multiplied and the product rounded again. With type 2, 21.3 becomes
    // 22, times 0.6 is 13.2 and ends as 14; multiplying first would give 12.78 and end as 13.
    double total = rounded * wte;
    trace << QStringLiteral("New Allowance : ") + KESTRUM_UNITY_ID::number2(total);
    if (scheme.rounding) {
        total = RoundAllowance(scheme.roundingType, total);
        trace << QStringLiteral("New Allowance(after rounding): ") + KESTRUM_UNITY_ID::number2(total);
    }
    result.allowance = total;
    return result;
}

std::optional<AbsenceSchemeSettings> ReadAbsenceScheme(int schemeId)
{
    const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU())
                               .select(QStringLiteral("SELECT * FROM tCmpASch WHERE iSchemeId = :id"),
                                       {{QStringLiteral("id"), schemeId}});
    // An unknown id is a normal answer, while a failing database raises DbError.
    if (rows.isEmpty())
        return std::nullopt;
    auto v = [&rows](const char *column) { return rows.value(0, QLatin1String(column)); };
    AbsenceSchemeSettings s;
    s.schemeId = v("iSchemeId").toInt();
    s.name = v("AScheme").toString();
    s.variable = KESTRUM_UNITY_ID::isTrue(v("LVARIABLESCHEME"));
    s.monthlyType = v("IMonthlyType").toInt();
    s.monthConsidered = v("iMonthConsidered").toInt();
    s.includeWeekends = KESTRUM_UNITY_ID::isTrue(v("lIncludeWeekends"));
    s.perMonthServed = KESTRUM_UNITY_ID::isTrue(v("lAllPerMthServed"));
    s.allowancePerMonth = v("IAllPerMthServed").toDouble();
    s.rounding = KESTRUM_UNITY_ID::isTrue(v("lRounding"));
    s.roundingType = v("iRoundingType").toInt();
    // When this flag is set, employees in their first year take their allowance from the bands
    // like the others.
    s.noFirstYearRule = KESTRUM_UNITY_ID::isTrue(v("LINCLUDEEXCEPTIONS"));
    s.rolling = KESTRUM_UNITY_ID::isTrue(v("lrolling"));
    s.unit = v("atype").toString();
    s.countedField = v("afield").toString();
    return s;
}

QList<ServiceBand> ReadServiceBands(int schemeId)
{
    // No order is asked for, since BandAllowance looks at the whole list.
    const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU()).select(
        QStringLiteral("SELECT iServiceFrom, iServiceTo, iAllowance FROM tCmpAall WHERE ischemeid = :id"),
        {{QStringLiteral("id"), schemeId}});
    QList<ServiceBand> bands;
    for (const QVariantList &row : rows.rows)
        bands.append({row.value(0).toDouble(), row.value(1).toDouble(), row.value(2).toDouble()});
    return bands;
}

double SchemeAllowanceForService(int schemeId, int serviceYear)
{
    // Unlike the full calculation, which shows a message and returns 0, this throws when no band
    // or more than one fits.
    const std::optional<double> allowance = BandAllowance(ReadServiceBands(schemeId), serviceYear);
    if (!allowance)
        throw DbError(KESTRUM_UNITY_ID::bandErrorText());
    return *allowance;
}

// Loads the set-up, runs the calculation and reports problems to the user. A missing scheme, a
// database error or a missing band each lead to a message and an allowance of 0, so the returned
// number alone does not tell a failure from a real 0. The trace may be null.
double CalcAbsenceSchemeAllowance(const QString &staffNo, int schemeId, double wte, const QDate &periodStart,
                                  const QDate &periodEnd, const QDate &serviceStart, const QDate &joinDate,
                                  const QDate &leavingDate, const QDate &contractEndDate, QStringList *trace)
{
    SchemeAllowanceInput input;
    input.staffNo = staffNo;
    input.wte = wte;
    input.periodStart = periodStart;
    input.periodEnd = periodEnd;
    input.serviceStart = serviceStart;
    input.joinDate = joinDate;
    input.leavingDate = leavingDate;
    input.contractEndDate = contractEndDate;

    std::optional<AbsenceSchemeSettings> scheme;
    QList<ServiceBand> bands;
    try {
        scheme = ReadAbsenceScheme(schemeId);
        // The trace then ends after the effective date, as nothing has been calculated.
        if (!scheme) {
            if (trace)
                *trace << QStringLiteral("Scheme Effective date:")
                        + KESTRUM_UNITY_ID::dateText(serviceStart.isNull() ? joinDate : serviceStart);
            DialogService::instance().messageBox(dialogs::productCaption(),
                                                 QStringLiteral("The Scheme does not exist for StaffNo : ") + staffNo,
                                                 DialogService::NoIcon, DialogService::Ok);
            return 0;
        }
        bands = ReadServiceBands(schemeId);
        // Read inside the try block, so that a DbError from it is handled like one from the scheme
        // tables.
        input.leaveYearEnd = LeaveYearEndDate();
    } catch (const DbError &e) {
        // The set-up could not be read: the allowance is 0, as for any other failure.
        dialogs::showMessage(e.message());
        // Writes the lines a calculation begins and ends with, showing a WTE of 0 as 1.00 as the
        // calculation does.
        if (trace)
            *trace << QStringLiteral("Scheme Effective date:") + KESTRUM_UNITY_ID::dateText(serviceStart.isNull() ? joinDate : serviceStart)
                   << QStringLiteral("WTE: ") + KESTRUM_UNITY_ID::number2(wte == 0 ? 1 : wte)
                   << QStringLiteral("New Allowance : ") + KESTRUM_UNITY_ID::number2(0);
        return 0;
    }

    // The scheme is present here, since both ways without one have returned.
    const SchemeAllowanceResult result = CalcSchemeAllowance(input, *scheme, bands);
    if (trace)
        *trace << result.trace;
    if (result.bandMissing)
        dialogs::showMessage(KESTRUM_UNITY_ID::bandErrorText());
    return result.allowance;
}

// --- Absences a scheme counts ------------------------------------------------------------------

SqlStatement AbsenceOverlapSql(const QString &staffNo, const QString &countedField, const QStringList &countedValues,
                               const QDate &periodStart, const QDate &periodEnd)
{
    // Builds the query for absences that touch the period. The column name becomes part of the
    // text, so the caller must pass one already checked and quoted; the staff number, values and
    // dates are bound.
    SqlStatement statement;
    statement.sql = QStringLiteral("SELECT * FROM Absence WHERE StaffNo = :staffNo");
    statement.params.insert(QStringLiteral("staffNo"), staffNo);
    for (int i = 0; i < countedValues.size(); ++i) {
        // Two values give ( upper(X) = upper(:value0) OR upper(X) = upper(:value1)). The brackets
        // keep the OR from undoing the staff number condition, and an empty list gives no filter
        // at all.
        const QString name = QStringLiteral("value%1").arg(i);
        statement.sql += (i == 0 ? QStringLiteral(" AND ( ") : QStringLiteral(" OR "))
                         + QStringLiteral("upper(%1) = upper(:%2)").arg(countedField, name);
        statement.params.insert(name, countedValues.at(i));
    }
    if (!countedValues.isEmpty())
        statement.sql += QLatin1Char(')');
    // Whole days: an absence stamped on the period's last day overlaps it.
    statement.sql += QStringLiteral(" AND EndDate >= :periodStart AND StartDate < :dayAfterPeriod");
    statement.params.insert(QStringLiteral("periodStart"), periodStart);
    // For a period ending on 31/12 the limit is before 01/01, which includes a start stamped 31/12
    // at 14:00.
    statement.params.insert(QStringLiteral("dayAfterPeriod"), periodEnd.addDays(1));
    return statement;
}

QStringList SchemeCountedValues(int schemeId)
{
    const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU()).select(
        QStringLiteral("SELECT AValue, aallow FROM tCmpAValues WHERE ischemeid = :id ORDER BY AValue"),
        {{QStringLiteral("id"), schemeId}});
    QStringList values;
    for (const QVariantList &row : rows.rows)
        if (KESTRUM_UNITY_ID::isTrue(row.value(1)))
            values << row.value(0).toString();
    return values;
}

SqlStatement AbsenceOverlapSql(const QString &staffNo, const QString &countedField, int schemeId,
                               const QDate &periodStart, const QDate &periodEnd)
{
    return AbsenceOverlapSql(staffNo, countedField, SchemeCountedValues(schemeId), periodStart, periodEnd);
}

double SumAbsenceInPeriod(const QString &staffNo, const QString &databaseName, const QString &countedField,
                          const QString &valueField, int schemeId, const QDate &periodStart, const QDate &periodEnd)
{
    // Column names are checked before the dates, so a wrong name throws even when the period is
    // missing.
    Database &db = RequireSystemDatabase(databaseName);
    const QStringList values = SchemeCountedValues(schemeId);
    // Without counted values the counted column is not used, so it may be empty.
    const QString counted = values.isEmpty() ? QString() : KESTRUM_UNITY_ID::absenceColumn(db, countedField);
    const QString value = KESTRUM_UNITY_ID::absenceColumn(db, valueField);
    if (periodStart.isNull() || periodEnd.isNull())
        return 0;
    SqlStatement statement = AbsenceOverlapSql(staffNo, counted, values, periodStart, periodEnd);
    // Relies on the exact opening words of AbsenceOverlapSql. If they change there, nothing is
    // replaced here and positions 0 to 2 below no longer mean start, end and value.
    statement.sql.replace(QStringLiteral("SELECT * FROM"), QStringLiteral("SELECT StartDate, EndDate, %1 FROM").arg(value));
    const ResultSet rows = db.select(statement.sql, statement.params);
    double sum = 0;
    for (const QVariantList &row : rows.rows) {
        // A time of day is cut off, as the sharing counts whole days.
        auto day = [](const QVariant &v) { return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate(); };
        // Absences that reach beyond the period add only their part inside it; a null value adds
        // 0.
        sum += ProrateToPeriod(periodStart, periodEnd, day(row.value(0)), day(row.value(1)), row.value(2).toDouble());
    }
    return sum;
}

QString SchemeIdByName(const QString &schemeName)
{
    const QVariant id = RequireSystemDatabase(aliases::VezozaVU()).scalar(
        QStringLiteral("SELECT ischemeid FROM tcmpasch WHERE ascheme = :name"), {{QStringLiteral("name"), schemeName}});
    // An unknown name gives empty text instead of an error.
    return id.isValid() && !id.isNull() ? QString::number(id.toInt()) : QString();
}

// --- Recalculation and summary -----------------------------------------------------------------

void SetSchemeAllowanceRecalculator(SchemeAllowanceRecalculator hook)
{
    // Replaces an earlier hook; an empty one makes the recalculation unavailable again.
    KESTRUM_UNITY_ID::recalculator() = std::move(hook);
}

// Runs the hook for the employee's schemes that are not rolling, in the order of ikey, and returns
// their ids. A scheme listed twice is recalculated twice.
QList<int> RecalcEmployeeSchemes(const QString &staffNo)
{
    const ResultSet memberships = RequireSystemDatabase(aliases::Employee()).select(
        QStringLiteral("SELECT ischemeid FROM absSchemes WHERE staffno = :staffNo ORDER BY ikey"),
        {{QStringLiteral("staffNo"), staffNo}});
    const ResultSet schemes =
        RequireSystemDatabase(aliases::VezozaVU()).select(QStringLiteral("SELECT ischemeid, lrolling FROM tCmpASch"));
    // Memberships and definitions are read through different aliases, so they are matched here by
    // id and not by a join.
    QHash<int, bool> rollingById;
    for (const QVariantList &row : schemes.rows)
        rollingById.insert(row.value(0).toInt(), KESTRUM_UNITY_ID::isTrue(row.value(1)));
    QList<int> recalculated;
    for (const QVariantList &row : memberships.rows) {
        // An id without a definition is skipped just like a rolling scheme.
        const int id = row.value(0).toInt();
        // Rolling schemes keep their own window calculation.
        if (!rollingById.contains(id) || rollingById.value(id))
            continue;
        // Checked inside the loop, so an employee without a scheme to recalculate causes no error
        // when the hook is not set.
        if (!KESTRUM_UNITY_ID::recalculator())
            throw DbError(QStringLiteral("The absence-scheme recalculation is not available"));
        KESTRUM_UNITY_ID::recalculator()(staffNo, id);
        recalculated << id;
    }
    return recalculated;
}

// Shows the employee's scheme that counts this category or, without one, the days lost in five
// time windows. Both forms have six captions and six values that belong together by position.
SchemeSummary ShowSchemeSummary(const QString &category, const QString &staffNo, bool hideSummary, const QDateTime &now)
{
    SchemeSummary summary;
    // Returns before any query is made.
    if (hideSummary)
        return summary;
    summary.showSummary = true;

    // The category is put into capitals here and the column in the statement, so the comparison
    // ignores case.
    const ResultSet schemes = RequireSystemDatabase(aliases::VezozaVU()).select(
        QStringLiteral("SELECT ischemeid FROM TCMPASCH WHERE ischemeid IN (SELECT ischemeid FROM TCMPAVALUES"
                       " WHERE upper(AVALUE) = :category AND upper(aallow) = 'TRUE') ORDER BY ischemeid"),
        {{QStringLiteral("category"), category.toUpper()}});
    const ResultSet memberships = RequireSystemDatabase(aliases::Employee()).select(
        QStringLiteral("SELECT ischemeid, ANAME, NCF, NALLOWANCE, NTAKEN, NREMAINING, NEXTRA FROM ABSSCHEMES"
                       " WHERE staffno = :staffNo ORDER BY ikey"),
        {{QStringLiteral("staffNo"), staffNo}});
    // The first match ends the search: the lowest scheme id the employee belongs to and, within
    // it, the membership with the lowest ikey.
    for (const QVariantList &scheme : schemes.rows) {
        for (const QVariantList &row : memberships.rows) {
            if (row.value(0).toInt() != scheme.value(0).toInt())
                continue;
            summary.captions = {QStringLiteral("Scheme"), QStringLiteral("Leave Carried Forward"), QStringLiteral("Leave Allowance"),
                                QStringLiteral("Leave Taken"), QStringLiteral("Leave remaining"), QStringLiteral("Extra Days")};
            summary.values = {row.value(1).toString(),
                              KESTRUM_UNITY_ID::numberText(row.value(2)),
                              KESTRUM_UNITY_ID::numberText(row.value(3)),
                              KESTRUM_UNITY_ID::numberText(row.value(4)),
                              KESTRUM_UNITY_ID::numberText(row.value(5)),
                              KESTRUM_UNITY_ID::numberText(row.value(6))};
            return summary;
        }
    }

    // After Type, the order must be that of the start dates below, because the values are added in
    // that order.
    summary.captions = {QStringLiteral("Type"), QStringLiteral("Since start of year"), QStringLiteral("Last year"),
                        QStringLiteral("last 2 years"), QStringLiteral("Last 4 years"), QStringLiteral("Last 6 months")};
    // The category's absences of the longest window, read once and summed per window.
    const QList<QDate> since{QDate(now.date().year(), 1, 1), AddMonthsClamped(-12, now), AddMonthsClamped(-24, now),
                             AddMonthsClamped(-48, now), AddMonthsClamped(-6, now)};
    // The earliest start date limits the query, found by comparison and not by its place in the
    // list. On 10/05/2024 it is 10/05/2020, 48 months back.
    const ResultSet absences = RequireSystemDatabase(aliases::Employee()).select(
        QStringLiteral("SELECT startdate, dayslost FROM absence WHERE upper(ACATEGORY) = upper(:category)"
                       " AND staffno = :staffNo AND startdate >= :since"),
        {{QStringLiteral("category"), category}, {QStringLiteral("staffNo"), staffNo},
         {QStringLiteral("since"), *std::min_element(since.cbegin(), since.cend())}});
    summary.values = {category};
    for (const QDate &from : since) {
        double days = 0;
        for (const QVariantList &row : absences.rows) {
            const QVariant start = row.value(0);
            // A value without a time counts as midnight, so an absence on the first day of a
            // window is included.
            const QDateTime started = start.typeId() == QMetaType::QDateTime ? start.toDateTime()
                                                                             : QDateTime(start.toDate(), QTime(0, 0));
            if (started >= QDateTime(from, QTime(0, 0)))
                days += row.value(1).toDouble();
        }
        // A window without absences shows "0".
        summary.values << KESTRUM_UNITY_ID::daysText(days);
    }
    return summary;
}

QString AbsenceDaysSince(const QString &category, const QString &staffNo, const QDate &since)
{
    // The database adds up the days here. Without matching rows the sum is null, which is turned
    // into "0" and not into empty text.
    const QVariant sum = RequireSystemDatabase(aliases::Employee()).scalar(
        QStringLiteral("SELECT sum(dayslost) FROM absence WHERE upper(ACATEGORY) = upper(:category) AND staffno = :staffNo"
                       " AND startdate >= :since"),
        {{QStringLiteral("category"), category}, {QStringLiteral("staffNo"), staffNo}, {QStringLiteral("since"), since}});
    return KESTRUM_UNITY_ID::daysText(sum.isNull() ? 0 : sum.toDouble());
}
