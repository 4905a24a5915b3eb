/*
 * Reads the extra controls and property values stored for a screen, and calculates formula fields.
 * SplitFormulaText fills the operand and operator lists that EvaluateFormula works through by
 * position, and RoundToHundredths rounds a result. Unreadable numbers raise UserScreenValueError
 * or FormulaError, but ReadUserScreenComponents catches the former and marks the row instead.
 */
#include "uUserScreen.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"

#include <cmath>

bool UserScreensEnabled()
{
    return IniFile(QStringLiteral("Reraru.Ini")).readBool(QStringLiteral("Program"), QStringLiteral("RunTimeOn"), false);
}

int UserScreenInteger(const QString &value)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok) {
        // Positions are stored in numeric columns and may come back as "12.0".
        const double real = value.trimmed().toDouble(&ok);
        // "12.0" fails as an integer, reads as 12 and equals its truncated value, so it gives 12;
        // "12.5" does not and raises the error.
        if (!ok || real != std::trunc(real))
            throw UserScreenValueError("not an integer: " + value.toStdString());
        return static_cast<int>(real);
    }
    return number;
}

QList<UserScreenComponent> ReadUserScreenComponents(Database &globalProd, const QString &screen)
{
    const ResultSet rs = globalProd.select(QStringLiteral("select aObjectType, aObjectName, aParent, NTop, NLeft from tdvcomp "
                                                         "where upper(ascreen) = upper(:tsScreen) order by IOrder, aObjectName"),
                                           {{QStringLiteral("tsScreen"), screen}});
    QList<UserScreenComponent> rows;
    for (int i = 0; i < rs.rows.size(); ++i) {
        UserScreenComponent c;
        c.objectType = rs.value(i, QStringLiteral("aObjectType")).toString().trimmed();
        c.objectName = rs.value(i, QStringLiteral("aObjectName")).toString().trimmed();
        c.parent = rs.value(i, QStringLiteral("aParent")).toString().trimmed();
        // Caught row by row, so one bad place does not stop the rest from being read. With NTop
        // "40" and NLeft "abc" the row is still returned, with top 40, left 0 and wholePlace
        // false.
        try {
            // A place left empty counts as 0; any other text must be a whole number.
            const QString top = rs.value(i, QStringLiteral("NTop")).toString().trimmed();
            const QString left = rs.value(i, QStringLiteral("NLeft")).toString().trimmed();
            c.top = top.isEmpty() ? 0 : UserScreenInteger(top);
            c.left = left.isEmpty() ? 0 : UserScreenInteger(left);
        } catch (const UserScreenValueError &) {
            c.wholePlace = false;
        }
        rows << c;
    }
    return rows;
}

QList<UserScreenProperty> ReadUserScreenProperties(Database &globalProd, const QString &screen)
{
    const ResultSet rs = globalProd.select(QStringLiteral("select aObjectName, aObjectType, nPropIndex, aPropValue from tdvprop "
                                                         "where ascreen = :tsScreen order by aObjectName"),
                                           {{QStringLiteral("tsScreen"), screen}});
    QList<UserScreenProperty> rows;
    for (int i = 0; i < rs.rows.size(); ++i) {
        UserScreenProperty p;
        p.objectName = rs.value(i, QStringLiteral("aObjectName")).toString().trimmed();
        p.resultEdit = rs.value(i, QStringLiteral("aObjectType")).toString().trimmed();
        p.objectType = p.resultEdit.toUpper();
        // Read as a real number first, so "24.0" gives 24. Text that is no number gives 0 without
        // an error.
        p.propIndex = static_cast<int>(rs.value(i, QStringLiteral("nPropIndex")).toDouble());
        // Not trimmed, unlike the other texts: in a formula each blank outside a field name is an
        // operator entry of its own.
        p.value = rs.value(i, QStringLiteral("aPropValue")).toString();
        rows << p;
    }
    return rows;
}

void SplitFormulaText(const QString &formula, const std::function<QString(const QString &)> &fieldValue, QStringList &operands,
                      QStringList &operators)
{
    operands.clear();
    operators.clear();
    bool inName = false;
    QString name;
    for (const QChar c : formula) {
        // Each percent sign switches between name and operator text, and the closing one delivers
        // the operand. With Hours 8 and Rate 12.5, "%Hours%*%Rate%" gives the operands "8" and
        // "12.5" and the operator "*". A name still open at the end of the formula adds no
        // operand.
        if (c == QLatin1Char('%')) {
            if (inName)
                operands << fieldValue(name);
            name.clear();
            inName = !inName;
        } else if (inName) {
            name += c;
        } else {
            // Digits out here are operator entries too, so a constant has to stand between percent
            // signs to become an operand.
            operators << QString(c);
        }
    }
}

void SplitFormulaText(const QString &formula, const Query &dataSet, QStringList &operands, QStringList &operators)
{
    SplitFormulaText(
        formula,
        [&dataSet](const QString &name) {
            const Field *field = dataSet.findField(name);
            // Falling back to the name is what lets a formula hold constants: in "%Hours%*%2%" no
            // field is called 2, so the operand is the text "2".
            return field ? field->asString() : name;
        },
        operands, operators);
}

namespace { namespace KESTRUM_UNITY_ID {
double operandValue(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw FormulaError("not a number: " + text.toStdString());
    return value;
}
} } // namespace KESTRUM_UNITY_ID

double EvaluateFormula(const QStringList &operands, const QStringList &operators)
{
    if (operands.isEmpty())
        throw FormulaError("a formula without operands");
    double result = KESTRUM_UNITY_ID::operandValue(operands.first());
    // There is no precedence: 2, 3 and 4 joined by "+" and "*" give 5 and then 20, not 14. Blanks
    // shift the pairing, because "%A% + %B%" has the entries " ", "+", " " and B meets the first
    // blank, leaving A as the result.
    for (int i = 1; i < operands.size(); ++i) {
        // Too few operators raise an error, while entries beyond the last operand are ignored.
        if (i - 1 >= operators.size())
            throw FormulaError("an operand without an operator");
        // An operand is converted only inside a matching branch, so one that is passed over need
        // not be a number.
        const QString &op = operators.at(i - 1);
        if (op == QLatin1String("+"))
            result += KESTRUM_UNITY_ID::operandValue(operands.at(i));
        else if (op == QLatin1String("-"))
            result -= KESTRUM_UNITY_ID::operandValue(operands.at(i));
        else if (op == QLatin1String("*"))
            result *= KESTRUM_UNITY_ID::operandValue(operands.at(i));
        else if (op == QLatin1String("/"))
            result /= KESTRUM_UNITY_ID::operandValue(operands.at(i));
        // Any other entry (a space, say) passes the operand over.
    }
    return result;
}

// 0.125 becomes 12.5, rounds to 12 and gives 0.12, while 0.375 becomes 37.5, rounds to 38 and
// gives 0.38.
double RoundToHundredths(double value)
{
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return std::nearbyint(value * 100.0) / 100.0;
}
