#pragma once

#include "Clock.h"
#include "uGlobalUp.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;
class Query;
class TLogFile;

namespace attendance {
class TemplateCalendar;
}

// The hours the employee's week template expects on each date from start to end (0 on its
// days off and on company holidays), when a week template is in force at the start; an
// absence's day rows then follow it, as its duration does. The calendar reads what it has not
// read yet: Preload the span first to read it at once.
std::optional<QHash<QDate, double>> AbsenceTemplateHours(attendance::TemplateCalendar &calendar, const QString &staffNo,
                                                         const QDate &start, const QDate &end);

// The rules of the employee absence screen over one Absence record: the duration proposed
// from the employee's holiday scheme, the category defaults and paid-leave rules, the day
// rows, the cost and pay confirmation, the checks and the save, and the employee's leave
// balance and absence totals. The screen shows and forwards; every later writer of
// absences reuses this save.
//
// It works on the history module's absence query and day-row query, the employee list's
// current row (the current employee) and the employee database, whose change log it
// writes through. A save commits once: the absence, its day rows, the employee's balance
// and service days and the absence-scheme totals are written in one transaction, read back
// through that same connection where a figure must count the new rows, and rolled back all
// together when any write fails. Dialogs run before the transaction opens: the day dialog
// edits the day rows in memory.
class TEmpAbsRules
{
public:
    // What the rules show besides message boxes; a rule whose dialog is not set goes on as if
    // the dialog was closed unchanged (days) or cancelled (pay).
    struct Dialogs
    {
        // The "Absence Dates" dialog over the absence's day rows (cached, in memory).
        std::function<void(Query &days, const QString &staffNo, int absenceKey, const QString &confirmText)> editDays;
        // The pay confirmation; true on OK.
        std::function<bool(vasselin::TAbsConfModel &model, const QList<vasselin::GlobalUpdateUi::EarlierAbsence> &earlier,
                           const QString &units)>
            confirmPay;
    };

    TEmpAbsRules(Query &absences, Query &days, Query &master, Database &employee, TLogFile &log);

    Dialogs dialogs;

    // --- State -------------------------------------------------------------------------------
    QString SchemeUnits;        // unit caption of the employee's holiday scheme ("Days", "Hours")
    bool IncludeWeekends = false;
    bool IncludeExceptions = false;
    bool NoLeaveYear = false;
    bool PartDay = false;
    bool FirstDayIsPart = false;
    QString LastCategory;
    // The user changed this new row's end date in its box (typed or picked on the calendar):
    // the category's default duration then leaves the end and the duration as they are, and
    // only such an end (or an edited absence's) is offered the year-end split.
    bool EndDateTyped = false;
    bool RecurMode = false;
    bool GlobalUpMode = false;
    QDate LeaveYearStart;
    QDate LeaveYearEnd;

    // --- Year-end split -------------------------------------------------------------------------
    // An absence cut at the leave-year end whose rest follows as a second absence: the
    // first part is being saved (YearEndSplit) or the second is being entered (SecondPartAdded).
    bool YearEndSplit = false;
    bool SecondPartAdded = false;
    QDate SplitStartDate;
    QDate SplitEndDate;
    QString SplitCategory;
    QString SplitReason;
    bool SplitAnnualLeave = false;
    bool SplitService = false;
    int FirstPartKey = 0;
    // After a save that committed: keeps the first part's values and tells whether the
    // second part is to be added now (true once, for the first part).
    bool SplitAfterSave();
    // The second part's values on the row just added, then its proposed duration.
    void PrefillSecondPart();
    // Cancel or an ended split: no split pending.
    void ClearSplit();
    // The notes of the absence with that key.
    QString FirstPartNotes(int key);

    // --- The employee and the units ------------------------------------------------------------
    QString StaffNo() const;
    // The leave year of Params; message 753 and false (NoLeaveYear) when incomplete.
    bool LoadLeaveYear();
    // SchemeUnits and the day flags of the current employee.
    void ApplySchemeUnits();
    bool HoursMode() const;
    // The field the main duration box shows (NHours in hours mode, else NDays) and the other.
    QString MainDurationField() const;
    QString OtherDurationField() const;
    // The employee's weekly hours (ContractualHours when above 0, else compinfo HoursPerWeek)
    // and hours per day (by 5 without weekends, by 7 with them, as the duration counts days).
    double WeeklyHours() const;
    double HoursPerDay() const;
    // The employee's holiday scheme exists; messages 185/186 and false otherwise.
    bool CheckEmployeeScheme();

    // --- Entry ------------------------------------------------------------------------------------
    // The defaults of a new row (dates today, unit, currency, flags "False").
    void NewAbsenceDefaults();
    // The working days (or hours) from STARTDATE to ENDDATE; 0 for an edited row with a
    // duration unless forced. Cuts ENDDATE at the leave-year end (message 179).
    double CalcDuration(const QString &units, bool force);
    // ENDDATE := the first date from the start whose working-day count reaches the duration
    // (a bounded search: a duration that no date reaches leaves the end at start + duration - 1).
    void EndDateForDuration(double duration, const QDate &start);
    // The start date box taken and left: a new row whose start changed gets the duration of
    // its dates (the end date step), as leaving the end box gives it.
    void StartDateBoxEntered();
    void StartDateStep();
    // Whether a focus move takes the user into or out of a date box. The box's own calendar
    // pop-up, a menu or another window (a message box) only borrows the focus: opening it is
    // not leaving the box, and its closing is not entering it again, so the date picked on the
    // calendar is taken when the box is left, as a typed one.
    static bool FocusMoveCounts(Qt::FocusReason reason);
    // The end date box taken and left by the user: leaving it with a date typed or picked on its
    // calendar (EndDateBoxEdited), even the one it already showed, or with another date than it
    // showed on entry marks a new row's end as chosen (EndDateTyped), then runs the end date step.
    void EndDateBoxEntered();
    void EndDateBoxEdited();
    void EndDateBoxLeft();
    // Proposes the duration from the dates (a new row, or an edited one without duration).
    void EndDateStep();
    // The duration the rules have just set from the dates or the category: a new row's days
    // payable follow it and the category's paid-leave rule prices it (NoDaysPay, NPay, NPayDed),
    // as leaving the duration box does, whichever road set the dates.
    void DurationSet();
    // Leaving a duration box: part-day flags, days payable, then the category step; false
    // (message 190) when the main box is empty.
    bool DurationStep();
    void DurationChanged();
    // Leaving the category box (byProgram false) or the program's run of it: the defaults of a
    // new row's changed category, then, from the program, the paid-leave rules.
    void CategoryStep(bool byProgram);
    // Another active or inactive absence of the employee overlaps this one (Global.ini
    // [settings] Overlap on).
    bool AbsenceOverlaps(const QString &staffNo, int key);
    // TOTALCOST from the cost figures unless browsing; a value that is no number leaves it.
    void wpCalculateTotalCost();

    // --- Global insert ---------------------------------------------------------------------------
    // The calculation library's copy ("Vasselin.koGlobalUp") of the absence with that key to
    // every other listed employee, then each listed employee's balance and absence schemes
    // (progress is told each staff number before its turn). Returns the staff numbers the
    // library skipped because another user holds their lock. A library error is shown (850)
    // and the balances are refreshed all the same.
    QStringList AbsenceGlobalUp(const QStringList &staffNos, const QString &future, int key,
                                const std::function<void(const QString &staffNo, int index)> &progress = {});
    // The text the library receives: every staff number followed by "||".
    static QString EmployeesText(const QStringList &staffNos);

    // --- Day rows ---------------------------------------------------------------------------------
    // Rebuilds the absence's day rows in memory (QryEmpAbsD, cached) and, when the stated and
    // counted durations differ (hours always) and part days are on, lets the user confirm
    // them; the confirmed rows then give DAYSLOST, STARTDATE and ENDDATE.
    void EditAbsenceDays(const QString &staffNo, int absenceKey, const QDate &start, const QDate &end, bool ask,
                         bool includeWeekends, bool includeExceptions, bool partDay, bool firstDayIsPart,
                         const QString &units);
    bool IsAbsenceDay(bool includeWeekends, bool includeExceptions, const QDate &date);
    // The confirmation text of the day dialog (messages 854-856).
    QString DaysConfirmText() const;

    // --- Cost and pay -----------------------------------------------------------------------------
    // The paid-leave rule confirmation of a category with a rule (OK writes its figures).
    void ConfirmPayRule();

    // --- Save and delete -----------------------------------------------------------------------
    // The checks and preparations of a save on the row being added or edited (steps 2-11.4);
    // false, with its message shown and nothing written, when a check fails.
    bool PrepareSave();
    // Whether the save rebuilt the day rows (they are written with the absence).
    bool DaysRebuilt() const { return m_daysRebuilt; }
    // Reads what the service object says before a transaction opens (UpdateServiceDays).
    void FetchServiceDays();
    // Inside the save's transaction, after the absence rows are applied: the day rows, the
    // absence-scheme totals and the employee's balance (RecalcLeaveTaken). DbError on failure.
    void WriteAfterAbsence(bool deleting, int deletedKey);
    // Cancels what the rules prepared for a save that did not commit (day rows, master); with
    // retry the next save rebuilds the day rows whatever its duration.
    void CancelPrepared(bool retry = false);

    // The employee's balance in a save of its own (screen opening, employee change).
    void RecalcLeaveTaken();

    // --- After a save ---------------------------------------------------------------------------
    // The leave-exceeded box when LeaveRemaining is below 0.
    void CheckLeaveExceeded();
    // The boxes of absence schemes the employee has overdrawn; their texts.
    QStringList CheckAbsenceSchemeBalances();

    struct Totals
    {
        QString totalThisYear, perThisYear, totalJoin, perJoin;
    };
    // The totals panel; std::nullopt-like empty texts when they cannot be computed.
    Totals wpUpdateTotals(bool includeAnnualLeave, const QDate &today = wallclock::today());

    // "0.00%"-style percentage of days lost over days elapsed; 0.00% for no days elapsed.
    static QString PercentText(double daysLost, double daysElapsed);

private:
    bool editing() const;
    bool inserting() const;
    double number(const char *field) const;
    void setNumber(const char *field, double value);
    bool hasField(const char *field) const;
    // STARTDATE on or before the leave-year end and ENDDATE after it.
    bool spansLeaveYearEnd() const;
    void cutToLeaveYearEnd();
    // The paid-leave rule of the category over DAYSLOST (not on the parts of a split).
    void applyPayRule();
    void writeLeaveFigures();

    Query &m_abs;
    Query &m_days;
    Query &m_master;
    Database &m_employee;
    TLogFile &m_log;
    bool m_daysRebuilt = false;
    QDateTime m_endOnEntry;
    QDateTime m_startOnEntry; // the start when its box was entered, or as Add set it
    bool m_endEdited = false; // typed or picked in the end box since it was entered
    QDate m_addDefaultEnd; // the end a new row got from Add
    bool m_rebuildPending = false;
    // What the service object said before the save's transaction opened.
    bool m_serviceRead = false;
    double m_libraryServiceDays = 0;
    double m_libraryDaysToDeduct = 0;
};
