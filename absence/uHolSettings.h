#pragma once

#include <QDate>
#include <QString>

class Database;
class Query;

// The company leave year (Params) and the absence default settings (tabsSet): the rules of
// their set-up screens that need no window.

// --- Leave year --------------------------------------------------------------------------

// The end a begin date proposes: one year later, less one day (1 April 2025: 31 March 2026).
// A begin on 29 February, which has no day one year later, proposes 28 February of the next
// year, so that the leave year still ends on the last day before its anniversary.
QDate ProposedLeaveYearEnd(const QDate &begin);

// The leave year of the Params row: its begin (invalid when CurrentLeaveYear,
// LeaveYearStartMonth and LeaveYearStartDay form no date, or there is no row) and its end.
struct StoredLeaveYear
{
    QDate begin;
    QDate end;
    bool hasRow = false;
};
StoredLeaveYear ReadStoredLeaveYear(Query &params);

// Whether a begin and an end make a leave year (the end not before the begin).
bool LeaveYearRangeValid(const QDate &begin, const QDate &end);

// Writes the leave year into the (first) Params row, inserting one when the table has none:
// CurrentLeaveYear, LeaveYearStartMonth and LeaveYearStartDay from the begin,
// LeaveYearEndDate, LeaveYearEndMonth and LeaveYearEndDay from the end; posts it and applies it
// through the change log (raises DbError, nothing written, when another user changed the row
// since it was read).
void StoreLeaveYear(Query &params, const QDate &begin, const QDate &end);

// --- Absence default settings --------------------------------------------------------------

// Whether a save must look for another row of the category: always for a new row; for an
// edited row only when the category differs from its old value (exact comparison, so that a
// change of letter case alone is looked for too and finds the row itself).
bool AbsenceCategoryNeedsCheck(bool adding, const QString &oldCategory, const QString &category);
// Whether tabsSet has a row of the category, compared without regard to case.
bool AbsenceCategoryExists(Database &vezoza, const QString &category);
// A category saved in the defaults is an entry of the pick list "Absence Category", so that
// every screen recording absences offers it: added when the list lacks it (in the caller's
// transaction when one is open).
void ListAbsenceCategory(Database &vezoza, const QString &category);
