#pragma once

#include "AutomationObject.h"

#include <QString>
#include <functional>
#include <optional>

class Database;

// Stand-in of the maker's formula component "Nambrigg.Builder". A formula is a name (ADesc)
// and a text (AFormula) in table tMntFmla, with a section of that name in Formula.ini. The
// text is arithmetic over numbers and the columns of one record: + - * /, unary minus and
// brackets, for example "(NPay + UserCurr1) / 12".
//
// Members: properties Product, IniFile, FormulaName, RefNo, ResultField, ResultTableName,
// IKeyValue; methods OpenDatabase, CloseDatabase, Run (edits the named formula, or a new one
// when the name is empty, in the editor the program supplies), Calculate (evaluates the named
// formula over the record of ResultTableName with StaffNo = RefNo and IKey = IKeyValue) and
// ResultValue (the last result).
class TNambriggBuilder : public AutomationObject
{
public:
    TNambriggBuilder();

    void run();
    void calculate();

private:
    Database &formulas() const;
    QString m_product;
    QString m_iniFile;
    QString m_formulaName;
    QString m_refNo;
    QString m_resultField;
    QString m_resultTable;
    int m_iKey = 0;
    bool m_open = false;
    double m_result = 0;
};

// Where the component finds its stores and its editor; the program sets it at start.
struct NambriggEnvironment
{
    std::function<Database *()> formulas; // the database of tMntFmla
    std::function<Database *()> records;  // the database of the records evaluated
    std::function<QString()> formulaIni;  // the full path of Formula.ini
    // The editor window: name and text in and out; false when the user cancels.
    std::function<bool(QString &name, QString &formula)> editor;
};
void SetNambriggEnvironment(const NambriggEnvironment &environment);

// The value of a formula text; `column` gives a column's value by name (nullopt: unknown
// name). Raises std::runtime_error naming what it cannot read (a division by zero included).
double EvaluateNambriggFormula(const QString &formula, const std::function<std::optional<double>(const QString &)> &column);

// Registers the stand-in's factory under "Nambrigg.Builder".
void RegisterNambriggStandIn();
