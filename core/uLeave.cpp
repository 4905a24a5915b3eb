/*
 * Reads leave settings, holiday schemes, exceptions, pay records and absences, and turns them into
 * working days, contractual hours, days lost and the leave balance. Company settings come from the
 * VezozaVU database, employee rows from the employee database a caller names or passes. Day and
 * hour counts first total the calendar period, then take off the holiday exceptions that apply to
 * the employee's location. The only state held here is the registered master query, which must be
 * set before the no-argument RecalcLeaveRemaining is called; without it, location lookups for the
 * current employee give an empty location.
 */
#include "uLeave.h"

#include "Aliases.h"
#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QPointer>

namespace { namespace KESTRUM_UNITY_ID {

// A QPointer does not own the query and turns null by itself when the query is destroyed, so a
// closed data module leaves no dangling pointer behind.
QPointer<Query> &currentMaster()
{
    static QPointer<Query> master;
    return master;
}

// Flags are compared as text: "True" with blanks around it counts as true, while null, "1" or "T"
// count as false.
bool isTrue(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// Drops any time of day, so that values from date and timestamp columns compare as whole days.
QDate dateOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

bool isWeekend(const QDate &day)
{
    return day.dayOfWeek() >= 6; // Qt: 6 Saturday, 7 Sunday
}

// Day number 1 = Sunday .. 7 = Saturday.
int dayNumber(const QDate &day)
{
    // Qt counts Monday 1 to Sunday 7. The remainder moves Sunday to the front: Sunday 7 % 7 + 1 =
    // 1, Monday 2, Saturday 7.
    return day.dayOfWeek() % 7 + 1;
}

// The first row of the Params table (one-row table).
ResultSet paramsRow(Database &vezoza)
{
    // Callers read these columns by position: 0 to 2 make the start date, 3 is the end date and 4
    // the units. Keep the order when adding a column.
    return vezoza.select(
        QStringLiteral("SELECT CurrentLeaveYear, LeaveYearStartMonth, LeaveYearStartDay, LeaveYearEndDate, Units FROM Params"));
}

ResultSet paramsRow()
{
    return paramsRow(RequireSystemDatabase(aliases::VezozaVU()));
}

// A flag of the employee's holiday scheme, reached through Master.iSchemeId.
bool schemeFlag(const QString &staffNo, const QString &databaseName, const QString &column)
{
    // Takes two lookups because the employee's scheme id and the scheme itself are in different
    // databases; a single join would not reach both.
    const QVariant schemeId = RequireSystemDatabase(databaseName)
                                  .scalar(QStringLiteral("SELECT iSchemeId FROM Master WHERE StaffNo = :staffNo"),
                                          {{QStringLiteral("staffNo"), staffNo}});
    if (!schemeId.isValid())
        return false;
    // The column name is pasted into the statement, since a name cannot be a bound parameter;
    // callers here pass fixed names. An employee whose scheme id is null is looked up under scheme
    // 0.
    const ResultSet scheme = RequireSystemDatabase(aliases::VezozaVU()).select(
        QStringLiteral("SELECT %1 FROM tCmpHSch WHERE iSchemeid = :id").arg(column),
        {{QStringLiteral("id"), schemeId.isNull() ? QVariant(0) : schemeId}});
    return !scheme.isEmpty() && isTrue(scheme.rows.first().value(0));
}

// Reads the location from the row the registered master query stands on. If the query is absent or
// closed, or lacks the field, the result is empty, and then only exceptions without a location of
// their own apply.
QString employeeLocation(const HolidayExceptionRule &rule)
{
    Query *master = CurrentEmployeeMaster();
    if (!rule.useLocation || !master || !master->active())
        return {};
    Field *field = master->findField(rule.masterField);
    return field ? field->asString() : QString();
}

// The location of the employee with the staff number, from the master row of that database
// (not the employee the list shows); empty when locations are not used or it cannot be read.
QString employeeLocationOf(const HolidayExceptionRule &rule, const QString &staffNo, const QString &databaseName)
{
    // The field name comes from the ini file and becomes part of the SQL text, so it must have the
    // form of an identifier before it is used.
    if (!rule.useLocation || !SqlDialect::isIdentifier(rule.masterField))
        return {};
    try {
        return RequireSystemDatabase(databaseName)
            .scalar(QStringLiteral("SELECT ") + rule.masterField + QStringLiteral(" FROM Master WHERE StaffNo = :staffNo"),
                    {{QStringLiteral("staffNo"), staffNo}})
            .toString();
    } catch (const DbError &) {
        return {}; // a location field the master lacks: every exception counts as unlocated
    }
}

// Counts whole absences only: one that starts before the range or ends after it is left out
// entirely, not shared out by days. The conditions text is appended to the WHERE clause, so it has
// to begin with " AND".
double sumDaysLost(const QString &databaseName, const QString &conditions, const QString &staffNo,
                   const QDate &from, const QDate &to)
{
    const QVariant sum = RequireSystemDatabase(databaseName)
                             .scalar(QStringLiteral("SELECT sum(DaysLost) FROM Absence WHERE (StaffNo = :staffNo)"
                                                    " AND (StartDate >= :fromDate) AND (EndDate < :dayAfter)")
                                         + conditions,
                                     {{QStringLiteral("staffNo"), staffNo},
                                      {QStringLiteral("fromDate"), from},
                                      {QStringLiteral("dayAfter"), to.addDays(1)}});
    // SQL gives NULL, not 0, for a sum over no rows.
    return sum.isNull() ? 0.0 : sum.toDouble();
}

} } // namespace KESTRUM_UNITY_ID

// --- Leave year and scheme -----------------------------------------------------------------

QDate LeaveYearStartDate()
{
    return LeaveYearStartDate(RequireSystemDatabase(aliases::VezozaVU()));
}

QDate LeaveYearStartDate(Database &vezoza)
{
    const ResultSet row = KESTRUM_UNITY_ID::paramsRow(vezoza);
    if (row.isEmpty())
        return {};
    const int year = row.rows.first().value(0).toInt();
    const int month = row.rows.first().value(1).toInt();
    const int day = row.rows.first().value(2).toInt();
    // QDate accepts impossible parts such as 31 February without an error and only becomes
    // invalid, so the check below turns that into a DbError. A null date would otherwise look the
    // same as a missing Params row.
    const QDate start(year, month, day);
    if (!start.isValid())
        throw DbError(QStringLiteral("Invalid argument to date encode: %1/%2/%3").arg(day).arg(month).arg(year));
    return start;
}

QDate LeaveYearEndDate()
{
    return LeaveYearEndDate(RequireSystemDatabase(aliases::VezozaVU()));
}

QDate LeaveYearEndDate(Database &vezoza)
{
    const ResultSet row = KESTRUM_UNITY_ID::paramsRow(vezoza);
    // The end is a stored date of its own, not worked out from the start date.
    return row.isEmpty() ? QDate() : KESTRUM_UNITY_ID::dateOf(row.rows.first().value(3));
}

QString GetParamsUnits()
{
    const ResultSet row = KESTRUM_UNITY_ID::paramsRow();
    return row.isEmpty() ? QString() : row.rows.first().value(4).toString();
}

int DefaultSchemeId()
{
    try {
        // If several schemes are marked as default, the ordering makes the lowest id win.
        const QVariant id = RequireSystemDatabase(aliases::VezozaVU()).scalar(
            QStringLiteral("SELECT ISchemeID FROM TcmpHSch WHERE upper(LDefaultScheme) = 'TRUE' ORDER BY ISchemeID"));
        return id.isValid() ? id.toInt() : 0;
    } catch (const DbError &e) {
        dialogs::showMessage(e.message());
        // Callers cannot tell this 0 from the 0 for "no default scheme"; only the message box
        // shows the difference.
        return 0;
    }
}

QString SchemeType(int schemeId)
{
    const QVariant type = RequireSystemDatabase(aliases::VezozaVU()).scalar(
        QStringLiteral("SELECT AType FROM tCmpHSch WHERE ISchemeID = :id"), {{QStringLiteral("id"), schemeId}});
    return type.isValid() ? type.toString() : QString();
}

bool IsVariableScheme(int schemeId)
{
    const QVariant variable = RequireSystemDatabase(aliases::VezozaVU()).scalar(
        QStringLiteral("SELECT LVariableScheme FROM tCmpHSch WHERE ISchemeID = :id"), {{QStringLiteral("id"), schemeId}});
    return variable.isValid() && KESTRUM_UNITY_ID::isTrue(variable);
}

bool SchemeIncludesWeekends(const QString &staffNo, const QString &databaseName)
{
    return KESTRUM_UNITY_ID::schemeFlag(staffNo, databaseName, QStringLiteral("lIncludeWeekends"));
}

bool SchemeIncludesExceptions(const QString &staffNo, const QString &databaseName)
{
    return KESTRUM_UNITY_ID::schemeFlag(staffNo, databaseName, QStringLiteral("LIncludeExceptions"));
}

// --- The current employee --------------------------------------------------------------------

void SetCurrentEmployeeMaster(Query *master)
{
    // Replaces any earlier registration. Ownership stays with the caller, and nullptr clears it.
    KESTRUM_UNITY_ID::currentMaster() = master;
}

Query *CurrentEmployeeMaster()
{
    return KESTRUM_UNITY_ID::currentMaster().data();
}

// --- Working days and hours ------------------------------------------------------------------

int CountWorkingDays(bool includeWeekends, const QDate &startDate, const QDate &endDate)
{
    if (startDate.isNull())
        return 0;
    const QDate end = endDate.isNull() ? wallclock::today() : endDate;
    if (end < startDate)
        return 0;
    // Both ends count, hence the + 1: Friday to the following Monday is 3 + 1 = 4 days here, and 2
    // in the loop below.
    if (includeWeekends)
        return int(startDate.daysTo(end)) + 1;
    int days = 0;
    for (QDate day = startDate; day <= end; day = day.addDays(1))
        if (!KESTRUM_UNITY_ID::isWeekend(day))
            ++days;
    return days;
}

HolidayExceptionRule ReadHolidayExceptionRule()
{
    const IniFile ini(GlobalIniFileName());
    HolidayExceptionRule rule;
    rule.useLocation = ini.readBool(QStringLiteral("Cmphexp"), QStringLiteral("Uselocation"), false);
    rule.masterField = ini.readString(QStringLiteral("Cmphexp"), QStringLiteral("masterfield"), QStringLiteral("alocation"));
    return rule;
}

QList<HolidayException> ReadHolidayExceptions(const QDate &startDate, const QDate &endDate)
{
    QList<HolidayException> exceptions;
    // Without a proper range there is nothing to look up, so the database is not touched. An open
    // end is not taken as today here; callers have to settle that first.
    if (startDate.isNull() || endDate.isNull() || endDate < startDate)
        return exceptions;
    // Whole days: anything stamped on the end date is inside.
    const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU()).select(
        QStringLiteral("SELECT DDateFrom, aLocation FROM TcmpHexp WHERE (DDateFrom >= :fromDate) AND (DDateFrom < :dayAfter)"
                       " ORDER BY DDateFrom"),
        {{QStringLiteral("fromDate"), startDate}, {QStringLiteral("dayAfter"), endDate.addDays(1)}});
    for (const QVariantList &row : rows.rows)
        exceptions.append({KESTRUM_UNITY_ID::dateOf(row.value(0)), row.value(1).toString()});
    return exceptions;
}

// An employee with an empty location matches no exception that names one, but still gets those
// that name none.
bool ExceptionApplies(const HolidayException &exception, const HolidayExceptionRule &rule,
                      const QString &employeeLocation)
{
    const QString location = exception.location.trimmed();
    if (!rule.useLocation || location.isEmpty())
        return true;
    return location.compare(employeeLocation.trimmed(), Qt::CaseInsensitive) == 0;
}

// Rows are counted, not distinct days, so two applicable rows for the same day count as 2.
int CountExceptionDays(const QList<HolidayException> &exceptions, const HolidayExceptionRule &rule,
                       const QString &employeeLocation, bool countWeekends)
{
    int count = 0;
    for (const HolidayException &exception : exceptions)
        if (ExceptionApplies(exception, rule, employeeLocation) && (countWeekends || !KESTRUM_UNITY_ID::isWeekend(exception.day)))
            ++count;
    return count;
}

double CountHolidayExceptions(bool countWeekends, const QDate &startDate, const QDate &endDate,
                              const QString &employeeLocation)
{
    const HolidayExceptionRule rule = ReadHolidayExceptionRule();
    return CountExceptionDays(ReadHolidayExceptions(startDate, endDate), rule, employeeLocation, countWeekends);
}

// Uses the location of the current employee; for any other employee the overload that takes a
// location is needed.
double CountHolidayExceptions(bool countWeekends, const QDate &startDate, const QDate &endDate)
{
    const HolidayExceptionRule rule = ReadHolidayExceptionRule();
    return CountExceptionDays(ReadHolidayExceptions(startDate, endDate), rule, KESTRUM_UNITY_ID::employeeLocation(rule),
                              countWeekends);
}

double WorkingDaysBetween(bool includeWeekends, bool skipExceptions, const QDate &startDate, const QDate &endDate)
{
    return WorkingDaysBetween(includeWeekends, skipExceptions, startDate, endDate,
                              KESTRUM_UNITY_ID::employeeLocation(ReadHolidayExceptionRule()));
}

double WorkingDaysBetween(bool includeWeekends, bool skipExceptions, const QDate &startDate, const QDate &endDate,
                          const QString &employeeLocation)
{
    if (startDate.isNull())
        return 0;
    // An empty end counts up to today, and the exceptions up to today go with it.
    const QDate end = endDate.isNull() ? wallclock::today() : endDate;
    // The same weekend choice goes to both counts, so an exception is only taken off a day that
    // was counted. Monday to Sunday with exceptions on Wednesday and Saturday gives 5 - 1 = 4
    // without weekends and 7 - 2 = 5 with them.
    double days = CountWorkingDays(includeWeekends, startDate, end);
    if (!skipExceptions)
        days -= CountHolidayExceptions(includeWeekends, startDate, end, employeeLocation);
    return days;
}

// An end before the start never enters the loop and gives 0.
double HoursInPeriod(const WeekHours &hours, const QDate &startDate, const QDate &endDate)
{
    double total = 0;
    if (startDate.isNull() || endDate.isNull())
        return total;
    for (QDate day = startDate; day <= endDate; day = day.addDays(1))
        total += hours[KESTRUM_UNITY_ID::dayNumber(day)];
    return total;
}

// One pay record, the latest in force on the end date, supplies the hours for the whole period; a
// change of hours within the period is not split. Weekends need no flag, because the record's own
// Saturday and Sunday hours decide what they add.
double ContractualHoursBetween(const QString &staffNo, const QString &databaseName, bool skipExceptions,
                               const QDate &startDate, const QDate &endDate)
{
    if (startDate.isNull() || endDate.isNull())
        return 0;
    // The columns run from Sunday to Saturday to match dayNumber, as the loop below stores column
    // day - 1 under index day.
    const ResultSet pay = RequireSystemDatabase(databaseName).select(
        QStringLiteral("SELECT NSun, NMon, NTue, NWed, NThurs, NFri, NSat FROM PayHist"
                       " WHERE StaffNo = :staffNo AND FromDate < :dayAfter ORDER BY FromDate DESC"),
        {{QStringLiteral("staffNo"), staffNo}, {QStringLiteral("dayAfter"), endDate.addDays(1)}});
    if (pay.isEmpty())
        return 0;
    WeekHours hours{};
    for (int day = 1; day <= 7; ++day)
        hours[day] = pay.rows.first().value(day - 1).toDouble();
    double total = HoursInPeriod(hours, startDate, endDate);
    if (!skipExceptions) {
        const HolidayExceptionRule rule = ReadHolidayExceptionRule();
        // Looks up the employee by staff number, as the current employee may be someone else.
        const QString location = KESTRUM_UNITY_ID::employeeLocationOf(rule, staffNo, databaseName);
        // Takes off the hours of the exception's own weekday. With 7.5 hours Monday to Friday, a
        // full week of 37.5 falls to 30 for an exception on Wednesday and stays 37.5 for one on
        // Saturday.
        for (const HolidayException &exception : ReadHolidayExceptions(startDate, endDate))
            if (ExceptionApplies(exception, rule, location))
                total -= hours[KESTRUM_UNITY_ID::dayNumber(exception.day)];
    }
    return total;
}

float ContractualHoursAt(const QString &staffNo, const QDate &date)
{
    // Comparing with the day after keeps a record stamped with a time on the date itself; the
    // newest first order puts the one in force on top.
    const QVariant hours = RequireSystemDatabase(aliases::Employee()).scalar(
        QStringLiteral("SELECT ContractualHours FROM PayHist WHERE StaffNo = :staffNo AND FromDate < :dayAfter"
                       " ORDER BY FromDate DESC"),
        {{QStringLiteral("staffNo"), staffNo}, {QStringLiteral("dayAfter"), date.addDays(1)}});
    return hours.isValid() && !hours.isNull() ? float(hours.toDouble()) : 0.0f;
}

// --- Days lost -----------------------------------------------------------------------------------

double NonAnnualDaysLost(const QString &staffNo, const QString &databaseName, bool includeAnnualLeave,
                         const QDate &from, const QDate &to)
{
    // Including annual leave means dropping the test, not adding one, so rows with a null
    // IsAnnualLeave are counted only in that case.
    QString conditions = QStringLiteral(" AND (upper(LActive) = 'TRUE')");
    if (!includeAnnualLeave)
        conditions += QStringLiteral(" AND (upper(IsAnnualLeave) = 'FALSE')");
    return KESTRUM_UNITY_ID::sumDaysLost(databaseName, conditions, staffNo, from, to);
}

double AnnualLeaveDaysLost(const QString &staffNo, const QString &databaseName, const QDate &from, const QDate &to)
{
    return KESTRUM_UNITY_ID::sumDaysLost(databaseName, QStringLiteral(" AND (upper(LActive) = 'TRUE') AND (upper(IsAnnualLeave) = 'TRUE')"),
                       staffNo, from, to);
}

// Does not look at IsAnnualLeave, so active annual leave marked LService is part of this sum too.
double ServiceDaysLost(const QString &staffNo, const QString &databaseName, const QDate &from, const QDate &to)
{
    return KESTRUM_UNITY_ID::sumDaysLost(databaseName, QStringLiteral(" AND (upper(LActive) = 'TRUE') AND (upper(LService) = 'TRUE')"),
                       staffNo, from, to);
}

// --- Leave balance ---------------------------------------------------------------------------------

double LeaveRemainingOf(double allowance, double extraDays, double taken, double carriedForward)
{
    // For example 25 allowance + 2 extra - 10 taken + 3 carried forward leaves 20; the result goes
    // negative when more is taken than was due.
    return allowance + extraDays - taken + carriedForward;
}

// Both ends of the leave year count, including an entry stamped with a time on the last day.
double ExtraDaysInLeaveYear(Database &employeeDb, const QString &staffNo, const QDate &leaveYearStart,
                            const QDate &leaveYearEnd)
{
    const QVariant sum = employeeDb.scalar(
        QStringLiteral("SELECT sum(NEXTRA) FROM EXTRADAYS WHERE DEXTRA < :dayAfter AND DEXTRA >= :fromDate"
                       " AND staffno = :staffNo"),
        {{QStringLiteral("dayAfter"), leaveYearEnd.addDays(1)},
         {QStringLiteral("fromDate"), leaveYearStart},
         {QStringLiteral("staffNo"), staffNo}});
    return sum.isValid() && !sum.isNull() ? sum.toDouble() : 0.0;
}

// The master row must already be in edit or insert mode, as its fields are set here. Allowance,
// taken and carried forward are used as they stand on the row, so a caller changing them must do
// that first.
void SetLeaveBalance(Query &master, Database &employeeDb)
{
    const double extra = ExtraDaysInLeaveYear(employeeDb, master.fieldByName(QStringLiteral("StaffNo")).asString(),
                                              LeaveYearStartDate(), LeaveYearEndDate());
    master.fieldByName(QStringLiteral("nExtraDays")).setAsFloat(extra);
    master.fieldByName(QStringLiteral("LeaveRemaining"))
        .setAsFloat(LeaveRemainingOf(master.fieldByName(QStringLiteral("LeaveAllowance")).asFloat(), extra,
                                     master.fieldByName(QStringLiteral("LeaveTaken")).asFloat(),
                                     master.fieldByName(QStringLiteral("LeaveCF")).asFloat()));
}

// The order matters: edit opens the row for changes, the balance is set, post ends the edit, and
// only then can ApplyAndLog send the posted change to the database.
void RecalcLeaveRemaining(Query &master, Database &employeeDb, TLogFile &log)
{
    master.edit();
    SetLeaveBalance(master, employeeDb);
    master.post();
    log.ApplyAndLog(employeeDb, {&master});
}

void RecalcLeaveRemaining()
{
    Query *master = CurrentEmployeeMaster();
    if (!master)
        throw DbError(QStringLiteral("No employee master query is registered"));
    // The module pointer is tested before its member, and both before any row is edited, so a
    // missing log stops the recalculation with the master row unchanged.
    if (!dmEmpCom || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("The employee-common data module is not created"));
    RecalcLeaveRemaining(*master, RequireSystemDatabase(aliases::Employee()), *dmEmpCom->zqLogFile);
}
