#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class Database;
class Query;

// The user-defined overlay of the employee screens (tables tdvcomp, tdvprop of Global-Prod):
// the rows read for a screen and the formula of a calculated field, without any window.

// Reraru.Ini [Program] RunTimeOn (default false).
bool UserScreensEnabled();

// An extra control of a screen (tdvcomp).
struct UserScreenComponent
{
    QString objectType; // "TDbEdit", "TLabel", ... as the designer wrote it
    QString objectName;
    QString parent; // empty: the Details page
    int top = 0;
    int left = 0;
    bool wholePlace = true; // false: NTop or NLeft is not a whole number (the row is skipped)
};
// A property value of a control of a screen (tdvprop).
struct UserScreenProperty
{
    QString objectName;
    QString objectType; // upper case
    // AOBJECTTYPE as stored: of a calculation row, the name of the edit that gets the result.
    QString resultEdit;
    int propIndex = 0;
    QString value;
};

// The extra controls of a screen, the screen name compared ignoring case, ordered by IOrder
// and name. Throws DbError.
QList<UserScreenComponent> ReadUserScreenComponents(Database &globalProd, const QString &screen);
// The property rows of a screen, the screen name compared exactly, ordered by object name.
// Throws DbError.
QList<UserScreenProperty> ReadUserScreenProperties(Database &globalProd, const QString &screen);

// Numbers in property values are integers; an unreadable one raises this error (the row is
// skipped by the caller).
struct UserScreenValueError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
int UserScreenInteger(const QString &value);

// The property row index that attaches a formula to a data edit.
inline constexpr int FormulaPropertyIndex = 24;

// An error in a formula (an operand that is no number, an operator missing): the
// recalculation stops silently.
struct FormulaError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Splits a formula such as "%Hours%*%Rate%": each field name between percent signs becomes
// an operand, its value given by fieldValue; every character outside field names, spaces
// included, is one operator entry.
void SplitFormulaText(const QString &formula, const std::function<QString(const QString &fieldName)> &fieldValue,
                      QStringList &operands, QStringList &operators);
// The same with the operands read from a dataset's current row as text (the field name
// itself when the dataset has no such field).
void SplitFormulaText(const QString &formula, const Query &dataSet, QStringList &operands, QStringList &operators);
// Strictly left to right: operand i joins the running value by operator entry i - 1 ("+",
// "-", "*", "/"); any other entry skips operand i. Throws FormulaError.
double EvaluateFormula(const QStringList &operands, const QStringList &operators);
// Two decimals, a value lying halfway going to the even hundredth.
double RoundToHundredths(double value);
