/*
 * Checks a quarterly earnings return from the choice of quarter to the finished spreadsheet. The
 * plain tests work on values and grids held in memory, while those on the CsoReturn fixture run
 * once per database kind. There fill() loads a company and its settings, fixtureSetup() gives the
 * choices for a run, RunReturn() turns both into named grids of text, and ExportWorkbook() puts
 * the grids into a copy of a template. The tests read a result grid by row number, with the label
 * in column 0 and the figures for the three types in columns 1 to 3. The files written for a new
 * site are checked last.
 */
#include "Automation.h"
#include "CsoCompany.h"
#include "Database.h"
#include "ExcelApplication.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "Workbook.h"
#include "uCSO.h"
#include "uNewSiteFiles.h"
#include "uSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace { namespace KESTRUM_UNITY_ID {

using cso::Grid;

// The cases sit on the edges of the rule. September and March already propose the quarter they
// end, August still proposes April to June, and December stays with July to September. In January
// and February the proposal falls back into the year before, and the tax year goes with it: 10
// February 2026 gives October to December 2025 and tax year 2025.
TEST(CsoPeriod, TheProposedQuarterAndTaxYearFollowTheMonth)
{
    const struct
    {
        QDate today;
        QDate start, end;
        int taxYear;
    } cases[] = {
        {QDate(2026, 12, 15), QDate(2026, 7, 1), QDate(2026, 9, 30), 2026}, // December proposes July to September
        {QDate(2026, 9, 1), QDate(2026, 7, 1), QDate(2026, 9, 30), 2026},
        {QDate(2026, 8, 31), QDate(2026, 4, 1), QDate(2026, 6, 30), 2026},
        {QDate(2026, 3, 3), QDate(2026, 1, 1), QDate(2026, 3, 31), 2026},
        {QDate(2026, 2, 10), QDate(2025, 10, 1), QDate(2025, 12, 31), 2025},
        {QDate(2026, 1, 1), QDate(2025, 10, 1), QDate(2025, 12, 31), 2025},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const cso::ProposedPeriod p = cso::ProposePeriod(c.today);
        EXPECT_EQ(p.start, c.start);
        EXPECT_EQ(p.end, c.end);
        EXPECT_EQ(p.taxYear, c.taxYear);
    }
    // The list runs from the newest year down, five years either side of the given date: 2026 + 5
    // = 2031 comes first and 2026 - 5 = 2021 last, which makes eleven entries.
    const QStringList years = cso::TaxYearItems(QDate(2026, 2, 10));
    ASSERT_EQ(years.size(), 11);
    EXPECT_EQ(years.first(), QStringLiteral("2031"));
    EXPECT_EQ(years.last(), QStringLiteral("2021"));
}

// These helpers need neither a database nor a file, so rows and numbers are passed in directly. A
// name without a setting and a name that is not in the rows both give an empty text, so callers
// cannot tell the two apart by comparing with QString().
TEST(CsoSettings, TheLastMatchingRowGivesTheSettingWithoutRegardToCase)
{
    const cso::SettingRows rows{{QStringLiteral("Clerk"), QStringLiteral("Type 1")},
                                {QStringLiteral("CLERK"), QStringLiteral("Type 2")},
                                {QStringLiteral("Fitter"), QString()}};
    EXPECT_EQ(cso::SettingOf(rows, QStringLiteral("clerk")), QStringLiteral("Type 2"));
    EXPECT_EQ(cso::SettingOf(rows, QStringLiteral("Fitter")), QString());
    EXPECT_EQ(cso::SettingOf(rows, QStringLiteral("Nobody")), QString());
    // The reverse lookup judges each row by itself. The row "Clerk" holds Type 1 and is left out,
    // although SettingOf would give Type 2 for that name, and the value comes back in the spelling
    // of its own row.
    EXPECT_EQ(cso::ValuesWithSetting(rows, QStringLiteral("TYPE 2")), QStringList{QStringLiteral("CLERK")});
    // Ticked elements keep their order, each in double quotes. When nothing is ticked the result
    // is empty and not "()", so a caller can test for an empty text to see that nothing is
    // defined.
    EXPECT_EQ(cso::DefinedElementList({{QStringLiteral("RED"), true}, {QStringLiteral("X"), false}, {QStringLiteral("GR"), true}}),
              QStringLiteral("(\"RED\", \"GR\")"));
    EXPECT_EQ(cso::DefinedElementList({{QStringLiteral("X"), false}}), QString());
    // Numbers are written with no padding zeros and no bare decimal point: 3 gives "3" and not
    // "3.00", while 0.125 keeps all three decimals. The export of paid hours depends on this form.
    const struct
    {
        double value;
        const char *text;
    } numbers[] = {{2.5, "2.5"}, {3, "3"}, {0, "0"}, {122.5, "122.5"}, {1014, "1014"}, {0.125, "0.125"}};
    for (const auto &n : numbers)
        EXPECT_EQ(cso::PlainNumber(n.value), QString::fromLatin1(n.text));
}

// Grids filled by hand, for the workbook's cells.
QMap<QString, Grid> handGrids()
{
    // Each grid starts from NewResultGrid so that it has its full set of rows before single cells
    // are set by index. Setting a cell in a missing row would be an out-of-range access.
    QMap<QString, Grid> grids;
    for (const QString &name : cso::ResultGridNames())
        grids.insert(name, cso::NewResultGrid(name));
    // These four cells feed one exported figure: 100.00 contracted hours and 7.5, 0 and 15 hours
    // not worked. The zero row shows that such a row is accepted and adds nothing.
    grids[QStringLiteral("grdPaidConHrs")][2][1] = QStringLiteral("100.00");
    grids[QStringLiteral("grdFtHolHrs")][2][1] = QStringLiteral("7.5");
    grids[QStringLiteral("grdFtHolHrs")][3][1] = QStringLiteral("0");
    grids[QStringLiteral("grdFtHolHrs")][4][1] = QStringLiteral("15");
    grids[QStringLiteral("grdSocial")][3][1] = QStringLiteral("Not calculated");
    grids[QStringLiteral("grdPension")][1][2] = QStringLiteral("12.50");
    return grids;
}

// Looks up what a list of cell writes would leave in one cell. A later write to the same cell
// replaces an earlier one, as it would on the sheet.
QString written(const QList<cso::CellWrite> &writes, const QString &sheet, int row, int column)
{
    // The marker keeps a cell that was not written apart from one that was written with an empty
    // text.
    QString text = QStringLiteral("<none>");
    for (const cso::CellWrite &w : writes) {
        if (w.sheet == sheet && w.row == row && w.column == column)
            text = w.text;
    }
    return text;
}

// ExportCells only lists the writes, so the mapping from grids to sheet cells can be checked
// without a workbook. The bool argument decides whether hours not worked are added to paid hours,
// and the three flags decide which of the rows with defined pay elements are written.
TEST(CsoExportCells, PaidHoursAddTheHoursNotWorkedOnlyWhenAmalgamatingAndDefinedRowsOnlyWhenShown)
{
    const QString part35 = QStringLiteral("Part 3 to 5");
    const auto amalgamated = cso::ExportCells({}, handGrids(), true, {true, true, true});
    // 100.00 + 7.5 + 0 + 15 = 122.5. The sum is written as a plain number, so the two decimals of
    // the grid cell are gone.
    EXPECT_EQ(written(amalgamated, part35, 10, 7), QStringLiteral("122.5"));
    EXPECT_EQ(written(amalgamated, part35, 36, 11), QStringLiteral("12.50")) << "other cells go as the grid shows them";
    EXPECT_EQ(written(amalgamated, part35, 48, 7), QStringLiteral("Not calculated"));
    // Without amalgamation the hours not worked are ignored, yet the cell is still parsed and
    // rewritten, so "100.00" becomes "100". Only the middle flag is set here, so row 52 is written
    // while rows 48 and 55 are left out altogether and not written as blanks.
    const auto plain = cso::ExportCells({}, handGrids(), false, {false, true, false});
    EXPECT_EQ(written(plain, part35, 10, 7), QStringLiteral("100"));
    EXPECT_EQ(written(plain, part35, 48, 7), QStringLiteral("<none>"));
    EXPECT_NE(written(plain, part35, 52, 7), QStringLiteral("<none>"));
    EXPECT_EQ(written(plain, part35, 55, 14), QStringLiteral("<none>"));
    // This mark is written even though the export fields are empty, so it does not depend on
    // anything typed.
    EXPECT_EQ(written(plain, QStringLiteral("PAGE1"), 11, 4), QStringLiteral("O"));
    // A paid-hours cell typed over with text stops the export, naming the cell.
    QMap<QString, Grid> typedOver = handGrids();
    // Amalgamating has to add this cell up as a number, so a text there cannot simply be passed
    // through as it is for other grids. The error must carry both the bad text and the grid name
    // so that the user can find the cell.
    typedOver[QStringLiteral("grdFtHolHrs")][3][2] = QStringLiteral("lots");
    try {
        cso::ExportCells({}, typedOver, true, {true, true, true});
        ADD_FAILURE() << "no error";
    } catch (const cso::CsoError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("lots")) && e.message().contains(QStringLiteral("grdFtHolHrs"))) << e.message().toStdString();
    }
}

// Fixture for the tests that need a site with databases. As a parameterised fixture it takes the
// database kind from the suite instantiation at the end, and employee() gives the connection that
// the tests fill and query.
class CsoReturn : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        // The registered names are the tables the site's data dictionary is told about for each
        // database. The payroll tables are not among them; they come from fill(true) or from
        // createPayrollTables().
        return {.schemas = testsupport::SiteOptions::Schemas::Every,
                .registered = {{QStringLiteral("Employee"), {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("PayHist")}},
                               {QStringLiteral("Vezoza-VU"), {QStringLiteral("CompInfo")}}}};
    }

    // Loads the fixture company and writes the settings that go with it. With payroll false the
    // payroll tables are not created, which is how the tests stand in for a site without payroll.
    void fill(bool payroll = true)
    {
        csotest::fillCompany(employee(), payroll);
        csotest::writeSettings();
    }

    // Takes the three figures of a row and drops the label in column 0. value() gives an empty
    // list for a row that does not exist, so a missing grid shows up as a failed comparison and
    // not as a crash.
    static QStringList row(const Grid &grid, int r) { return grid.value(r).mid(1, 3); }
};

// The file is made in lower case before any settings code runs. On a file system that tells upper
// from lower case, code that used another spelling would miss these values on reading and would
// leave a second file behind on writing.
TEST_P(CsoReturn, TheSettingsFileIsOneFileWhateverTheSpellingOfItsName)
{
    QFile file(GetGlobalSystemDirectory() + QStringLiteral("cso.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[cso]\nhours=8\nusewte=1\n[JOBTITLE]\nClerk=Type 2\n");
    file.close();
    // The file names no tax year and no amalgamate key. The year therefore comes from the
    // argument, and amalgamating is on by default.
    const cso::StoredOptions options = cso::ReadStoredOptions(QStringLiteral("2026"));
    EXPECT_EQ(options.hoursPerDay, QStringLiteral("8"));
    EXPECT_TRUE(options.useWte);
    EXPECT_TRUE(options.amalgamate);
    EXPECT_EQ(options.taxYear, QStringLiteral("2026"));
    cso::WriteAmalgamate(false);
    // The names are filtered without regard to case, so a second file in another spelling would be
    // listed too and break the comparison.
    EXPECT_EQ(QDir(GetGlobalSystemDirectory()).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name).filter(
                  QStringLiteral("cso"), Qt::CaseInsensitive),
              QStringList{QStringLiteral("cso.ini")});
    EXPECT_FALSE(cso::ReadStoredOptions(QString()).amalgamate);
}

// Runs the loading twice on one database, first without and then with payroll tables. A missing
// table is counted in payrollFailures and leaves its list empty, so the job titles and absences
// still load.
TEST_P(CsoReturn, SetUpListsCarryTheirSettingsAndWithoutPayrollTablesBothPayrollListsFail)
{
    fill(false);
    cso::EnsureStaffNoIndex(employee()); // no payroll table: no error
    cso::SetupLists lists = cso::LoadSetupLists(employee(), cso::Columns());
    EXPECT_EQ(lists.payrollFailures, 2);
    EXPECT_TRUE(lists.payElements.isEmpty());
    EXPECT_TRUE(lists.payrolls.isEmpty());
    // Each job title appears once, in alphabetical order, with its type beside it. Driver has no
    // setting but is still listed, so that the user can give it one.
    EXPECT_EQ(lists.jobTitles, (cso::SettingRows{{QStringLiteral("Clerk"), QStringLiteral("Type 2")},
                                                 {QStringLiteral("Driver"), QString()},
                                                 {QStringLiteral("Fitter"), QStringLiteral("Type 3")},
                                                 {QStringLiteral("Manager"), QStringLiteral("Type 1")}}));
    EXPECT_EQ(cso::SettingOf(lists.absences, QStringLiteral("training")), QString());
    EXPECT_EQ(lists.absences.size(), 5);

    csotest::createPayrollTables(employee());
    cso::EnsureStaffNoIndex(employee());
    cso::EnsureStaffNoIndex(employee()); // an existing index: no error
    EXPECT_TRUE(employee().indexExists(QStringLiteral("IDX_STAFFNO")));
    // Two payslips are added, one with a payroll code and one whose code is only spaces. The blank
    // code must not appear as a payroll, so the list holds W alone, already ticked and with its
    // period range filled in.
    employee().execute(QStringLiteral("INSERT INTO TEMPPELMH (StaffNo, APayroll, APayElement) VALUES ('001', 'W', 'BASIC')"));
    employee().execute(QStringLiteral("INSERT INTO TEMPPELMH (StaffNo, APayroll, APayElement) VALUES ('001', '  ', 'BASIC')"));
    lists = cso::LoadSetupLists(employee(), cso::Columns());
    EXPECT_EQ(lists.payrollFailures, 0);
    EXPECT_EQ(lists.payrolls, (QList<cso::PayrollRow>{{QStringLiteral("W"), QStringLiteral("27"), QStringLiteral("39"), true}}));
}

// Follows a payroll choice from the set-up through the SQL condition to the saved settings. Only
// ticked payrolls reach the condition, while the settings keep the ranges of all of them.
TEST_P(CsoReturn, ThePayrollConditionBindsEveryValueAndRefusesPeriodsThatAreNoWholeNumbers)
{
    fill();
    cso::Setup setup = csotest::fixtureSetup(employee());
    ASSERT_EQ(setup.payrolls.size(), 2);
    setup.payrolls[0].ticked = false; // M
    // The changed range belongs to the payroll just unticked. It must stay out of the query and
    // still be saved, which is checked further down.
    setup.payrolls[0].from = QStringLiteral("4");
    const QList<cso::IncludedPayroll> included = cso::IncludedPayrolls(setup);
    ASSERT_EQ(included.size(), 1);
    const cso::PayrollCondition condition = cso::BuildPayrollCondition(included, 2026);
    // One included payroll gives one comparison in the SQL. The code and the year must not appear
    // in its text, because they travel as parameters; a code containing a quote therefore cannot
    // break the statement.
    EXPECT_EQ(condition.sql.count(QStringLiteral("apayroll =")), 1);
    EXPECT_FALSE(condition.sql.contains(QStringLiteral("'W'")) || condition.sql.contains(QStringLiteral("2026")));
    // The condition begins with its own "and", so it needs a where clause in front of it; "1 = 1"
    // supplies one that filters nothing. Its parameters must go with it in the same call.
    const ResultSet rs = employee().select(QStringLiteral("select staffno from master where 1 = 1") + condition.sql + QStringLiteral(" order by staffno"),
                                           condition.params);
    QStringList staff;
    for (const auto &r : rs.rows)
        staff << r.value(0).toString();
    EXPECT_EQ(staff, (QStringList{QStringLiteral("002"), QStringLiteral("003"), QStringLiteral("004"), QStringLiteral("005"), QStringLiteral("009")}));

    // The saved range for W is the one that the failing cases below start from. Those cases change
    // copies, so setup itself stays valid.
    cso::SaveRunSettings(setup);
    IniFile ini(cso::CsoIniFileName());
    EXPECT_EQ(ini.readString(QStringLiteral("PeriodFrom"), QStringLiteral("M")), QStringLiteral("4")) << "unticked payrolls keep their periods";
    EXPECT_EQ(ini.readString(QStringLiteral("PeriodTo"), QStringLiteral("W")), QStringLiteral("39"));
    EXPECT_EQ(ini.readString(QStringLiteral("cso"), QStringLiteral("taxyear")), QStringLiteral("2026"));

    const struct
    {
        // Each case spoils one value: "2O" ends in a letter and not a zero, the second range has
        // no end, and the third year has a trailing letter. The last column is the part of the
        // message that must name the bad field.
        const char *from, *to, *year, *named;
    } bad[] = {{"2O", "39", "2026", "\"From\""}, {"27", "", "2026", "\"To\""}, {"27", "39", "26x", "tax year"}};
    for (const auto &b : bad) {
        // A fresh copy for each case keeps one bad value from hiding the next. Index 1 is payroll
        // W, the one still ticked, since an error is expected only for a payroll that takes part
        // in the run.
        cso::Setup s = setup;
        s.payrolls[1].from = QString::fromLatin1(b.from);
        s.payrolls[1].to = QString::fromLatin1(b.to);
        s.taxYear = QString::fromLatin1(b.year);
        try {
            cso::RunReturn(employee(), s);
            ADD_FAILURE() << "no error for " << b.from << " " << b.to << " " << b.year;
        } catch (const cso::CsoError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Payroll W")) && e.message().contains(QString::fromLatin1(b.named)))
                << e.message().toStdString();
        }
    }
    cso::Setup wage = setup;
    // A comma is not taken as a decimal point, so the wage is refused and not read as 8 or 865.
    wage.minimumWage = QStringLiteral("8,65");
    EXPECT_THROW(cso::ValidateSetup(wage), cso::CsoError);
}

// Every figure of the return over the fixture company.
TEST_P(CsoReturn, TheFiguresOfTheFixtureCompany)
{
    fill();
    cso::Setup setup = csotest::fixtureSetup(employee());
    setup.minimumWage = QStringLiteral("8.659"); // cut to 8.65
    // One run gives both the grids and the listings behind them, so the checks below can set a
    // total against the employees it was built from.
    const cso::Figures f = cso::RunReturn(employee(), setup);
    // Each entry names a grid, a row and the texts for the three types. The text form is part of
    // the check: money and paid hours keep two decimals ("11500.00"), while head counts and hours
    // not worked are plain numbers ("2", "7.5"). An average head count may be a fraction, as the
    // 2.5 apprentices show.
    const struct
    {
        const char *grid;
        int row;
        QStringList values;
    } expected[] = {
        {"grdFullTime", 2, {"2", "0", "0"}},  {"grdFullTime", 3, {"1", "0", "0"}}, {"grdFullTime", 4, {"0", "0", "0"}},
        {"grdFullTime", 5, {"1", "0", "0"}},  {"grdPartTime", 1, {"0", "0", "0"}}, {"grdPartTime", 2, {"0", "1", "0"}},
        {"grdPartTime", 3, {"0", "1", "0"}},  {"grdPartTime", 4, {"0", "0", "0"}},
        {"grdAvgApprentices", 1, {"0", "0", "2.5"}}, {"grdAvgOtherEmployees", 1, {"0", "1", "0"}},
        {"grdMinWage", 1, {"0", "2", "0"}},
        {"grdFullWages", 2, {"11500.00", "0.00", "0.00"}}, {"grdFullWages", 3, {"300.00", "0.00", "0.00"}},
        {"grdFullWages", 4, {"1000.00", "0.00", "0.00"}},  {"grdPartWages", 1, {"0.00", "2400.00", "0.00"}},
        {"grdPartWages", 2, {"0.00", "60.00", "0.00"}},    {"grdPartWages", 3, {"0.00", "0.00", "0.00"}},
        {"grdAppWages", 1, {"0.00", "0.00", "10350.00"}},
        {"grdPaidConHrs", 2, {"1014.00", "0.00", "0.00"}}, {"grdPaidConHrs", 3, {"0.00", "240.00", "0.00"}},
        {"grdPaidConHrs", 4, {"0.00", "0.00", "975.00"}},
        {"grdPaidOTHrs", 1, {"10.00", "0.00", "0.00"}}, {"grdPaidOTHrs", 2, {"0.00", "4.00", "0.00"}},
        {"grdPaidOTHrs", 3, {"0.00", "0.00", "2.00"}},
        {"grdFtHolHrs", 2, {"15", "0", "0"}}, {"grdFtHolHrs", 3, {"0", "0", "0"}}, {"grdFtHolHrs", 4, {"7.5", "0", "0"}},
        {"grdFtHolHrs", 5, {"4", "0", "0"}},  {"grdPtHolHrs", 2, {"0", "75", "0"}}, {"grdPtHolHrs", 1, {"0", "0", "0"}},
        {"grdAppHolHrs", 1, {"0", "0", "10.5"}},
        {"grdPension", 1, {"300.00", "120.00", "65.00"}},
        {"grdSocial", 2, {"1210.00", "240.00", "0.00"}}, {"grdSocial", 3, {"0.00", "0.00", "0.00"}},
        {"grdSocial", 4, {"2000.00", "0.00", "0.00"}},   {"grdSocial", 5, {"400.00", "0.00", "100.00"}},
        {"grdSocial", 7, {"0.00", "0.00", "280.00"}},
    };
    for (const auto &e : expected) {
        const Grid grid = f.grids.value(QString::fromLatin1(e.grid));
        EXPECT_EQ(row(grid, e.row), e.values) << e.grid << " row " << e.row << ": " << row(grid, e.row).join(QLatin1Char('|')).toStdString();
    }

    // The job-title listing: a joiner on the first day is hired only; a leaver on the last day
    // is at the end and at both ends; one who left in between is at the start only.
    QMap<QString, QString> flags;
    // Row 0 of a listing is its header, so the loop starts at 1. The columns from 9 on are joined
    // in this order: employed at the start, employed at the end, hired in the quarter, employed at
    // both ends. "|Y|Y|" thus reads as not there at the start, there at the end, and hired.
    for (int r = 1; r < f.heads.jobs.size(); ++r)
        flags.insert(f.heads.jobs.at(r).at(0), f.heads.jobs.at(r).mid(9).join(QLatin1Char('|')));
    EXPECT_EQ(flags.value(QStringLiteral("002")), QStringLiteral("|Y|Y|"));
    EXPECT_EQ(flags.value(QStringLiteral("003")), QStringLiteral("Y|Y||Y"));
    EXPECT_EQ(flags.value(QStringLiteral("006")), QStringLiteral("Y|||"));
    EXPECT_FALSE(flags.contains(QStringLiteral("010"))) << "no payslip in an included payroll";

    // The minimum-wage listing: "Yes" first; the latest pay before the end decides.
    QStringList minimum;
    // Staff number and answer are collected in a list and not in a map, because the order of the
    // rows is checked as well. Within the "No" group the rows do not run by staff number: 001
    // comes after 004.
    for (int r = 1; r < f.minimumListing.size(); ++r)
        minimum << f.minimumListing.at(r).at(0) + QLatin1Char('=') + f.minimumListing.at(r).at(5);
    EXPECT_EQ(minimum, (QStringList{QStringLiteral("002=Yes"), QStringLiteral("005=Yes"), QStringLiteral("007=Yes"),
                                    QStringLiteral("003=No"), QStringLiteral("004=No"), QStringLiteral("001=No")}));

    // The hours listing: payments and paid hours by pay period.
    QMap<QString, QString> hours;
    // The four joined columns are weekly hours, pay period, number of payments and paid hours. For
    // 001, 39 hours a week over three monthly payments give 39 x 52 / 12 x 3 = 507. For 002, 20
    // hours x 2 weeks x 6 payments give 240, and for 004, 39 x 13 weekly payments give 507 again.
    for (int r = 1; r < f.hoursListing.size(); ++r)
        hours.insert(f.hoursListing.at(r).at(0), f.hoursListing.at(r).mid(5, 4).join(QLatin1Char('|')));
    EXPECT_EQ(hours.value(QStringLiteral("001")), QStringLiteral("39.00|Monthly|3|507.00"));
    EXPECT_EQ(hours.value(QStringLiteral("002")), QStringLiteral("20.00|2 Weekly|6|240.00"));
    EXPECT_EQ(hours.value(QStringLiteral("003")), QStringLiteral("39.00|4 Weekly|3|117.00"));
    EXPECT_EQ(hours.value(QStringLiteral("004")), QStringLiteral("39.00|Weekly|13|507.00")) << "the later payroll's count replaces";

    // Only the hours report is run again, with the same payroll condition built by hand. With
    // useWte set, the weekly hours are scaled by the employee's share of full time: 39.00 becomes
    // 19.50 for 004, a half.
    setup.useWte = true;
    const cso::HoursListing wte = cso::HoursReport(employee(), setup, cso::BuildPayrollCondition(cso::IncludedPayrolls(setup), 2026));
    for (int r = 1; r < wte.listing.size(); ++r) {
        if (wte.listing.at(r).at(0) == QLatin1String("004")) {
            EXPECT_EQ(wte.listing.at(r).at(5), QStringLiteral("19.50"));
        }
    }
}

// Moves the data into other columns, points the site settings at them and expects the same figures
// as before, except where the setting for untyped absences changes them.
TEST_P(CsoReturn, UntypedAbsencesCountAsDaysWhenTheSiteSaysSoAndConfiguredColumnsAreRead)
{
    fill();
    // The site keeps job titles in Department and absence categories in AReason.
    employee().execute(QStringLiteral("UPDATE master SET Department = JobTitle, JobTitle = 'x'"));
    employee().execute(QStringLiteral("UPDATE absence SET AReason = ACategory, ACategory = 'y'"));
    IniFile global(GlobalIniFileName());
    global.writeString(QStringLiteral("CSO"), QStringLiteral("JOBTITLEFIELD"), QStringLiteral("Department"));
    global.writeString(QStringLiteral("CSO"), QStringLiteral("CATEGORYFIELD"), QStringLiteral("AReason"));
    global.writeString(QStringLiteral("CSO"), QStringLiteral("dayshours"), QStringLiteral("days"));
    // The columns are read after the site settings are written, and the two lists are loaded again
    // with those columns. Types are looked up by the values in the lists, so lists taken from the
    // old columns would not match the data.
    cso::Setup setup = csotest::fixtureSetup(employee());
    setup.columns = cso::ReadColumns();
    setup.jobTitles = cso::LoadSetupLists(employee(), setup.columns).jobTitles;
    setup.absences = cso::LoadSetupLists(employee(), setup.columns).absences;
    const cso::Figures f = cso::RunReturn(employee(), setup);
    // The same row is 4 in the test of the fixture figures, where untyped amounts count as hours.
    // Counted as days they give 4 x 7.5 = 30.
    EXPECT_EQ(row(f.grids.value(QStringLiteral("grdFtHolHrs")), 5), (QStringList{"30", "0", "0"})) << "4 untyped days x 7.5";
    EXPECT_EQ(row(f.grids.value(QStringLiteral("grdFullWages")), 2), (QStringList{"11500.00", "0.00", "0.00"}));
    EXPECT_EQ(row(f.grids.value(QStringLiteral("grdAvgApprentices")), 1), (QStringList{"0", "0", "2.5"}));
    EXPECT_EQ(row(f.grids.value(QStringLiteral("grdPaidConHrs")), 2), (QStringList{"1014.00", "0.00", "0.00"}));

    // A column name becomes part of the SQL text, because parameters can only carry values. A
    // setting that is not a plain column name must therefore stop the run with a CsoError before
    // any statement is built from it.
    global.writeString(QStringLiteral("CSO"), QStringLiteral("JOBTITLEFIELD"), QStringLiteral("JobTitle; drop table master"));
    setup.columns = cso::ReadColumns();
    EXPECT_THROW(cso::RunReturn(employee(), setup), cso::CsoError);
}

// Covers two cases in one run: no payroll tables at all, and define buttons that are hidden. The
// first must give zeros and not an error; the second must give a text, so that a figure nobody
// could define is not mistaken for a real zero.
TEST_P(CsoReturn, WithoutPayrollsEveryPayrollFigureIsZeroAndHiddenDefineButtonsSayNotCalculated)
{
    fill(false);
    cso::Setup setup = csotest::fixtureSetup(employee());
    setup.showDefineButtons = false;
    const cso::Figures f = cso::RunReturn(employee(), setup);
    for (const char *grid : {"grdFullWages", "grdPaidOTHrs", "grdPension"}) {
        const Grid g = f.grids.value(QString::fromLatin1(grid));
        for (int r = 1; r < g.size(); ++r) {
            // Rows that carry no figures are passed over: those with an empty first cell and the
            // one labelled "Full-Time Employees".
            if (!g.at(r).at(1).isEmpty() && g.at(r).at(0) != QLatin1String("Full-Time Employees")) {
                EXPECT_EQ(g.at(r).mid(1), (QStringList{"0.00", "0.00", "0.00"})) << grid << " row " << r;
            }
        }
    }
    // Row 4 rests on defined pay elements and so shows the text. Row 2 does not, and shows a plain
    // zero although the same tables are missing.
    EXPECT_EQ(row(f.grids.value(QStringLiteral("grdSocial")), 4), (QStringList{"Not calculated", "Not calculated", "Not calculated"}));
    EXPECT_EQ(row(f.grids.value(QStringLiteral("grdSocial")), 2), (QStringList{"0.00", "0.00", "0.00"}));
    // There are no payslips to select by, so no employee is dropped: nine employees and the header
    // make ten rows.
    EXPECT_EQ(f.heads.jobs.size(), 10) << "every employee, under the header";
    for (int r = 1; r < f.hoursListing.size(); ++r) {
        if (f.hoursListing.at(r).at(6) == QLatin1String("Weekly")) {
            // The pay period is still known from the employee, but with no payroll table there are
            // no payments to count.
            EXPECT_EQ(f.hoursListing.at(r).at(7), QStringLiteral("0"));
        }
    }
}

// The same pay element can be offered under several kinds, so ticks are stored per kind. The risk
// checked here is that saving one kind disturbs another.
TEST_P(CsoReturn, ADefinedElementIsTickedOnlyForItsOwnKind)
{
    fill();
    const cso::SettingRows elements = csotest::fixtureSetup(employee()).payElements;
    // LoadDefinedElements returns every element with a flag, ticked or not. This keeps the codes
    // that are on.
    auto ticked = [&](const QString &kind) {
        QStringList codes;
        for (const auto &[code, on] : cso::LoadDefinedElements(kind, elements)) {
            if (on)
                codes << code;
        }
        return codes;
    };
    // RED is saved as unticked for this kind while it is ticked for Redundancy. The second check
    // below shows that its tick there survives.
    cso::SaveDefinedElements(QStringLiteral("IncCont"), {{QStringLiteral("BONUS"), true}, {QStringLiteral("RED"), false}});
    EXPECT_EQ(ticked(QStringLiteral("IncCont")), QStringList{QStringLiteral("BONUS")});
    EXPECT_EQ(ticked(QStringLiteral("Redundancy")), QStringList{QStringLiteral("RED")});
    EXPECT_EQ(ticked(QStringLiteral("OtherPayments")), QStringList{QStringLiteral("GRANT")});
}

// The office's form as a test template: the four sheets, pre-filled cells, a merged title and
// a bordered figure cell.
QString writeTemplate(const QString &path)
{
    // The library counts rows and columns from 0, while the reading side of these tests counts
    // from 1. Row 8, column 6 here is therefore cell G9, found later as (9, 7), and (47, 6) is
    // found as (48, 7).
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *page1 = workbook_add_worksheet(book, "PAGE1");
    lxw_worksheet *part12 = workbook_add_worksheet(book, "Part1,2");
    lxw_worksheet *part35 = workbook_add_worksheet(book, "Part 3 to 5");
    lxw_worksheet *part69 = workbook_add_worksheet(book, "Part 6 to 9");
    lxw_format *border = workbook_add_format(book);
    format_set_border(border, LXW_BORDER_THIN);
    worksheet_merge_range(page1, 0, 0, 0, 7, "Quarterly Earnings, Hours and Employment Costs", nullptr);
    worksheet_write_string(page1, 6, 1, "Year", nullptr);
    worksheet_write_string(part12, 8, 0, "Full-time employees", nullptr);
    // The library writes a blank cell only when it has a format, so the border is what puts G9
    // into the file. It lets the export test see whether filling a cell keeps its style.
    worksheet_write_blank(part12, 8, 6, border);
    worksheet_write_string(part35, 47, 6, "to be filled", nullptr);
    worksheet_write_string(part69, 0, 0, "Part 6", nullptr);
    // Closing writes the file and frees the workbook with its sheets and formats, so none of these
    // pointers may be used afterwards.
    workbook_close(book);
    return path;
}

// Follows the export through a real file: the template is copied, filled, saved and shown, and
// then read back. ExportWorkbook reports trouble as a returned message, and an empty text means
// success.
TEST_P(CsoReturn, TheExportFillsACopyOfTheTemplateAndKeepsItsLayout)
{
    fill();
    const QString templ = writeTemplate(GetGlobalSystemDirectory() + QStringLiteral("cso.xls"));
    // Taken before the export, for comparison with the styles in the finished file.
    const QByteArray stylesBefore = office::readZipEntry(templ, QStringLiteral("xl/styles.xml"));
    const cso::Figures f = cso::RunReturn(employee(), csotest::fixtureSetup(employee()));

    // Puts the project's own factory in place for Excel, so no installed Excel is needed. The
    // opener records the path in the local list and starts no program; because it holds a
    // reference to that list, it is taken out again before the test ends.
    office::RegisterExcelApplication();
    QStringList shown;
    office::SetDocumentOpener([&shown](const QString &path) {
        shown << path;
        return true;
    });
    cso::ExportFields fields;
    fields.year = QStringLiteral("2026");
    fields.quarter = QStringLiteral("3");
    fields.name = QStringLiteral("O'Hara Engineering");
    fields.address = {QStringLiteral("1 Quay Street"), QStringLiteral("Cork"), {}, {}, {}};
    fields.contact = {QStringLiteral("Ann O'Neill"), QStringLiteral("021 555 0101"), QStringLiteral("ann@example.com"),
                      QStringLiteral("30/10/2026"), QStringLiteral("Payroll officer"), {}, QStringLiteral("E123")};
    const QString out = testenv::newDir(QStringLiteral("cso")) + QStringLiteral("/return.xls");
    // An empty file name is refused before anything is written or shown, which is why the list of
    // shown files later holds a single path.
    EXPECT_EQ(cso::ExportWorkbook(QString(), fields, f.grids, true, {true, true, true}), QStringLiteral("Please enter a filename"));
    ASSERT_EQ(cso::ExportWorkbook(out, fields, f.grids, true, {true, true, true}), QString());
    EXPECT_EQ(shown, QStringList{out});
    // A successful export also stores the contact details, so they can be offered again for the
    // next return.
    EXPECT_EQ(cso::ReadContact(), fields.contact);
    // The file from the first export is still there, so the same call now fails. An earlier return
    // is not overwritten.
    EXPECT_EQ(cso::ExportWorkbook(out, fields, f.grids, true, {true, true, true}), QStringLiteral("File Already exists, unable to overwrite"));

    // Every written cell, as the spreadsheet reads what was typed.
    using V = QVariant;
    const QString p1 = QStringLiteral("PAGE1"), p12 = QStringLiteral("Part1,2"), p35 = QStringLiteral("Part 3 to 5");
    // Typed texts arrive as a spreadsheet would take them: "2026" and "3" become numbers, while
    // the phone number and the date written with slashes stay text.
    QList<std::tuple<QString, int, int, V>> cells{
        {p1, 7, 5, 2026.0}, {p1, 7, 10, 3.0}, {p1, 11, 4, QStringLiteral("O")}, {p1, 14, 6, QStringLiteral("O'Hara Engineering")},
        {p1, 15, 6, QStringLiteral("1 Quay Street")}, {p1, 16, 6, QStringLiteral("Cork")}, {p1, 25, 7, QStringLiteral("E123")},
        {p1, 61, 3, QStringLiteral("Ann O'Neill")}, {p1, 61, 12, QStringLiteral("021 555 0101")},
        {p1, 63, 3, QStringLiteral("ann@example.com")}, {p1, 63, 12, QStringLiteral("30/10/2026")},
        {p1, 65, 5, QStringLiteral("Payroll officer")}};
    const QList<std::pair<int, std::array<double, 3>>> part12Rows{
        {9, {2, 0, 0}},  {11, {1, 0, 0}},       {13, {0, 0, 0}},      {20, {0, 0, 0}},       {22, {0, 1, 0}},     {24, {0, 1, 0}},
        {32, {0, 0, 2.5}}, {36, {0, 1, 0}},     {45, {0, 2, 0}},      {56, {11500, 0, 0}},   {58, {300, 0, 0}},   {60, {1000, 0, 0}},
        {63, {0, 2400, 0}}, {66, {0, 60, 0}},   {68, {0, 0, 0}},      {72, {0, 0, 10350}}};
    for (const auto &[r, values] : part12Rows) {
        // The three types go to columns 7, 10 and 13 on this sheet but to 7, 11 and 14 on the
        // next, so each sheet needs its own list.
        const int columns[3] = {7, 10, 13};
        for (int g = 0; g < 3; ++g)
            cells.append({p12, r, columns[g], values[g]});
    }
    // Paid hours here include the hours not worked. Full-time: 1014 + 15 + 0 + 7.5 + 4 = 1040.5;
    // part-time: 240 + 75 = 315; apprentices: 975 + 10.5 = 985.5.
    const QList<std::pair<int, std::array<double, 3>>> part35Rows{
        {10, {1040.5, 0, 0}}, {12, {10, 0, 0}},     {18, {0, 315, 0}}, {20, {0, 4, 0}},    {25, {0, 0, 985.5}}, {27, {0, 0, 2}},
        {36, {300, 120, 65}}, {46, {1210, 240, 0}}, {48, {0, 0, 0}},   {52, {2000, 0, 0}}, {55, {400, 0, 100}}, {60, {0, 0, 280}}};
    for (const auto &[r, values] : part35Rows) {
        const int columns[3] = {7, 11, 14};
        for (int g = 0; g < 3; ++g)
            cells.append({p35, r, columns[g], values[g]});
    }
    const office::WorkbookData back = office::readWorkbook(out);
    ASSERT_EQ(back.sheets.size(), 4);
    // Returns a reference into the workbook data, so that data must outlive its use. An unknown
    // name gives the first sheet, which exists because the count of sheets was asserted just
    // before.
    auto sheet = [&](const QString &name) -> const office::Sheet & {
        for (const office::Sheet &s : back.sheets) {
            if (s.name == name)
                return s;
        }
        return back.sheets.first();
    };
    for (const auto &[name, r, c, value] : cells) {
        const office::Cell *cell = sheet(name).find(r, c);
        // find() gives a null pointer for a cell that is not in the file, so this must stop the
        // test before the value is read.
        ASSERT_TRUE(cell) << name.toStdString() << " " << office::cellReference(r, c).toStdString();
        EXPECT_EQ(cell->value, value) << name.toStdString() << " " << office::cellReference(r, c).toStdString();
    }
    // Untouched cells, the merged title and the border stay; the template itself is unchanged.
    EXPECT_EQ(sheet(p1).find(1, 1)->value.toString(), QStringLiteral("Quarterly Earnings, Hours and Employment Costs"));
    EXPECT_EQ(sheet(p1).find(7, 2)->value.toString(), QStringLiteral("Year"));
    EXPECT_EQ(sheet(p12).find(9, 1)->value.toString(), QStringLiteral("Full-time employees"));
    EXPECT_EQ(sheet(QStringLiteral("Part 6 to 9")).find(1, 1)->value.toString(), QStringLiteral("Part 6"));
    EXPECT_EQ(sheet(p1).find(22, 8), nullptr) << "an empty field leaves its cell empty";
    const QString page1Xml = QString::fromUtf8(office::readZipEntry(out, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(page1Xml.contains(QStringLiteral("<mergeCell ref=\"A1:H1\"/>")));
    const QString part12Xml = QString::fromUtf8(office::readZipEntry(out, QStringLiteral("xl/worksheets/sheet2.xml")));
    // G9 was filled with a figure, and a style index other than 0 shows that it still has the
    // template's format and not the default one.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"G9\" s=\"[1-9][0-9]*\"")).match(part12Xml).hasMatch()) << part12Xml.toStdString();
    // Cells refer to styles by index, so the styles part must stay byte for byte the same for the
    // kept indexes to mean the same formats.
    EXPECT_EQ(office::readZipEntry(out, QStringLiteral("xl/styles.xml")), stylesBefore);
    EXPECT_EQ(office::readWorkbook(templ).sheets.at(2).find(48, 7)->value.toString(), QStringLiteral("to be filled"));
    office::SetDocumentOpener(nullptr);
    automation::unregisterFactory(QStringLiteral("Excel.Application"));
}

// The template a new site gets: the export fills it, its labels stay beside the figures, and
// the summary definitions the new site gets beside it are written once and kept.
TEST_P(CsoReturn, TheNewSitesTemplateTakesTheExport)
{
    fill();
    const QString global = GetGlobalSystemDirectory();
    // This must come before the export, since it writes the template that ExportWorkbook copies.
    newsite::WriteNewSiteFiles(global);
    ASSERT_TRUE(QFile::exists(cso::TemplateFileName()));
    const cso::Figures f = cso::RunReturn(employee(), csotest::fixtureSetup(employee()));
    office::RegisterExcelApplication();
    office::SetDocumentOpener([](const QString &) { return true; });
    cso::ExportFields fields;
    fields.year = QStringLiteral("2026");
    fields.quarter = QStringLiteral("3");
    fields.name = QStringLiteral("Harbour Foods");
    // Typed fields that a spreadsheet would read as formulas stay the text typed; a typed
    // number is still a number.
    fields.address = {QStringLiteral("=HYPERLINK(\"http://example.com\",\"Click\")"), QStringLiteral("+44 Quay Road"),
                      QStringLiteral("-Cork-"), QStringLiteral("@home"), QStringLiteral("=1+2")};
    fields.contact.name = QStringLiteral("=R1C1");
    fields.contact.phone = QStringLiteral("+3531234567");
    fields.contact.enterpriseNo = QStringLiteral("12345");
    // The two rules meet in the contact fields: "12345" is stored as the number 12345, but
    // "+3531234567" stays text because of its leading sign.
    const QList<std::tuple<int, int, QVariant>> typed{
        {15, 6, fields.address.at(0)},    {16, 6, fields.address.at(1)},  {17, 6, fields.address.at(2)},
        {18, 6, fields.address.at(3)},    {19, 6, fields.address.at(4)},  {61, 3, fields.contact.name},
        {61, 12, fields.contact.phone},   {25, 7, QVariant(12345.0)}};
    const QString out = testenv::newDir(QStringLiteral("cso")) + QStringLiteral("/return.xls");
    ASSERT_EQ(cso::ExportWorkbook(out, fields, f.grids, false, {true, true, true}), QString());
    const office::WorkbookData back = office::readWorkbook(out);
    ASSERT_EQ(back.sheets.size(), 4);
    const office::Sheet &page1 = back.sheets.at(0), &part12 = back.sheets.at(1), &part35 = back.sheets.at(2);
    for (const auto &[r, c, value] : typed) {
        SCOPED_TRACE(office::cellReference(r, c).toStdString());
        const office::Cell *cell = page1.find(r, c);
        ASSERT_TRUE(cell);
        // Comparing the value alone would not be enough, since a formula cell can hold a cached
        // value as well. An empty formula shows that the text was stored as text.
        EXPECT_TRUE(cell->formula.isEmpty()) << cell->formula.toStdString();
        EXPECT_EQ(cell->value, value);
    }
    EXPECT_EQ(page1.name, QStringLiteral("PAGE1"));
    EXPECT_EQ(page1.find(7, 5)->value, QVariant(2026.0));
    EXPECT_EQ(page1.find(14, 6)->value.toString(), QStringLiteral("Harbour Foods"));
    EXPECT_EQ(page1.find(14, 2)->value.toString(), QStringLiteral("Name"));
    EXPECT_EQ(part12.find(9, 7)->value, QVariant(2.0));
    EXPECT_EQ(part12.find(6, 7)->value.toString(), QStringLiteral("Type 1"));
    EXPECT_EQ(part12.find(56, 7)->value, QVariant(11500.0));
    EXPECT_EQ(part35.find(36, 11)->value, QVariant(120.0));
    EXPECT_EQ(part35.find(36, 1)->value.toString(), QStringLiteral("Employer's pension contributions"));
    office::SetDocumentOpener(nullptr);
    automation::unregisterFactory(QStringLiteral("Excel.Application"));

    const IniFile summary(global + QStringLiteral("absSumRep.ini"));
    EXPECT_EQ(summary.readInteger(QStringLiteral("Columns"), QStringLiteral("count"), 0), 6);
    EXPECT_EQ(summary.readString(QStringLiteral("0"), QStringLiteral("Title")), QStringLiteral("Days Lost"));
    // A site's own files are kept.
    testenv::writeFile(global + QStringLiteral("absSumRep.ini"), "[Columns]\ncount=1\n");
    newsite::WriteNewSiteFiles(global);
    EXPECT_EQ(IniFile(global + QStringLiteral("absSumRep.ini")).readInteger(QStringLiteral("Columns"), QStringLiteral("count"), 0), 1);
}

// The reporter's starter reports go into a reports folder without definitions (made when
// missing, the site's modes); a folder that holds one, the user's own, is left as it is.
TEST(NewSiteFiles, StarterReportsGoIntoAFolderWithoutDefinitions)
{
    // The folder itself does not exist yet, only its parent, so the first call has to create it.
    const QString reports = testenv::newDir(QStringLiteral("machine")) + QStringLiteral("/reports");
    newsite::WriteStarterReports(reports);
    EXPECT_EQ(QDir(reports).entryList({QStringLiteral("*.rep")}, QDir::Files),
              (QStringList{QStringLiteral("0.rep"), QStringLiteral("1.rep")}));
    // The mask picks out read and write access for other users, and neither may be set on the new
    // folder.
    EXPECT_EQ(QFileInfo(reports).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    EXPECT_EQ(IniFile(reports + QStringLiteral("/0.rep")).readString(QStringLiteral("Settings"), QStringLiteral("Name")),
              QStringLiteral("Sick Leave by Department"));
    // One definition is left after this, so the folder counts as in use. The second call must not
    // bring back the deleted report.
    ASSERT_TRUE(QFile::remove(reports + QStringLiteral("/0.rep")));
    newsite::WriteStarterReports(reports);
    EXPECT_EQ(QDir(reports).entryList({QStringLiteral("*.rep")}, QDir::Files), QStringList{QStringLiteral("1.rep")});
}

// Runs each CsoReturn test once for every database kind in the list and names the runs after the
// kind.
INSTANTIATE_TEST_SUITE_P(Drivers, CsoReturn, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
