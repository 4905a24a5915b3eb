// The absence run end to end over fixture employee databases (SQLite, and Firebird when a
// server is given): the selection statement, one query per database and the report tables.
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "d_GblHR.h"
#include "IniFile.h"
#include "Paths.h"
#include "RowWriter.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uAbsManagement.h"
#include "uAbsRun.h"
#include "uReporter.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>
#include <map>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// Fills two employee databases, runs the absence report over them and checks the rows, then covers
// the pieces around that run: statement building, caption lookup, the management, grouping and
// headcount tables, and the reporter's settings. The database tests share one fixture, in which
// SetUp writes the rows, selection describes a run and connector opens a database by its location.
// The table tests build their input in memory with groupRow and absenceRow, which place values at
// the column positions the table functions read.
QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Like the tests it serves, this fixture is repeated for each kind of database. The expected
// totals depend on its exact rows, so an added absence of category "Sick" within the period
// changes several tests.
class AbsRunDb : public testsupport::DriverSiteTest
{
protected:
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        for (const char *name : {"db1", "db2"}) {
            targets[QString::fromLatin1(name)] = dbtest::newTarget(GetParam());
            auto db = dbtest::connect(targets[QString::fromLatin1(name)], QStringLiteral("Employee"));
            // Only the three tables the run needs here; pay and career tables are not created, so
            // a selection that reads them does not fit this fixture.
            testsupport::TestSite::createTables(*db, QStringLiteral("Employee"),
                                                {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("Groups")});
        }
        auto db1 = open("db1");
        employee(*db1, "E1", "Ann", "O'Hara", "Sales", "North", 37.5, 1.0);
        // E2 has the gaps: an empty division, 0 hours and no whole-time equivalent. The blank
        // filter case and the test of includeWte depend on them.
        employee(*db1, "E2", "Bob", "Smith", "Admin", "", 0, QVariant());
        // Crosses the end of January and so becomes two rows of the report, one for each month.
        absence(*db1, "E1", 1, "Sick", "Flu", at(2024, 1, 20), at(2024, 2, 10), 15);
        absence(*db1, "E1", 2, "Holiday", "", at(2024, 2, 12), at(2024, 2, 13), 2);
        // Starts before the period, and the category is in capitals although "Sick" is what the
        // selection ticks.
        absence(*db1, "E2", 3, "SICK", "Back", at(2023, 12, 29), at(2024, 1, 3), 5);
        absence(*db1, "E2", 4, "Sick", "Back", at(2024, 4, 1), at(2024, 4, 2), 2); // after the period
        db1->execute(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES ('Night shift', 'E2')"));
        auto db2 = open("db2");
        // The same E1 as in db1; the report merges both into one employee, whereas the headcount
        // counts each.
        employee(*db2, "E1", "Ann", "O'Hara", "Sales", "North", 37.5, 1.0);
        employee(*db2, "E3", "Cy", "Dunne", "Sales", "South", 20, 0.5);
        // Only the first of its four days lies in the period, which ends on 31 March.
        absence(*db2, "E1", 1, "Sick", "Flu", at(2024, 3, 31), at(2024, 4, 3), 4);
        absence(*db2, "E3", 2, "sick", "Flu", at(2024, 3, 4), at(2024, 3, 5), 2);
    }

    // Opens a separate connection each time, so a test can look at what a run has left in the
    // database.
    std::unique_ptr<Database> open(const char *name) { return dbtest::connect(targets.at(QString::fromLatin1(name))); }

    static void employee(Database &db, const char *staff, const char *fore, const char *sur, const char *dept,
                         const char *division, double hours, const QVariant &wte)
    {
        // wte is a QVariant so that it can be left empty, which a double could not express.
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
        // The day count is stored as given; the report has to share it out itself when an absence
        // is split or clipped.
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
        // at() throws std::out_of_range for an unknown location instead of quietly adding an empty
        // target. The function holds a pointer to the fixture and must not outlive it.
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
    // The index starts at 0, and the count covers only the ticked databases: 2 of the 3 in the
    // selection.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0/2 First"), QStringLiteral("1/2 Second")}));

    // E1: 20 Jan - 10 Feb split in two, and 31 Mar clipped from the second database;
    // E2: 29 Dec - 3 Jan clipped to 3 days; E3: 2 days. The holiday is not ticked.
    ASSERT_EQ(t.absences.size(), 5);
    EXPECT_EQ(t.absences[0].staffNo, QStringLiteral("E1"));
    EXPECT_EQ(t.absences[0].surname, QStringLiteral("O'Hara"));
    EXPECT_EQ(t.absences[0].month, QStringLiteral("Jan"));
    // E1's rows from both databases stand together, in order of date, so the clipped one from db2
    // is the third.
    EXPECT_EQ(t.absences[2].end, QDate(2024, 3, 31));
    EXPECT_DOUBLE_EQ(t.absences[2].days, 1); // RoundHalfEven(4 x 1/4)

    ASSERT_EQ(t.employees.size(), 3);
    EXPECT_EQ(t.employees[0].staffNo, QStringLiteral("E1"));
    // 15 days from db1, whole although split over two months, and 1 from db2.
    EXPECT_DOUBLE_EQ(t.employees[0].total, 16);
    EXPECT_DOUBLE_EQ(t.employees[1].total, 3);
    EXPECT_DOUBLE_EQ(t.employees[2].total, 2);
    ASSERT_EQ(t.groups.size(), 2);
    EXPECT_EQ(t.groups[1].value1, QStringLiteral("Sales"));
    // Sales is E1 with 16 and E3 with 2 days. E1 counts as one person although both databases hold
    // the number, hence 2 employees.
    EXPECT_DOUBLE_EQ(t.groups[1].total, 18);
    EXPECT_DOUBLE_EQ(t.groups[1].emps, 2);
    EXPECT_EQ(t.threshold.size(), 1);
    // 16 + 3 + 2, the same as the groups: 3 for Admin and 18 for Sales.
    EXPECT_DOUBLE_EQ(t.employeeTotal.total, 21);
}

TEST_P(AbsRunDb, FiltersNarrowTheStatement)
{
    // One change to the basic selection and the staff numbers it should leave, in the order of the
    // employee table.
    struct Case
    {
        const char *name;
        std::function<void(RunSelection &)> change;
        QStringList staff;
    };
    // Matching of the group, the employee and the reason ignores letter case. An empty list of
    // reasons or categories must select nothing; if the condition were merely left out, the report
    // would show everybody instead.
    const QList<Case> cases{
        {"group", [](RunSelection &s) { s.group = QStringLiteral("night SHIFT"); }, {QStringLiteral("E2")}},
        // One employee: found by the key as stored, and stored in another case than typed.
        {"employee", [](RunSelection &s) { s.employee = QStringLiteral("e3"); }, {QStringLiteral("E3")}},
        {"employee as stored", [](RunSelection &s) { s.employee = QStringLiteral("E3"); }, {QStringLiteral("E3")}},
        {"employee with those without absences shown", [](RunSelection &s) {
             // showAll adds employees who have no absences, and the restriction to one employee
             // has to hold for those as well.
             s.employee = QStringLiteral("e3");
             s.options.showAll = true;
         },
         {QStringLiteral("E3")}},
        {"reason", [](RunSelection &s) {
             s.restrictByReason = true;
             s.reasons = {QStringLiteral("back")};
         },
         {QStringLiteral("E2")}},
        {"no reason ticked selects nothing", [](RunSelection &s) { s.restrictByReason = true; }, {}},
        {"no category ticked selects nothing", [](RunSelection &s) { s.categories.clear(); }, {}},
        {"not equal with blanks", [](RunSelection &s) {
             // E2's division is empty and E3's is South. The fourth member of the filter lets
             // blanks in, which is why E2 stays in the result.
             s.field2Column = QStringLiteral("Division");
             s.filter1 = {true, QStringLiteral("Division"), QStringLiteral("Is not equal to"), true, QStringLiteral("North")};
         },
         {QStringLiteral("E2"), QStringLiteral("E3")}},
        {"equal to a name with a quote", [](RunSelection &s) {
             // The quote belongs to the value and must not end the text in the statement.
             s.filter2 = {true, QStringLiteral("Surname"), QStringLiteral("Is equal to"), false, QStringLiteral("O'Hara")};
         },
         {QStringLiteral("E1")}},
        {"unknown operator adds nothing", [](RunSelection &s) {
             // An operator that is not known leaves the whole condition out, so all three
             // employees remain.
             s.filter1 = {true, QStringLiteral("Surname"), QStringLiteral("Is like"), false, QStringLiteral("x")};
         },
         {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}},
    };
    for (const Case &c : cases) {
        // All cases run in one test, so a failure needs the name of its case.
        SCOPED_TRACE(c.name);
        // A fresh selection each time, so that no case inherits the changes of the one before.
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
    // The run itself writes to the database: E2's empty value is stored as 1 in Master. It is read
    // back over another connection, so the change must have been saved and not just used in the
    // report.
    EXPECT_EQ(open("db1")->scalar(QStringLiteral("SELECT NWTE FROM Master WHERE StaffNo = 'E2'")).toDouble(), 1.0);
    ASSERT_EQ(t.employees.size(), 3);
    // E3 had 0.5 already and keeps it, which gives 130.5 work days.
    EXPECT_DOUBLE_EQ(t.employees[2].workDays, 261 * 0.5);
}

// On the site the main program's first start makes, which the reporter reads as it is: a report
// field's caption names its column of Master, in any letter case, also when a user has renamed
// the caption on the employee screen (which stores the new caption in the field's LABEL row).
class ReporterOnANewSite : public testsupport::FirstStartSiteTest
{
};

TEST_P(ReporterOnANewSite, FieldNamesComeFromTheDataDictionary)
{
    Database &dict = modules->global().dbsGlobalHR;
    // The lookup goes from the caption to the column name and returns the name as the dictionary
    // spells it. The double backslash in the next call is a single one in the caption.
    EXPECT_EQ(FieldNameOfCaption(dict, QStringLiteral("DEPARTMENT")), QStringLiteral("Department"));
    EXPECT_EQ(FieldNameOfCaption(dict, QStringLiteral("full \\ part time")), QStringLiteral("FPTime"));
    // Finds the key of the field by table and column, because the caption is what is about to
    // change. With no such row toInt would give 0, which the next check catches.
    const int division =
        dict.scalar(QStringLiteral("SELECT AFIELD FROM LABEL WHERE upper(TABLENAME) = 'MASTER' AND upper(FIELDNAME) = 'DIVISION'")).toInt();
    ASSERT_GT(division, 0);
    // The result must be Updated: an insert would mean that the key did not match and that the
    // original caption was still in place.
    ASSERT_EQ(rows::upsert(dict, QStringLiteral("LABEL"), {{QStringLiteral("AFIELD"), division}},
                           {{QStringLiteral("CAPTION"), QStringLiteral("Site's name")}}),
              rows::Upserted::Updated);
    EXPECT_EQ(FieldNameOfCaption(dict, QStringLiteral("site's name")), QStringLiteral("Division"));
    // After the renaming, the old caption finds nothing, although it is also the name of the
    // column. An empty result therefore means that no field has this caption now.
    EXPECT_EQ(FieldNameOfCaption(dict, QStringLiteral("Division")), QString());
    EXPECT_EQ(FieldNameOfCaption(dict, QStringLiteral("Nothing")), QString());
}

// A group table row: the centre, 13 months, then Total, No. of Emp, Work Days, % Lost,
// Avg Hours, Emps., Total Cost.
QVariantList groupRow(const QString &centre, double total, double wte, double work, double lost, double emps, double cost)
{
    // With the centre at 0 and the months at 1 to 13, the total stands at 14, work days at 16, %
    // lost at 17, the employee count at 19 and the cost at 20. The row has 22 cells.
    QVariantList row{centre};
    for (int m = 0; m < 13; ++m)
        row << 0.0;
    row << total << wte << work << lost << 0.0 << emps << cost << 0.0;
    return row;
}

// An absence row: field 1 in column 3, days in 7, category in 10.
QVariantList absenceRow(const QString &centre, double days, const QString &category)
{
    // Makes 17 empty cells; just the three that matter to the table functions are set.
    QVariantList row(17);
    row[3] = centre;
    row[7] = days;
    row[10] = category;
    return row;
}

TEST(ManagementTables, TheGroupingTableRoundsHalvesToEvenAndTotalsTheRoundedValues)
{
    ResultTable group, absences;
    // The halves are chosen to tell the ways of rounding apart: 2.5 goes to 2 but 3.5 to 4, and
    // 100.5 to 100, where rounding halves up would give 3, 4 and 101.
    group.rows = {groupRow(QStringLiteral("North"), 2.5, 1.5, 20, 12.3, 2, 100.5),
                  groupRow(QStringLiteral("South"), 3.5, 2.5, 30, 5.5, 3, 200.5),
                  groupRow(QStringLiteral("Total"), 6, 4, 50, 8.9, 5, 301)};
    absences.rows = {absenceRow(QStringLiteral("north"), 2.5, {}), absenceRow(QStringLiteral("South"), 3.5, {}),
                     absenceRow(QStringLiteral("West"), 9, {})};
    // Adds up column 7 over the rows whose column 3 matches the name, in any letter case.
    EXPECT_DOUBLE_EQ(SumColumnWhere(absences, 7, QStringLiteral("NORTH"), 3), 2.5);
    ResultTable t = FillGroupingTable(group, absences);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_DOUBLE_EQ(t.cell(2, 2).toDouble(), 6.0); // the rows above, not West
    // Puts a title, an empty row and the headings on top and a caption row before the total, so 3
    // rows become 7 and North moves from row 0 to row 3. Positions used before this call are no
    // longer right after it.
    FinishGroupingTable(t, QDate(2024, 1, 1), QDate(2024, 12, 31));
    ASSERT_EQ(t.rowCount(), 7);
    EXPECT_EQ(t.cell(0, 0).toString(), QStringLiteral("Sick Leave for 01/01/2024 to 31/12/2024"));
    EXPECT_TRUE(t.rows.at(1).isEmpty());
    EXPECT_EQ(t.cell(2, 3).toString(), QStringLiteral("COST €"));
    // 2.5 and 3.5 days show 2 and 4, the total 6; "% Lost" keeps its percentages.
    const QStringList north{CellText(t.cell(3, 1)), CellText(t.cell(3, 2)), CellText(t.cell(3, 3)), CellText(t.cell(3, 4)),
                            CellText(t.cell(3, 6))};
    EXPECT_EQ(north, QStringList({QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("100"), QStringLiteral("12.30"), QStringLiteral("2")}));
    EXPECT_EQ(CellText(t.cell(4, 2)), QStringLiteral("4"));
    EXPECT_EQ(t.cell(5, 4).toString(), QStringLiteral("Average %"));
    EXPECT_EQ(t.cell(6, 0).toString(), QStringLiteral("Total"));
    // The total adds the rounded values, 2 + 4, so the column agrees with what the reader sees
    // above it.
    EXPECT_EQ(CellText(t.cell(6, 2)), QStringLiteral("6"));
    EXPECT_EQ(CellText(t.cell(6, 3)), QStringLiteral("300")); // 100 + 200, not the stored 301
    // A percentage cannot be added up, so the total keeps the 8.9 of the group table's own total
    // row.
    EXPECT_EQ(CellText(t.cell(6, 4)), QStringLiteral("8.90"));
}

TEST(ManagementTables, TheManagementTableComparesLostWithAvailableTime)
{
    ResultTable first, absences, second;
    first.rows = {groupRow(QStringLiteral("Sales"), 0, 0, 100, 0, 0, 0), groupRow(QString(), 0, 0, 0, 0, 0, 0),
                  groupRow(QStringLiteral("Admin"), 0, 0, 8, 0, 0, 0), groupRow(QStringLiteral("Total"), 0, 0, 108, 0, 0, 0)};
    // "Uncertified Sick" and "uncertified" count as uncertified, "Sick (cert.)" does not. "Other"
    // has no centre in the first table.
    absences.rows = {absenceRow(QStringLiteral("Sales"), 5, QStringLiteral("Uncertified Sick")),
                     absenceRow(QStringLiteral("sales"), 3, QStringLiteral("Sick (cert.)")),
                     absenceRow(QStringLiteral("Other"), 2, QStringLiteral("uncertified"))};
    // "SALES" matches "Sales" in spite of the letter case, and "Nowhere" gets no row, since the
    // centres come from the first table.
    second.rows = {groupRow(QStringLiteral("SALES"), 10, 0, 0, 0, 0, 0), groupRow(QStringLiteral("Nowhere"), 4, 0, 0, 0, 0, 0)};
    const ResultTable t = absrep::BuildManagementTable(first, absences, 8, second);
    ASSERT_EQ(t.rowCount(), 3); // the empty centre is dropped
    // Joins a whole row into one text, so that one comparison covers every column and a failure
    // shows the complete row.
    const auto row = [&t](int r) {
        QStringList texts;
        for (int c = 0; c < t.columnCount(); ++c)
            texts << CellText(t.cell(r, c));
        return texts.join(QLatin1Char('|'));
    };
    // Lost time is 5 + 3 = 8, of which 5 is uncertified: 62.50 %. Available time is 100 - 8 - 10 =
    // 82, where the 8 is the argument and the 10 comes from the second table; 8 / 82 gives 9.76 %.
    EXPECT_EQ(row(0), QStringLiteral("Sales|8.00|5.00|100.00|8.00|10.00|82.00|9.76|62.50"));
    // Available 0 gives % Absence 0; Lost Time 0 gives % Uncertified 0.
    EXPECT_EQ(row(1), QStringLiteral("Admin|0.00|0.00|8.00|8.00|0.00|0.00|0.00|0.00"));
    // The total covers all absences, including the 2 days of "Other" that no row shows: 10 lost
    // and 7 uncertified. The second table has no total row, so its column is 0 and available time
    // is 108 - 8 = 100.
    EXPECT_EQ(row(2), QStringLiteral("Total|10.00|7.00|108.00|8.00|0.00|100.00|10.00|70.00"));
}

TEST_P(AbsRunDb, HeadcountCountsTheTickedDatabasesAndPublicHolidaysAreBound)
{
    const QString ini = testenv::newDir(QStringLiteral("head")) + QStringLiteral("/head.ini");
    {
        // The inner block ends the writer's life before the file is read back.
        IniFile head(ini);
        head.writeString(QStringLiteral("status"), QStringLiteral("number"), QStringLiteral("2"));
        head.writeString(QStringLiteral("status"), QStringLiteral("field"), QStringLiteral("Division"));
        for (const auto &[key, value] : {std::pair{"Status1", "north"}, std::pair{"Status2", "South"},
                                         std::pair{"StatusHeader1", "In the north"}, std::pair{"StatusHeader2", "In the south"}})
            head.writeString(QStringLiteral("status"), QString::fromLatin1(key), QString::fromLatin1(value));
        head.writeString(QStringLiteral("headers"), QStringLiteral("number"), QStringLiteral("3"));
        for (const auto &[key, value] : {std::pair{"Value1", "Sales"}, std::pair{"Value2", "Admin"}, std::pair{"Value3", "O'Neil's"},
                                         std::pair{"Header1", "Sales"}, std::pair{"Header2", "Admin"}, std::pair{"Header3", "Quoted"}})
            head.writeString(QStringLiteral("headers"), QString::fromLatin1(key), QString::fromLatin1(value));
    }
    const HeadcountLayout layout = ReadHeadcountLayout(ini);
    // The file names no field for the values, so the default applies.
    EXPECT_EQ(layout.valueField, QStringLiteral("department"));
    EXPECT_EQ(layout.absRow, 5);
    ResultTable t = absrep::BuildHeadcountTable(layout, QStringLiteral("Headcount Off Payroll"));
    // Two status rows and the overall totals. The columns are the caption, three values and the
    // totals.
    ASSERT_EQ(t.rowCount(), 3);
    ASSERT_EQ(t.columnCount(), 5);
    for (const char *name : {"db1", "db2"})
        CountHeadcountCells(t, layout, *open(name));
    FinishHeadcountTable(t);
    // North: E1 in both databases (Sales); South: E3 (Sales).
    EXPECT_EQ(t.cell(0, 0).toString(), QStringLiteral("In the north"));
    // "north" in the file matches "North" in Master. Here E1 counts twice, once for each database,
    // unlike in the absence report.
    EXPECT_EQ(t.cell(0, 1).toInt(), 2);
    EXPECT_EQ(t.cell(1, 1).toInt(), 1);
    EXPECT_EQ(t.cell(2, 0).toString(), QStringLiteral("Overall Totals"));
    EXPECT_EQ(t.headers.last(), QStringLiteral("Totals"));
    // E1 twice and E3. E2 has an empty division, belongs to neither status and is missing from the
    // overall total too.
    EXPECT_EQ(t.cell(2, 4).toInt(), 3);
    // A column name that is not a plain name gives a count of 0 here, where BuildAbsenceQuery
    // throws.
    EXPECT_EQ(CountMasterRows(*open("db1"), QStringLiteral("North"), QStringLiteral("Department; drop table Master"),
                              QStringLiteral("Sales"), QStringLiteral("Division")),
              0);
    // A missing head.ini: two rows and two columns, total 0.
    const ResultTable none = absrep::BuildHeadcountTable(ReadHeadcountLayout(ini + QStringLiteral(".none")), QString());
    // The headings are held apart from the rows, so rowCount sees just the totals row.
    EXPECT_EQ(none.rowCount(), 1);
    EXPECT_EQ(none.columnCount(), 2);

    const dbtest::Target global = dbtest::newTarget(GetParam());
    auto hr = dbtest::connect(global, QStringLiteral("Vezoza-VU"));
    testsupport::TestSite::createTables(*hr, QStringLiteral("Vezoza-VU"), {QStringLiteral("tCmpHExp")});
    int key = 0;
    // One day on each side of both limits: the first and the last day of the period count, their
    // outer neighbours do not.
    for (const QDate &d : {QDate(2023, 12, 31), QDate(2024, 1, 1), QDate(2024, 3, 31), QDate(2024, 4, 1)})
        testsupport::TestSite::insertRow(*hr, QStringLiteral("tCmpHExp"),
                                         {{QStringLiteral("IEXCEPTIONID"), ++key}, {QStringLiteral("ADESCRIPTION"), QStringLiteral("Day's off")},
                                          {QStringLiteral("DDATEFROM"), QDateTime(d, QTime(0, 0))}});
    EXPECT_EQ(CountPublicHolidays(*hr, QDate(2024, 1, 1), QDate(2024, 3, 31)), 2);
}

TEST(AbsRunQuery, RefusesColumnNamesThatAreNotPlainNames)
{
    RunSelection s;
    s.options.periodStart = QDate(2024, 1, 1);
    s.options.periodEnd = QDate(2024, 3, 31);
    s.field1Column = QStringLiteral("Department; drop table master");
    // Column names become part of the statement's text and cannot be bound like values, so
    // anything but a plain name is refused with an exception.
    EXPECT_THROW(BuildAbsenceQuery(s, true), std::invalid_argument);
    s.field1Column = QStringLiteral("Department");
    const BuiltQuery q = BuildAbsenceQuery(s, false);
    EXPECT_TRUE(q.sql.startsWith(QStringLiteral("select * from master ")));
    // Dates travel as parameters; the name in the map has no colon.
    EXPECT_EQ(q.params.value(QStringLiteral("periodEnd")).toDateTime().date(), QDate(2024, 3, 31));
    s.field1Column.clear();
    // The connector is empty and no database is listed, so the refusal needs no connection.
    EXPECT_THROW(RunAbsenceReport(s, {}), std::invalid_argument);
}

// The reporter's settings and private folder are written beside the program, in the data
// folder: the program folder is read-only once installed.
TEST(ReporterFiles, SettingsAndPrivateFolderAreWrittenBesideTheProgram)
{
    const QString program = testenv::newDir(QStringLiteral("bin"));
    const QString beside = testenv::newDir(QStringLiteral("data"));
    // Both folders are settings of the whole process. They point to different places so that a
    // file written to the wrong one is noticed.
    paths::setProgramDir(program);
    paths::setDataDir(beside);
    // The temporary IniFile is gone at the end of this statement, before the settings are read.
    IniFile(ReporterSettingsFile()).writeString(QStringLiteral("Settings"), QStringLiteral("HoursField"), QStringLiteral("NHOURS"));
    ReporterGlobals g;
    ReadReporterSettings(g);
    EXPECT_EQ(g.hoursFieldName, QStringLiteral("NHOURS"));
    EXPECT_TRUE(g.reportOnlyDays) << "days are reported as days until the settings say otherwise";
    EXPECT_EQ(ReporterSettingsFile(), beside + QStringLiteral("/settings.ini"));
    EXPECT_EQ(SetReporterPrivateDir(QStringLiteral("main4"), paths::dataDir()), beside + QStringLiteral("/main4/Brevand"));
    // Neither the settings nor the private folder may have left anything in the program folder.
    EXPECT_TRUE(QDir(program).isEmpty());
    // Puts the process-wide folders back for the tests that follow. The checks above are EXPECT,
    // not ASSERT, so a failed one does not skip these lines.
    paths::setProgramDir(QString());
    paths::setDataDir(QString());
}

// Each parameterised fixture needs its own line; the plain TEST cases run once, whatever the kinds
// are.
INSTANTIATE_TEST_SUITE_P(Drivers, AbsRunDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, ReporterOnANewSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
