/*
 * Restates an employee's absences from days to hours or from hours to days.
 * ConvertEmployeeAbsences is the way in: it points the absence query at the master row's database,
 * OpenEmployeeAbsences loads the rows with cached updates, and ConvertAbsenceUnits changes
 * absences and day rows in the queries before handing both to the change log together. Up to that
 * hand-over an error is undone by dropping the cached changes. The leave taken is read back
 * afterwards, in the new unit, into the master row. The two remaining functions propose a
 * conversion rate and read a typed one.
 */
#include "uHoursWizard.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "logfile.h"
#include "uLeave.h"

#include <QLocale>
#include <stdexcept>

double DefaultConversionRate(double weeklyHours, bool schemeIncludesWeekends)
{
    // The negated test sends a NaN to the fallback of 8 along with zero and negative hours.
    if (!(weeklyHours > 0))
        return 8;
    // 37.5 weekly hours give 7.5 a day over five days; 42 give 6 over seven.
    return weeklyHours / (schemeIncludesWeekends ? 7 : 5);
}

std::optional<double> ParseConversionRate(const QString &text)
{
    bool ok = false;
    double rate = QLocale::system().toDouble(text.trimmed(), &ok);
    // The system's locale comes first and the C locale second, so 7.5 is still understood on a
    // system that writes 7,5.
    if (!ok)
        rate = text.trimmed().toDouble(&ok);
    if (!ok || !(rate > 0))
        return std::nullopt;
    return rate;
}

int ConvertAbsenceUnits(Query &absences, Database &employeeDb, TLogFile &log, bool toHours, double rate)
{
    if (!(rate > 0))
        throw std::invalid_argument("The conversion rate must be greater than 0");
    if (!absences.active())
        absences.open();
    int converted = 0;
    // The day rows of the converted absences hold their shares in the same unit. Their query
    // lives with the absences' query: a caller's transaction may commit both later.
    Query *days = absences.findChild<Query *>(QStringLiteral("convertedAbsenceDays"), Qt::FindDirectChildrenOnly);
    if (!days) {
        days = new Query(&employeeDb, &absences);
        days->setObjectName(QStringLiteral("convertedAbsenceDays"));
        days->setCachedUpdates(true);
        days->setUpdateTable(QStringLiteral("tAbsDate"), {QStringLiteral("Staffno"), QStringLiteral("IAbsNo"), QStringLiteral("Ikey")});
    }
    // Changes left from an earlier conversion on the same query are dropped, so they cannot be
    // applied with the new ones.
    if (days->active() && days->updatesPending())
        days->cancelUpdates();
    days->close();
    days->setDatabase(&employeeDb);
    AttachChangeLog(*days, log);
    QStringList staff;
    const auto convert = [toHours, rate](Field &f) { f.setAsFloat(toHours ? f.asFloat() * rate : f.asFloat() / rate); };
    try {
        // The row's present AType is not consulted: the caller has to know that the rows are still
        // in the other unit.
        for (absences.first(); !absences.eof(); absences.next()) {
            absences.edit();
            absences.fieldByName(QStringLiteral("AType")).setValue(toHours ? QStringLiteral("Hours") : QStringLiteral("Days"));
            convert(absences.fieldByName(QStringLiteral("DaysLost")));
            absences.post();
            ++converted;
            const QString staffNo = absences.fieldByName(QStringLiteral("StaffNo")).asString();
            if (!staff.contains(staffNo))
                staff << staffNo;
        }
        if (!staff.isEmpty()) {
            QStringList conditions;
            for (int i = 0; i < staff.size(); ++i)
                conditions << QStringLiteral("StaffNo = :s%1").arg(i);
            // Day rows are found by staff number rather than by absence, which relies on the
            // absence query holding all absences of those employees. Each number has its own
            // parameter: s0, s1 and so on.
            days->setSql(QStringLiteral("SELECT * FROM tAbsDate WHERE ") + conditions.join(QStringLiteral(" OR ")));
            for (int i = 0; i < staff.size(); ++i)
                days->paramByName(QStringLiteral("s%1").arg(i)).setValue(staff.at(i));
            days->open();
            for (days->first(); !days->eof(); days->next()) {
                days->edit();
                convert(days->fieldByName(QStringLiteral("NDuration")));
                days->post();
            }
        }
    } catch (...) {
        // Both queries go back to what was read: an open edit is cancelled first, then the cached
        // changes. Otherwise a second attempt would convert the same figures again.
        for (Query *q : {&absences, days}) {
            if (!q->active())
                continue;
            if (q->state() == dsEdit)
                q->cancel();
            q->cancelUpdates();
        }
        throw;
    }
    // Every row in one transaction: all are converted or none is.
    QList<Query *> sets{&absences};
    // Without absences the day query was not opened and is left out.
    if (days->active())
        sets << days;
    log.ApplyAndLog(employeeDb, sets);
    return converted;
}

void OpenEmployeeAbsences(Query &absences, const QString &staffNo, TLogFile &log)
{
    absences.close();
    absences.setSql(QStringLiteral("SELECT * FROM Absence WHERE StaffNo = :staffNo ORDER BY StartDate DESC"));
    absences.paramByName(QStringLiteral("staffNo")).setValue(staffNo);
    absences.setCachedUpdates(true);
    absences.setUpdateTable(QStringLiteral("Absence"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
    AttachChangeLog(absences, log);
    absences.open();
}

int ConvertEmployeeAbsences(Query &absences, TLogFile &log, const AbsenceUnitsChange &change, Query &master)
{
    Database *employeeDb = master.database();
    if (!employeeDb)
        throw DbError(QStringLiteral("The employee's row has no database"));
    absences.setDatabase(employeeDb);
    OpenEmployeeAbsences(absences, change.staffNo, log);
    const int converted = ConvertAbsenceUnits(absences, *employeeDb, log, change.toHours, change.rate);
    // The leave taken, read back in the new units (inside the save's transaction when open).
    const double taken = AnnualLeaveDaysLost(change.staffNo, QStringLiteral("Employee"), change.leaveYearStart, change.leaveYearEnd);
    // A row already being edited or inserted keeps its other unsaved values. It is left unposted,
    // for the caller's save.
    if (master.state() != dsEdit && master.state() != dsInsert)
        master.edit();
    master.fieldByName(QStringLiteral("LeaveTaken")).setAsFloat(taken);
    return converted;
}
