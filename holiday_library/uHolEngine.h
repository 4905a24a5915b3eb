#pragma once

#include "uHolCalc.h"

#include <QDate>
#include <QString>

class Database;

// The library's calculations on its open data modules: each reads its rows in sets and hands
// them to the plain functions of uHolCalc.
namespace vasselin {

// Params' leave year on the global database (invalid when a value is missing).
LeaveYear ReadParamsLeaveYear(Database &global);

// The allowance of an employee under a scheme for the current leave year; boxes the library
// shows on failure, and 0.
double CalcLeaveAllowance(const QString &staffNo, int scheme, const QString &grade, double wte, const QDate &leaveYearEnd,
                          const QDate &schemeEffectiveDate, const QDate &joinDate, const QDate &leaveDate,
                          const QDate &contractEndDate);

// The cost of a duration from the employee's pay record in force today.
float AbsenceCostFromPay(const QString &staffNo, const QString &durationText, const QString &units);
// DaysLost of the employee's active absences that count against service.
double SumServiceDaysToDeduct(const QString &staffNo);
// Service length in days of the employee.
double ServiceDays(const QString &staffNo);

} // namespace vasselin
