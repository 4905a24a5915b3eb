/*
 * Implements the test calculator as a table of lambdas over one running value and a text log, and
 * exports it through the server macro so that it can be created by ProgID.
 */
#include "Calculator.h"

#include "AutomationServer.h"

#include <memory>
#include <stdexcept>

Calculator::Calculator()
{
    members()
        .setter("IniFile", [this](const QVariant &v) { note(QStringLiteral("IniFile"), automation::toString(v)); })
        .setter("Product", [this](const QVariant &v) { note(QStringLiteral("Product"), automation::toString(v)); })
        .getter("Log", [this] { return m_log; })
        .property("Value", [this] { return m_value; }, [this](const QVariant &v) { m_value = automation::toDouble(v); })
        .method("Add", 1, [this](QVariantList &args) { return add(automation::toDouble(args.at(0))); })
        .method("Clear", [this] { m_value = 0.0; })
        .method("Divide", 3, [](QVariantList &args) {
            // The operands are rounded to whole numbers first. Dividing 7 by 2 returns 3 and
            // leaves the remainder 1 in args[2], which a caller sees when it passed its list by
            // reference.
            const int dividend = automation::toInt(args.at(0));
            const int divisor = automation::toInt(args.at(1));
            if (divisor == 0)
                throw std::runtime_error("Division by zero");
            args[2] = dividend % divisor;
            return dividend / divisor;
        })
        .method("Memory", [this] { return automation::fromObject(std::make_shared<CalculatorMemory>(m_value)); });
}

double Calculator::add(double amount)
{
    m_value += amount;
    return m_value;
}

void Calculator::note(const QString &name, const QString &text)
{
    // The separator goes before each entry but the first, giving "IniFile=a;Product=b".
    if (!m_log.isEmpty())
        m_log += QLatin1Char(';');
    m_log += name + QLatin1Char('=') + text;
}

CalculatorMemory::CalculatorMemory(double value)
{
    // The number is captured by copy, so later changes to the calculator do not show here.
    members().getter("Value", [value] { return value; });
}

KESTRUM_AUTOMATION_SERVER(automation::serverClass<Calculator>("KestrumTest.Calculator"))
