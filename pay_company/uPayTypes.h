#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Query;

// Company-wide pay settings in the global folder: the number of pay periods a year
// (PAYPER.INI [PayPeriods]), the site's own pay periods (payperiods.ini) and pay types
// (payTypes.ini), and the default currency of TCurrncy.

// One line of the pay periods dialog.
struct PayPeriodSetting
{
    QString key;         // PAYPER.INI key: "Weekly", "2Weekly", "3Weekly", "4Weekly", "Monthly"
    QString caption;     // "Weekly Pay Periods Per Year"
    QString defaultText; // "52"
    QStringList choices; // "52", "53"
};
const QList<PayPeriodSetting> &PayPeriodSettings();

// The stored texts of the five keys (each key's default when missing), in the order above.
QStringList ReadPayPeriodTexts();
// Writes the five texts, in the order above, to PAYPER.INI [PayPeriods].
void WritePayPeriodTexts(const QStringList &texts);

// Whether the pay page offers "Assign Formula" (Global.ini [General] AllowFormula), and the
// administrator's switch for it on the pay periods dialog, which writes the same key.
bool PayFormulasAllowed();
void SetPayFormulasAllowed(bool allowed);

// The site's own pay periods: the sections of payperiods.ini except "RemoveStandard".
QStringList CustomPayPeriods();
// The pay basis list: the site's own pay types (sections of payTypes.ini except
// "RemoveStandard"), then the standard types "Hourly", "Salary", "Shift" and "Daily" that
// [RemoveStandard] does not remove.
QStringList PayBasisList();

// The units a pay type shows: after the pay amount, after the contractual hours, and the
// caption of the pay-per-period figure (default: the pay period followed by message 548).
struct PayTypeLabels
{
    QString pay;
    QString contractual;
    QString payPerPeriod;
};
PayTypeLabels PayTypeLabelsOf(const QString &payBasis, const QString &payPeriod);

// The four derived figures of a pay record.
struct PayTypeFigures
{
    double monthlyPay = 0;
    double hourlyRate = 0;
    double timeHalf = 0;
    double doubleTime = 0;
};

// Computes the figures of a pay record (column name -> value, names matched without case)
// by its pay basis's section of payTypes.ini. Returns false and leaves `figures` unchanged
// when the basis has no section; an empty basis sets all four to 0 (and returns true).
bool EvaluatePayType(const QString &payBasis, const QVariantMap &record, PayTypeFigures &figures);

// The rounding of the pay settings: cut to decimals + 1 places, the last rounding half up
// (a negative value is cut to `decimals` places;
// the cut works on the binary value, so a decimal half held slightly below (1.005) rounds down).
double RoundPayFigure(int decimals, double value);

// Makes the current row of the currency dataset (cached updates) the only default one:
// every row's LDefault becomes "False" and the current row's "True"; the current row stays
// current. A row being edited is posted first.
void MarkDefaultCurrency(Query &currencies);
// ACurrency of the row whose LDefault is "True" (any case); empty when there is none.
QString DefaultCurrencyOf(Query &currencies);
