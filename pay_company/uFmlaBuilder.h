#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;

// Pay formulas: a formula of the formula component (tMntFmla, Formula.ini of the central
// global folder) assigned per pay period in Reraru.Ini [General] <letter>PayFormula, where the
// letter is the first character of the period ("W", "2", "3", "4", "M" or a site's own).
namespace formulas {

// The first character of the pay period; empty without a period.
QString PeriodLetter(const QString &payPeriod);
// The IFormula assigned to a letter; empty: the default calculation.
QString AssignedFormula(const QString &letter);
// Assigns a formula key to a letter; an empty key restores the default calculation.
void AssignFormula(const QString &letter, const QString &key);

// Formula.ini of the central global folder, and its sections (the names offered).
QString FormulaIniFile();
QStringList FormulaNames();

struct Formula
{
    int key = 0;
    QString name;
    QString text;
};
std::optional<Formula> FormulaByKey(Database &setup, int key);
std::optional<Formula> FormulaByName(Database &setup, const QString &name);

// The component's edit sequence (create, Product, IniFile, FormulaName, OpenDatabase, Run,
// CloseDatabase); an empty name creates a formula. CloseDatabase runs also when a call fails,
// and the failure (AutomationError) reaches the caller.
void EditFormula(const QString &name);
// The component's evaluation of a formula for a pay record (RefNo, IKeyValue); the result.
double EvaluateFormula(const QString &name, const QString &staffNo, int iKey);

// Points the formula component at the set-up database (tMntFmla), the employee database and
// Formula.ini, with the editor window given.
void InstallFormulaEnvironment(const std::function<bool(QString &name, QString &formula)> &editor);

} // namespace formulas
