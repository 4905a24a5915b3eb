#pragma once

#include <QDate>
#include <QString>

class Database;

// The leave calculations the program hands to the holiday and absence library
// ("Vasselin.koAbsence"), the program's own cost rule for when the library fails, and pay
// amounts per pay period (PAYPER.INI and payperiods.ini in the global folder).

// The employee's allowance for the leave year from the library; 0 when a call after the
// object's creation fails (a failure to create the object reaches the caller). The master row
// is read from `employeeDb`; the leave year is the caller's.
float AllowanceFromLibrary(Database &employeeDb, const QString &staffNo, int schemeId, const QString &grade, double leaveCF,
                           const QDate &leaveYearStart, const QDate &leaveYearEnd);

// The cost of a duration of an employee: the library's, or, when the library fails, the local
// rule on the pay record in force at the absence's start date.
float CostOfDuration(Database &employeeDb, const QString &staffNo, const QDate &absenceStart, const QString &duration,
                     const QString &units);
// The local rule: hourly rate for "Hours", otherwise by pay basis (other bases cost 0).
float LocalCostOfDuration(const QString &payBasis, float pay, float contractualHours, float hourlyRate,
                          const QString &duration, const QString &units);

float PayPerPeriod(const QString &payBasis, const QString &payPeriod, double pay, double hours);
double PayPerPeriodPrecise(const QString &payBasis, const QString &payPeriod, double pay, double hours);
double HourlyRateFromPay(const QString &payBasis, const QString &payPeriod, double pay, double hours);
bool PayPeriodRuleExists(const QString &payPeriod);
double PayPeriodFormula(const QString &payPeriod, const QString &payBasis, double pay);
double ApplyPeriodRule(const QString &payPeriod, const QString &payBasis, double pay);
double RoundToDecimals(int decimals, double value);
