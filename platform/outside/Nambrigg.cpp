/*
 * Lets the user edit named formulas and calculates them against one record of a result table. The
 * databases, the editor and the INI path come from callbacks in one shared environment, which has
 * to be set before the builder can work. The caller sets the properties, calls OpenDatabase, then
 * Run to edit or Calculate to evaluate, and reads ResultValue. Both paths go through the same
 * parser, which works out the value while it reads and keeps no syntax tree. Errors leave as
 * std::runtime_error.
 */
#include "Nambrigg.h"

#include "Automation.h"
#include "Database.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "UnityId.h"

#include <memory>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// The one environment all builders share, created on first use. It is returned by reference so
// that SetNambriggEnvironment can replace it.
NambriggEnvironment &environment()
{
    static NambriggEnvironment env;
    return env;
}

// Recursive descent over the formula text: expression := term (("+"|"-") term)*,
// term := factor (("*"|"/") factor)*, factor := number | name | "(" expression ")" | "-" factor.
class Parser
{
public:
    Parser(const QString &text, const std::function<std::optional<double>(const QString &)> &column)
        : m_text(text)
        , m_column(column)
    {
    }
    double parse()
    {
        const double value = expression();
        // Blanks may trail the formula, but any other leftover is an error: "2 3" stops after the
        // 2 and reports the "3".
        skip();
        if (m_at < m_text.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_at, 1)));
        return value;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // Throws straight out of the whole descent, so no method has to pass an error value back.
        throw std::runtime_error(QStringLiteral("The formula \"%1\" cannot be calculated: %2.").arg(m_text, what).toStdString());
    }
    void skip()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }
    bool take(QChar c)
    {
        // Blanks are skipped even when the character then does not match, which is why the callers
        // need not skip them before trying the next sign.
        skip();
        if (m_at < m_text.size() && m_text.at(m_at) == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    double expression()
    {
        double value = term();
        // Looping, rather than recursing on the right side, groups from the left: "8-3-2" is
        // (8-3)-2 = 3.
        for (;;) {
            if (take(QLatin1Char('+')))
                value += term();
            else if (take(QLatin1Char('-')))
                value -= term();
            else
                return value;
        }
    }
    double term()
    {
        // Products are finished here before expression() sees the next sign, so "2+3*4" gives 14.
        double value = factor();
        for (;;) {
            if (take(QLatin1Char('*'))) {
                value *= factor();
            } else if (take(QLatin1Char('/'))) {
                const double divisor = factor();
                // Tested before dividing, as a double would otherwise quietly become infinite or
                // not a number.
                if (divisor == 0)
                    fail(QStringLiteral("division by zero"));
                value /= divisor;
            } else {
                return value;
            }
        }
    }
    double factor()
    {
        // Calls itself, so signs may repeat: "--2" is 2. The sign binds tighter than the
        // operators, and "-2*3" is read as (-2)*3.
        if (take(QLatin1Char('-')))
            return -factor();
        if (take(QLatin1Char('('))) {
            const double value = expression();
            if (!take(QLatin1Char(')')))
                fail(QStringLiteral("a bracket is not closed"));
            return value;
        }
        skip();
        const int start = m_at;
        if (m_at < m_text.size() && (m_text.at(m_at).isDigit() || m_text.at(m_at) == QLatin1Char('.'))) {
            while (m_at < m_text.size() && (m_text.at(m_at).isDigit() || m_text.at(m_at) == QLatin1Char('.')))
                ++m_at;
            bool ok = false;
            const double value = m_text.mid(start, m_at - start).toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("\"%1\" is not a number").arg(m_text.mid(start, m_at - start)));
            return value;
        }
        // A digit cannot start a name, as the number branch has already taken it, but may follow
        // later, as in "Rate2".
        while (m_at < m_text.size() && (m_text.at(m_at).isLetterOrNumber() || m_text.at(m_at) == QLatin1Char('_')))
            ++m_at;
        // Nothing was consumed: either the text has ended, as after "2+", or a sign stands where a
        // value belongs.
        if (m_at == start)
            fail(m_at < m_text.size() ? QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_at, 1)) : QStringLiteral("it ends too soon"));
        const QString name = m_text.mid(start, m_at - start);
        // A missing lookup function is treated like an unknown column, so such a formula may hold
        // numbers only.
        const std::optional<double> value = m_column ? m_column(name) : std::nullopt;
        if (!value)
            fail(QStringLiteral("\"%1\" is no column of the record").arg(name));
        return *value;
    }

    QString m_text;
    std::function<std::optional<double>(const QString &)> m_column;
    int m_at = 0;
};

} } // namespace KESTRUM_UNITY_ID

double EvaluateNambriggFormula(const QString &formula, const std::function<std::optional<double>(const QString &)> &column)
{
    return KESTRUM_UNITY_ID::Parser(formula, column).parse();
}

void SetNambriggEnvironment(const NambriggEnvironment &environment)
{
    KESTRUM_UNITY_ID::environment() = environment;
}

TNambriggBuilder::TNambriggBuilder()
{
    // Registers one text property from a pointer to its member. The accessors copy that pointer,
    // because they are used long after this lambda has gone.
    const auto text = [this](const char *name, QString TNambriggBuilder::*member) {
        members().property(QLatin1String(name), [this, member] { return this->*member; },
                           [this, member](const QVariant &v) { this->*member = automation::toString(v); });
    };
    text("Product", &TNambriggBuilder::m_product);
    text("IniFile", &TNambriggBuilder::m_iniFile);
    text("FormulaName", &TNambriggBuilder::m_formulaName);
    text("RefNo", &TNambriggBuilder::m_refNo);
    text("ResultField", &TNambriggBuilder::m_resultField);
    text("ResultTableName", &TNambriggBuilder::m_resultTable);
    members().property("IKeyValue", [this] { return m_iKey; }, [this](const QVariant &v) { m_iKey = automation::toInt(v); });
    // Only sets a flag; the database itself is fetched from the environment each time formulas()
    // is called.
    members().method("OpenDatabase", [this] { m_open = true; });
    members().method("CloseDatabase", [this] { m_open = false; });
    members().method("Run", [this] { run(); });
    members().method("Calculate", [this] { calculate(); });
    members().method("ResultValue", [this] { return m_result; });
}

Database &TNambriggBuilder::formulas() const
{
    const NambriggEnvironment &env = KESTRUM_UNITY_ID::environment();
    // Run and Calculate both come through here, so both fail unless OpenDatabase was called first.
    if (!m_open)
        throw std::runtime_error("The formula database is not open.");
    Database *db = env.formulas ? env.formulas() : nullptr;
    if (!db)
        throw std::runtime_error("The formula database is not available.");
    return *db;
}

void TNambriggBuilder::run()
{
    const NambriggEnvironment &env = KESTRUM_UNITY_ID::environment();
    Database &db = formulas();
    QString name = m_formulaName;
    QString text;
    // 0 stands for "no stored formula found" and later decides between adding and updating.
    int key = 0;
    if (!name.isEmpty()) {
        const ResultSet row = db.select(QStringLiteral("select IFormula, AFormula from tMntFmla where ADesc = :d"), {{QStringLiteral("d"), name}});
        if (!row.isEmpty()) {
            key = row.value(0, QStringLiteral("IFormula")).toInt();
            text = row.value(0, QStringLiteral("AFormula")).toString();
        }
    }
    // Without an editor, on a refusal by it or with a blank name, everything stays as it was,
    // including FormulaName.
    if (!env.editor || !env.editor(name, text) || name.trimmed().isEmpty())
        return;
    name = name.trimmed();
    // A trial run with every column as 1, made before anything is written: "A*2+B" comes to 3 and
    // passes, while "A*(2" throws over its open bracket.
    EvaluateNambriggFormula(text, [](const QString &) { return std::optional<double>(1); }); // refuses a text it could not read
    {
        TransactionGuard guard(db, TransactionGuard::JoinOpen);
        if (key == 0) {
            // The edited name may already belong to a formula. That row's key is then reused and
            // its text replaced, so no second row of the same name is added.
            const ResultSet row = db.select(QStringLiteral("select IFormula from tMntFmla where ADesc = :d"), {{QStringLiteral("d"), name}});
            // On an empty table max() yields null, which toInt() turns into 0, so the first key is
            // 1.
            key = row.isEmpty() ? db.scalar(QStringLiteral("select max(IFormula) from tMntFmla")).toInt() + 1 : row.value(0, QStringLiteral("IFormula")).toInt();
            if (row.isEmpty())
                db.execute(QStringLiteral("insert into tMntFmla (IFormula, ADesc, AFormula) values (:k, :d, :f)"),
                           {{QStringLiteral("k"), key}, {QStringLiteral("d"), name}, {QStringLiteral("f"), text}});
        }
        // Runs for new rows too, where it writes the same values again; for an existing row it
        // carries both a new name and a new text, found by key.
        db.execute(QStringLiteral("update tMntFmla set ADesc = :d, AFormula = :f where IFormula = :k"),
                   {{QStringLiteral("k"), key}, {QStringLiteral("d"), name}, {QStringLiteral("f"), text}});
        guard.commit();
    }
    // The INI copy is written after the commit, so a failed database change does not reach it.
    if (env.formulaIni) {
        IniFile ini(env.formulaIni());
        // A real rename drops the old section: "Bonus" to "Extra" removes [Bonus]. A change of
        // case alone does not, since the section is simply written again.
        if (!m_formulaName.isEmpty() && m_formulaName.compare(name, Qt::CaseInsensitive) != 0)
            ini.eraseSection(m_formulaName);
        ini.writeString(name, QStringLiteral("Formula"), text);
    }
    m_formulaName = name;
}

void TNambriggBuilder::calculate()
{
    const NambriggEnvironment &env = KESTRUM_UNITY_ID::environment();
    Database &db = formulas();
    const ResultSet formula = db.select(QStringLiteral("select AFormula from tMntFmla where ADesc = :d"), {{QStringLiteral("d"), m_formulaName}});
    if (formula.isEmpty())
        throw std::runtime_error(QStringLiteral("There is no formula \"%1\".").arg(m_formulaName).toStdString());
    Database *records = env.records ? env.records() : nullptr;
    if (!records)
        throw std::runtime_error("The record database is not available.");
    // A table name cannot be a bound parameter and goes into the SQL text itself, so anything that
    // is not a plain identifier is refused first.
    if (!SqlDialect::isIdentifier(m_resultTable))
        throw std::runtime_error(QStringLiteral("\"%1\" is no table name.").arg(m_resultTable).toStdString());
    const ResultSet record = records->select(
        QStringLiteral("select * from %1 where StaffNo = :s and IKey = :k").arg(records->dialect().quoteIdentifier(m_resultTable)),
        {{QStringLiteral("s"), m_refNo}, {QStringLiteral("k"), m_iKey}});
    // The result is assigned only once the evaluation has succeeded; if it throws, ResultValue
    // keeps its earlier value.
    m_result = EvaluateNambriggFormula(formula.value(0, QStringLiteral("AFormula")).toString(), [&record](const QString &name) -> std::optional<double> {
        const int column = record.columnIndex(name);
        // An unknown name ends in the parser's "no column" error and is not counted as 0.
        if (column < 0)
            return std::nullopt;
        // When no record matches, the names of known columns count as 0, so "Hours+5" gives 5.
        return record.isEmpty() ? 0.0 : record.rows.first().value(column).toDouble();
    });
}

void RegisterNambriggStandIn()
{
    // Each call of the factory makes a builder of its own, with separate properties and open flag,
    // while the environment stays common to all.
    automation::registerFactory(QStringLiteral("Nambrigg.Builder"), [] { return std::make_shared<TNambriggBuilder>(); });
}
