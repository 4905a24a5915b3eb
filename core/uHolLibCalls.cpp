/*
 * Works out leave allowances, absence costs and pay per pay period or hour. Allowance and cost
 * both set properties on the Vasselin.koAbsence automation object, open its database, read one
 * result and close it; a failed cost falls back to a local rule fed from PayHist, a failed
 * allowance becomes 0. Pay per period comes from the payperiods.ini section named after the period
 * when there is one, otherwise from a table built on the PAYPER.INI figures. No pay figures are
 * kept between calls.
 */
#include "uHolLibCalls.h"

#include "Aliases.h"
#include "Automation.h"
#include "Database.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"
#include "uSettings.h"

#include <QLocale>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// The position of a name here is the index into the factor arrays of periodTable, so the order of
// the two must change together.
const QStringList &periodNames()
{
    static const QStringList names{QStringLiteral("Weekly"), QStringLiteral("2 Weekly"), QStringLiteral("3 Weekly"),
                                   QStringLiteral("4 Weekly"), QStringLiteral("Monthly")};
    return names;
}

QString globalFile(const QString &name)
{
    return paths::join(GetGlobalSystemDirectory(), name);
}

// PAYPER.INI [PayPeriods]: the number of pay periods a year.
double periodsPerYear(const IniFile &payPer, const QString &key, const QString &def)
{
    const QString text = payPer.readString(QStringLiteral("PayPeriods"), key, def);
    bool ok = false;
    // Parsed with the program's default locale, so the decimal sign in PAYPER.INI has to suit it.
    // Text that does not parse throws instead of counting as 0, because the figure may become a
    // divisor.
    const double value = QLocale().toDouble(text, &ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return value;
}

// A null column is handed over as the number 0, not as a null date.
QVariant dateValue(const ResultSet &rows, const char *column)
{
    const QVariant v = rows.value(0, QLatin1String(column));
    return v.isNull() ? QVariant(0) : QVariant(v.toDateTime().date());
}

// Turns pay into an amount for one period: hourly and daily pay are multiplied up, pay on any
// other basis is taken as yearly and divided. An unknown period gives 0 before PAYPER.INI is
// opened.
template<class T>
T periodTable(const QString &basis, const QString &period, T pay, T hours, bool precise)
{
    const int i = int(periodNames().indexOf(period));
    if (i < 0)
        return T(0);
    const IniFile payPer(globalFile(QStringLiteral("PAYPER.INI"))); // found once for all its figures
    const T w = T(periodsPerYear(payPer, QStringLiteral("Weekly"), QStringLiteral("52")));
    if (basis == QLatin1String("Hourly")) {
        // Monthly hours use the average weeks in a month: with 52 weeks, 10 an hour for 40 hours
        // gives 10 * 40 * 52 / 12 = 1733.33.
        const T f[] = {1, 2, 3, 4, w / 12};
        return pay * hours * f[i];
    }
    if (basis == QLatin1String("Daily")) {
        // The bases differ only in a daily-paid month: 5 * 52 / 12 = 21.67 days when precise, a
        // flat 20 otherwise.
        const T f[] = {5, 10, 15, 20, precise ? T(5) * w / 12 : T(20)};
        return pay * f[i];
    }
    // Periods in a year, in periodNames order; a yearly 26000 gives 500 weekly and 2166.67 monthly
    // with the defaults.
    const T d[] = {w, T(periodsPerYear(payPer, QStringLiteral("2Weekly"), QStringLiteral("26"))),
                   T(periodsPerYear(payPer, QStringLiteral("3Weekly"), QStringLiteral("17"))),
                   T(periodsPerYear(payPer, QStringLiteral("4Weekly"), QStringLiteral("13"))), T(12)};
    return pay / d[i];
}

} } // namespace KESTRUM_UNITY_ID

float AllowanceFromLibrary(Database &employeeDb, const QString &staffNo, int schemeId, const QString &grade, double leaveCF,
                           const QDate &leaveYearStart, const QDate &leaveYearEnd)
{
    const ResultSet master = employeeDb.select(QStringLiteral("select * from master where staffno = :staffNo"),
                                               {{QStringLiteral("staffNo"), staffNo}});
    AutomationHandle abs = automation::createOrGetActiveObject(QStringLiteral("Vasselin.koAbsence"));
    double result = 0.0;
    try {
        abs->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        abs->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        abs->setProperty(QStringLiteral("Database"), aliases::Employee());
        abs->setProperty(QStringLiteral("SchEffDate"), KESTRUM_UNITY_ID::dateValue(master, "DSchEffDate"));
        abs->setProperty(QStringLiteral("JoinDate"), KESTRUM_UNITY_ID::dateValue(master, "DateOfJoin"));
        abs->setProperty(QStringLiteral("LeaveDate"), KESTRUM_UNITY_ID::dateValue(master, "DateofLeaving"));
        abs->setProperty(QStringLiteral("ContEndDate"), KESTRUM_UNITY_ID::dateValue(master, "ContractEndDate"));
        abs->call(QStringLiteral("OpenDatabase"));
        abs->call(QStringLiteral("CalcAllowance"), {staffNo, employeeDb.databaseName(), schemeId, grade, leaveCF,
                                                    master.value(0, QStringLiteral("NWTE")).toDouble(), leaveYearStart, leaveYearEnd});
        result = abs->property(QStringLiteral("Allowance")).toDouble();
    } catch (const std::exception &) {
        result = 0.0; // the library's failure gives no allowance
    }
    // Reached after success and failure alike, so a database opened before CalcAllowance failed is
    // closed too. The result is already in a local variable, and a failing close cannot lose it.
    try {
        abs->call(QStringLiteral("CloseDatabase"));
    } catch (const std::exception &) {
        // Closing an object that failed changes nothing for the caller.
    }
    return float(result);
}

float LocalCostOfDuration(const QString &payBasis, float pay, float contractualHours, float hourlyRate,
                          const QString &duration, const QString &units)
{
    bool ok = false;
    const float d = QLocale::c().toFloat(duration.trimmed(), &ok); // "." whatever the machine's settings
    // Text that is not a number costs 0 and raises no error.
    const float days = ok ? d : 0.0f;
    if (units == QLatin1String("Hours"))
        return hourlyRate * days;
    // A day is a fifth of the contractual week: 37.5 hours, 2 days at 10 an hour give 7.5 * 2 * 10
    // = 150.
    if (payBasis == QLatin1String("Hourly"))
        return contractualHours / 5.0f * days * pay;
    // Yearly pay is spread over 260 days, which is 52 weeks of 5: 26000 costs 100 a day.
    if (payBasis == QLatin1String("Salary"))
        return days * pay / 260.0f;
    if (payBasis == QLatin1String("Daily"))
        return days * pay;
    return 0.0f;
}

float CostOfDuration(Database &employeeDb, const QString &staffNo, const QDate &absenceStart, const QString &duration,
                     const QString &units)
{
    try {
        AutomationHandle abs = automation::createOrGetActiveObject(QStringLiteral("Vasselin.koAbsence"));
        abs->setProperty(QStringLiteral("StaffNo"), staffNo);
        abs->setProperty(QStringLiteral("Database"), aliases::Employee());
        abs->setProperty(QStringLiteral("Duration"), duration);
        abs->setProperty(QStringLiteral("inifile"), QStringLiteral("Reraru.Ini"));
        abs->setProperty(QStringLiteral("Units"), units);
        abs->call(QStringLiteral("OpenDatabase"));
        float cost = 0.0f;
        // The inner handler closes the database before passing the error on; the outer one then
        // lets control drop to the local rule.
        try {
            cost = float(abs->property(QStringLiteral("Cost")).toDouble());
        } catch (...) {
            abs->call(QStringLiteral("CloseDatabase"));
            throw;
        }
        abs->call(QStringLiteral("CloseDatabase"));
        return cost;
    } catch (const std::exception &) {
        // The library is not available: the program's own rule.
    }
    // Newest first, so row 0 is the latest pay record starting on or before the absence's first
    // day.
    const ResultSet pay = employeeDb.select(QStringLiteral("select NPay, PayBasis, ContractualHours, HourlyRate, FromDate from PayHist "
                                                           "where FromDate <= :PayDate and StaffNo = :Employee_Number order by FromDate desc"),
                                            {{QStringLiteral("PayDate"), QDateTime(absenceStart, QTime(0, 0))},
                                             {QStringLiteral("Employee_Number"), staffNo}});
    return LocalCostOfDuration(pay.value(0, QStringLiteral("PayBasis")).toString(), pay.value(0, QStringLiteral("NPay")).toFloat(),
                               pay.value(0, QStringLiteral("ContractualHours")).toFloat(),
                               pay.value(0, QStringLiteral("HourlyRate")).toFloat(), duration, units);
}

// A payperiods.ini section for the period takes precedence over the table, and hours then play no
// part.
float PayPerPeriod(const QString &payBasis, const QString &payPeriod, double pay, double hours)
{
    if (PayPeriodRuleExists(payPeriod))
        return float(PayPeriodFormula(payPeriod, payBasis, pay));
    return KESTRUM_UNITY_ID::periodTable<float>(payBasis, payPeriod, float(pay), float(hours), false);
}

// Goes straight to the table in double precision; payperiods.ini rules are not consulted here.
double PayPerPeriodPrecise(const QString &payBasis, const QString &payPeriod, double pay, double hours)
{
    return KESTRUM_UNITY_ID::periodTable<double>(payBasis, payPeriod, pay, hours, true);
}

double HourlyRateFromPay(const QString &payBasis, const QString &payPeriod, double pay, double hours)
{
    if (payBasis == QLatin1String("Hourly"))
        return pay;
    // Tested after the hourly case, which needs no hours, and before the divisions below.
    if (hours == 0.0)
        return 0.0;
    if (payBasis == QLatin1String("Daily"))
        return pay * 5.0 / hours;
    return KESTRUM_UNITY_ID::periodNames().contains(payPeriod) ? pay / 52.0 / hours : 0.0;
}

bool PayPeriodRuleExists(const QString &payPeriod)
{
    return IniFile(KESTRUM_UNITY_ID::globalFile(QStringLiteral("payperiods.ini"))).sectionExists(payPeriod);
}

// The section is the period and the keys start with the pay basis: "Salary" holds the operation
// and "SalaryFig" its figure. With DIVIDED and 12, pay of 24000 gives 2000.
double ApplyPeriodRule(const QString &payPeriod, const QString &payBasis, double pay)
{
    const IniFile ini(KESTRUM_UNITY_ID::globalFile(QStringLiteral("payperiods.ini")));
    const double fig = ini.readFloat(payPeriod, payBasis + QStringLiteral("Fig"), 0.0);
    const QString op = ini.readString(payPeriod, payBasis).toUpper();
    // A zero or absent figure gives 0 rather than a division by zero.
    if (op == QLatin1String("DIVIDED"))
        return fig != 0.0 ? pay / fig : fig;
    if (op == QLatin1String("MULTIPLY"))
        return fig * pay;
    if (op == QLatin1String("ADD"))
        return fig + pay;
    if (op == QLatin1String("SUBTRACT"))
        return fig - pay;
    // With any other operation word the figure itself is the amount, whatever the pay.
    return fig;
}

// Applies the rule, then rounds only if the basis's "rounded" key is true, to 2 decimals unless
// its "round" key says otherwise.
double PayPeriodFormula(const QString &payPeriod, const QString &payBasis, double pay)
{
    const IniFile ini(KESTRUM_UNITY_ID::globalFile(QStringLiteral("payperiods.ini")));
    double value = ApplyPeriodRule(payPeriod, payBasis, pay);
    if (ini.readBool(payPeriod, payBasis + QStringLiteral("rounded"), false))
        value = RoundToDecimals(ini.readInteger(payPeriod, payBasis + QStringLiteral("round"), 2), value);
    return value;
}

double RoundToDecimals(int decimals, double value)
{
    // One digit more than wanted is kept, and that digit alone decides the rounding. For 2
    // decimals 12.5678 becomes 12567, then 1256.7, then 1257, and so 12.57.
    double t = std::trunc(value * std::pow(10.0, decimals + 1));
    t /= 10.0;
    const double whole = std::trunc(t);
    const double rounded = t - whole >= 0.5 ? whole + 1.0 : whole;
    return rounded / std::pow(10.0, decimals);
}
