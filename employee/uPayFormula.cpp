/*
 * Calculates pay figures from formulas kept in ini files. ReadPayFormula turns numbered ini
 * entries into a list of steps, and EvaluatePayFormula runs them over values it fetches through a
 * column function, so the calculation knows nothing of the query behind it. AdjPayRules keeps the
 * parsed section of a pay basis for reuse and adds the WTE factor. AdjustedPay sits on top: the
 * GetAdjPay settings come first when switched on, then the rules, and the row's own NPay is the
 * fallback.
 */
#include "uPayFormula.h"

#include "IniFile.h"
#include "UnityId.h"

#include <cmath>

double RoundToPlaces(int places, double value)
{
    // One digit more than wanted is kept, and that digit alone decides the rounding. For 2.125 at
    // 2 places the scale is 1000, t is 2125, u is 212.5 and whole goes from 212 to 213, giving
    // 2.13; 2.1249 is cut to 2124 and gives 2.12.
    const double scale = std::pow(10.0, places + 1);
    // A tiny nudge so that a stored 2.125 (2.12499999...) is cut at 2.125, not 2.124.
    const double t = std::trunc(value * scale + (value >= 0 ? 1e-7 : -1e-7));
    const double u = t / 10.0;
    double whole = std::trunc(u);
    // The small allowance keeps an exact half from being missed when the subtraction comes out
    // just below 0.5.
    if (u - whole >= 0.5 - 1e-9)
        whole += 1;
    return whole / std::pow(10.0, places);
}

namespace { namespace KESTRUM_UNITY_ID {

double applyOperator(double value, const QString &op, double operand)
{
    const QString upper = op.toUpper();
    // A divisor of 0 leaves the value as it was, so the step has no effect instead of producing
    // infinity.
    if (upper == QLatin1String("DIVIDED"))
        return operand != 0 ? value / operand : value;
    if (upper == QLatin1String("MULTIPLY"))
        return value * operand;
    if (upper == QLatin1String("ADD"))
        return value + operand;
    if (upper == QLatin1String("SUBTRACT"))
        return value - operand;
    // An operator that is not one of the four, an empty one included, passes the value through
    // unchanged.
    return value;
}

} } // namespace KESTRUM_UNITY_ID

PayFormula ReadPayFormula(const IniFile &ini, const QString &section, const QString &formula)
{
    PayFormula f;
    const QString mode = ini.readString(section, formula).toUpper();
    f.mode = mode == QLatin1String("FORMULA") ? PayFormula::Formula : mode == QLatin1String("CALC") ? PayFormula::Calc : PayFormula::Other;
    // Any other mode text, or none, gives a formula without steps, which EvaluatePayFormula
    // ignores.
    if (f.mode == PayFormula::Other)
        return f;
    // Steps are numbered from 1 without gaps: the first number lacking its key entry ends the
    // list, and later ones are not read.
    for (int n = 1;; ++n) {
        const QString step = QString::number(n);
        PayFormula::Step s;
        s.op = ini.readString(section, formula + step);
        if (f.mode == PayFormula::Calc) {
            s.field = ini.readString(section, formula + QStringLiteral("Field") + step);
            // The first step is kept even without a field, so a Calc formula has at least one
            // step. EvaluatePayFormula relies on this when it takes the first step unchecked.
            if (n > 1 && s.field.isEmpty())
                break;
        } else if (s.op.isEmpty()) {
            break;
        }
        s.figure = ini.readFloat(section, formula + QStringLiteral("Fig") + step, 0);
        s.rounded = ini.readBool(section, formula + QStringLiteral("rounded") + step, false);
        if (s.rounded)
            s.places = ini.readInteger(section, formula + QStringLiteral("round") + step, 2);
        f.steps.append(s);
    }
    return f;
}

std::optional<double> PayColumnNumber(const QVariant &value)
{
    // An invalid variant stands for a column that is not there and has to be told apart from a
    // null one, which counts as 0. This test comes first because an invalid variant also reports
    // itself as null.
    if (!value.isValid())
        return std::nullopt;
    if (value.isNull())
        return 0.0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    // Text that is not a number is treated like an absent column, so the caller may fall back to a
    // fixed figure.
    return ok ? std::optional<double>(d) : std::nullopt;
}

void EvaluatePayFormula(double &value, const PayFormula &formula, const PayColumn &column)
{
    // Rounding is applied after a single step, so a later step works on the rounded result of the
    // one before.
    const auto round = [](const PayFormula::Step &s, double v) { return s.rounded ? RoundToPlaces(s.places, v) : v; };
    if (formula.mode == PayFormula::Formula) {
        // This mode starts from NPay and uses the fixed figures alone: NPay 10 with Multiply 40
        // and Multiply 52 gives 400, then 20800.
        double v = column(QStringLiteral("NPay")).value_or(0);
        for (const PayFormula::Step &s : formula.steps)
            v = round(s, KESTRUM_UNITY_ID::applyOperator(v, s.op, s.figure));
        value = v;
    } else if (formula.mode == PayFormula::Calc) {
        const PayFormula::Step &first = formula.steps.first();
        // The first step only supplies the starting value; its operator and figure play no part in
        // this mode.
        double v = round(first, column(first.field).value_or(0));
        for (qsizetype i = 1; i < formula.steps.size(); ++i) {
            const PayFormula::Step &s = formula.steps.at(i);
            double operand = 0;
            // A column with a value wins over the step's figure, even when that value is 0. The
            // figure steps in when the column function returns nothing: pay 10 times 40 hours is
            // 400, and a third step with an unknown field and the figure 52 makes it 20800.
            if (const std::optional<double> columnValue = column(s.field)) {
                operand = *columnValue;
            } else {
                operand = s.figure;
                if (operand == 0)
                    continue; // a fixed figure of 0 skips the step
            }
            v = round(s, KESTRUM_UNITY_ID::applyOperator(v, s.op, operand));
        }
        value = v;
    }
}

void CalcIniPayFigure(double &value, const QString &formula, const IniFile &ini, const QString &section,
                      const PayColumn &column)
{
    // With a mode other than Formula or Calc the caller's value stays as it is, so it should hold
    // a sensible default beforehand.
    EvaluatePayFormula(value, ReadPayFormula(ini, section, formula), column);
}

AdjPayRules::AdjPayRules(const IniFile &adjPay)
    : m_file(adjPay)
    , m_enabled(adjPay.readBool(QStringLiteral("Enabled"), QStringLiteral("On"), true))
{
}

bool AdjPayRules::figure(double &figure, const QString &payBasis, double wte, const PayColumn &column)
{
    // Cleared before the tests, so the caller's earlier number is lost even when the answer is
    // false.
    figure = 0;
    if (!m_enabled || payBasis.isEmpty())
        return false;
    auto found = m_sections.find(payBasis);
    // A pay basis is read from the file on its first use and kept, a missing section included, so
    // going through many employees does not read the same entries again. Changes to a section
    // already read go unnoticed until a new object is made.
    if (found == m_sections.end()) {
        Section s;
        s.exists = m_file.sectionExists(payBasis);
        if (s.exists) {
            s.order = m_file.readBool(payBasis, QStringLiteral("order"), true);
            if (s.order)
                s.annual = ReadPayFormula(m_file, payBasis, QStringLiteral("Annual"));
            s.wte = m_file.readBool(payBasis, QStringLiteral("WTE"), true);
            s.roundedWte = m_file.readBool(payBasis, QStringLiteral("roundedwte"), false);
            s.roundWte = m_file.readInteger(payBasis, QStringLiteral("roundwte"), 2);
        }
        found = m_sections.insert(payBasis, s);
    }
    const Section &s = *found;
    if (!s.exists)
        return false;
    // With "order" off no formula was read, and the figure stays at 0 while the answer is still
    // true.
    if (s.order)
        EvaluatePayFormula(figure, s.annual, column);
    // A WTE of 0 counts as not given and leaves the figure whole; 20000 at a WTE of 0.5 becomes
    // 10000.
    if (s.wte && wte != 0) {
        figure *= wte;
        if (s.roundedWte)
            figure = RoundToPlaces(s.roundWte, figure);
    }
    return true;
}

bool AdjustedPayFromIni(double &figure, const IniFile &adjPay, const QString &payBasis, double wte,
                        const PayColumn &column)
{
    // Made for this one call, so the file is read afresh; for many rows one shared AdjPayRules
    // object saves that.
    AdjPayRules rules(adjPay);
    return rules.figure(figure, payBasis, wte, column);
}

void WriteDefaultAdjPaySettings(IniFile &adjPay)
{
    using Keys = QList<QPair<QString, QString>>;
    // Hourly and Shift share this layout and differ in the column that holds the rate.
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
        // A section that exists is left entirely alone, so a site's own settings survive, and keys
        // it lacks are not filled in.
        if (!adjPay.sectionExists(section))
            adjPay.writeStrings(section, keys);
    }
}

GetAdjPaySettings ReadGetAdjPaySettings(const IniFile &globalIni)
{
    const QString section = QStringLiteral("GetAdjPay");
    GetAdjPaySettings s;
    // Off unless the file says otherwise, in which case AdjustedPay goes by the pay basis rules.
    s.on = globalIni.readBool(section, QStringLiteral("GetAdjPay"), false);
    s.masterField = globalIni.readString(section, QStringLiteral("MasterField"));
    s.payField = globalIni.readString(section, QStringLiteral("PayField"));
    s.value = globalIni.readFloat(section, QStringLiteral("Value"), 0);
    return s;
}

double AdjustedPay(const GetAdjPaySettings &settings, const IniFile &adjPay, const QString &payBasis, double wte,
                   const PayColumn &payColumn, const PayColumn &masterColumn)
{
    AdjPayRules rules(adjPay);
    return AdjustedPay(settings, rules, payBasis, wte, payColumn, masterColumn);
}

double AdjustedPay(const GetAdjPaySettings &settings, AdjPayRules &adjPay, const QString &payBasis, double wte,
                   const PayColumn &payColumn, const PayColumn &masterColumn)
{
    const double nPay = payColumn(QStringLiteral("NPay")).value_or(0);
    // When switched on, these settings decide alone: every path in this block returns, so the pay
    // basis rules are not consulted.
    if (settings.on) {
        const bool master = !settings.masterField.isEmpty();
        const bool pay = !settings.payField.isEmpty();
        if (!master && !pay)
            return nPay;
        if (master && pay) {
            const std::optional<double> m = masterColumn(settings.masterField);
            const std::optional<double> p = payColumn(settings.payField);
            // Both factors must be numbers, otherwise the result is 0 and not NPay: 37.5 in the
            // master column times 12 in the pay column gives 450.
            return m && p ? *m * *p : 0;
        }
        if (pay && settings.value > 0) {
            const std::optional<double> p = payColumn(settings.payField);
            return p ? *p * settings.value : 0;
        }
        return nPay; // the remaining combinations fall back to the row's pay
    }
    double figure = 0;
    // False means the rules are disabled, the pay basis is empty or it has no section; a figure of
    // 0 with the answer true is returned as it is.
    if (adjPay.figure(figure, payBasis, wte, payColumn))
        return figure;
    return nPay;
}
