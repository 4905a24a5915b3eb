/*
 * Prepares the dates of company holiday exceptions for a new leave year and books the holidays as
 * absences for employees. Exceptions marked to roll annually are moved on by a year through a
 * cached query, and a date typed for one can be checked against the leave year held in Params.
 * Booking takes the list of rolling exceptions and the settings from the global ini file, then
 * works through one employee database at a time. It reads schemes, employees and existing bookings
 * up front, builds absence rows and their day rows in memory, and writes both together through the
 * change log. An employee already booked on a holiday is passed over, so booking can be repeated
 * after a failure.
 */
#include "uYearEndHol.h"

#include "Aliases.h"
#include "Automation.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "logfile.h"
#include "uHolLibCalls.h"
#include "uConnections.h"
#include "uEmpAbs.h"
#include "uMessages.h"
#include "uRecalc.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uTemplates.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

namespace { namespace KESTRUM_UNITY_ID {

// Joins staff number and day into one key for the set of existing bookings. Trimming and
// upper-casing make " ab1" and "AB1" the same employee; for 25 December 2024 both give
// "AB1|2024-12-25". Keys read from the database and keys built while booking must both come from
// here, or duplicates go unnoticed.
QString dayKey(const QString &staffNo, const QDate &day)
{
    return staffNo.trimmed().toUpper() + QLatin1Char('|') + day.toString(Qt::ISODate);
}

// A null column gives an invalid QDate, which callers test with isValid() to mean "no date". Any
// time of day is dropped, so comparisons are between whole days.
QDate dateOf(const QVariant &value)
{
    return value.isNull() ? QDate() : value.toDateTime().date();
}

} } // namespace KESTRUM_UNITY_ID

// Hands the year end reminder to the diary automation object. The properties describe the reminder
// and LoadReminder comes last, so a new property has to be set before that call. The date travels
// as dd/MM/yyyy text, not as a date value.
void AddYearEndReminder(const QDate &date)
{
    AutomationHandle diary = automation::createOrGetActiveObject(QStringLiteral("Jastrell.JastrellObject"));
    diary->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    diary->setProperty(QStringLiteral("ReminderDate"), date.toString(QStringLiteral("dd/MM/yyyy")));
    diary->setProperty(QStringLiteral("ReminderType"), 3);
    diary->setProperty(QStringLiteral("Description"), QStringLiteral("Holiday End of Year"));
    diary->setProperty(QStringLiteral("CurrentUser"), CurrentUserName());
    diary->setProperty(QStringLiteral("ReminderKey"), 0);
    diary->setProperty(QStringLiteral("KeyField"), QStringLiteral("StaffNo"));
    diary->setProperty(QStringLiteral("DatabaseType"), QStringLiteral("Employee"));
    diary->setProperty(QStringLiteral("ContactsSQL"), QStringLiteral("Select StaffNo master.\"Employee No\", PostName Name from Master"));
    diary->call(QStringLiteral("LoadReminder"));
}

// The same day and month one year later: 25 December 2024 becomes 25 December 2025. An invalid
// date comes back as it is.
QDate RolledExceptionDate(const QDate &date)
{
    if (!date.isValid())
        return date;
    const QDate next(date.year() + 1, date.month(), date.day());
    // QDate is invalid for a day the next year lacks, which happens only for 29 February; that
    // date is returned unchanged.
    return next.isValid() ? next : date;
}

// Moves every row of the query on by one year and returns how many rows it held. The edits stay in
// the query's cache until ApplyAndLog writes them, so the query must have cached updates set up by
// the caller. Which exceptions roll is decided by the caller's SQL, as no row is filtered here.
int RollHolidayExceptions(Query &rollingExceptions, Database &vezoza, TLogFile &log)
{
    Query &q = rollingExceptions;
    // A query that is already open keeps the rows it holds; it is not read again.
    if (!q.active())
        q.open();
    const int count = q.recordCount();
    q.disableControls();
    try {
        for (int row = 0; row < count; ++row) {
            q.setRecNo(row + 1);
            Field &day = q.fieldByName(QStringLiteral("DDateFrom"));
            const QDate rolled = RolledExceptionDate(KESTRUM_UNITY_ID::dateOf(day.value()));
            q.edit();
            day.setAsDateTime(QDateTime(rolled, QTime(0, 0)));
            q.post();
        }
        // One transaction: a failure leaves every exception where it was.
        log.ApplyAndLog(vezoza, {&q});
    } catch (...) {
        // A failure between edit and post leaves the current row in edit state. That edit is
        // cancelled first, then the rows already posted to the cache are dropped, so the query
        // shows the old dates again and a later apply cannot write half a roll.
        if (q.state() == dsEdit)
            q.cancel();
        if (q.updatesPending())
            q.cancelUpdates();
        // Controls were disabled before the loop, so both the failing and the normal path have to
        // enable them again.
        q.enableControls();
        throw;
    }
    q.enableControls();
    q.first();
    return count;
}

// Builds the leave year's first and last day from the year, months and days stored in Params.
// Without a Params row the range is returned as default-constructed.
ExceptionDateRange ReadExceptionDateRange(Database &vezoza)
{
    ExceptionDateRange range;
    const ResultSet params = vezoza.select(QStringLiteral("SELECT CurrentLeaveYear, LeaveYearStartMonth, LeaveYearStartDay, "
                                                          "LeaveYearEndMonth, LeaveYearEndDay FROM Params"));
    if (params.isEmpty())
        return range;
    const auto number = [&](const char *column) { return params.value(0, QLatin1String(column)).toInt(); };
    range.year = number("CurrentLeaveYear");
    range.start = QDate(range.year, number("LeaveYearStartMonth"), number("LeaveYearStartDay"));
    range.end = QDate(range.year, number("LeaveYearEndMonth"), number("LeaveYearEndDay"));
    // Both dates are first built in the current leave year, so a year that runs over New Year has
    // its end before its start. With 2024, 1 April and 31 March, the end comes out as 31 March
    // 2024 and is moved to 31 March 2025.
    if (range.end.isValid() && range.start.isValid() && range.end < range.start)
        range.end = QDate(range.year + 1, number("LeaveYearEndMonth"), number("LeaveYearEndDay"));
    return range;
}

// Puts the exception's day and month into the given year; an invalid date gives an invalid date.
QDate ExceptionDateInYear(const QDate &exceptionDate, int year)
{
    if (!exceptionDate.isValid())
        return {};
    const QDate same(year, exceptionDate.month(), exceptionDate.day());
    // Only 29 February can be missing from a year, so the fixed 28 is the last day of that
    // February: 29 February 2024 placed in 2025 gives 28 February 2025.
    return same.isValid() ? same : QDate(year, exceptionDate.month(), 28);
}

// The range is tested before the weekday, so a Sunday outside the leave year is reported as
// outside the range. The first and last day of the range are both accepted.
ExceptionDateCheck CheckExceptionDate(const QDate &date, const ExceptionDateRange &range)
{
    if (!date.isValid() || date < range.start || date > range.end)
        return ExceptionDateCheck::OutsideRange;
    if (date.dayOfWeek() == Qt::Sunday)
        return ExceptionDateCheck::Sunday;
    if (date.dayOfWeek() == Qt::Saturday)
        return ExceptionDateCheck::Saturday;
    return ExceptionDateCheck::Accept;
}

// Saturday moves two days and Sunday one, so both land on the same Monday; a weekday is returned
// unchanged.
QDate FollowingMonday(const QDate &date)
{
    if (date.dayOfWeek() == Qt::Saturday)
        return date.addDays(2);
    if (date.dayOfWeek() == Qt::Sunday)
        return date.addDays(1);
    return date;
}

QString ExceptionDateRangeText(const ExceptionDateRange &range)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    return MessageHeading(773) + MessageText(773) + range.start.toString(format) + QLatin1Char(')') + MessageLineBreak()
         + MessageText(774) + range.end.toString(format) + QLatin1Char(')');
}

// Type and category keep the defaults of PublicHolidaySettings when the ini file has no entry for
// them.
PublicHolidaySettings ReadPublicHolidaySettings()
{
    PublicHolidaySettings settings;
    settings.rule = ReadHolidayExceptionRule();
    const IniFile global(GlobalIniFileName());
    const QString section = QStringLiteral("Cmphexp");
    settings.type = global.readString(section, QStringLiteral("type"), settings.type);
    settings.category = global.readString(section, QStringLiteral("category"), settings.category);
    bool ok = false;
    // The C locale reads "7.5" the same way whatever the regional settings are. A missing key
    // counts as 8 hours, while text that is not a number leaves the default of the structure.
    const double hours = QLocale::c().toDouble(global.readString(section, QStringLiteral("hours"), QStringLiteral("8")).trimmed(), &ok);
    if (ok)
        settings.hours = hours;
    return settings;
}

// The length of one holiday in the scheme's own unit: 1 for a scheme in days, otherwise the
// configured hours, for example 8. An empty or unknown unit therefore counts as hours.
double PublicHolidayDaysLost(const QString &schemeType, double hours)
{
    return schemeType.trimmed().compare(QLatin1String("DAYS"), Qt::CaseInsensitive) == 0 ? 1.0 : hours;
}

// The flag is stored as text and compared without regard to case; a null flag does not match, so
// that exception is left out.
QList<PublicHoliday> ReadRollingExceptions(Database &vezoza)
{
    QList<PublicHoliday> holidays;
    const ResultSet rows = vezoza.select(QStringLiteral("SELECT DDateFrom, ADescription, ALocation FROM tCmpHExp "
                                                        "WHERE upper(LRollAnnually) = 'TRUE' ORDER BY DDateFrom"));
    for (const QVariantList &row : rows.rows)
        holidays << PublicHoliday{KESTRUM_UNITY_ID::dateOf(row.value(0)), row.value(1).toString(), row.value(2).toString()};
    return holidays;
}

// Books the holidays for the employees of one database. Rows are collected in two cached queries
// and nothing reaches the absence tables before the final ApplyAndLog. The result counts bookings
// made and the reasons others were skipped; withoutScheme counts employees, whereas the other
// counters count pairs of employee and holiday.
PublicHolidayResult AddPublicHolidayAbsences(Database &employeeDb, const QList<PublicHoliday> &holidays,
                                             const PublicHolidaySettings &settings, Database &vezoza, TLogFile &log,
                                             const PublicHolidayCost &cost, const PublicHolidayProgress &progress)
{
    PublicHolidayResult result;
    // The schemes' units, the employees and the bookings already made, each read once.
    QHash<int, QString> schemeTypes;
    QHash<int, RecalcScheme> schemes; // what a booking's day rows depend on
    const auto isTrue = [](const QVariant &v) { return v.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0; };
    for (const QVariantList &row :
         vezoza.select(QStringLiteral("SELECT ISchemeId, AType, lIncludeWeekends, LIncludeExceptions FROM tCmpHSch")).rows) {
        schemeTypes.insert(row.value(0).toInt(), row.value(1).toString());
        schemes.insert(row.value(0).toInt(), {isTrue(row.value(2)), isTrue(row.value(3)), row.value(1).toString().trimmed()});
    }
    const ResultSet employees = employeeDb.select(QStringLiteral("SELECT * FROM Master ORDER BY StaffNo"));
    // Existing bookings are matched by category, ignoring case, and by start day, whatever their
    // type.
    QSet<QString> booked;
    for (const QVariantList &row :
         employeeDb.select(QStringLiteral("SELECT StaffNo, StartDate FROM Absence WHERE upper(ACategory) = :category"),
                           {{QStringLiteral("category"), settings.category.toUpper()}})
             .rows)
        booked.insert(KESTRUM_UNITY_ID::dayKey(row.value(0).toString(), KESTRUM_UNITY_ID::dateOf(row.value(1))));
    if (progress.database)
        progress.database(employeeDb.databaseName(), int(employees.rows.size()));

    const int staffColumn = employees.columnIndex(QStringLiteral("StaffNo"));
    const int schemeColumn = employees.columnIndex(QStringLiteral("ISchemeId"));
    const int locationColumn = employees.columnIndex(settings.rule.masterField);
    const int joinColumn = employees.columnIndex(QStringLiteral("DateOfJoin"));
    const int leavingColumn = employees.columnIndex(QStringLiteral("DateOfLeaving"));
    const int hoursColumn = employees.columnIndex(QStringLiteral("ContractualHours"));
    // An empty cost function falls back to CostOfDuration, so a caller can supply its own costing.
    const PublicHolidayCost costOf = cost ? cost : PublicHolidayCost(&CostOfDuration);

    // Each booking gets its day rows as the absence screen and the recalculation make them:
    // the scheme's weekends and company holiday exceptions, the employee's weekly hours (the
    // company's when none), and the week template of an employee who works one.
    const QVariant companyHours = vezoza.scalar(QStringLiteral("SELECT HoursPerWeek FROM compinfo"));
    // All company exceptions are read here, not just the rolling ones, because any of them can
    // affect how a booking's day rows are built.
    QList<HolidayException> exceptions;
    for (const QVariantList &row : vezoza.select(QStringLiteral("SELECT DDateFrom, ALocation FROM tCmpHExp")).rows)
        exceptions.append({KESTRUM_UNITY_ID::dateOf(row.value(0)), row.value(1).toString()});
    const bool absencePartDay = GetAbsencePartDay();
    // Staff numbers found in either template table, trimmed and upper-cased; lookups must
    // normalise the same way.
    QSet<QString> templated;
    for (const char *sql : {"SELECT DISTINCT StaffNo FROM tweektpl", "SELECT DISTINCT StaffNo FROM ttplWeek"})
        for (const QVariantList &row : employeeDb.select(QLatin1String(sql)).rows)
            templated.insert(row.value(0).toString().trimmed().toUpper());
    std::optional<attendance::TemplateCalendar> calendar;
    // The calendar is created only when someone has a template and at least one holiday has a
    // valid date. It is preloaded for templated staff over the span from earliest to latest
    // holiday: 25 December 2024 and 1 January 2025 load those eight days once, not per booking.
    if (!templated.isEmpty() && !holidays.isEmpty()) {
        QDate first, last;
        for (const PublicHoliday &holiday : holidays) {
            if (!holiday.day.isValid())
                continue;
            first = first.isValid() ? std::min(first, holiday.day) : holiday.day;
            last = last.isValid() ? std::max(last, holiday.day) : holiday.day;
        }
        if (first.isValid()) {
            calendar.emplace(attendance::TemplateDatabases{&employeeDb, &vezoza, SystemDatabase(aliases::GlobalProd())});
            QStringList staff;
            for (const QVariantList &employee : employees.rows)
                if (templated.contains(employee.value(staffColumn).toString().trimmed().toUpper()))
                    staff << employee.value(staffColumn).toString().trimmed();
            calendar->Preload(staff, first, last);
        }
    }
    Query days(&employeeDb);
    // The condition 1 = 0 opens the query with the table's columns but no rows, as it is used only
    // to append. The posted rows wait in the cache for the transaction at the end.
    days.setSql(QStringLiteral("SELECT * FROM tAbsDate WHERE 1 = 0"));
    days.setCachedUpdates(true);
    days.setUpdateTable(QStringLiteral("tAbsDate"), {QStringLiteral("Staffno"), QStringLiteral("IAbsNo"), QStringLiteral("Ikey")});
    AttachChangeLog(days, log);
    days.open();

    Query absences(&employeeDb);
    absences.setSql(QStringLiteral("SELECT * FROM Absence WHERE 1 = 0"));
    absences.setCachedUpdates(true);
    absences.setUpdateTable(QStringLiteral("Absence"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    AttachChangeLog(absences, log);
    absences.open();
    const QLocale locale = QLocale::system();
    for (const QVariantList &employee : employees.rows) {
        const QString staffNo = employee.value(staffColumn).toString().trimmed();
        const QVariant schemeId = employee.value(schemeColumn);
        // An employee whose scheme is null or no longer exists has no unit to book in, so no
        // holiday is tried and the employee is counted once.
        if (schemeId.isNull() || !schemeTypes.contains(schemeId.toInt())) {
            ++result.withoutScheme;
        } else {
            const QString unit = schemeTypes.value(schemeId.toInt());
            const double daysLost = PublicHolidayDaysLost(unit, settings.hours);
            const QString location = locationColumn >= 0 ? employee.value(locationColumn).toString() : QString();
            // A missing column or an empty value gives an invalid date, which puts no limit on
            // that side of the employment.
            const QDate joined = joinColumn >= 0 ? KESTRUM_UNITY_ID::dateOf(employee.value(joinColumn)) : QDate();
            const QDate left = leavingColumn >= 0 ? KESTRUM_UNITY_ID::dateOf(employee.value(leavingColumn)) : QDate();
            const RecalcScheme scheme = schemes.value(schemeId.toInt());
            const double contractual = hoursColumn >= 0 ? employee.value(hoursColumn).toDouble() : 0.0;
            // Contractual hours of zero or less count as not set, and the company's weekly hours
            // are used.
            const double weekly = contractual > 0 ? contractual : companyHours.toDouble();
            QList<QDate> exceptionDates;
            // Exceptions are narrowed to those that apply to this employee's location once, before
            // the holidays are gone through.
            for (const HolidayException &e : std::as_const(exceptions))
                if (ExceptionApplies(e, settings.rule, location))
                    exceptionDates << e.day;
            const bool works = calendar && templated.contains(staffNo.toUpper());
            for (const PublicHoliday &holiday : holidays) {
                if (!holiday.day.isValid() || !ExceptionApplies({holiday.day, holiday.location}, settings.rule, location))
                    continue;
                // A leaver kept on file, or a starter not yet joined, is not off work that day.
                if ((left.isValid() && left < holiday.day) || (joined.isValid() && joined > holiday.day)) {
                    // Both ends are inclusive: someone who joins or leaves on the holiday itself
                    // is still booked.
                    ++result.notEmployed;
                    continue;
                }
                const QString key = KESTRUM_UNITY_ID::dayKey(staffNo, holiday.day);
                if (booked.contains(key)) {
                    ++result.alreadyBooked;
                    continue;
                }
                // Recorded at once, so a day listed twice, for instance under two locations that
                // both apply, gives the employee one booking; the second is counted as already
                // booked.
                booked.insert(key);
                const QDateTime start(holiday.day, QTime(0, 0));
                absences.append();
                const auto set = [&absences](const char *name, const QVariant &value) {
                    absences.fieldByName(QLatin1String(name)).setValue(value);
                };
                set("StaffNo", staffNo);
                set("IKey", NextSystemNumber(QStringLiteral("iUnique")));
                set("StartDate", start);
                set("EndDate", start);
                set("AAbsType", settings.type);
                set("ACategory", settings.category);
                set("SDay", holiday.day.day());
                set("SMonth", holiday.day.month());
                set("SYear", holiday.day.year());
                set("DayName", locale.dayName(holiday.day.dayOfWeek(), QLocale::ShortFormat));
                set("LActive", QStringLiteral("TRUE"));
                set("DaysLost", daysLost);
                // Both units, as every other writer of absences keeps them: the absence-scheme
                // totals read them.
                {
                    // Weekly hours are spread over 7 days when the scheme includes weekends, else
                    // over 5. At 37.5 hours a week over 5 days a day is 7.5 hours: a scheme in
                    // days stores 1 day and 7.5 hours, while a scheme in hours with 8 configured
                    // stores 8 hours and 8 / 7.5, about 1.07 days. Without weekly hours the day
                    // figure is 0, which avoids dividing by zero.
                    const double hoursPerDay = weekly / (scheme.includeWeekends ? 7.0 : 5.0);
                    const bool inDays = unit.trimmed().compare(QLatin1String("DAYS"), Qt::CaseInsensitive) == 0;
                    set("AType", unit);
                    set("NDays", inDays ? 1.0 : (hoursPerDay > 0 ? daysLost / hoursPerDay : 0.0));
                    set("NHours", inDays ? hoursPerDay : daysLost);
                }
                // The length as text with two decimals, such as "1.00" or "8.00"; costing and day
                // rows both work from this same text.
                const QString duration = QString::number(daysLost, 'f', 2);
                const float money = costOf(employeeDb, staffNo, holiday.day, duration, unit);
                set("NCost", QString::number(money, 'f', 2).toDouble());
                // The key is taken while the new row is still current; it goes into IAbsNo of each
                // day row and ties it to this absence.
                const QVariant absenceKey = absences.fieldByName(QStringLiteral("IKey")).value();
                absences.post();
                // Hours from the week template are passed only for employees who have one. For the
                // others the empty optional leaves the day rows to the weekly hours and the
                // scheme.
                const std::optional<QHash<QDate, double>> hours =
                    works ? AbsenceTemplateHours(*calendar, staffNo, holiday.day, holiday.day) : std::nullopt;
                for (const vasselin::DayRow &d : RebuildAbsenceDays(scheme, weekly, absencePartDay, exceptionDates, holiday.day,
                                                                    holiday.day, duration, hours)) {
                    days.append();
                    days.fieldByName(QStringLiteral("Staffno")).setValue(staffNo);
                    days.fieldByName(QStringLiteral("IAbsNo")).setValue(absenceKey);
                    days.fieldByName(QStringLiteral("Ikey")).setValue(NextSystemNumber(QStringLiteral("iUnique")));
                    days.fieldByName(QStringLiteral("DDate")).setValue(d.date.startOfDay());
                    days.fieldByName(QStringLiteral("NDuration")).setValue(d.duration);
                    days.post();
                }
                ++result.rows;
            }
        }
        // Called for skipped employees too, so the number of calls matches the count announced to
        // progress.database.
        if (progress.employee)
            progress.employee();
    }
    // One transaction per database: its rows are all written or none is.
    log.ApplyAndLog(employeeDb, {&absences, &days});
    return result;
}

// Runs the booking for each listed database in turn and adds up the counts. Each database is its
// own transaction, so an error in a later one is raised with the earlier ones already written;
// running again with the same category finds those bookings and skips them.
PublicHolidayResult AddPublicHolidayAbsences(const QList<DatabaseListEntry> &databases, const QList<PublicHoliday> &holidays,
                                             const PublicHolidaySettings &settings, Database &vezoza, TLogFile &log,
                                             const EmployeeDatabaseOpener &open, const PublicHolidayCost &cost,
                                             const PublicHolidayProgress &progress)
{
    PublicHolidayResult total;
    for (const DatabaseListEntry &entry : databases) {
        // The connection belongs to this pass of the loop and is released before the next database
        // is opened.
        std::unique_ptr<Database> db = open ? open(entry.location) : OpenListedEmployeeDatabase(entry.location);
        const PublicHolidayResult one = AddPublicHolidayAbsences(*db, holidays, settings, vezoza, log, cost, progress);
        total.rows += one.rows;
        total.alreadyBooked += one.alreadyBooked;
        total.withoutScheme += one.withoutScheme;
        total.notEmployed += one.notEmployed;
    }
    return total;
}
