#include "uPayFormula.h"

#include "IniFile.h"
#include "UnityId.h"

#include <cmath>

double RoundToPlaces(int places, double value)
{
    const double scale = std::pow(10.0, places + 1);
    // A tiny nudge so that a stored 2.125 (2.12499999...) is cut at 2.125, not 2.124.
    const double t = std::trunc(value * scale + (value >= 0 ? 1e-7 : -1e-7));
    const double u = t / 10.0;
    double whole = std::trunc(u);
    if (u - whole >= 0.5 - 1e-9)
        whole += 1;
    return whole / std::pow(10.0, places);
}

namespace { namespace KESTRUM_UNITY_ID {

double applyOperator(double value, const QString &op, double operand)
{
    const QString upper = op.toUpper();
    if (upper == QLatin1String("DIVIDED"))
        return operand != 0 ? value / operand : value;
    if (upper == QLatin1String("MULTIPLY"))
        return value * operand;
    if (upper == QLatin1String("ADD"))
        return value + operand;
    if (upper == QLatin1String("SUBTRACT"))
        return value - operand;
    return value;
}

double roundStep(double value, const IniFile &ini, const QString &section, const QString &formula, int n)
{
    const QString step = QString::number(n);
    if (ini.readBool(section, formula + QStringLiteral("rounded") + step, false))
        return RoundToPlaces(ini.readInteger(section, formula + QStringLiteral("round") + step, 2), value);
    return value;
}

} } // namespace KESTRUM_UNITY_ID

void CalcIniPayFigure(double &value, const QString &formula, const IniFile &ini, const QString &section,
                      const PayColumn &column)
{
    const QString mode = ini.readString(section, formula).toUpper();
    if (mode == QLatin1String("FORMULA")) {
        double v = column(QStringLiteral("NPay")).value_or(0);
        for (int n = 1;; ++n) {
            const QString op = ini.readString(section, formula + QString::number(n));
            if (op.isEmpty())
                break;
            const double operand = ini.readFloat(section, formula + QStringLiteral("Fig") + QString::number(n), 0);
            v = KESTRUM_UNITY_ID::applyOperator(v, op, operand);
            v = KESTRUM_UNITY_ID::roundStep(v, ini, section, formula, n);
        }
        value = v;
    } else if (mode == QLatin1String("CALC")) {
        double v = column(ini.readString(section, formula + QStringLiteral("Field1"))).value_or(0);
        v = KESTRUM_UNITY_ID::roundStep(v, ini, section, formula, 1);
        for (int n = 2;; ++n) {
            const QString field = ini.readString(section, formula + QStringLiteral("Field") + QString::number(n));
            if (field.isEmpty())
                break;
            double operand = 0;
            if (const std::optional<double> columnValue = column(field)) {
                operand = *columnValue;
            } else {
                operand = ini.readFloat(section, formula + QStringLiteral("Fig") + QString::number(n), 0);
                if (operand == 0)
                    continue; // a fixed figure of 0 skips the step
            }
            v = KESTRUM_UNITY_ID::applyOperator(v, ini.readString(section, formula + QString::number(n)), operand);
            v = KESTRUM_UNITY_ID::roundStep(v, ini, section, formula, n);
        }
        value = v;
    }
}

bool AdjustedPayFromIni(double &figure, const IniFile &adjPay, const QString &payBasis, double wte,
                        const PayColumn &column)
{
    figure = 0;
    if (!adjPay.readBool(QStringLiteral("Enabled"), QStringLiteral("On"), true))
        return false;
    if (payBasis.isEmpty() || !adjPay.sectionExists(payBasis))
        return false;
    if (adjPay.readBool(payBasis, QStringLiteral("order"), true))
        CalcIniPayFigure(figure, QStringLiteral("Annual"), adjPay, payBasis, column);
    if (adjPay.readBool(payBasis, QStringLiteral("WTE"), true) && wte != 0) {
        figure *= wte;
        if (adjPay.readBool(payBasis, QStringLiteral("roundedwte"), false))
            figure = RoundToPlaces(adjPay.readInteger(payBasis, QStringLiteral("roundwte"), 2), figure);
    }
    return true;
}

void WriteDefaultAdjPaySettings(IniFile &adjPay)
{
    using Keys = QList<QPair<QString, QString>>;
    const auto hourlyLike = [](const QString &first) {
        return Keys{{QStringLiteral("Annual"), QStringLiteral("CALC")},
                    {QStringLiteral("Annualfield1"), first},
                    {QStringLiteral("Annualfield2"), QStringLiteral("ContractualHours")},
                    {QStringLiteral("Annual2"), QStringLiteral("Multiply")},
                    {QStringLiteral("AnnualFig1"), QStringLiteral("0")},
                    {QStringLiteral("Annualfield3"), QStringLiteral("*unknown*")},
                    {QStringLiteral("Annual3"), QStringLiteral("Multiply")},
                    {QStringLiteral("AnnualFig3"), QStringLiteral("52")},
                    {QStringLiteral("rounded3"), QStringLiteral("1")},
                    {QStringLiteral("round"), QStringLiteral("3")},
                    {QStringLiteral("WTE"), QStringLiteral("0")},
                    {QStringLiteral("roundedwte"), QStringLiteral("1")},
                    {QStringLiteral("roundwt"), QStringLiteral("2")}};
    };
    const Keys salaried{{QStringLiteral("Annual"), QStringLiteral("CALC")},
                        {QStringLiteral("Annualfield1"), QStringLiteral("NPAY")},
                        {QStringLiteral("WTE"), QStringLiteral("1")},
                        {QStringLiteral("roundedwte"), QStringLiteral("1")},
                        {QStringLiteral("roundwte"), QStringLiteral("2")}};
    const Keys daily{{QStringLiteral("Annual"), QStringLiteral("CALC")},
                     {QStringLiteral("Annualfield1"), QStringLiteral("HourlyRate")},
                     {QStringLiteral("AnnualFig1"), QStringLiteral("0")},
                     {QStringLiteral("Annualfield2"), QStringLiteral("*unknown*")},
                     {QStringLiteral("Annual2"), QStringLiteral("Multiply")},
                     {QStringLiteral("AnnualFig2"), QStringLiteral("260")},
                     {QStringLiteral("rounded2"), QStringLiteral("1")},
                     {QStringLiteral("round"), QStringLiteral("2")},
                     {QStringLiteral("WTE"), QStringLiteral("0")},
                     {QStringLiteral("roundedwte"), QStringLiteral("1")},
                     {QStringLiteral("roundwt"), QStringLiteral("2")}};
    const QList<QPair<QString, Keys>> sections{{QStringLiteral("Hourly"), hourlyLike(QStringLiteral("NPAY"))},
                                               {QStringLiteral("Monthly"), salaried},
                                               {QStringLiteral("Salary"), salaried},
                                               {QStringLiteral("Shift"), hourlyLike(QStringLiteral("HourlyRate"))},
                                               {QStringLiteral("Daily"), daily}};
    for (const auto &[section, keys] : sections) {
        if (!adjPay.sectionExists(section))
            adjPay.writeStrings(section, keys);
    }
}

GetAdjPaySettings ReadGetAdjPaySettings(const IniFile &globalIni)
{
    const QString section = QStringLiteral("GetAdjPay");
    GetAdjPaySettings s;
    s.on = globalIni.readBool(section, QStringLiteral("GetAdjPay"), false);
    s.masterField = globalIni.readString(section, QStringLiteral("MasterField"));
    s.payField = globalIni.readString(section, QStringLiteral("PayField"));
    s.value = globalIni.readFloat(section, QStringLiteral("Value"), 0);
    return s;
}

double AdjustedPay(const GetAdjPaySettings &settings, const IniFile &adjPay, const QString &payBasis, double wte,
                   const PayColumn &payColumn, const PayColumn &masterColumn)
{
    const double nPay = payColumn(QStringLiteral("NPay")).value_or(0);
    if (settings.on) {
        const bool master = !settings.masterField.isEmpty();
        const bool pay = !settings.payField.isEmpty();
        if (!master && !pay)
            return nPay;
        if (master && pay) {
            const std::optional<double> m = masterColumn(settings.masterField);
            const std::optional<double> p = payColumn(settings.payField);
            return m && p ? *m * *p : 0;
        }
        if (pay && settings.value > 0) {
            const std::optional<double> p = payColumn(settings.payField);
            return p ? *p * settings.value : 0;
        }
        return nPay; // the remaining combinations fall back to the row's pay
    }
    double figure = 0;
    if (AdjustedPayFromIni(figure, adjPay, payBasis, wte, payColumn))
        return figure;
    return nPay;
}
