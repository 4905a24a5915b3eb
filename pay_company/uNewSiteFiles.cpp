/*
 * Builds the files a new site or machine starts with: a blank statistics workbook, the absence
 * summary definitions and two starter report definitions. The contents are fixed in code.
 * WriteNewSiteFiles looks at its two files one by one and writes whichever is missing, while
 * WriteStarterReports writes its set only into a folder that holds no definition. Each file gets
 * the shared site permissions once it is written. The labels' rows and columns and the numbered
 * INI sections are agreed with the code that later fills or reads these files, so neither can be
 * shifted here alone.
 */
#include "uNewSiteFiles.h"

#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"
#include "Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace newsite {

namespace { namespace KESTRUM_UNITY_ID {

// One fixed text of a sheet and the cell it goes in. Rows and columns count from 1, so column 5 is
// E and column 12 is L.
struct Label
{
    int row, column;
    // Points at a string literal and owns nothing; put() converts it from UTF-8 into the cell's
    // own QString.
    const char *text;
    bool bold;
};

// Sets the value and the bold flag of each labelled cell and touches no other, so the rows between
// labels stay blank for the figures. If two labels named the same cell, the later one would win.
void put(office::Sheet &sheet, std::initializer_list<Label> labels)
{
    for (const Label &l : labels) {
        office::Cell &cell = sheet.at(l.row, l.column);
        cell.value = QString::fromUtf8(l.text);
        cell.format.bold = l.bold;
    }
}

// The three groups' column headings of a figures sheet.
void groupHeadings(office::Sheet &sheet, int row, std::initializer_list<int> columns)
{
    // The number comes from the position in the list, not from the column: {7, 10, 13} puts "Type
    // 1" in column 7, "Type 2" in column 10 and "Type 3" in column 13. The columns must therefore
    // be given in group order.
    int n = 0;
    for (int column : columns) {
        office::Cell &cell = sheet.at(row, column);
        cell.value = QStringLiteral("Type %1").arg(++n);
        cell.format.bold = true;
    }
}

// Like every site file, for the owner and the site's group only.
void siteFileMode(const QString &fileName)
{
    // This replaces the whole permission set instead of adding to it, so whatever others could do
    // before is withdrawn. On Unix the result is mode 0660. The file has to exist already, which
    // is why callers do this last.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
}

} } // namespace KESTRUM_UNITY_ID

// The workbook is put together in memory and handed over in one call at the end. There is no check
// here for an existing file; WriteNewSiteFiles makes it before calling.
void WriteCsoTemplate(const QString &fileName)
{
    using namespace KESTRUM_UNITY_ID;
    office::WorkbookData book;

    // The cover page: company details and the declaration. The export fills column E to L
    // of the rows labelled here.
    office::Sheet page1;
    page1.name = QStringLiteral("PAGE1");
    // The export writes beside these labels by position, so a label moved to another row no longer
    // stands next to its figure.
    put(page1, {{1, 1, "Quarterly Earnings, Hours and Employment Costs", true},
                {3, 1, "Return to the statistics office for one quarter. Figures in the currency of the payroll.", false},
                {7, 2, "Year", true},
                {7, 8, "Quarter", true},
                {11, 2, "Form", true},
                {14, 2, "Name", true},
                {15, 2, "Address", true},
                {22, 2, "If different name/address than office records", false},
                {25, 2, "Enterprise number", true},
                {59, 1, "DECLARATION", true},
                {60, 1, "I declare that the figures of this return are correct.", false},
                {61, 1, "Name", true},
                {61, 10, "Phone", true},
                {63, 1, "E-Mail", true},
                {63, 10, "Date", true},
                {65, 1, "Position in organisation", true}});
    // Pairs of column number and width, with the same numbering as the labels. Columns left out
    // keep the default width.
    page1.columnWidths = {{1, 12}, {2, 14}, {5, 12}, {6, 40}, {8, 20}, {12, 18}};

    // Parts 1 and 2: employment and earnings, one column per group.
    office::Sheet part12;
    part12.name = QStringLiteral("Part1,2");
    put(part12, {{1, 1, "Part 1: Employment", true},
                 {3, 1, "Numbers of employees by occupational group", false},
                 {8, 1, "Full-time employees", true},
                 {9, 1, "On the payroll on the first day of the quarter", false},
                 {11, 1, "On the payroll on the last day of the quarter", false},
                 {13, 1, "Hired during the quarter", false},
                 {19, 1, "Part-time employees", true},
                 {20, 1, "On the payroll on the first day of the quarter", false},
                 {22, 1, "On the payroll on the last day of the quarter", false},
                 {24, 1, "Hired during the quarter", false},
                 {30, 1, "Apprentices and trainees", true},
                 {32, 1, "Average number in the quarter", false},
                 {34, 1, "Other employees", true},
                 {36, 1, "Average number in the quarter", false},
                 {43, 1, "Minimum wage", true},
                 {45, 1, "Employees paid at or below the minimum wage", false},
                 {52, 1, "Part 2: Earnings", true},
                 {55, 1, "Full-time employees", true},
                 {56, 1, "Regular wages and salaries", false},
                 {58, 1, "Overtime", false},
                 {60, 1, "Bonuses and allowances", false},
                 {62, 1, "Part-time employees", true},
                 {63, 1, "Regular wages and salaries", false},
                 {66, 1, "Overtime", false},
                 {68, 1, "Bonuses and allowances", false},
                 {71, 1, "Apprentices and trainees", true},
                 {72, 1, "Wages and salaries", false}});
    // Row 6 lies above the first labelled figure row, 8. The three columns appear again in the
    // widths below, and both lists have to change together.
    groupHeadings(part12, 6, {7, 10, 13});
    part12.columnWidths = {{1, 50}, {7, 14}, {10, 14}, {13, 14}};

    // Parts 3 to 5: hours, pension contributions and other labour costs.
    office::Sheet part35;
    part35.name = QStringLiteral("Part 3 to 5");
    put(part35, {{1, 1, "Part 3: Hours", true},
                 {9, 1, "Full-time employees", true},
                 {10, 1, "Paid hours", false},
                 {12, 1, "Paid overtime hours", false},
                 {17, 1, "Part-time employees", true},
                 {18, 1, "Paid hours", false},
                 {20, 1, "Paid overtime hours", false},
                 {24, 1, "Apprentices and trainees", true},
                 {25, 1, "Paid hours", false},
                 {27, 1, "Paid overtime hours", false},
                 {33, 1, "Part 4: Pension", true},
                 {36, 1, "Employer's pension contributions", false},
                 {43, 1, "Part 5: Other labour costs", true},
                 {46, 1, "Statutory social insurance", false},
                 {48, 1, "Income continuance insurance", false},
                 {52, 1, "Redundancy payments", false},
                 {55, 1, "Other employee-related payments", false},
                 {60, 1, "Social insurance of apprentices and trainees", false}});
    // The groups stand in other columns here than on the sheet before: 7, 11 and 14 instead of 7,
    // 10 and 13. The two lists cannot be shared.
    groupHeadings(part35, 6, {7, 11, 14});
    part35.columnWidths = {{1, 50}, {7, 14}, {11, 14}, {14, 14}};

    // Parts 6 to 9 are completed by hand.
    office::Sheet part69;
    part69.name = QStringLiteral("Part 6 to 9");
    put(part69, {{1, 1, "Parts 6 to 9", true}, {3, 1, "To be completed by hand where the office asks for them.", false}});
    part69.columnWidths = {{1, 60}};

    // The list order is the order of the sheets in the workbook. The sheets are copied in, so a
    // change made to page1 or the others after this point would not reach the file.
    book.sheets = {page1, part12, part35, part69};
    office::writeWorkbook(book, fileName);
}

// The sections [0] to [5] go with count=6, so a new column needs the next section number and a
// higher count. The last one refers to others by number: figure1=0 over figure2=1 is Days Lost
// divided by Absence Entries, so 12 days in 5 entries make 2.40. Putting a column in front of
// those two means renumbering these references.
QByteArray SummaryDefinitions()
{
    // Over the absence rows (grdAbsReport): column 0 the staff number, 4 and 5 the first and
    // last day, 7 the days and 16 the cost.
    return QByteArrayLiteral("[Settings]\n"
                             "title=Absence Summary %start% to %end%\n"
                             "[Columns]\n"
                             "count=6\n"
                             "runPayscale=0\n"
                             "[0]\n"
                             "Title=Days Lost\nwidth=80\ntype=TOTAL\nGrid=grdAbsReport\nempnoCol=0\nColumn=7\n"
                             "[1]\n"
                             "Title=Absence Entries\nwidth=90\ntype=COUNT\nGrid=grdAbsReport\nempnoCol=0\nColumn=7\n"
                             "[2]\n"
                             "Title=Days Lost Last 90 Days\nwidth=130\ntype=LASTXTOTAL\nGrid=grdAbsReport\nempnoCol=0\nColumn=7\n"
                             "DateFrom=4\nDateTo=5\nrestrictdate=90\n"
                             "[3]\n"
                             "Title=Mondays Lost\nwidth=90\ntype=DAYCOUNT\nGrid=grdAbsReport\nempnoCol=0\nColumn=7\n"
                             "DateFrom=4\nDateTo=5\nDay=Monday\n"
                             "[4]\n"
                             "Title=Cost\nwidth=80\ntype=TOTAL\nGrid=grdAbsReport\nempnoCol=0\nColumn=16\n"
                             "[5]\n"
                             "Title=Days per Entry\nwidth=90\ntype=MATH\nfigure1=0\nfigure1type=COLUMN\nMath1=DIVIDE\n"
                             "figure2=1\nfigure2type=COLUMN\nnumberofplaces=2\n");
}

void WriteNewSiteFiles(const QString &globalFolder)
{
    // The name is appended as it stands, hence the need for the closing slash: "/data/site" would
    // give "/data/sitecso.xls".
    const QString cso = globalFolder + QStringLiteral("cso.xls");
    if (!QFileInfo::exists(cso)) {
        WriteCsoTemplate(cso);
        KESTRUM_UNITY_ID::siteFileMode(cso);
    }
    const QString summary = globalFolder + QStringLiteral("absSumRep.ini");
    // Tested separately from the workbook, so a site that lost only one of the two files gets that
    // one back and keeps the other as it is.
    if (!QFileInfo::exists(summary)) {
        QFile file(summary);
        // When the open fails the write is not attempted, and errorString() then describes the
        // open. A write reports failure as -1.
        if (!file.open(QIODevice::WriteOnly) || file.write(SummaryDefinitions()) < 0)
            throw IniFileError(QStringLiteral("Cannot write %1: %2").arg(summary, file.errorString()));
        // Closing flushes the buffered text to disk before the permissions are changed.
        file.close();
        KESTRUM_UNITY_ID::siteFileMode(summary);
    }
}

// Pairs of report name and file content, in the order in which WriteStarterReports numbers the
// files. Only the content is written; the name reaches the file through its Name= line, so both
// spellings of a name must be changed together.
QList<QPair<QString, QByteArray>> StarterReports()
{
    // One [Settings] section (a second one would not be read): the name, then the run
    // options as the analysis window starts them: report field 1 the department, the months'
    // working days and the threshold of a new site, pay costs on.
    const auto definition = [](const char *name, const QByteArray &categories) {
        // The twelve month figures add up to the spWork value: ten months of 22, one of 20 and one
        // of 21 make 261. The categories are inserted straight after the [abstypes] heading and
        // straight before [Reason], so each category line has to end in a newline or the next
        // heading would be glued to it.
        return QByteArrayLiteral("[Settings]\nName=") + name
               + QByteArrayLiteral("\nJan=22\nFeb=20\nMar=22\nApr=21\nMay=22\nJun=22\nJul=22\nAug=22\nSep=22\n"
                                   "Oct=22\nNov=22\nDec=22\n"
                                   "PIT=0\nPITFIELD1=\nPITFIELD2=\n"
                                   "Field1=Department\nField2=\nspWork=261\nspThres=7\nGroups=\n"
                                   "CalcWD=0\nwte=0\nAll=1\nconvert=0\ncon7to5=0\nExecOnReport=0\nreason=0\n"
                                   "Hours=0\nFilter=\ncbxConHours=0\ncbxUsedWTECON=0\ncbxRepHours=0\ncbxPay=1\n"
                                   "edtDefaultHours=37.5\nedtCost=10.5\n"
                                   "[Database]\n*=Y\n[abstypes]\n")
               + categories + QByteArrayLiteral("[Reason]\n*=Y\n[Field]\n*=Y\n");
    };
    // The first report names four spellings of sick leave, each a key of its own; the second uses
    // the wildcard instead.
    return {{QStringLiteral("Sick Leave by Department"),
             definition("Sick Leave by Department", QByteArrayLiteral("Sick Leave=Y\nSick=Y\nSelf Certified=Y\nCertified Sick Leave=Y\n"))},
            {QStringLiteral("All Absences by Department"), definition("All Absences by Department", QByteArrayLiteral("*=Y\n"))}};
}

// Makes the folder first, then decides whether to write, so the folder exists afterwards even when
// nothing is added.
void WriteStarterReports(const QString &reportsFolder)
{
    QString why;
    if (!paths::createFolders(reportsFolder, paths::SiteFolderMode, &why))
        throw IniFileError(QStringLiteral("Cannot create the folder %1: %2").arg(reportsFolder, why));
    // A single definition is enough to leave the folder alone, so a user's own reports are not
    // mixed with the starters. The name filter ignores case, so "0.REP" counts too, while a
    // subfolder with such a name does not.
    if (!QDir(reportsFolder).entryList({QStringLiteral("*.rep")}, QDir::Files).isEmpty())
        return;
    int n = 0;
    for (const auto &report : StarterReports()) {
        // Numbering starts at 0 because n is raised after use: 0.rep is the sick leave report and
        // 1.rep the one for all absences. Neither can replace an existing report, as the folder
        // was just found to hold none.
        const QString fileName = paths::join(reportsFolder, QString::number(n++) + QStringLiteral(".rep"));
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(report.second) < 0)
            throw IniFileError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
        file.close();
        KESTRUM_UNITY_ID::siteFileMode(fileName);
    }
}

} // namespace newsite
