// The reporter's files: report definitions and their folder, the Reports page periods, the
// tables its grids write, the filter value lists, the additional fields and the cell
// formats of the grid export.
#include "Clock.h"
#include "Csv.h"
#include "IniFile.h"
#include "Paths.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "uAbsExcel.h"
#include "uAbsFilter.h"
#include "uRepFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// Drops the folder, which is made by the test run, so that the expected values need only the file
// name.
QString baseName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// A report's number is its file name. The "sub" folder is not made here, so the first save has to
// create it.
TEST(ReportDefinitions, TakeTheFirstFreeNumber)
{
    const QString folder = testenv::newDir(QStringLiteral("reports")) + QStringLiteral("/sub/");
    ReportDefinition d;
    QStringList made;
    for (const char *name : {"One", "Two", "Three"}) {
        d.name = QString::fromLatin1(name);
        made << baseName(SaveReportDefinition(folder, d));
    }
    EXPECT_EQ(made, (QStringList{QStringLiteral("0.rep"), QStringLiteral("1.rep"), QStringLiteral("2.rep")}));
    // Leaves a gap between 0 and 2. The next save must fill it with 1.rep instead of going on to
    // 3.rep.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("1.rep")));
    d.name = QStringLiteral("Four");
    EXPECT_EQ(baseName(SaveReportDefinition(folder, d)), QStringLiteral("1.rep"));
    QDir().mkpath(folder + QStringLiteral("odd.rep")); // a folder is no definition
    QStringList names;
    for (const SavedReport &r : ListSavedReports(folder))
        names << r.name;
    // The order follows the file numbers, not the names or the time of saving: "Four" was saved
    // last but took number 1, so it comes second.
    EXPECT_EQ(names, (QStringList{QStringLiteral("One"), QStringLiteral("Four"), QStringLiteral("Three")}));
}

// Loading lays the file over the state passed in. The names and order of each tick list come from
// that state and only the ticks from the file, so the two definitions differ here in order, names
// and ticks.
TEST(ReportDefinitions, RoundTripOverTheCurrentState)
{
    const QString folder = testenv::newDir(QStringLiteral("reports"));
    ReportDefinition saved;
    // The comma and the apostrophes must come back unchanged from the ini file.
    saved.name = QStringLiteral("Sales, O'Brien's");
    saved.databases = {{QStringLiteral("First"), true}};
    saved.categories = {{QStringLiteral("Sick"), true}, {QStringLiteral("Holiday"), false}};
    saved.pit = true;
    saved.pitDate = QDate(2024, 2, 29);
    saved.pitField1 = QStringLiteral("A");
    saved.pitField2 = QStringLiteral("B");
    saved.field1 = QStringLiteral("Department");
    saved.months[1] = 19;
    saved.work = 250;
    saved.group = QStringLiteral("Night");
    saved.filter = QStringLiteral("Sales only");
    saved.cost = QStringLiteral("12");
    saved.start = QDate(2023, 1, 1);
    const QString file = SaveReportDefinition(folder, saved);

    ReportDefinition current;
    current.databases = {{QStringLiteral("First"), false}, {QStringLiteral("Not in the file"), true}};
    current.categories = {{QStringLiteral("Holiday"), true}, {QStringLiteral("Sick"), false}};
    // Set here but empty in the saved definition, to show that a key stored empty overwrites the
    // current value.
    current.field2 = QStringLiteral("Division");
    current.start = QDate(2020, 5, 5);
    const ReportDefinition d = LoadReportDefinition(file, current);
    EXPECT_EQ(d.name, saved.name);
    // "First" takes its tick from the file. The second name is not in the file, so it loses the
    // tick it had.
    EXPECT_EQ(d.databases, (TickList{{QStringLiteral("First"), true}, {QStringLiteral("Not in the file"), false}}));
    // Saved as Sick, Holiday but returned as Holiday, Sick: the current order holds while each
    // tick follows its name.
    EXPECT_EQ(d.categories, (TickList{{QStringLiteral("Holiday"), false}, {QStringLiteral("Sick"), true}}));
    EXPECT_TRUE(d.pit);
    EXPECT_EQ(d.pitDate, QDate(2024, 2, 29));
    EXPECT_EQ(d.pitField1, QStringLiteral("A"));
    EXPECT_EQ(d.pitField2, QStringLiteral("B"));
    EXPECT_EQ(d.months[1], 19);
    EXPECT_EQ(d.work, 250);
    EXPECT_EQ(d.group, QStringLiteral("Night"));
    EXPECT_EQ(d.filter, QStringLiteral("Sales only"));
    EXPECT_EQ(d.cost, QStringLiteral("12"));
    EXPECT_EQ(d.field2, QString()) << "saved empty";
    EXPECT_EQ(d.start, current.start) << "the period is not read";

    // A file without the keys: report field 1 empty and the point in time off; the rest
    // as it is.
    IniFile(folder + QStringLiteral("/bare.rep")).writeString(QStringLiteral("Settings"), QStringLiteral("Name"), QStringLiteral("Bare"));
    current.field1 = QStringLiteral("Department");
    current.pit = true;
    current.work = 100;
    const ReportDefinition bare = LoadReportDefinition(folder + QStringLiteral("/bare.rep"), current);
    EXPECT_EQ(bare.field1, QString());
    EXPECT_FALSE(bare.pit);
    // The file holds no date and the test gave current none, so the point in time is expected to
    // be today.
    EXPECT_EQ(bare.pitDate, wallclock::today());
    EXPECT_EQ(bare.work, 100);
    // The key is absent here, so "Division" stays, unlike above where it was stored empty.
    EXPECT_EQ(bare.field2, QStringLiteral("Division"));
}

// A section's "*" key ticks or unticks every name the section does not list; a listed name
// keeps its own tick.
TEST(ReportDefinitions, AStarTicksTheNamesNotListed)
{
    const QString file = testenv::newDir(QStringLiteral("reports")) + QStringLiteral("/0.rep");
    // Four cases in one file: a star alone, a listed name with no star, a star Y with a listed N,
    // and a star N with a listed Y. The sections feed databases, categories, reasons and field
    // values in that order.
    testenv::writeFile(file, "[Database]\n*=Y\n[abstypes]\nSick Leave=Y\n[Reason]\n*=Y\nFlu=N\n[Field]\n*=N\nSales=Y\n");
    ReportDefinition current;
    current.databases = {{QStringLiteral("Default company"), false}, {QStringLiteral("Second"), false}};
    current.categories = {{QStringLiteral("Holiday"), true}, {QStringLiteral("Sick Leave"), false}};
    current.reasons = {{QStringLiteral("Flu"), true}, {QStringLiteral("Back"), false}};
    current.fieldValues = {{QStringLiteral("Sales"), false}, {QStringLiteral("Admin"), true}, {QString(), true}};
    const ReportDefinition d = LoadReportDefinition(file, current);
    EXPECT_EQ(d.databases, (TickList{{QStringLiteral("Default company"), true}, {QStringLiteral("Second"), true}}));
    // Without a star, a name the section does not list is unticked: Holiday was ticked before and
    // is now off.
    EXPECT_EQ(d.categories, (TickList{{QStringLiteral("Holiday"), false}, {QStringLiteral("Sick Leave"), true}}));
    EXPECT_EQ(d.reasons, (TickList{{QStringLiteral("Flu"), false}, {QStringLiteral("Back"), true}}));
    // Admin falls to the star's N, Sales keeps its own Y, and the empty name keeps its current
    // tick because the star does not reach it.
    EXPECT_EQ(d.fieldValues, (TickList{{QStringLiteral("Sales"), true}, {QStringLiteral("Admin"), false}, {QString(), true}}));
}

TEST(ReportDefinitions, PeriodsOfTheReportsPage)
{
    const QDate a(2024, 3, 5), b(2024, 4, 6);
    struct Case
    {
        PeriodChoice choice;
        int year, month, quarter;
        QDate start, end;
    };
    // Each row fills in year, month and quarter, but only the ones its choice uses may affect the
    // result: the fixed dates ignore 2020, and the quarter rows ignore month 1. December must end
    // inside its own year, February 2024 has 29 days, and quarter 4 starts in month (4 - 1) * 3 +
    // 1 = 10.
    const Case cases[] = {
        {PeriodChoice::FixedDates, 2020, 1, 1, a, b},
        {PeriodChoice::Year, 2023, 1, 1, QDate(2023, 1, 1), QDate(2023, 12, 31)},
        {PeriodChoice::Month, 2023, 12, 1, QDate(2023, 12, 1), QDate(2023, 12, 31)},
        {PeriodChoice::Month, 2023, 11, 1, QDate(2023, 11, 1), QDate(2023, 11, 30)},
        {PeriodChoice::Month, 2024, 2, 1, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {PeriodChoice::Quarter, 2023, 1, 4, QDate(2023, 10, 1), QDate(2023, 12, 31)},
        {PeriodChoice::Quarter, 2023, 1, 1, QDate(2023, 1, 1), QDate(2023, 3, 31)},
    };
    for (const Case &c : cases) {
        const auto period = ReportPeriod(c.choice, a, b, c.year, c.month, c.quarter);
        // The streamed choice, month and quarter tell which row of the table failed, since all
        // rows share this line.
        EXPECT_EQ(period.first, c.start) << int(c.choice) << " " << c.month << " " << c.quarter;
        EXPECT_EQ(period.second, c.end) << int(c.choice) << " " << c.month << " " << c.quarter;
    }
}

TEST(CsvTables, QuoteWhatNeedsItAndReadItBack)
{
    // The cells cover a comma, a trailing blank, double quotes, an empty cell and a lone
    // apostrophe inside single quotes.
    const QList<QStringList> rows{{QStringLiteral("Field"), QStringLiteral("Fieldname"), QStringLiteral("Filter")},
                                  {QStringLiteral("Department"), QStringLiteral("Department"), QStringLiteral("'A' , 'B' ")},
                                  {QStringLiteral("Say \"hi\""), QString(), QStringLiteral("'O'Brien' ")}};
    // Only the cell with the comma is quoted, and its trailing blank stays inside the quotes.
    EXPECT_EQ(csv::line(rows[1]), QStringLiteral("Department,Department,\"'A' , 'B' \""));
    const QString file = testenv::newDir(QStringLiteral("csv")) + QStringLiteral("/t.csv");
    WriteCsvFile(file, rows);
    // The heading row is read back like any other row; the CSV layer does not drop it.
    EXPECT_EQ(ReadCsvFile(file), rows);
}

TEST(NamedFilters, ValueListsKeepTheirStoredForm)
{
    // Each value stands in single quotes with a blank after it, the last one included, and commas
    // separate them.
    EXPECT_EQ(FormatValueList({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("'A' , 'B' "));
    const QStringList values{QStringLiteral("O'Brien"), QStringLiteral("Sales, North"), QString()};
    // Splitting at every comma or apostrophe would break the first two values. The empty value
    // must also survive as an entry of its own.
    EXPECT_EQ(ParseValueList(FormatValueList(values)), values);
    EXPECT_EQ(ParseValueList(QStringLiteral("'A' , 'B' ")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // Empty text means no values at all, not a list with one empty value.
    EXPECT_TRUE(ParseValueList(QString()).isEmpty());
}

// CheckFilterSave returns the message to show, or an empty string when the filter may be saved.
// Its flag is true for a new filter and false for an edited one.
TEST(NamedFilters, FilesSaveListAndDelete)
{
    const QString folder = testenv::newDir(QStringLiteral("global")) + QStringLiteral("/filters/absences/");
    const QList<FilterCondition> conditions{
        {QStringLiteral("Department"), QStringLiteral("Department"), FormatValueList({QStringLiteral("A"), QStringLiteral("B")})}};
    EXPECT_EQ(CheckFilterSave(folder, QString(), true, conditions), QStringLiteral("Please enter a filter name"));
    EXPECT_EQ(CheckFilterSave(folder, QStringLiteral("X"), true, {}), QStringLiteral("You must select at least one filter."));
    EXPECT_EQ(CheckFilterSave(folder, QStringLiteral("X"), true, conditions), QString());
    // This name would lead out of the filter folder, so it is refused. Only the refusal is
    // checked, not its wording.
    EXPECT_FALSE(CheckFilterSave(folder, QStringLiteral("../X"), true, conditions).isEmpty());
    // The passed check above wrote nothing, and listing a folder without filters gives an empty
    // list.
    EXPECT_TRUE(ListFilters(folder).isEmpty());
    WriteFilter(FilterFile(folder, QStringLiteral("X")), conditions);
    EXPECT_EQ(CheckFilterSave(folder, QStringLiteral("X"), true, conditions), QStringLiteral("Filter already exists."));
    // An edited filter is saved over its own file, so the existing name is no obstacle.
    EXPECT_EQ(CheckFilterSave(folder, QStringLiteral("X"), false, conditions), QString()) << "an edited filter";
    EXPECT_EQ(ListFilters(folder), QStringList{QStringLiteral("X")});
    const QList<FilterCondition> back = ReadFilter(FilterFile(folder, QStringLiteral("X")));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].valueList, QStringLiteral("'A' , 'B' "));
    // Opened without the Text flag, so Qt leaves the line ends alone and the CR LF pairs can be
    // compared as stored.
    QFile raw(FilterFile(folder, QStringLiteral("X")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(raw.readAll()),
              QStringLiteral("Field,Fieldname,Filter\r\nDepartment,Department,\"'A' , 'B' \"\r\n"));
    // Closed before the delete, as Windows can refuse to remove a file that is still open.
    raw.close();
    DeleteFilter(FilterFile(folder, QStringLiteral("X")));
    DeleteFilter(FilterFile(folder, QStringLiteral("X"))); // already gone: nothing
    EXPECT_TRUE(ListFilters(folder).isEmpty());
}

TEST(AdditionalFields, MergeTheDictionaryAndKeepTheTicks)
{
    const QString file = testenv::newDir(QStringLiteral("add")) + QStringLiteral("/absAddfie.csv");
    // The file does not exist yet, which reads as an empty list.
    EXPECT_TRUE(ReadAdditionalFields(file).isEmpty());
    QList<AdditionalField> fields{{true, QStringLiteral("Grade"), QStringLiteral("AGrade")}};
    // "GRADE" matches the existing "Grade" whatever its case and adds nothing. "Job Title" finds
    // its column under "job title" and is added. "No column" has an empty column and is left out.
    // One field plus one gives the two expected.
    MergeAdditionalFields(fields, {QStringLiteral("GRADE"), QStringLiteral("Job Title"), QStringLiteral("No column")},
                          {{QStringLiteral("job title"), QStringLiteral("JobTitle")}, {QStringLiteral("No column"), QString()}});
    ASSERT_EQ(fields.size(), 2);
    // The caption keeps the spelling of the name list, not the lower case of the column lookup.
    EXPECT_EQ(fields[1].caption, QStringLiteral("Job Title"));
    EXPECT_EQ(fields[1].column, QStringLiteral("JobTitle"));
    EXPECT_FALSE(fields[1].ticked);
    WriteAdditionalFields(file, fields);
    const QList<AdditionalField> back = ReadAdditionalFields(file);
    ASSERT_EQ(back.size(), 2);
    EXPECT_TRUE(back[0].ticked);
    // Only Grade was ticked; the merged Job Title came in unticked and stays so through the file.
    EXPECT_EQ(TickedAdditionalFields(back).size(), 1);
}

// Turns a row into text cells, writes them to a CSV file and builds the row again, so dates and
// numbers must survive as text.
TEST(AbsenceRowTables, RoundTripTheRowsOfARun)
{
    AbsenceRow r;
    r.staffNo = QStringLiteral("E1");
    r.surname = QStringLiteral("O'Hara, jr");
    r.field1 = QStringLiteral("Sales");
    r.start = QDate(2024, 1, 20);
    r.end = QDate(2024, 1, 31);
    // Set by hand and not worked out from the dates, which span 12 calendar days; the table has to
    // carry the stored figure.
    r.amount = 8;
    r.days = 8;
    r.type = QStringLiteral("Days");
    r.month = QStringLiteral("Jan");
    r.category = QStringLiteral("Sick");
    r.extra = {QStringLiteral("B2")};
    QStringList headers;
    // The headings are bare numbers, so reading the table back cannot depend on their wording.
    for (int c = 0; c < 18; ++c)
        headers << QString::number(c);
    const QList<QStringList> table = AbsenceRowsTable({r}, headers);
    const QString file = testenv::newDir(QStringLiteral("rows")) + QStringLiteral("/rows.csv");
    WriteCsvFile(file, table);
    const QList<AbsenceRow> back = AbsenceRowsFromTable(ReadCsvFile(file));
    // One row, so the heading line is not taken for an absence.
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].surname, r.surname);
    EXPECT_EQ(back[0].start, r.start);
    EXPECT_DOUBLE_EQ(back[0].days, 8);
    // The extra list must come back with exactly its one value, with no empty cells added to it.
    EXPECT_EQ(back[0].extra, r.extra);
}

// "0.00" is the spreadsheet format for two decimals and "@" the one for text. A cell counts as a
// number only if its whole text is one, so "12a" and the date stay text.
TEST(GridExport, NumbersGetTwoDecimalsAndTextStaysText)
{
    EXPECT_EQ(ReporterCellFormat(QStringLiteral("123")), QStringLiteral("0.00"));
    EXPECT_EQ(ReporterCellFormat(QStringLiteral("15.50")), QStringLiteral("0.00"));
    EXPECT_EQ(ReporterCellFormat(QStringLiteral("12a")), QStringLiteral("@"));
    EXPECT_EQ(ReporterCellFormat(QStringLiteral("01/02/2024")), QStringLiteral("@"));
    EXPECT_EQ(ReporterCellFormat(QString()), QStringLiteral("@"));
    // As a number this would lose its leading zeros and show as 1.00, so it stays text. The zero
    // in "0.50" or a single "0" is part of an ordinary number and does not have that effect.
    EXPECT_EQ(ReporterCellFormat(QStringLiteral("001")), QStringLiteral("@"));
    EXPECT_EQ(ReporterCellFormat(QStringLiteral("0.50")), QStringLiteral("0.00"));
    EXPECT_EQ(ReporterCellFormat(QStringLiteral("0")), QStringLiteral("0.00"));
}

} } // namespace KESTRUM_UNITY_ID
