#pragma once

#include "AutomationObject.h"
#include "ICalculator.h"

#include <QString>

// "KestrumTest.Calculator": a running value with late-bound members
//   IniFile, Product (put text; each set is noted in Log in the order received)
//   Log (get text), Value (get/put number)
//   Add(amount) -> new value, Clear(), Divide(dividend, divisor, var remainder) -> quotient,
//   Memory() -> a new object whose Value is the calculator's value now.
class Calculator : public AutomationObject, public ICalculator
{
public:
    Calculator();

    double add(double amount) override;
    double value() const override { return m_value; }

private:
    void note(const QString &name, const QString &text);

    double m_value = 0.0;
    QString m_log;
};

// The object Calculator.Memory returns: a read-only Value.
class CalculatorMemory : public AutomationObject
{
public:
    explicit CalculatorMemory(double value);
};
