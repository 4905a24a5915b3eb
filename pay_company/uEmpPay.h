#pragma once

#include "uPayTypes.h"
#include "uPayFormula.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class Database;
class Query;
class TLogFile;

// The rules of the employee pay history page (PayHist): the lists and unit labels, the
// derived figures of a record, the contractual hours of a basis, the daily-hours checks of a
// save and the copy of the current pay record onto the employee's Master row. The page, the
// global pay update and the tests share them.
namespace emppay {

// The weekday hour columns, Monday first.
const QStringList &WeekdayColumns();
// "Weekly", "2 Weekly", "3 Weekly", "4 Weekly", "Monthly".
QStringList StandardPayPeriods();
// The standard periods followed by the site's own (payperiods.ini).
QStringList PayPeriodList();
// The captions of the data-dictionary rows 4001 to 4025 (rows missing are left out).
QStringList PointCaptions();
// The PayScale column of a point caption: the field name of the dictionary row of table
// "payscale" with that caption; empty when none.
QString PointColumn(const QString &caption);
// Registers the dictionary rows of the points (4001 to 4025: "Point 1".."Point 25" of table
// "payscale", field Point1..Point25) that the dictionary lacks, so a new site lists them.
void EnsurePointLabels(Database &dictionary);

// The contractual hours of a basis from weekly hours: "Salary" and "Hourly" take them,
// "Daily" and "Shift" a fifth; any other basis keeps `current`.
double ContractualHoursForBasis(const QString &basis, double weekly, double current);

// The unit labels of a basis: after Pay, after Contractual Hours, and the "Pay Per" caption.
PayTypeLabels UnitLabels(const QString &basis, const QString &period);

// Monthly pay, hourly rate, time and a half and double time of a pay record (column ->
// value, names without case); the pay per period follows the site's pay periods
// (payperiods.ini, PAYPER.INI) in single precision. False when the basis is a site's own type without a section:
// the figures stay as they are.
bool ComputePayFigures(const QVariantMap &record, PayTypeFigures &figures);
// The same on the record being edited or inserted; nothing in browse state.
void CalcPayFigures(Query &pay);
// SDay, SMonth, SYear and DayName (the locale's short day name) from FromDate.
void StampFromDate(Query &pay);
// The record's values, column name -> value.
QVariantMap RecordValues(const Query &q);

// The sum of the weekday boxes; a box that is not a number makes it 0.
double SumDailyHours(const QStringList &boxes);

// The weekday hours of the employee's latest record dated on or before `today` (any time of
// that day), when its contractual hours equal `hours`; nullopt otherwise.
std::optional<QVariantList> EarlierWeekdayHours(Database &employee, const QString &staffNo, double hours, const QDate &today);

// The weekly hours a grade gives, when the grade exists with BWeeklyHours above 0.
std::optional<double> GradeWeeklyHours(Database &setup, const QString &grade);
// The amount and currency a grade pays at a point (by its caption); nullopt when the grade
// or the point row is missing.
struct GradePay
{
    double amount = 0;
    QString currency;
};
std::optional<GradePay> GradePointPay(Database &setup, const QString &grade, const QString &pointCaption);

// The adjusted pay of a pay record and its employee's master row (Global.ini [GetAdjPay]
// and AdjPay.ini of the global folder); nullopt when it cannot be computed.
std::optional<double> AdjustedPayOf(const QVariantMap &pay, const QVariantMap &master);
// The same settings read once for a run over many records.
struct AdjustedPaySettings
{
    GetAdjPaySettings getAdjPay;
    AdjPayRules adjPay;
};
AdjustedPaySettings ReadAdjustedPaySettings();
std::optional<double> AdjustedPayOf(AdjustedPaySettings &settings, const QVariantMap &pay, const QVariantMap &master);

// Copies a pay record onto the employee's Master row through the change log: `payKey`, or
// with 0 the current record (latest active by FromDate; without one, the newest). No record
// at all empties the master's pay. The row is written only when a figure differs. False
// when the employee has no master row.
bool CopyPayToMaster(Database &employee, TLogFile &log, const QString &staffNo, int payKey = 0);

} // namespace emppay
