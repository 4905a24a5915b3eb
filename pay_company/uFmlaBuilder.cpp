/*
 * Finds pay formulas and their assignment to pay periods, and runs the formula component through
 * automation. A caller goes from PeriodLetter to AssignedFormula for the key, to FormulaByKey for
 * the name, and with that name to EvaluateFormula. Editing and evaluating share withComponent,
 * which creates a fresh component for each call and closes its database afterwards.
 */
#include "uFmlaBuilder.h"

#include "Automation.h"
#include "Database.h"
#include "IniFile.h"
#include "Nambrigg.h"
#include "aliases/Aliases.h"
#include "uConnections.h"
#include "uSettings.h"

namespace formulas {

namespace { namespace KESTRUM_UNITY_ID {

// The assignments and the component use this same file name, so both are changed together here.
const QString kReraru = QStringLiteral("Reraru.Ini");

// Runs `calls` on a new component object; CloseDatabase follows whatever happens.
template <class Calls>
auto withComponent(Calls &&calls)
{
    const AutomationHandle builder = automation::createOleObject(QStringLiteral("Nambrigg.Builder"));
    builder->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    builder->setProperty(QStringLiteral("IniFile"), kReraru);
    // Created only after the two properties are set, so a failure before this point calls no
    // CloseDatabase. It keeps its own handle, so the object lives until the close is done.
    struct Closer
    {
        AutomationHandle object;
        ~Closer()
        {
            // An exception leaving a destructor would end the program, so a failed close is
            // dropped, even after a successful run.
            try {
                object->call(QStringLiteral("CloseDatabase"));
            } catch (...) {
                // The failure that ended the sequence is the one reported.
            }
        }
    } closer{builder};
    return calls(*builder);
}

// The condition becomes part of the SQL text, so values belong in `params`. If several rows match,
// the first one returned is used, and no order is asked for.
std::optional<Formula> formulaWhere(Database &setup, const QString &condition, const QVariantMap &params)
{
    const ResultSet row = setup.select(QStringLiteral("SELECT IFormula, ADesc, AFormula FROM tMntFmla WHERE ") + condition, params);
    if (row.isEmpty())
        return std::nullopt;
    return Formula{row.value(0, QStringLiteral("IFormula")).toInt(), row.value(0, QStringLiteral("ADesc")).toString(),
                   row.value(0, QStringLiteral("AFormula")).toString()};
}

} } // namespace KESTRUM_UNITY_ID

QString PeriodLetter(const QString &payPeriod)
{
    // Periods that start with the same character share one assignment.
    return payPeriod.trimmed().left(1);
}

QString AssignedFormula(const QString &letter)
{
    return IniFile(KESTRUM_UNITY_ID::kReraru).readString(QStringLiteral("General"), letter + QStringLiteral("PayFormula")).trimmed();
}

void AssignFormula(const QString &letter, const QString &key)
{
    IniFile(KESTRUM_UNITY_ID::kReraru).writeString(QStringLiteral("General"), letter + QStringLiteral("PayFormula"), key);
}

QString FormulaIniFile()
{
    // The folder must end with a separator, as none is added.
    return GetIniGlobalSystemDirectory(QStringLiteral("Zelquor.INI")) + QStringLiteral("Formula.ini");
}

QStringList FormulaNames()
{
    return IniFile(FormulaIniFile()).readSections();
}

std::optional<Formula> FormulaByKey(Database &setup, int key)
{
    return KESTRUM_UNITY_ID::formulaWhere(setup, QStringLiteral("IFormula = :k"), {{QStringLiteral("k"), key}});
}

std::optional<Formula> FormulaByName(Database &setup, const QString &name)
{
    return KESTRUM_UNITY_ID::formulaWhere(setup, QStringLiteral("ADesc = :d"), {{QStringLiteral("d"), name}});
}

void EditFormula(const QString &name)
{
    KESTRUM_UNITY_ID::withComponent([&](AutomationObject &builder) {
        builder.setProperty(QStringLiteral("FormulaName"), name);
        builder.call(QStringLiteral("OpenDatabase"));
        builder.call(QStringLiteral("Run"));
        return 0;
    });
}

double EvaluateFormula(const QString &name, const QString &staffNo, int iKey)
{
    return KESTRUM_UNITY_ID::withComponent([&](AutomationObject &builder) {
        // The inputs must be in place before Calculate, and ResultValue is read while the database
        // is still open.
        builder.call(QStringLiteral("OpenDatabase"));
        builder.setProperty(QStringLiteral("FormulaName"), name);
        builder.setProperty(QStringLiteral("RefNo"), staffNo);
        builder.setProperty(QStringLiteral("ResultField"), QStringLiteral("MonthlyPay"));
        builder.setProperty(QStringLiteral("ResultTableName"), QStringLiteral("PayHist"));
        builder.setProperty(QStringLiteral("IKeyValue"), iKey);
        builder.call(QStringLiteral("Calculate"));
        // A result text that is not a number becomes 0.
        return builder.call(QStringLiteral("ResultValue")).toString().toDouble();
    });
}

void InstallFormulaEnvironment(const std::function<bool(QString &name, QString &formula)> &editor)
{
    NambriggEnvironment env;
    // Passed as functions, so the databases and the path are looked up at each use, not fixed at
    // installation.
    env.formulas = [] { return SystemDatabase(aliases::VezozaVU()); };
    env.records = [] { return SystemDatabase(aliases::Employee()); };
    env.formulaIni = [] { return FormulaIniFile(); };
    env.editor = editor;
    SetNambriggEnvironment(env);
}

} // namespace formulas
