/*
 * Applies the rules behind the entry of a single absence: loading it, proposing its duration,
 * checking it, and writing or deleting it. Changed dates pass through StartExit and EndExit to
 * ExpectedDuration, whose hours and days are spread over the entry by the scheme's unit. Save runs
 * Check, copies the entry into the absence query and writes it with its time-bank entry and day
 * rows inside one ChangeLogUnit. The scheme and the prepared save live in the shared rules object,
 * so EmployeeNo has to be set and Prepare called before durations are proposed or an absence is
 * saved.
 */
#include "uNewAbsDay.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uConnections.h"
#include "uDateText.h"
#include "uErrorText.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uTemplates.h"

#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// Flags are stored as these two words; LoadAbsence and CategoryDefaults read them back without
// regard to letter case.
QString flag(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// Reads by the C locale whatever the system's, which matches the texts QString::number puts into
// the entry. Empty text is not a number, and the value is then 0.
bool readNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

// Returns a query to what was read: an open edit or append is cancelled first, then the cached
// changes go. A closed query is left alone, so this may be called for a time-bank query that was
// not needed.
void dropChanges(Query &q)
{
    if (!q.active())
        return;
    if (q.state() == dsEdit || q.state() == dsInsert)
        q.cancel();
    if (q.updatesPending())
        q.cancelUpdates();
}

} } // namespace KESTRUM_UNITY_ID

TNewAbsDay::TNewAbsDay(Query &absences, Query &days, Query &master, Query &timeBank, Database &employee, TLogFile &log)
    : rules(absences, days, master, employee, log)
    , m_abs(absences)
    , m_master(master)
    , m_timeBank(timeBank)
    , m_employee(employee)
    , m_log(log)
{
}

void TNewAbsDay::Prepare()
{
    rules.LoadLeaveYear();
    // EndExit and ExpectedDuration use this copy, so a later change of the rules' leave year
    // reaches them only through another Prepare.
    LeaveYearEnd = rules.LeaveYearEnd;
    rules.ApplySchemeUnits();
}

void TNewAbsDay::openAbsences()
{
    // The parameter takes effect on opening, so the query is reopened for the current EmployeeNo.
    // The cursor is then on no particular absence; callers locate theirs.
    m_abs.close();
    m_abs.paramByName(QStringLiteral("EMPNO")).setAsString(EmployeeNo);
    m_abs.open();
}

void TNewAbsDay::LoadAbsence(AbsenceDayEntry &e)
{
    if (AbsenceKey == 0)
        return;
    openAbsences();
    // With the key back at 0 a later Save appends a new absence instead of looking for the one
    // that has gone.
    if (!m_abs.locate(QStringLiteral("IKey"), AbsenceKey)) {
        AbsenceKey = 0;
        m_abs.close();
        return;
    }
    auto text = [this](const char *field) { return m_abs.fieldByName(QLatin1String(field)).asString(); };
    auto number = [this](const char *field) {
        const Field &f = m_abs.fieldByName(QLatin1String(field));
        return f.isNull() ? 0.0 : f.asFloat();
    };
    e.start = m_abs.fieldByName(QStringLiteral("StartDate")).asDateTime();
    e.end = m_abs.fieldByName(QStringLiteral("EndDate")).asDateTime();
    e.type = text("AAbsType");
    e.category = text("ACategory");
    e.duration = QString::number(number("DaysLost"));
    // DaysLost is in the scheme's unit, so the other figure comes from the opposite column: NDays
    // under an hours scheme, NHours under a days scheme.
    e.other = QString::number(number(HoursScheme() ? "NDays" : "NHours"));
    e.hours = QString::number(number("NHours"));
    e.days = QString::number(number("NDays"));
    e.reason = text("AReason");
    e.perCost = number("XOnCost");
    e.addCost = number("AdditionalCost");
    e.leave = text("IsAnnualLeave").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    e.service = text("LService").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    e.notes = text("MNotes");
    // The entry is a copy from here on. Save opens the query again and locates the row anew.
    m_abs.close();
}

QStringList TNewAbsDay::PickList(const QString &listName)
{
    const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU())
                               .select(QStringLiteral("select AEntry from LookUp where upper(AType) = :listName order by AEntry"),
                                       {{QStringLiteral("listName"), listName.toUpper()}});
    QStringList entries;
    for (const QVariantList &row : rows.rows)
        entries << row.value(0).toString();
    // Sorted once more without regard to case, as the order the database returns depends on its
    // collation.
    entries.sort(Qt::CaseInsensitive);
    return entries;
}

bool TNewAbsDay::CategoriesDependOnType()
{
    // One row of tCmpPick naming POPCATEGORY in ASlave, in any letter case, is enough to switch
    // the dependency on.
    return RequireSystemDatabase(aliases::VezozaVU())
               .scalar(QStringLiteral("select count(*) from tCmpPick where upper(ASlave) = :slave"),
                       {{QStringLiteral("slave"), QStringLiteral("POPCATEGORY")}})
               .toInt()
        > 0;
}

// With the dependency on, the type Sickness reads the list popCategory_Sickness, whose letter case
// PickList ignores.
QStringList TNewAbsDay::CategoriesFor(const QString &type)
{
    // Without a type the categories are the plain list, as the absence screen keeps them.
    return !type.isEmpty() && CategoriesDependOnType() ? PickList(QStringLiteral("popCategory_") + type)
                                                       : PickList(QStringLiteral("Absence Category"));
}

bool TNewAbsDay::CanDelete() const
{
    // An empty UserRights counts as full rights, as does FULL in any letter case.
    return AbsenceKey != 0 && (UserRights.isEmpty() || UserRights.compare(QLatin1String("FULL"), Qt::CaseInsensitive) == 0);
}

double TNewAbsDay::ExpectedDuration(const AbsenceDayEntry &e, const QString &units, bool always) const
{
    if (!always && !e.duration.trimmed().isEmpty())
        return 0.0;
    if (!e.start.isValid() || !e.end.isValid())
        return 0.0;
    // Measured against the employee's own week templates when the employee has one.
    if (const std::optional<double> own = attendance::TemplateAbsenceDuration(EmployeeNo, units, e.start, e.end, LeaveYearEnd))
        return *own;
    // Without a duration from a week template the days are counted by the scheme's weekend and
    // exception rules, from the dates alone; the times of day play no part.
    const double days = WorkingDaysBetween(rules.IncludeWeekends, rules.IncludeExceptions, e.start.date(), e.end.date());
    if (units.toUpper() != QLatin1String("HOURS"))
        return days;
    // Three working days at 37.5 weekly hours give 3 * 37.5 / 5 = 22.5 hours when the scheme
    // leaves weekends out.
    return days * rules.WeeklyHours() / (rules.IncludeWeekends ? 7.0 : 5.0);
}

QString TNewAbsDay::OtherUnitOf(const QString &duration) const
{
    double value = 0;
    const bool ok = KESTRUM_UNITY_ID::readNumber(duration, value);
    const double hoursPerDay = rules.WeeklyHours() / (rules.IncludeWeekends ? 7.0 : 5.0);
    // An hours scheme divides by the hours per day, so an employee without weekly hours gets an
    // empty text. A days scheme multiplies and gives 0.00 there. At 7.5 hours a day, 3.75 typed
    // under an hours scheme becomes 0.50, and 0.5 typed under a days scheme becomes 3.75.
    if (!ok || (HoursScheme() && hoursPerDay <= 0))
        return {};
    return QString::number(HoursScheme() ? value / hoursPerDay : value * hoursPerDay, 'f', 2);
}

void TNewAbsDay::StartExit(AbsenceDayEntry &e)
{
    // Times are compared too: an end at 9:00 on the day of a start at 13:00 is also moved.
    if (e.start.isValid() && e.end.isValid() && e.end < e.start) {
        e.end = e.start;
        // The end of the employee's working day, when a week template has a row for it; a
        // day without one keeps the start's date and time.
        try {
            QString templ;
            attendance::EffectiveWeekTemplate(EmployeeNo, true, templ, e.end);
            if (!templ.isEmpty()) {
                QString endText;
                // Qt numbers Monday 1 to Sunday 7; the remainder plus one turns this into Sunday
                // 1, Monday 2, up to Saturday 7, the numbering handed to DayNumberToName.
                attendance::TemplateDayEnd(templ, DayNumberToName(e.end.date().dayOfWeek() % 7 + 1), endText, e.end);
                QTime time;
                // The first format that fits wins, with or without seconds; the later ones are
                // then passed over.
                for (const char *format : {"h:mm", "hh:mm", "hh:mm:ss", "h:mm:ss"}) {
                    if (!time.isValid())
                        time = QTime::fromString(endText.trimmed(), QLatin1String(format));
                }
                if (time.isValid())
                    e.end = QDateTime(e.end.date(), time);
            }
        } catch (const std::exception &) {
            // No template: the end stays at the start.
        }
    }
    // Runs even when the end did not move, since a new start alone changes the durations.
    EndExit(e);
}

void TNewAbsDay::EndExit(AbsenceDayEntry &e)
{
    // Only an absence that begins within the leave year is cut. With a year ending on 31 March, 30
    // March to 2 April becomes 30 to 31 March, while one beginning on 1 April is left as typed.
    if (LeaveYearEnd.isValid() && e.start.isValid() && e.end.isValid() && e.start.date() <= LeaveYearEnd
        && e.end.date() > LeaveYearEnd) {
        dialogs::showMessage(MessageHeading(179) + MessageText(179));
        e.end = QDateTime(LeaveYearEnd, QTime(0, 0));
    }
    // Both units are worked out regardless of what was typed, and the typed duration is then
    // overwritten. A correction to the duration therefore has to come after the dates.
    e.hours = QString::number(ExpectedDuration(e, QStringLiteral("Hours"), true), 'f', 2);
    e.days = QString::number(ExpectedDuration(e, QStringLiteral("Days"), true), 'f', 2);
    e.duration = HoursScheme() ? e.hours : e.days;
    e.other = HoursScheme() ? e.days : e.hours;
}

bool TNewAbsDay::CategoryDefaults(AbsenceDayEntry &e)
{
    const ResultSet defaults = RequireSystemDatabase(aliases::VezozaVU())
                                   .select(QStringLiteral("select LService, LAnnual, AReason, NPerOnCost, NAddCost from tabsSet "
                                                          "where upper(ACategory) = :category"),
                                           {{QStringLiteral("category"), e.category.toUpper()}});
    if (defaults.isEmpty())
        return false;
    // The cells are read by position, so they depend on the order of the columns in the select. An
    // empty default also overwrites what the entry held; without a defaults row the entry stays
    // untouched.
    const QVariantList &row = defaults.rows.first();
    e.service = row.value(0).toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    e.leave = row.value(1).toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    e.reason = row.value(2).toString();
    e.perCost = row.value(3).toDouble();
    e.addCost = row.value(4).toDouble();
    return true;
}

QString TNewAbsDay::Check(const AbsenceDayEntry &e, QString *control) const
{
    double duration = 0, other = 0;
    auto fail = [control](const QString &text, const char *where) {
        if (control)
            *control = QLatin1String(where);
        return text;
    };
    // Both texts have to be numbers before the zero test at the end can mean anything, and Save
    // relies on this when it reads them again.
    if (!KESTRUM_UNITY_ID::readNumber(e.duration, duration) || !KESTRUM_UNITY_ID::readNumber(e.other, other))
        return fail(QStringLiteral("Duration value must be a float - Please change it"), "duration");
    if (e.timeBank && e.leave)
        return fail(QStringLiteral("You cannot deduct from both leave allowance and the time bank."), "timebank");
    // Only the dates count here, so an end earlier on the same day passes.
    if (e.start.isValid() && e.end.isValid() && e.end.date() < e.start.date())
        return fail(MessageHeading(180) + MessageText(180), "end");
    if (e.category.trimmed().isEmpty())
        return fail(QStringLiteral("You Must Select a Category"), "category");
    // A duration of nothing would be priced and paid per day of it.
    if (duration == 0.0)
        return fail(MessageHeading(190) + MessageText(190), "duration");
    return QString();
}

bool TNewAbsDay::Save(const AbsenceDayEntry &e)
{
    if (const QString problem = Check(e); !problem.isEmpty()) {
        dialogs::showMessage(problem);
        return false;
    }
    openAbsences();
    // A stored absence that can no longer be found takes the other branch and is saved as a new
    // one, with a new key and defaults.
    if (AbsenceKey != 0 && m_abs.locate(QStringLiteral("IKey"), AbsenceKey)) {
        m_abs.edit();
    } else {
        m_abs.append();
        rules.NewAbsenceDefaults(); // key, unit and currency of a new absence
    }
    // Check has already shown both texts to be numbers, so the results of reading them are not
    // tested.
    double duration = 0, other = 0;
    KESTRUM_UNITY_ID::readNumber(e.duration, duration);
    KESTRUM_UNITY_ID::readNumber(e.other, other);
    auto set = [this](const char *field, const QVariant &value) { m_abs.fieldByName(QLatin1String(field)).setValue(value); };
    set("StaffNo", EmployeeNo);
    set("StartDate", e.start);
    set("EndDate", e.end);
    set("AAbsType", e.type);
    set("ACategory", e.category);
    set("DaysLost", duration);
    set("NDays", HoursScheme() ? other : duration);
    set("NHours", HoursScheme() ? duration : other);
    set("AReason", e.reason);
    set("XOnCost", e.perCost);
    set("AdditionalCost", e.addCost);
    set("IsAnnualLeave", KESTRUM_UNITY_ID::flag(e.leave));
    set("LService", KESTRUM_UNITY_ID::flag(e.service));
    set("MNotes", e.notes);
    // The category's defaults were taken when it was chosen.
    rules.LastCategory = e.category;
    // The day rows take a fraction of the duration on the first day.
    rules.PartDay = true;
    rules.FirstDayIsPart = true;
    // A refusal comes before the post: the open edit or append is dropped and AbsenceKey stays as
    // it was.
    if (!rules.PrepareSave()) {
        KESTRUM_UNITY_ID::dropChanges(m_abs);
        rules.CancelPrepared(true);
        m_abs.close();
        return false;
    }
    // Taken while this row is current. It links the time-bank entry to the absence through IHolKey
    // and becomes AbsenceKey once the save has succeeded.
    const int key = m_abs.fieldByName(QStringLiteral("IKey")).asInteger();
    m_abs.post();
    rules.FetchServiceDays();
    QString failure;
    {
        // One transaction: the absence, its time-bank entry, its day rows and the balance.
        std::unique_ptr<ChangeLogUnit> unit;
        // The unit is declared outside the try block but inside the braces around it. After an
        // error it therefore ends, uncommitted, before the clean-up below and before a message
        // waits for the user.
        try {
            unit = std::make_unique<ChangeLogUnit>(m_log, m_employee);
            m_log.ApplyAndLog(m_employee, {&m_abs}, TLogFile::KeepFailedChanges);
            if (e.timeBank) {
                m_timeBank.close();
                m_timeBank.paramByName(QStringLiteral("EmpNo")).setAsString(EmployeeNo);
                m_timeBank.open();
                m_timeBank.append();
                auto entry = [this](const char *field, const QVariant &value) {
                    m_timeBank.fieldByName(QLatin1String(field)).setValue(value);
                };
                entry("StaffNo", EmployeeNo);
                entry("IKey", NextSystemNumber(QStringLiteral("iUnique")));
                entry("IHolKey", key);
                entry("DFrom", QDateTime(e.start.date(), QTime(0, 0)));
                // The time bank is kept in hours and an absence takes from it. One day with 7.5 in
                // the other unit books -7.5, as does a duration of 7.5 under an hours scheme.
                entry("LAmount", -(HoursScheme() ? duration : other));
                QString notes;
                // Empty lines are dropped and each remaining line gets a line end.
                for (const QString &line : e.notes.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    notes += line + QLatin1Char('\n');
                entry("MNotes", notes);
                // Without the global module the plain user name is written.
                entry("ApprovedBy", dmGlobal ? dmGlobal->GetUserFullName(CurrentUserName()) : CurrentUserName());
                m_timeBank.post();
                m_log.ApplyAndLog(m_employee, {&m_timeBank}, TLogFile::KeepFailedChanges);
            }
            rules.WriteAfterAbsence(false, 0);
            unit->commit();
        } catch (const std::exception &error) {
            failure = ErrorText(error);
            if (failure.isEmpty())
                failure = QStringLiteral("The absence could not be saved");
        }
    }
    if (!failure.isEmpty()) {
        // Nothing was written: the dialog keeps what was typed for the next OK.
        rules.CancelPrepared(true);
        KESTRUM_UNITY_ID::dropChanges(m_abs);
        KESTRUM_UNITY_ID::dropChanges(m_timeBank);
        m_abs.close();
        ShowNumberedError(793, failure);
        return false;
    }
    // Set only after the commit: a failed new absence is appended again at the next attempt,
    // whereas a second Save after success edits the row just stored.
    AbsenceKey = key;
    m_abs.close();
    return true;
}

bool TNewAbsDay::Delete()
{
    openAbsences();
    if (AbsenceKey == 0 || !m_abs.locate(QStringLiteral("IKey"), AbsenceKey))
        return false;
    const int key = AbsenceKey;
    m_abs.deleteRecord();
    rules.FetchServiceDays();
    QString failure;
    {
        // One transaction: the absence, its day rows and the employee's balance.
        std::unique_ptr<ChangeLogUnit> unit;
        try {
            unit = std::make_unique<ChangeLogUnit>(m_log, m_employee);
            m_log.ApplyAndLog(m_employee, {&m_abs}, TLogFile::KeepFailedChanges);
            // The row has left the query by now, so its key, copied beforehand, is handed over
            // explicitly.
            rules.WriteAfterAbsence(true, key);
            unit->commit();
        } catch (const std::exception &error) {
            failure = ErrorText(error);
            if (failure.isEmpty())
                failure = QStringLiteral("The absence could not be deleted");
        }
    }
    if (!failure.isEmpty()) {
        rules.CancelPrepared();
        // Takes back the deletion still held in the query, so that the delete can be tried again.
        KESTRUM_UNITY_ID::dropChanges(m_abs);
        ShowNumberedError(5, failure);
        return false;
    }
    // AbsenceKey keeps its value; the caller learns of the removal from this flag.
    AbsenceDeleted = true;
    return true;
}
