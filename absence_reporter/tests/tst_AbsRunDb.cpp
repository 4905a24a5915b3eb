// The absence run end to end over fixture employee databases (SQLite, and Firebird when a
// server is given): the selection statement, one query per database and the report tables.
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Paths.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uAbsRun.h"
#include "uReporter.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>
#include <map>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

class AbsRunDb : public testsupport::DriverSiteTest
{
protected:
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        for (const char *name : {"db1", "db2"}) {
            targets[QString::fromLatin1(name)] = dbtest::newTarget(GetParam());
            auto db = dbtest::connect(targets[QString::fromLatin1(name)], QStringLiteral("Employee"));
            testsupport::TestSite::createTables(*db, QStringLiteral("Employee"),
                                                {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("Groups")});
        }
        auto db1 = open("db1");
        employee(*db1, "E1", "Ann", "O'Hara", "Sales", "North", 37.5, 1.0);
        employee(*db1, "E2", "Bob", "Smith", "Admin", "", 0, QVariant());
        absence(*db1, "E1", 1, "Sick", "Flu", at(2024, 1, 20), at(2024, 2, 10), 15);
        absence(*db1, "E1", 2, "Holiday", "", at(2024, 2, 12), at(2024, 2, 13), 2);
        absence(*db1, "E2", 3, "SICK", "Back", at(2023, 12, 29), at(2024, 1, 3), 5);
        absence(*db1, "E2", 4, "Sick", "Back", at(2024, 4, 1), at(2024, 4, 2), 2); // after the period
        db1->execute(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES ('Night shift', 'E2')"));
        auto db2 = open("db2");
        employee(*db2, "E1", "Ann", "O'Hara", "Sales", "North", 37.5, 1.0);
        employee(*db2, "E3", "Cy", "Dunne", "Sales", "South", 20, 0.5);
        absence(*db2, "E1", 1, "Sick", "Flu", at(2024, 3, 31), at(2024, 4, 3), 4);
        absence(*db2, "E3", 2, "sick", "Flu", at(2024, 3, 4), at(2024, 3, 5), 2);
    }

    std::unique_ptr<Database> open(const char *name) { return dbtest::connect(targets.at(QString::fromLatin1(name))); }

    static void employee(Database &db, const char *staff, const char *fore, const char *sur, const char *dept,
                         const char *division, double hours, const QVariant &wte)
    {
        db.execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, Department, Division, ContractualHours, NWTE) "
                                  "VALUES (:s, :f, :n, :d, :v, :h, :w)"),
                   {{QStringLiteral("s"), QString::fromLatin1(staff)},
                    {QStringLiteral("f"), QString::fromLatin1(fore)},
                    {QStringLiteral("n"), QString::fromLatin1(sur)},
                    {QStringLiteral("d"), QString::fromLatin1(dept)},
                    {QStringLiteral("v"), QString::fromLatin1(division)},
                    {QStringLiteral("h"), hours},
                    {QStringLiteral("w"), wte}});
    }

    static void absence(Database &db, const char *staff, int key, const char *category, const char *reason,
                        const QDateTime &start, const QDateTime &end, double days)
    {
        db.execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, AReason, StartDate, EndDate, DaysLost) "
                                  "VALUES (:s, :k, :c, :r, :a, :b, :d)"),
                   {{QStringLiteral("s"), QString::fromLatin1(staff)},
                    {QStringLiteral("k"), key},
                    {QStringLiteral("c"), QString::fromLatin1(category)},
                    {QStringLiteral("r"), QString::fromLatin1(reason)},
                    {QStringLiteral("a"), start},
                    {QStringLiteral("b"), end},
                    {QStringLiteral("d"), days}});
    }

    RunSelection selection() const
    {
        RunSelection s;
        s.options.periodStart = QDate(2024, 1, 1);
        s.options.periodEnd = QDate(2024, 3, 31);
        s.options.reportOnlyDays = true;
        s.field1Caption = QStringLiteral("Department");
        s.field1Column = QStringLiteral("Department");
        s.databases = {{QStringLiteral("First"), QStringLiteral("db1"), true},
                       {QStringLiteral("Unticked"), QStringLiteral("missing"), false},
                       {QStringLiteral("Second"), QStringLiteral("db2"), true}};
        s.categories = {QStringLiteral("Sick")};
        return s;
    }

    DatabaseConnector connector()
    {
        return [this](const QString &location) { return dbtest::connect(targets.at(location), QStringLiteral("EmpAbsAnl")); };
    }

    std::map<QString, dbtest::Target> targets;
};

TEST_P(AbsRunDb, RunsTheSelectionOverEveryTickedDatabase)
{
    QStringList seen;
    const ReportTables t = RunAbsenceReport(selection(), connector(), [&](int index, int count, const QString &name) {
        seen << QStringLiteral("%1/%2 %3").arg(index).arg(count).arg(name);
        return true;
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0/2 First"), QStringLiteral("1/2 Second")}));

    // E1: 20 Jan - 10 Feb split in two, and 31 Mar clipped from the second database;
    // E2: 29 Dec - 3 Jan clipped to 3 days; E3: 2 days. The holiday is not ticked.
    ASSERT_EQ(t.absences.size(), 5);
    EXPECT_EQ(t.absences[0].staffNo, QStringLiteral("E1"));
    EXPECT_EQ(t.absences[0].surname, QStringLiteral("O'Hara"));
    EXPECT_EQ(t.absences[0].month, QStringLiteral("Jan"));
    EXPECT_EQ(t.absences[2].end, QDate(2024, 3, 31));
    EXPECT_DOUBLE_EQ(t.absences[2].days, 1); // RoundHalfEven(4 x 1/4)

    ASSERT_EQ(t.employees.size(), 3);
    EXPECT_EQ(t.employees[0].staffNo, QStringLiteral("E1"));
    EXPECT_DOUBLE_EQ(t.employees[0].total, 16);
    EXPECT_DOUBLE_EQ(t.employees[1].total, 3);
    EXPECT_DOUBLE_EQ(t.employees[2].total, 2);
    ASSERT_EQ(t.groups.size(), 2);
    EXPECT_EQ(t.groups[1].value1, QStringLiteral("Sales"));
    EXPECT_DOUBLE_EQ(t.groups[1].total, 18);
    EXPECT_DOUBLE_EQ(t.groups[1].emps, 2);
    EXPECT_EQ(t.threshold.size(), 1);
    EXPECT_DOUBLE_EQ(t.employeeTotal.total, 21);
}

TEST_P(AbsRunDb, FiltersNarrowTheStatement)
{
    struct Case
    {
        const char *name;
        std::function<void(RunSelection &)> change;
        QStringList staff;
    };
    const QList<Case> cases{
        {"group", [](RunSelection &s) { s.group = QStringLiteral("night SHIFT"); }, {QStringLiteral("E2")}},
        {"employee", [](RunSelection &s) { s.employee = QStringLiteral("e3"); }, {QStringLiteral("E3")}},
        {"reason", [](RunSelection &s) {
             s.restrictByReason = true;
             s.reasons = {QStringLiteral("back")};
         },
         {QStringLiteral("E2")}},
        {"no reason ticked selects nothing", [](RunSelection &s) { s.restrictByReason = true; }, {}},
        {"no category ticked selects nothing", [](RunSelection &s) { s.categories.clear(); }, {}},
        {"not equal with blanks", [](RunSelection &s) {
             s.field2Column = QStringLiteral("Division");
             s.filter1 = {true, QStringLiteral("Division"), QStringLiteral("Is not equal to"), true, QStringLiteral("North")};
         },
         {QStringLiteral("E2"), QStringLiteral("E3")}},
        {"equal to a name with a quote", [](RunSelection &s) {
             s.filter2 = {true, QStringLiteral("Surname"), QStringLiteral("Is equal to"), false, QStringLiteral("O'Hara")};
         },
         {QStringLiteral("E1")}},
        {"unknown operator adds nothing", [](RunSelection &s) {
             s.filter1 = {true, QStringLiteral("Surname"), QStringLiteral("Is like"), false, QStringLiteral("x")};
         },
         {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunSelection s = selection();
        c.change(s);
        const ReportTables t = RunAbsenceReport(s, connector());
        QStringList staff;
        for (const auto &e : t.employees)
            staff << e.staffNo;
        EXPECT_EQ(staff, c.staff);
    }
}

TEST_P(AbsRunDb, IncludeWteSetsAMissingWholeTimeEquivalent)
{
    RunSelection s = selection();
    s.options.includeWte = true;
    const ReportTables t = RunAbsenceReport(s, connector());
    EXPECT_EQ(open("db1")->scalar(QStringLiteral("SELECT NWTE FROM Master WHERE StaffNo = 'E2'")).toDouble(), 1.0);
    ASSERT_EQ(t.employees.size(), 3);
    EXPECT_DOUBLE_EQ(t.employees[2].workDays, 261 * 0.5);
}

TEST_P(AbsRunDb, FieldNamesComeFromTheDataDictionary)
{
    const dbtest::Target global = dbtest::newTarget(GetParam());
    auto dict = dbtest::connect(global, QStringLiteral("Vezoza-VU"));
    Schema some;
    some.add(*Schema::instance().find(QStringLiteral("Vezoza-VU"), QStringLiteral("LABEL")));
    createMissingTables(*dict, QStringLiteral("Vezoza-VU"), some);
    dict->execute(QStringLiteral("INSERT INTO LABEL (AFIELD, CAPTION, TABLENAME, FIELDNAME, ATYPE) "
                                 "VALUES (1, 'Department', 'master', 'Department', 'A')"));
    dict->execute(QStringLiteral("INSERT INTO LABEL (AFIELD, CAPTION, TABLENAME, FIELDNAME, ATYPE) "
                                 "VALUES (2, 'Site''s name', 'MASTER', 'Division', 'A')"));
    EXPECT_EQ(FieldNameOfCaption(*dict, QStringLiteral("DEPARTMENT")), QStringLiteral("Department"));
    EXPECT_EQ(FieldNameOfCaption(*dict, QStringLiteral("site's name")), QStringLiteral("Division"));
    EXPECT_EQ(FieldNameOfCaption(*dict, QStringLiteral("Nothing")), QString());
}

TEST(AbsRunQuery, RefusesColumnNamesThatAreNotPlainNames)
{
    RunSelection s;
    s.options.periodStart = QDate(2024, 1, 1);
    s.options.periodEnd = QDate(2024, 3, 31);
    s.field1Column = QStringLiteral("Department; drop table master");
    EXPECT_THROW(BuildAbsenceQuery(s, true), std::invalid_argument);
    s.field1Column = QStringLiteral("Department");
    const BuiltQuery q = BuildAbsenceQuery(s, false);
    EXPECT_TRUE(q.sql.startsWith(QStringLiteral("select * from master ")));
    EXPECT_EQ(q.params.value(QStringLiteral("periodEnd")).toDateTime().date(), QDate(2024, 3, 31));
    s.field1Column.clear();
    EXPECT_THROW(RunAbsenceReport(s, {}), std::invalid_argument);
}

// The reporter's settings and private folder are written beside the program, in the data
// folder: the program folder is read-only once installed.
TEST(ReporterFiles, SettingsAndPrivateFolderAreWrittenBesideTheProgram)
{
    const QString program = testenv::newDir(QStringLiteral("bin"));
    const QString beside = testenv::newDir(QStringLiteral("data"));
    paths::setProgramDir(program);
    paths::setDataDir(beside);
    IniFile(ReporterSettingsFile()).writeString(QStringLiteral("Settings"), QStringLiteral("HoursField"), QStringLiteral("NHOURS"));
    ReporterGlobals g;
    ReadReporterSettings(g);
    EXPECT_EQ(g.hoursFieldName, QStringLiteral("NHOURS"));
    EXPECT_EQ(ReporterSettingsFile(), beside + QStringLiteral("/settings.ini"));
    EXPECT_EQ(SetReporterPrivateDir(QStringLiteral("main4"), paths::dataDir()), beside + QStringLiteral("/main4/Brevand"));
    EXPECT_TRUE(QDir(program).isEmpty());
    paths::setProgramDir(QString());
    paths::setDataDir(QString());
}

INSTANTIATE_TEST_SUITE_P(Drivers, AbsRunDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
