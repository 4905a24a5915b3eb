/*
 * Checks the formula evaluator on its own and then the builder object that edits, stores and
 * calculates formulas. The fixture supplies the databases, the ini path and a scripted editor as
 * callbacks. Run passes the name through the editor and keeps the result in both tMntFmla and the
 * ini file; Calculate evaluates the stored formula for one record. OpenDatabase has to come before
 * either of them.
 */
#include "Automation.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Nambrigg.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

TEST(NambriggFormula, ArithmeticOverTheRecordsColumns)
{
    // Returns no value for an unknown column, which the evaluator must turn into an error rather
    // than a zero.
    const auto column = [](const QString &name) -> std::optional<double> {
        if (name.compare(QLatin1String("NPay"), Qt::CaseInsensitive) == 0)
            return 1200.0;
        if (name == QLatin1String("UserCurr1"))
            return 60.0;
        return std::nullopt;
    };
    const struct
    {
        // With NPay 1200 and UserCurr1 60 the second formula gives 1260 / 12 = 105. The next two
        // check that * binds tighter than + and that a minus may stand before a bracket: -(2 - 5)
        // * 2 is 3 * 2 = 6.
        const char *text;
        double value;
    } cases[] = {{"npay / 12", 100}, {"(NPay + UserCurr1) / 12", 105}, {"2 + 3 * 4", 14}, {"-(2 - 5) * 2", 6}, {" 7.5 ", 7.5}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(EvaluateNambriggFormula(QLatin1String(c.text), column), c.value) << c.text;
    // In order: division by zero, an unknown column, an open bracket, a missing operand and an
    // unknown character.
    for (const char *bad : {"NPay / 0", "Bonus * 2", "(1 + 2", "1 +", "2 $ 3"})
        EXPECT_THROW(EvaluateNambriggFormula(QLatin1String(bad), column), std::runtime_error) << bad;
}

class NambriggBuilder : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        db = dbtest::newDatabase(GetParam());
        db->execute(QStringLiteral("create table tMntFmla (IFormula integer, ADesc varchar(100), AFormula varchar(1000))"));
        db->execute(QStringLiteral("create table PayHist (StaffNo varchar(20), IKey integer, NPay numeric(15,2), UserCurr1 numeric(15,2))"));
        db->execute(QStringLiteral("insert into PayHist (StaffNo, IKey, NPay, UserCurr1) values ('E1', 7, 1200, 60)"));
        ini = testenv::newDir(QStringLiteral("central")) + QStringLiteral("/Formula.ini");
        NambriggEnvironment env;
        // Formulas and pay records come from two callbacks, though here both give the same
        // database.
        env.formulas = [this] { return db.get(); };
        env.records = [this] { return db.get(); };
        env.formulaIni = [this] { return ini; };
        env.editor = [this](QString &name, QString &formula) {
            // The offered name has to be noted before it is overwritten with the typed one.
            seenName = name;
            name = typedName;
            formula = typedFormula;
            return true;
        };
        SetNambriggEnvironment(env);
        RegisterNambriggStandIn();
    }
    void TearDown() override
    {
        automation::unregisterFactory(QStringLiteral("Nambrigg.Builder"));
        // The callbacks capture the fixture, so they are dropped before it is destroyed.
        SetNambriggEnvironment({});
    }
    // Gives back a builder that is already open. An empty name stands for a new formula, any other
    // for the one to edit or calculate.
    AutomationHandle builder(const QString &name)
    {
        AutomationHandle b = automation::createOleObject(QStringLiteral("Nambrigg.Builder"));
        b->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        b->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        b->setProperty(QStringLiteral("FormulaName"), name);
        b->call(QStringLiteral("OpenDatabase"));
        return b;
    }

    std::unique_ptr<Database> db;
    QString ini;
    QString seenName;
    // What the scripted editor types in. Tests change these between calls to Run.
    QString typedName = QStringLiteral("Monthly plus");
    QString typedFormula = QStringLiteral("(NPay + UserCurr1) / 12");
};

TEST_P(NambriggBuilder, RunKeepsTheFormulaAndCalculateEvaluatesItForARecord)
{
    builder(QString())->call(QStringLiteral("Run"));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from tMntFmla where ADesc = 'Monthly plus'")).toInt(), 1);
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("Monthly plus"), QStringLiteral("Formula")), typedFormula);

    // Editing keeps the key and renames the section.
    typedName = QStringLiteral("Monthly");
    typedFormula = QStringLiteral("NPay / 12");
    builder(QStringLiteral("Monthly plus"))->call(QStringLiteral("Run"));
    EXPECT_EQ(seenName, QStringLiteral("Monthly plus"));
    // Still one row, so the edit changed the existing formula instead of adding a second.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from tMntFmla")).toInt(), 1);
    EXPECT_EQ(IniFile(ini).readSections(), QStringList{QStringLiteral("Monthly")});

    AutomationHandle b = builder(QStringLiteral("Monthly"));
    b->setProperty(QStringLiteral("RefNo"), QStringLiteral("E1"));
    b->setProperty(QStringLiteral("ResultField"), QStringLiteral("MonthlyPay"));
    b->setProperty(QStringLiteral("ResultTableName"), QStringLiteral("PayHist"));
    b->setProperty(QStringLiteral("IKeyValue"), 7);
    // RefNo and IKeyValue pick the row of E1 with key 7, so NPay / 12 is 1200 / 12 = 100.
    b->call(QStringLiteral("Calculate"));
    EXPECT_DOUBLE_EQ(b->call(QStringLiteral("ResultValue")).toDouble(), 100);
    // The table name becomes part of a query, so anything beyond a plain name must be refused.
    // Setting it raises nothing; Calculate does.
    b->setProperty(QStringLiteral("ResultTableName"), QStringLiteral("PayHist; drop table PayHist"));
    EXPECT_ANY_THROW(b->call(QStringLiteral("Calculate")));
    b->call(QStringLiteral("CloseDatabase"));
    EXPECT_ANY_THROW(b->call(QStringLiteral("Calculate"))); // closed
}

INSTANTIATE_TEST_SUITE_P(Drivers, NambriggBuilder, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
