/*
 * Gathers the rows that leave allowance, absence cost and service length depend on, and leaves the
 * arithmetic to plain functions that take them as values. Allowance facts come through the
 * Global() module, which keeps scheme facts, grade leave and the leave year after their first
 * reading. Absence cost and service length read the employee database of the HolAbs() module, and
 * ServiceDays changes from single reads to one bulk set held there. CalcLeaveAllowance turns a
 * DbError into a message box and 0, while the absence and service functions let it pass to their
 * caller.
 */
#include "uHolEngine.h"

#include "Clock.h"
#include "Database.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "d_HolAbs.h"
#include "uHolLib.h"
#include "uLeave.h"

namespace vasselin {

namespace { namespace KESTRUM_UNITY_ID {

// Logical columns read as true when they start with T or Y.
bool flag(const ResultSet &rows, const QString &column)
{
    // Case and surrounding blanks are dropped first, so " yes" and "True" count as true. Text such
    // as "1" or an empty value counts as false.
    const QString text = rows.value(0, column).toString().trimmed().toUpper();
    return text.startsWith(QLatin1Char('T')) || text.startsWith(QLatin1Char('Y'));
}

// A scheme and its service bands.
TdmGlobal::SchemeFacts readSchemeFacts(Database &global, int scheme)
{
    // Starts with no scheme and no bands, and is returned in that state when the scheme has no
    // row. CalcLeaveAllowance tells a missing scheme by the unset facts.scheme.
    TdmGlobal::SchemeFacts facts;
    const QVariantMap byScheme{{QStringLiteral("scheme"), scheme}};
    const ResultSet s = global.select(QStringLiteral("select * from tCmpHSch where iSchemeId = :scheme"), byScheme);
    if (s.isEmpty())
        return facts;
    HolidayScheme h;
    h.id = scheme;
    h.name = s.value(0, QStringLiteral("AScheme")).toString();
    h.monthlyType = s.value(0, QStringLiteral("IMonthlyType")).toInt();
    h.monthConsidered = s.value(0, QStringLiteral("iMonthConsidered")).toInt();
    h.includeWeekends = flag(s, QStringLiteral("lIncludeWeekends"));
    h.allowancePerMonthServed = flag(s, QStringLiteral("lAllPerMthServed"));
    h.daysPerMonthServed = s.value(0, QStringLiteral("IAllPerMthServed")).toDouble();
    h.rounding = flag(s, QStringLiteral("lRounding"));
    h.roundingType = s.value(0, QStringLiteral("iRoundingType")).toInt();
    h.useGrades = flag(s, QStringLiteral("lUseGrades"));
    facts.scheme = h;
    // Bands are read only for a scheme that exists. The rows below are taken by position, so the
    // order of the selected columns must stay allowance, from, to.
    const ResultSet bands
        = global.select(QStringLiteral("select iAllowance, iServiceFrom, iServiceTo from tCmpHall where iKey = :scheme"), byScheme);
    for (const QVariantList &row : bands.rows)
        facts.bands.append({row.value(0).toDouble(), row.value(1).toInt(), row.value(2).toInt()});
    return facts;
}

// Leave of a pay grade; empty when payscale has no such grade.
std::optional<int> readGradeLeave(Database &global, const QString &grade)
{
    const ResultSet leave = global.select(QStringLiteral("select Leave from payscale where Grade = :grade"), {{QStringLiteral("grade"), grade}});
    if (leave.isEmpty())
        return std::nullopt;
    // A grade whose Leave is null gives 0 here, which differs from the empty result for a grade
    // that has no row.
    return leave.value(0, QStringLiteral("Leave")).toInt();
}

// A staff number as the database compares it with "=": trailing blanks do not count.
QString staffKey(const QString &staffNo)
{
    // Only blanks at the end go: "A12  " becomes "A12", while " A12" keeps its leading blank. Keys
    // must pass through here both when the maps are filled and when they are searched, or padded
    // numbers would miss their entry.
    QString key = staffNo;
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}

// The service start, leaving date and days to deduct of every employee, in two queries (the
// rules of ServiceDays, SumServiceDaysToDeduct for each).
TdmHolAbs::ServiceInputs readServiceInputs(Database &employee)
{
    TdmHolAbs::ServiceInputs inputs;
    // The column name comes from the settings and cannot be a bound parameter, so it is quoted
    // into the SQL text. ServiceDateFieldName throws a std::runtime_error, not a DbError, when the
    // setting is no identifier.
    const QString column = ServiceDateFieldName();
    const ResultSet rows = employee.select(
        QStringLiteral("select StaffNo, DateOfLeaving, %1 from Master").arg(employee.dialect().quoteIdentifier(column)));
    // Each pair holds the service start first and the leaving date second, the reverse of the
    // select order. ServiceDays relies on that when it reads first and second.
    for (const QVariantList &row : rows.rows)
        inputs.dates.insert(staffKey(row.value(0).toString()), {row.value(2).toDateTime(), row.value(1).toDateTime()});
    // Employees without a matching absence get no row here, and the later lookup by key then
    // yields 0 days for them.
    const ResultSet lost = employee.select(QStringLiteral("select StaffNo, sum(DaysLost) from Absence where upper(LActive) = 'TRUE' "
                                                          "and upper(LService) = 'TRUE' group by StaffNo"));
    for (const QVariantList &row : lost.rows)
        inputs.daysToDeduct.insert(staffKey(row.value(0).toString()), row.value(1).isNull() ? 0.0 : row.value(1).toDouble());
    return inputs;
}

} } // namespace KESTRUM_UNITY_ID

LeaveYear ReadParamsLeaveYear(Database &global)
{
    // The program's Params reader on the library's own connection. An impossible or missing
    // date leaves the year invalid: the library's callers report that with their own message.
    LeaveYear year;
    // The result is either a valid year or a blank one, never half filled: a failed read of the
    // second date also discards the first. Only DbError is caught, so other exceptions reach the
    // caller.
    try {
        year.start = LeaveYearStartDate(global);
        year.end = LeaveYearEndDate(global);
    } catch (const DbError &) {
        return {};
    }
    return year.isValid() ? year : LeaveYear{};
}

// Fills an AllowanceInput from the arguments and the kept facts, then calls the overload of the
// same name that takes that structure. Scheme, bands, grade leave and leave year stay at their
// defaults when the scheme has no row.
double CalcLeaveAllowance(const QString &staffNo, int scheme, const QString &grade, double wte, const QDate &leaveYearEnd,
                          const QDate &schemeEffectiveDate, const QDate &joinDate, const QDate &leaveDate,
                          const QDate &contractEndDate)
{
    AllowanceInput in;
    in.staffNo = staffNo;
    in.wte = wte;
    in.leaveYearEnd = leaveYearEnd;
    in.schemeEffectiveDate = schemeEffectiveDate;
    in.joinDate = joinDate;
    in.leaveDate = leaveDate;
    in.contractEndDate = contractEndDate;
    const bool testMode = State().testMode;
    try {
        Database &global = Global().global();
        // The record count is itself a query, so in test mode a database failure can already end
        // the calculation here.
        if (testMode) {
            ShowLibraryMessage(QStringLiteral("Tot Records = ") + global.scalar(QStringLiteral("select count(*) from tCmpHSch")).toString());
            ShowLibraryMessage(QStringLiteral("In Calc 1") + State().globalAlias);
            ShowLibraryMessage(QStringLiteral("In Calc 2") + QString::number(scheme));
        }
        // The scheme is looked up among the kept facts before the database is asked. A scheme
        // without a row is kept as well, so it is not queried again. If the read throws, nothing
        // is inserted and the next call tries afresh.
        TdmGlobal &modules = Global();
        auto facts = modules.schemeFacts.constFind(scheme);
        if (facts == modules.schemeFacts.constEnd())
            facts = modules.schemeFacts.insert(scheme, KESTRUM_UNITY_ID::readSchemeFacts(global, scheme));
        if (facts->scheme) {
            const HolidayScheme &h = *facts->scheme;
            in.scheme = h;
            in.bands = facts->bands;
            // The grade counts only when the scheme uses grades and one was given. An unknown
            // grade is kept as an empty value, which separates "looked up, not found" from "not
            // yet looked up".
            if (h.useGrades && !grade.isEmpty()) {
                auto leave = modules.gradeLeave.constFind(grade);
                if (leave == modules.gradeLeave.constEnd())
                    leave = modules.gradeLeave.insert(grade, KESTRUM_UNITY_ID::readGradeLeave(global, grade));
                in.gradeLeave = *leave;
            }
            // Read once and shared by later calculations, whichever scheme they are for.
            if (!modules.leaveYear)
                modules.leaveYear = ReadParamsLeaveYear(global);
            in.leaveYear = *modules.leaveYear;
        }
    } catch (const DbError &e) {
        // A database error ends like every other calculation error: a plain message and 0.
        ShowLibraryMessage(e.message());
        return 0.0;
    }
    // Runs outside the try block with everything already read. Both texts may be set, in which
    // case two boxes appear, and the allowance is returned either way.
    const AllowanceResult r = vasselin::CalcLeaveAllowance(in);
    if (!r.schemeMissingText.isEmpty())
        ShowLibraryMessage(r.schemeMissingText);
    if (!r.errorText.isEmpty())
        ShowLibraryMessage(r.errorText);
    return r.allowance;
}

float AbsenceCostFromPay(const QString &staffNo, const QString &durationText, const QString &units)
{
    Database &db = HolAbs().dbsEmployee;
    // The limit is the last second of today, so a pay record dated today with a time of day still
    // counts. With records from 1 January and 1 June, a call on 15 March takes the January one,
    // because later dates are left out and the newest comes first.
    const QDateTime endOfToday(wallclock::today(), QTime(23, 59, 59));
    const ResultSet rows = db.select(QStringLiteral("select PayBasis, NPay, ContractualHours, HourlyRate, FromDate from PayHist "
                                                    "where StaffNo = :staffNo and FromDate <= :today order by FromDate desc"),
                                     {{QStringLiteral("staffNo"), staffNo}, {QStringLiteral("today"), endOfToday}});
    // Without a pay record the default PayRecord goes on to the calculation.
    PayRecord pay;
    if (!rows.isEmpty()) {
        pay.payBasis = rows.value(0, QStringLiteral("PayBasis")).toString();
        pay.pay = rows.value(0, QStringLiteral("NPay")).toFloat();
        pay.contractualHours = rows.value(0, QStringLiteral("ContractualHours")).toFloat();
        pay.hourlyRate = rows.value(0, QStringLiteral("HourlyRate")).toFloat();
    }
    return vasselin::AbsenceCostFromPay(pay, durationText, units);
}

double SumServiceDaysToDeduct(const QString &staffNo)
{
    // The absence screen writes the flags as "True", other writers as "TRUE": both count.
    const QVariant sum = HolAbs().dbsEmployee.scalar(QStringLiteral("select sum(DaysLost) from Absence where StaffNo = :staffNo "
                                                                    "and upper(LActive) = 'TRUE' and upper(LService) = 'TRUE'"),
                                                     {{QStringLiteral("staffNo"), staffNo}});
    // SQL gives null, not 0, for a sum over no rows.
    return sum.isNull() ? 0.0 : sum.toDouble();
}

double ServiceDays(const QString &staffNo)
{
    TdmHolAbs &modules = HolAbs();
    // The first call reads just its own employee; the second loads everyone in two queries, and
    // later calls are answered from that set. The counter stops once the set exists. While the set
    // is held, changes to Master or Absence do not show in the results.
    if (!modules.serviceInputs && ++modules.serviceCalls > 1)
        modules.serviceInputs = KESTRUM_UNITY_ID::readServiceInputs(modules.dbsEmployee);
    if (modules.serviceInputs) {
        const QString key = KESTRUM_UNITY_ID::staffKey(staffNo);
        // An unknown staff number yields two null dates and 0 days, matching the null dates the
        // single read below passes on when Master has no row.
        const auto dates = modules.serviceInputs->dates.value(key);
        return ServiceDaysFrom(dates.first, dates.second, wallclock::now(), modules.serviceInputs->daysToDeduct.value(key));
    }
    const QString column = ServiceDateFieldName();
    Database &employee = modules.dbsEmployee;
    const ResultSet rows = employee.select(
        QStringLiteral("select DateOfLeaving, %1 from Master where StaffNo = :staffNo").arg(employee.dialect().quoteIdentifier(column)),
        {{QStringLiteral("staffNo"), staffNo}});
    QDateTime start, leaving;
    if (!rows.isEmpty()) {
        start = rows.value(0, column).toDateTime();
        leaving = rows.value(0, QStringLiteral("DateOfLeaving")).toDateTime();
    }
    return ServiceDaysFrom(start, leaving, wallclock::now(), SumServiceDaysToDeduct(staffNo));
}

} // namespace vasselin
