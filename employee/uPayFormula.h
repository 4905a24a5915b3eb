#pragma once

#include "IniFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The formula sections of paytypes.ini and AdjPay.ini, evaluated over one pay-history row.
// A section is named as the pay basis; a formula F is written with the keys F (mode "CALC"
// or "FORMULA"), F + "Field" + n, F + "Fig" + n, F + n (operator), F + "rounded" + n and
// F + "round" + n.

// The value of a pay-history column by name (any case); nullopt when the row has no such
// column or its value cannot be read as a number.
using PayColumn = std::function<std::optional<double>(const QString &)>;

// A stored value as a PayColumn gives it: an absent value none, null 0, else the number it
// holds (none when it holds no number).
std::optional<double> PayColumnNumber(const QVariant &value);

// Cut at places + 1 decimals, then half up at `places`: 2.125 -> 2.13, 2.1249 -> 2.12;
// negative values are cut towards zero (-2.125 -> -2.12).
double RoundToPlaces(int places, double value);

// Evaluates formula `formula` of `section` into `value`; any mode but CALC and FORMULA
// leaves `value` as it was. `nPay` is the row's NPay (the FORMULA starting value).
void CalcIniPayFigure(double &value, const QString &formula, const IniFile &ini, const QString &section,
                      const PayColumn &column);

// A formula of one section read once, to be evaluated over many rows: CALC starts from its
// first field, FORMULA from NPay; each step (CALC from its second) takes its field's value,
// else its figure (CALC skips a step whose field has no value and whose figure is 0), applies
// its operator and rounds when it says so.
struct PayFormula
{
    enum Mode { Other, Calc, Formula };
    struct Step
    {
        QString field;
        QString op;
        double figure = 0;
        bool rounded = false;
        int places = 2;
    };
    Mode mode = Other;
    QList<Step> steps; // from step 1
};
PayFormula ReadPayFormula(const IniFile &ini, const QString &section, const QString &formula);
// As CalcIniPayFigure with the formula read before.
void EvaluatePayFormula(double &value, const PayFormula &formula, const PayColumn &column);

// AdjPay.ini read once for many rows: whether it is on, and the section of each pay basis as
// the first row of that basis asks for it.
class AdjPayRules
{
public:
    explicit AdjPayRules(const IniFile &adjPay);
    // As AdjustedPayFromIni.
    bool figure(double &figure, const QString &payBasis, double wte, const PayColumn &column);

private:
    struct Section
    {
        bool exists = false;
        bool order = true;
        PayFormula annual;
        bool wte = true;
        bool roundedWte = false;
        int roundWte = 2;
    };
    IniFile m_file;
    bool m_enabled = true;
    QHash<QString, Section> m_sections;
};

// The adjusted pay from AdjPay.ini for a pay row of `payBasis` and the master's whole-time
// equivalent; false (figure 0) when the file is switched off, the basis is empty or has no
// section.
bool AdjustedPayFromIni(double &figure, const IniFile &adjPay, const QString &payBasis, double wte,
                        const PayColumn &column);

// Writes each default section of AdjPay.ini (Hourly, Monthly, Salary, Shift, Daily) that
// the file lacks.
void WriteDefaultAdjPaySettings(IniFile &adjPay);

// Global.ini [GetAdjPay]: the adjusted pay taken from named columns.
struct GetAdjPaySettings
{
    bool on = false;
    QString masterField;
    QString payField;
    double value = 0;
};
GetAdjPaySettings ReadGetAdjPaySettings(const IniFile &globalIni);

// The adjusted pay of a pay row and master row. With [GetAdjPay] on: both fields empty, the
// row's NPay; both set, master[MasterField] x pay[PayField] (0 when either is unreadable);
// only PayField and Value > 0, pay[PayField] x Value (0 when unreadable); any other
// combination, the row's NPay. Otherwise the AdjPay.ini figure when it applies, else NPay.
double AdjustedPay(const GetAdjPaySettings &settings, const IniFile &adjPay, const QString &payBasis, double wte,
                   const PayColumn &payColumn, const PayColumn &masterColumn);
// The same with AdjPay.ini read once for many rows.
double AdjustedPay(const GetAdjPaySettings &settings, AdjPayRules &adjPay, const QString &payBasis, double wte,
                   const PayColumn &payColumn, const PayColumn &masterColumn);
