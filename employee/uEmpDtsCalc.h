#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class Query;

// What the Employee Details screen derives from the current master row, and the leave
// allowance and service days it asks the calculation library for. No widgets: the screen
// shows what these give.

// --- Derived texts ------------------------------------------------------------------------

// Length of service: joining to leaving, or to `today` without a leaving date.
QString LengthOfServiceText(const QDate &joined, const QDate &left, const QDate &today);
// Transferred service (Spare3) as a number of years; text that is not a number reads as 0.
double TransferredYears(const QString &spare3);
// "Time in Scheme": years from the pension join to leaving (or `today`) plus the transferred
// years, cut to two decimals and followed by " Years"; empty when that comes to 0.
QString TimeInSchemeText(const QDate &pensionJoin, const QDate &left, const QString &spare3, const QDate &today);

// The figures of the "Pay" page for a pay basis.
struct PayFigureTexts
{
    QString perWeekLabel;   // label of the contractual hours
    QString payUnitLabel;   // label after the pay
    QString perPeriodLabel; // label of the pay per period (or per hour)
    QString adjustedUnitLabel;
    QString payCalc;        // the pay per period or per hour; empty when there is none
};
// `monthlyPay` is asked only when a pay period is set (basis other than "Shift").
PayFigureTexts PayFigures(const QString &payBasis, double pay, double contractualHours, const QString &payPeriod,
                          const std::function<double()> &monthlyPay);

// --- The telephone box --------------------------------------------------------------------

constexpr int PhoneSlotCount = 7;
struct PhoneSlotDef
{
    int message;        // its label's text
    const char *column; // the master column
    const char *edit;   // the hidden edit bound to it
};
const PhoneSlotDef &PhoneSlot(int slot);
// The next slot up (6 wraps to 0) or down (0 wraps to 6).
int NextPhoneSlot(int slot, bool up);

// --- Field helpers ------------------------------------------------------------------------

// The forenames up to the first blank, or all of them.
QString KnownAsFromForenames(const QString &forenames);
// The date of birth moved on by the retirement age; nothing when that day does not exist in
// the year reached (29 February) or there is no date of birth.
std::optional<QDate> RetirementDate(const QDate &dateOfBirth, int retireAge);

// --- Leave allowance and service days (the calculation library) -----------------------------

// LeaveRemaining := LeaveAllowance + nExtraDays - LeaveTaken + LeaveCF on the row being edited.
void SetLeaveRemaining(Query &master);

// The allowance of the employee of the master row (being edited or added) from
// "Vasselin.koAbsence", attached to a running object or created: IniFile, Product, Database,
// SchEffDate, JoinDate, LeaveDate, ContEndDate (from the edit buffer, an empty date as 0),
// OpenDatabase, CalcAllowance with staff number, the list's database name, scheme id, grade,
// carried forward, whole-time equivalent, leave-year start and end, then Allowance;
// CloseDatabase and release follow also after a failure. A failure to obtain the object
// raises; a failing call after that gives nothing.
std::optional<double> LibraryLeaveAllowance(const Query &master, const QString &databaseName, const QDate &leaveYearStart,
                                            const QDate &leaveYearEnd);

// The service days of an employee from "Vasselin.koService" (IniFile, StaffNo, Database,
// OpenDatabase, ServiceDays, CloseDatabase). Raises when the object or a call fails.
double LibraryServiceDays(const QString &staffNo);

// The program's own count: now - start - days lost, rounded half to even.
double LocalServiceDays(const QDateTime &now, const QDateTime &start, double daysLost);

// Stores NServiceDays of the current row of the employee list: the library's figure, or when
// the library fails the local count from the column `leaveDateField` (days lost from
// ServiceDaysLost of database "Employee"). The row is posted and written straight to its
// database. Nothing happens on an empty list. `now` is the clock.
void UpdateServiceDays(Query &list, const QString &leaveDateField, const QDateTime &now);
// The Service Days box's text: the stored figure in whole days (halves to even), as this
// screen stores it, followed by " Days" ("2536 Days" for 2535.99, which the absence screen
// and the recalculation store with their fraction); empty when none is stored.
QString ServiceDaysText(const QVariant &serviceDays);

// The data dictionary number of the caption of extra line `line` (1 to 16): lines 1 to 10
// from 2310000, lines 11 to 16 from 231010.
int ExtraLineFieldNumber(int line);

// --- Column captions ------------------------------------------------------------------------

// A readable caption for a master column the data dictionary gives none: "HomeTel" gives
// "Home Tel", "AExtraLine1" "Extra Line 1" (a type letter before a capital is dropped), and
// the columns whose names say little have their own ("DOB": "Date of Birth").
QString MasterColumnCaption(const QString &column);
