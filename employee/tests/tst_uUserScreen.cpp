/*
 * Runs the formula helpers of the user screen. SplitFormulaText cuts a formula into operands and
 * operators, EvaluateFormula works through the two lists, and RoundToHundredths brings the result
 * to two decimals. The calculate helper chains the three, so the table of formulas tests the whole
 * path, while other tests call a single step. UserScreenInteger, which reads property text as a
 * whole number, is tested apart from the formulas.
 */
#include "UnityId.h"
#include "uUserScreen.h"

#include <QMap>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

double calculate(const QString &formula, const QMap<QString, QString> &row)
{
    QStringList operands, operators;
    // A name that the row lacks comes back as itself, so an unknown field reaches EvaluateFormula
    // as text instead of vanishing.
    SplitFormulaText(
        formula, [&row](const QString &name) { return row.value(name, name); }, operands, operators);
    return RoundToHundredths(EvaluateFormula(operands, operators));
}

TEST(UserScreenFormula, EvaluatesStrictlyLeftToRightAndSkipsOperandsAfterOtherCharacters)
{
    const QMap<QString, QString> row{{QStringLiteral("A"), QStringLiteral("2.5")},
                                     {QStringLiteral("B"), QStringLiteral("3.333")},
                                     {QStringLiteral("C"), QStringLiteral("4")},
                                     {QStringLiteral("NBASIC"), QStringLiteral("100")},
                                     {QStringLiteral("NRATE"), QStringLiteral("1.5")},
                                     {QStringLiteral("NTHIRD"), QStringLiteral("0.125")}};
    // Worked left to right: 100 + 1.5 is 101.5, times 100 is 10150; 4 - 2.5 is 1.5, divided by 2.5
    // is 0.6. In "%A% * %B%" the first operator entry is the blank, which uses up B, so 2.5 is
    // left.
    const struct
    {
        const char *formula;
        double expected;
    } cases[] = {
        {"%A%*%B%", 8.33},       // 8.3325 to two decimals
        {"%A% * %B%", 2.5},      // each blank is an entry that skips an operand
        {"%A%+%C%*%B%", 21.66},  // (2.5 + 4) * 3.333, no precedence
        {"%C%-%A%/%A%", 0.6},
        {"%C%", 4},
        {"%A%x%C%", 2.5},        // an unknown operator skips its operand
        {"%NBASIC%*%NRATE%", 150},
        {"%NBASIC%+%NRATE%*%NBASIC%", 10150},
        {"%NBASIC% + %NRATE%", 100},
        {"%NTHIRD%", 0.12},      // 0.125: the even hundredth
        {"%NBASIC%/%NRATE%", 66.67},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_DOUBLE_EQ(calculate(QString::fromLatin1(c.formula), row), c.expected);
    }
}

TEST(UserScreenFormula, SplitsFieldNamesAndEveryOtherCharacter)
{
    QStringList operands, operators;
    SplitFormulaText(
        QStringLiteral("%A% *%B%"), [](const QString &name) { return QStringLiteral("v") + name; }, operands, operators);
    // Two characters stand between the two fields and give two operators, so the operator list can
    // be as long as the operand list or longer.
    EXPECT_EQ(operands, (QStringList{QStringLiteral("vA"), QStringLiteral("vB")}));
    EXPECT_EQ(operators, (QStringList{QStringLiteral(" "), QStringLiteral("*")}));
}

TEST(UserScreenFormula, AFieldThatIsNoNumberOrAMissingOperatorIsAnError)
{
    // A missing field gives its own name as the operand: not a number.
    EXPECT_THROW(calculate(QStringLiteral("%Missing%*%A%"), {{QStringLiteral("A"), QStringLiteral("1")}}), FormulaError);
    EXPECT_THROW(calculate(QStringLiteral("%A%+%NEMPTY%"), {{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("NEMPTY"), QString()}}),
                 FormulaError);
    // With no operands there is no starting value, which is an error and not zero.
    EXPECT_THROW(EvaluateFormula({}, {}), FormulaError);
    EXPECT_THROW(EvaluateFormula({QStringLiteral("1"), QStringLiteral("2")}, {}), FormulaError);
}

TEST(UserScreenFormula, HalvesRoundToTheEvenHundredth)
{
    // 0.125 and 0.375 are exact in binary, so these are true ties: 12.5 hundredths go down to 12
    // and 37.5 go up to 38.
    EXPECT_DOUBLE_EQ(RoundToHundredths(0.125), 0.12);
    EXPECT_DOUBLE_EQ(RoundToHundredths(0.375), 0.38);
    EXPECT_DOUBLE_EQ(RoundToHundredths(-0.125), -0.12);
    EXPECT_DOUBLE_EQ(RoundToHundredths(1.234), 1.23);
}

TEST(UserScreenFormula, PropertyNumbersAreIntegers)
{
    EXPECT_EQ(UserScreenInteger(QStringLiteral("12")), 12);
    // Blanks around the number and a zero fraction are accepted; a fraction such as .5 throws and
    // is not cut off.
    EXPECT_EQ(UserScreenInteger(QStringLiteral(" 40.0 ")), 40);
    EXPECT_THROW(UserScreenInteger(QStringLiteral("12.5")), UserScreenValueError);
    EXPECT_THROW(UserScreenInteger(QStringLiteral("wide")), UserScreenValueError);
}

} } // namespace KESTRUM_UNITY_ID
