/*
 * Turns a pay amount, its basis and the contractual hours into a pay per period, an hourly rate
 * and overtime rates, and writes them to the pay record being edited. StandardPayFigures does the
 * arithmetic without touching the record; CalcPayFigures reads the columns, turns to the caller's
 * function for a basis the first does not know, and stores nothing when neither answers.
 */
#include "uPayFigures.h"

#include "Database.h"
#include "DataSetTypes.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "uHolLibCalls.h"
#include "uSettings.h"

#include <cmath>

std::optional<PayFigures> StandardPayFigures(const QString &basis, const QString &period, double pay, double hours, bool precise)
{
    const auto perPeriod = [&] {
        return precise ? PayPerPeriodPrecise(basis, period, pay, hours) : double(PayPerPeriod(basis, period, pay, hours));
    };
    // The isfinite test also turns an overflowing or NaN quotient into 0, so no such value reaches
    // the record through a rate.
    const auto divided = [](double a, double b) { return b != 0 && std::isfinite(a / b) ? a / b : 0.0; };
    PayFigures figures;
    if (basis == QLatin1String("Salary")) {
        figures.monthlyPay = perPeriod();
        // Salary is spread over the year's hours: 26000 at 40 hours and 52 weeks gives 26000 /
        // 2080 = 12.5 an hour, hence 18.75 and 25 for overtime.
        const double weeks = IniFile(GetGlobalSystemDirectory() + QStringLiteral("PAYPER.INI"))
                                 .readFloat(QStringLiteral("PayPeriods"), QStringLiteral("Weekly"), 52);
        figures.hourlyRate = divided(pay, hours * weeks);
    } else if (basis == QLatin1String("Hourly")) {
        figures.hourlyRate = pay;
        figures.monthlyPay = perPeriod();
    } else if (basis == QLatin1String("Shift")) {
        figures.hourlyRate = divided(pay, hours);
        figures.monthlyPay = pay;
    } else if (basis == QLatin1String("Daily")) {
        figures.hourlyRate = divided(pay, hours);
        figures.monthlyPay = perPeriod();
    } else if (!basis.isEmpty()) {
        // An empty basis skips this and returns zeros, which CalcPayFigures does write.
        return std::nullopt;
    }
    figures.timeHalf = figures.hourlyRate * 1.5;
    figures.doubleTime = figures.hourlyRate * 2;
    return figures;
}

void CalcPayFigures(Query &pay, bool precise, const CustomPayFigures &custom)
{
    if (pay.state() != dsEdit && pay.state() != dsInsert)
        return;
    // A number column that does not convert counts as 0.
    const auto number = [&pay](const char *column) {
        const Field *field = pay.findField(QLatin1String(column));
        if (!field)
            return 0.0;
        try {
            return field->asFloat();
        } catch (const DbError &) {
            return 0.0;
        }
    };
    const QString basis = pay.fieldByName(QStringLiteral("PayBasis")).asString();
    std::optional<PayFigures> figures =
        StandardPayFigures(basis, pay.fieldByName(QStringLiteral("PayPeriod")).asString(), number("NPay"), number("ContractualHours"), precise);
    // Asked only for an unknown basis, so it cannot override a standard one.
    if (!figures && custom)
        figures = custom(pay);
    if (!figures)
        return;
    pay.fieldByName(QStringLiteral("MonthlyPay")).setAsFloat(figures->monthlyPay);
    pay.fieldByName(QStringLiteral("HourlyRate")).setAsFloat(figures->hourlyRate);
    pay.fieldByName(QStringLiteral("TimeHalf")).setAsFloat(figures->timeHalf);
    pay.fieldByName(QStringLiteral("DoubleTime")).setAsFloat(figures->doubleTime);
}
