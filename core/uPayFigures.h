#pragma once

#include <QString>

#include <functional>
#include <optional>

class Query;

// The figures a pay record derives from its pay, pay basis, pay period and contractual hours:
// the pay per period, the hourly rate and the overtime rates.
struct PayFigures
{
    double monthlyPay = 0;
    double hourlyRate = 0;
    double timeHalf = 0;
    double doubleTime = 0;
};

// The figures of the four standard bases ("Salary", "Hourly", "Shift", "Daily") and of an
// empty basis (all zero); nothing for a site's own pay type. `precise` takes the pay per period
// unrounded (PayPerPeriodPrecise) rather than in single precision (PayPerPeriod). A division
// that fails gives no rate rather than an error.
std::optional<PayFigures> StandardPayFigures(const QString &basis, const QString &period, double pay, double hours, bool precise);

// A site's own pay type: its figures for the record, or nothing to keep the record's figures.
using CustomPayFigures = std::function<std::optional<PayFigures>(Query &pay)>;

// Sets MonthlyPay, HourlyRate, TimeHalf and DoubleTime of the pay record being added or edited
// (PayHist columns) from its NPay, ContractualHours, PayBasis and PayPerPeriod; a site's own pay
// type asks `custom` (without one it keeps its figures). A record in browse is left alone.
void CalcPayFigures(Query &pay, bool precise, const CustomPayFigures &custom = {});
