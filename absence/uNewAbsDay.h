#pragma once

#include "uEmpAbs.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class Query;

// What the absence detail entry holds while the user types: the absence of one employee as
// its controls show it.
struct AbsenceDayEntry
{
    QString type;
    QString category;
    QString reason;
    QDateTime start;
    QDateTime end;
    QString duration; // in the unit of the employee's holiday scheme
    QString other;    // the same in the other unit
    QString days;     // proposed days and hours
    QString hours;
    double perCost = 0;
    double addCost = 0;
    bool leave = false;
    bool service = false;
    bool timeBank = false;
    QString notes;
};

// The rules of the absence detail entry of one employee, the employee list being on that
// employee. The save is the absence screen's (TEmpAbsRules: checks, cost, day rows, pay rule
// confirmation, total cost, leave balance and scheme totals), with the time-bank entry
// written in the same transaction; the delete removes the day rows with the absence.
class TNewAbsDay
{
public:
    // The employee list, its absence and day-row queries and the time-bank query, over the
    // employee database and its change log.
    TNewAbsDay(Query &absences, Query &days, Query &master, Query &timeBank, Database &employee, TLogFile &log);

    TEmpAbsRules rules;
    QString EmployeeNo;
    int AbsenceKey = 0;
    QString UserRights;
    bool AbsenceDeleted = false;
    QDate LeaveYearEnd;

    // The leave year and the employee's scheme unit.
    void Prepare();
    bool HoursScheme() const { return rules.HoursMode(); }
    QString Units() const { return rules.SchemeUnits; }

    // The stored absence of AbsenceKey into the entry; AbsenceKey := 0 when it is gone.
    void LoadAbsence(AbsenceDayEntry &entry);
    // The pick lists: types, the categories (of the type when the site makes them depend on
    // it) and reasons.
    static QStringList PickList(const QString &listName);
    static bool CategoriesDependOnType();
    static QStringList CategoriesFor(const QString &type);
    // Delete is offered for a stored absence to users with full rights.
    bool CanDelete() const;

    // The proposed duration in the unit ("Days" or "Hours"); 0 when not forced and one is typed.
    double ExpectedDuration(const AbsenceDayEntry &entry, const QString &units, bool always) const;
    // The other unit of a duration typed in the scheme's unit, two decimals (a part day's hours
    // are its part of a day's); empty when the text is not a number.
    QString OtherUnitOf(const QString &duration) const;
    // Leaving the start: an end before it moves to the start's day, at the template's day end.
    void StartExit(AbsenceDayEntry &entry);
    // Leaving the end: cut at the leave-year end (179), then the durations proposed.
    void EndExit(AbsenceDayEntry &entry);
    // A category's defaults (tabsSet); false when it has none.
    bool CategoryDefaults(AbsenceDayEntry &entry);

    // The checks of OK in their order; the message of the first that fails (and the control
    // it concerns: "duration", "category"), empty when all pass.
    QString Check(const AbsenceDayEntry &entry, QString *control = nullptr) const;
    // Writes the absence (and the time-bank entry) in one transaction; false, with its
    // message shown and nothing written, when a check of the save or a write fails.
    bool Save(const AbsenceDayEntry &entry);
    // Removes the absence with its day rows and the balance in one transaction; false when it
    // is gone or the delete failed.
    bool Delete();

private:
    void openAbsences();
    Query &m_abs;
    Query &m_master;
    Query &m_timeBank;
    Database &m_employee;
    TLogFile &m_log;
};
