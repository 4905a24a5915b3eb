/*
 * Checks the rules behind the employee details screen: ages, post names, the SQL of the employee
 * filter, and the pay formulas. The tests call the rule functions directly and open no database;
 * settings come from ini files under folders made for the test. Most tests walk a table of inputs
 * and expected results with EXPECT checks, so one failing row does not hide the rows after it. The
 * adjusted pay tests share a fixture that supplies the path of AdjPay.ini and a column lookup
 * standing in for a database row.
 */
#include "uEmpDtsRules.h"
#include "uPayFormula.h"

#include "DbTestEnv.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "TestEnv.h"

#include <QMap>
#include <gtest/gtest.h>

TEST(EmpDtsRules, AgeCountsTheBirthdayAsReached)
{
    struct Case
    {
        QDate dob, today;
        int age;
    };
    // On 13 May 2024 the years differ by 44, but the birthday is still ahead, so one comes off and
    // 43 is left. An empty date of birth gives 0, which a caller cannot tell from a real age of 0.
    const QList<Case> cases{
        {QDate(1980, 5, 14), QDate(2024, 5, 14), 44}, // the birthday itself
        {QDate(1980, 5, 14), QDate(2024, 5, 13), 43}, // the day before
        {QDate(1980, 5, 14), QDate(2024, 12, 31), 44},
        {QDate(1980, 2, 29), QDate(2023, 2, 28), 42}, // no 29 February this year: reached on 1 March
        {QDate(1980, 2, 29), QDate(2023, 3, 1), 43},
        {QDate(1980, 2, 29), QDate(2024, 2, 29), 44},
        {QDate(), QDate(2024, 1, 1), 0}, // empty date of birth
    };
    for (const Case &c : cases)
        EXPECT_EQ(AgeInYears(c.dob, c.today), c.age) << c.dob.toString().toStdString() << " on " << c.today.toString().toStdString();
}

TEST(EmpDtsRules, StandardPostNameTakesTitleInitialsAndSurname)
{
    struct Case
    {
        QString title, forenames, surname, expected;
    };
    // "John Paul" gives J from its first letter and P from the letter after the blank. A trailing
    // blank, as in "Ann ", must add neither an initial nor a second blank before the surname.
    const QList<Case> cases{
        {"Mr", "John Paul", "Smith", "Mr J P Smith"},
        {"", "John", "Smith", " J Smith"},       // no title: the leading blank stays
        {"Dr", "Mary Ann Jo", "Lee", "Dr M A Lee"}, // only the second name's initial
        {"Ms", "Ann ", "Lee", "Ms A Lee"},      // nothing after the blank
    };
    for (const Case &c : cases)
        EXPECT_EQ(StandardPostName(c.title, c.forenames, c.surname), c.expected);
}

TEST(EmpDtsRules, ConfiguredPostNameJoinsTheParts)
{
    // Set before the first IniFile is built. The variable belongs to the whole process, so the
    // value stays in place after this test ends.
    qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
    const QString file = testenv::newDir(QStringLiteral("pn")) + QStringLiteral("/postname.ini");
    // field1 asks for the initial with a suffix, field2 names a column the row lacks, and field3
    // wraps its value on both sides. The numbering jumps from 3 to 5 to show that reading stops at
    // the first gap.
    testenv::writeFile(file, "[use]\nOn=1\n[field1]\nfieldname=Forenames\nFirst=Y\nsuffix=.\n"
                             "[field2]\nfieldname=NoSuchColumn\nprefix=x\n[field3]\nfieldname=Surname\nprefix=(\nsuffix=)\n"
                             "[field5]\nfieldname=ATitle\n");
    const PostNameRule rule = ReadPostNameRule(IniFile(file));
    ASSERT_TRUE(rule.on);
    ASSERT_EQ(rule.parts.size(), 3); // field5 is not reached: field4 is missing
    const QMap<QString, QString> row{{"Forenames", "John"}, {"Surname", "Smith"}, {"ATitle", "Mr"}};
    // An empty optional means the row has no such column, which differs from a column holding an
    // empty text.
    const auto column = [&row](const QString &name) -> std::optional<QString> {
        if (row.contains(name))
            return row.value(name);
        return std::nullopt;
    };
    // John is cut to J and gets its full stop, NoSuchColumn adds nothing, not even its prefix x,
    // and Smith gets its brackets. One blank joins the two parts that remain.
    EXPECT_EQ(ConfiguredPostName(rule, column), QStringLiteral("J. (Smith)"));
    // A missing file is all defaults.
    EXPECT_FALSE(ReadPostNameRule(IniFile(file + QStringLiteral(".none"))).on);
}

TEST(EmpDtsRules, FilterBindsEveryValue)
{
    struct Case
    {
        EmployeeFilterInput input;
        QString sql;
        QVariantMap values;
    };
    // Builds an input from the few values a case cares about. The valid flag is false in a single
    // case, where the field name is well formed but the caller has marked it as unknown.
    const auto in = [](QString base, QStringList hidden, QString group, QString field = {}, QString value = {}, bool valid = true) {
        EmployeeFilterInput i;
        i.base = base;
        i.hiddenStaff = hidden;
        i.group = group;
        i.viewField = field;
        i.viewValue = value;
        i.viewFieldValid = valid;
        return i;
    };
    // Conditions come in a fixed order, hidden staff before the group, joined by "and" after a
    // single "where". Parameter names count from 0 in list order, so E1 is HiddenStaff0 and E"2 is
    // HiddenStaff1.
    const QList<Case> cases{
        // nothing restricts: the base alone, its line end dropped
        {in("select * from master\r\n", {}, {}), "select * from master", {}},
        // two hidden employees and a group
        {in("select * from master", {"E1", "E\"2"}, "Sales"),
         "select * from master where StaffNo not in (:HiddenStaff0, :HiddenStaff1) and staffno in "
         "(select staffno from groups where groups.GroupName = :GroupName)",
         {{"HiddenStaff0", "E1"}, {"HiddenStaff1", "E\"2"}, {"GroupName", "Sales"}}},
        // a base WHERE is dropped; its ORDER BY comes back after the conditions
        {in("select * from master where surname = 'x' order by surname", {}, "G"),
         "select * from master where staffno in (select staffno from groups where groups.GroupName = :GroupName) "
         "order by surname",
         {{"GroupName", "G"}}},
        // a view restriction: the values upper-cased, the trailing semicolon dropped
        {in("select * from master order by surname", {}, {}, "Division", "Sales;Admin;"),
         "select * from master where Upper(Division) in (:ViewValue0, :ViewValue1) order by surname",
         {{"ViewValue0", "SALES"}, {"ViewValue1", "ADMIN"}}},
        // a view field that is no plain column hides everyone instead of reaching the SQL
        {in("select * from master", {}, {}, "Division) or (1=1", "x"), "select * from master where 1 = 0", {}},
        {in("select * from master", {}, {}, "Nonexistent", "x", false), "select * from master where 1 = 0", {}},
    };
    for (const Case &c : cases) {
        const EmployeeFilter f = ComposeEmployeeFilter(c.input);
        EXPECT_TRUE(f.ok);
        EXPECT_EQ(f.sql, c.sql);
        // The values are compared as a whole map, so a parameter left over or missing fails just
        // as a wrong value does. The quote in E"2 shows up here and not in the SQL text.
        EXPECT_EQ(f.values, c.values) << c.sql.toStdString();
    }
    // Without a base statement there is nothing to add conditions to, so the result is marked as
    // not ok even though a group was given.
    EXPECT_FALSE(ComposeEmployeeFilter(in("", {}, "G")).ok);
}

TEST(EmpDtsRules, ViewValuesAndIdentifiers)
{
    // The semicolon at the end must not produce a second, empty value, which would also match
    // employees whose field is empty.
    EXPECT_EQ(ViewRestrictionValues("Sales;"), QStringList{"SALES"});
    EXPECT_EQ(ViewRestrictionValues("a;b"), (QStringList{"A", "B"}));
    // A column name cannot be bound like a value, so its form is checked before it goes into SQL:
    // a letter or underscore first, no blank or semicolon, and not empty.
    EXPECT_TRUE(SqlDialect::isIdentifier("ALocation"));
    EXPECT_TRUE(SqlDialect::isIdentifier("_x1"));
    EXPECT_FALSE(SqlDialect::isIdentifier("1x"));
    EXPECT_FALSE(SqlDialect::isIdentifier("a b"));
    EXPECT_FALSE(SqlDialect::isIdentifier("a;drop"));
    EXPECT_FALSE(SqlDialect::isIdentifier(""));
}

// --- Pay formulas -------------------------------------------------------------------------------

TEST(PayFormula, RoundToPlacesCutsThenRoundsHalfUp)
{
    struct Case
    {
        int places;
        double value, expected;
    };
    // Half up means towards the larger number: 2.125 becomes 2.13, but -2.125 becomes -2.12.
    // 1.0005 has no exact binary form and must still count as a half and give 1.001.
    const QList<Case> cases{{2, 2.125, 2.13}, {2, 2.1249, 2.12}, {2, -2.125, -2.12}, {0, 2.5, 3}, {3, 1.0005, 1.001}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RoundToPlaces(c.places, c.value), c.expected) << c.value;
}

// Gives each test a path for its own AdjPay.ini. Nothing is written there by SetUp, so a test
// starts without any sections and adds those it needs.
class AdjPayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        file = testenv::newDir(QStringLiteral("adj")) + QStringLiteral("/AdjPay.ini");
    }
    static PayColumn row(const QMap<QString, double> &values)
    {
        // The map is captured by value because callers pass temporaries, and the lookup outlives
        // the call that made it.
        return [values](const QString &name) -> std::optional<double> {
            // QMap finds keys by exact case, so the names are compared one by one; a formula may
            // then spell a column differently from the test.
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    return it.value();
            }
            return std::nullopt;
        };
    }
    QString file;
};

TEST_F(AdjPayTest, DefaultsGiveTheAnnualFigures)
{
    IniFile ini(file);
    WriteDefaultAdjPaySettings(ini);
    struct Case
    {
        QString basis;
        QMap<QString, double> pay;
        double wte, expected;
    };
    // The hourly row works out as 12.5 x 39 x 52 = 25350, the same for a WTE of 0.5. The salary
    // row does use it: 30000 x 0.5 = 15000.
    const QList<Case> cases{
        {"Hourly", {{"NPay", 12.5}, {"ContractualHours", 39}}, 1, 25350}, // no whole-time product for hourly pay
        {"Hourly", {{"NPay", 12.5}, {"ContractualHours", 39}}, 0.5, 25350},
        {"Salary", {{"NPay", 30000}}, 0.5, 15000},
        {"Monthly", {{"NPay", 1000.555}}, 1, 1000.56},                    // rounded to 2 places after the product
        {"Salary", {{"NPay", 30000}}, 0, 30000},                          // a WTE of 0 is not applied
        {"Shift", {{"NPay", 1}, {"HourlyRate", 10}, {"ContractualHours", 40}}, 1, 20800},
        {"Daily", {{"NPay", 1}, {"HourlyRate", 100}}, 1, 26000},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows whether the call really set the figure.
        double figure = -1;
        EXPECT_TRUE(AdjustedPayFromIni(figure, ini, c.basis, c.wte, row(c.pay))) << c.basis.toStdString();
        EXPECT_NEAR(figure, c.expected, 1e-9) << c.basis.toStdString();
    }
    double figure = -1;
    // An unknown pay basis returns false and also clears the figure to 0, so the -1 must be gone.
    EXPECT_FALSE(AdjustedPayFromIni(figure, ini, "Commission", 1, row({{"NPay", 5}})));
    EXPECT_EQ(figure, 0);
    // The defaults do not overwrite a section the site changed.
    ini.writeString("Salary", "WTE", "0");
    WriteDefaultAdjPaySettings(ini);
    EXPECT_EQ(ini.readString("Salary", "WTE"), QStringLiteral("0"));
    EXPECT_EQ(ini.readString("Hourly", "roundwt"), QStringLiteral("2"));
}

TEST_F(AdjPayTest, FormulaModeStartsFromPayAndRoundsPerStep)
{
    IniFile ini(file);
    ini.writeString("Weird", "Annual", "formula");
    ini.writeString("Weird", "Annual1", "Multiply");
    ini.writeString("Weird", "AnnualFig1", "3");
    ini.writeString("Weird", "Annual2", "divided");
    ini.writeString("Weird", "AnnualFig2", "7");
    ini.writeString("Weird", "Annualrounded2", "1");
    ini.writeString("Weird", "Annualround2", "1");
    // No AnnualFig3 is written, so this step has 0 as its divisor.
    ini.writeString("Weird", "Annual3", "Divided"); // dividing by 0 leaves the value
    double value = 0;
    // Steps run in number order from the row's pay: 10 x 3 = 30, which has no rounding of its own,
    // then 30 / 7 rounded to 1 place. The operation words are accepted in either case.
    CalcIniPayFigure(value, "Annual", ini, "Weird", row({{"NPay", 10}}));
    EXPECT_DOUBLE_EQ(value, 4.3); // 30 / 7 = 4.2857 -> 4.3
    double untouched = 7;
    // The section has no Monthly entry, so the caller's value stays as it was, unlike the unknown
    // basis in AdjustedPayFromIni, which sets 0.
    CalcIniPayFigure(untouched, "Monthly", ini, "Weird", row({{"NPay", 10}}));
    EXPECT_EQ(untouched, 7);
}

TEST_F(AdjPayTest, GetAdjPayTakesNamedColumns)
{
    const IniFile ini(file);
    const PayColumn pay = row({{"NPay", 100}, {"HourlyRate", 4}});
    const PayColumn master = row({{"NWte", 0.5}, {"NExtra", 3}});
    struct Case
    {
        GetAdjPaySettings settings;
        double expected;
    };
    // The settings are filled by position: a flag, a column of the master row, a column of the pay
    // row, a fixed number. NExtra 3 x HourlyRate 4 = 12, and 10 x 4 = 40. A named column that is
    // missing gives 0 and does not fall back to the pay of 100.
    const QList<Case> cases{
        {{true, "", "", 0}, 100},
        {{true, "NExtra", "HourlyRate", 0}, 12},
        {{true, "Missing", "HourlyRate", 0}, 0},
        {{true, "", "HourlyRate", 10}, 40},
        {{true, "", "Missing", 10}, 0},
        {{true, "", "HourlyRate", 0}, 100}, // no value: the row's pay
        {{false, "", "", 0}, 100},          // AdjPay.ini has no section: the row's pay
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(AdjustedPay(c.settings, ini, "Salary", 1, pay, master), c.expected);
}
