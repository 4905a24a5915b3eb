// The analysis window's Board of Management report and management report: their buttons,
// the pages "Grouping" and "Management Report", and the workbooks they fill.
#include "WaitCursor.h"
#include "fAbsAnl.h"

#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "forms/fexcel.h"
#include "fRepExcel.h"
#include "uAbsExcel.h"
#include "uAbsManagement.h"
#include "uRepFiles.h"
#include "uReporter.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// The number tells the user which step failed: 16 and 17 are the two steps of the grouping table,
// 18 the loading of a named report, 19 the management table, 20 the public holidays and 22 the
// headcount. A database error is shown with its own message(), any other exception with what()
// read as UTF-8.
void showError(int number, const std::exception &e)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    DialogService::instance().messageBox(QString::fromLatin1(ProductCode),
                                         QStringLiteral("Error No. %1: ").arg(number) + (db ? db->message() : QString::fromUtf8(e.what())),
                                         DialogService::Information, DialogService::Ok);
}

// The buttons' visibility and the run itself take the path from here, so both look at the same
// file. The name is joined without a separator, so ReportsFolder() has to end in one.
QString annualDefinition()
{
    return ReportsFolder() + QStringLiteral("Annual.Rep");
}

// Copies a template over the chosen file; a template that cannot be copied leaves the file
// to be opened or created by the export.
void copyTemplate(const QString &source, const QString &target)
{
    // Checked before the removal, so that a missing template does not cost the user the file
    // already standing at the target.
    if (!QFileInfo::exists(source))
        return;
    // QFile::copy does not overwrite, so an existing target has to go first or the copy would
    // fail.
    QFile::remove(target);
    QFile::copy(source, target);
}

} } // namespace KESTRUM_UNITY_ID

// Runs after the Reports page, pgcAnalysis and the three result grids exist, because it puts
// buttons on their pages. It ends with ShowSpecialReportButtons, which needs all five report
// buttons to be created.
void TfrmAbsAnl::buildManagementPages()
{
    grdAnnual = widgets::readOnlyTable(nullptr, "grdAnnual");
    tabGrouping = gridPage(grdAnnual, "btnExcelAnnual", QStringLiteral("Grouping"));

    tabManagement = new QWidget;
    tabManagement->setObjectName(QStringLiteral("tabManagement"));
    auto *v = new QVBoxLayout(tabManagement);
    v->setContentsMargins(2, 2, 2, 2);
    pgcManagement = widgets::make<QTabWidget>(tabManagement, "pgcManagement");
    v->addWidget(pgcManagement);
    // Builds one page of pgcManagement: the grid above a bar with its Excel button. The grids are
    // created without a parent and get the page as parent when the layout takes them. The bar is
    // returned so that the caller can add further buttons to it.
    const auto tab = [this](QTableWidget *grid, const char *excelName, const QString &caption) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(grid, 1);
        auto *bar = new QHBoxLayout;
        bar->addStretch();
        auto *excel = widgets::pushButton(page, excelName, QStringLiteral("Write to Excel"));
        bar->addWidget(excel);
        layout->addLayout(bar);
        excelButtons.insert(grid, excel);
        connect(excel, &QPushButton::clicked, this, [this, grid] { WriteGridToExcel(grid, objectName(), this); });
        pgcManagement->addTab(page, caption);
        return bar;
    };
    GrdPea = widgets::readOnlyTable(nullptr, "GrdPea");
    grdHead = widgets::readOnlyTable(nullptr, "grdHead", {QStringLiteral("Headcount Off Payroll")});
    QHBoxLayout *peaBar = tab(GrdPea, "btnExcelPea", QStringLiteral("Absence Report"));
    tab(grdHead, "btnExcelHead", QStringLiteral("Headcount"));
    cmdspec = widgets::pushButton(tabManagement, "cmdspec", QStringLiteral("Write Special"));
    // Position 0 of the bar is the stretch and the Excel button follows it, so position 1 puts
    // Write Special just left of the Excel button.
    peaBar->insertWidget(1, cmdspec);
    pgcAnalysis->addTab(tabManagement, QStringLiteral("Management Report"));
    connect(cmdspec, &QPushButton::clicked, this, &TfrmAbsAnl::cmdspecClick);

    // "B.O.M. Report" and "Absence report" on the Reports page, "Board Of Management" on the
    // pages "Employee", "Group" and "Group2".
    auto *row = new QHBoxLayout;
    cmdAnnual = widgets::pushButton(tabReports, "cmdAnnual", QStringLiteral("B.O.M. Report"));
    cmdPea = widgets::pushButton(tabReports, "cmdPea", QStringLiteral("Absence report"));
    row->addWidget(cmdAnnual);
    row->addWidget(cmdPea);
    row->addStretch();
    if (auto *layout = qobject_cast<QVBoxLayout *>(tabReports->layout()))
        layout->addLayout(row);
    // Addresses of the members, so that the loop can set each one: cmdann1 goes to the page of
    // grdEmp, cmdAnn2 to that of grdGroup and cmdAnn3 to that of grdCombine.
    QPushButton **pageButtons[] = {&cmdann1, &cmdAnn2, &cmdAnn3};
    const char *names[] = {"cmdann1", "cmdAnn2", "cmdAnn3"};
    QTableWidget *grids[] = {grdEmp, grdGroup, grdCombine};
    for (int i = 0; i < 3; ++i) {
        QWidget *page = grids[i]->parentWidget();
        *pageButtons[i] = widgets::pushButton(page, names[i], QStringLiteral("Board Of Management"));
        // The bar is found by its object name, so renaming "barButtons" would leave the button
        // outside the layout.
        if (auto *bar = page ? page->findChild<QHBoxLayout *>(QStringLiteral("barButtons")) : nullptr)
            bar->insertWidget(0, *pageButtons[i]);
    }
    for (QPushButton *b : {cmdAnnual, cmdann1, cmdAnn2, cmdAnn3})
        connect(b, &QPushButton::clicked, this, &TfrmAbsAnl::cmdAnnualClick);
    connect(cmdPea, &QPushButton::clicked, this, &TfrmAbsAnl::cmdPeaClick);
    ShowSpecialReportButtons();
}

// The files are looked up at the moment of the call. A definition or template that appears or goes
// later changes the buttons only when this is called again.
void TfrmAbsAnl::ShowSpecialReportButtons()
{
    const bool annual = QFileInfo::exists(KESTRUM_UNITY_ID::annualDefinition());
    for (QPushButton *b : {cmdAnnual, cmdann1, cmdAnn2, cmdAnn3})
        b->setVisible(annual);
    cmdPea->setVisible(QFileInfo::exists(paths::besideProgram(QStringLiteral("Absenteeism.xls"))));
}

// The period is set first, because loading the definition runs the report for it. The run leaves
// its tables in resultTables, and the grouping is condensed from grdGroup and grdAbsReport there.
void TfrmAbsAnl::cmdAnnualClick()
{
    applyReportPeriod();
    LoadReportSettings(KESTRUM_UNITY_ID::annualDefinition());
    ResultTable grouping;
    // The two steps are guarded apart: when filling fails, grouping stays empty, the finishing
    // step still runs on it and the page shows what there is.
    try {
        grouping = FillGroupingTable(resultTables.value(QStringLiteral("grdGroup")), resultTables.value(QStringLiteral("grdAbsReport")));
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showError(16, e);
    }
    try {
        FinishGroupingTable(grouping, dtpStart->date(), dtpEnd->date());
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showError(17, e);
    }
    showGrid(grdAnnual, grouping.headers, grouping.rows);
    // A span over a single cell is refused by Qt with a warning, so the title is spread only when
    // there is more than one column.
    if (grdAnnual->rowCount() > 0 && grdAnnual->columnCount() > 1)
        grdAnnual->setSpan(0, 0, 1, grdAnnual->columnCount()); // the title across the table
    pgcMain->setCurrentWidget(tabAnalysis);
    pgcAnalysis->setTabVisible(pgcAnalysis->indexOf(tabGrouping), true);
    pgcAnalysis->setCurrentWidget(tabGrouping);

    // Asked once the table is on its page, so that cancelling gives up only the workbook.
    const QString file = DialogService::instance().getSaveFileName(QStringLiteral("Excel"), QString(),
                                                                   QStringLiteral("Excel files (*.xls);;All files (*)"));
    if (file.isEmpty())
        return;
    KESTRUM_UNITY_ID::copyTemplate(ReportsFolder() + QStringLiteral("abs.xls"), file);
    WaitCursor wait;
    // No header; the table's rows from its first go to the sheet from row 7, column A.
    ExcelExportOptions options;
    options.header = false;
    // The two starts count differently here: startRow 6 stands for sheet row 7, while startColumn
    // 1 stands for column A.
    options.startRow = 6;
    options.startColumn = 1;
    try {
        ExportReporterGrid(::TfrmExcel::GridContents(*grdAnnual), file, options);
    } catch (const std::exception &e) {
        DialogService::instance().messageBox(QString::fromLatin1(ProductCode), QString::fromUtf8(e.what()), DialogService::Critical,
                                             DialogService::Ok);
    }
}

// The result tells whether the name was found, not whether the run succeeded: a failed load shows
// error 18 and still returns true. The period is applied even when no name matches.
bool TfrmAbsAnl::RunNamedReport(const QString &name)
{
    applyReportPeriod();
    // Column 0 holds the name and column 1 the definition file. Rows lacking either item are
    // passed over, and the search ends at the first match.
    for (int r = 0; r < grdReports->rowCount(); ++r)
        if (grdReports->item(r, 0) && grdReports->item(r, 1) && grdReports->item(r, 0)->text().toUpper() == name.toUpper()) {
            try {
                LoadReportSettings(grdReports->item(r, 1)->text());
            } catch (const std::exception &e) {
                KESTRUM_UNITY_ID::showError(18, e);
            }
            return true;
        }
    return false;
}

void TfrmAbsAnl::cmdPeaClick()
{
    pgcMain->setCurrentWidget(tabAnalysis);
    pgcAnalysis->setTabVisible(pgcAnalysis->indexOf(tabManagement), true);
    pgcAnalysis->setCurrentWidget(tabManagement);
    pgcManagement->setCurrentIndex(0);
    BuildManagementTable();
    BuildHeadcountTable();
    // Selected again, so that this page is in front whatever the report runs in between have
    // selected.
    pgcAnalysis->setCurrentWidget(tabManagement);
}

// Both reports run through the same window and leave their results under the same names, so the
// tables of the first are copied before the second replaces them. The two groups, the first
// report's absences and the holiday count then make one table.
void TfrmAbsAnl::BuildManagementTable()
{
    const IniFile settings(ReporterSettingsFile());
    const QString first = settings.readString(QStringLiteral("Pea"), QStringLiteral("Rep1"), QStringLiteral("Special Report 1"));
    // The second report has a key of its own.
    const QString second = settings.readString(QStringLiteral("Pea"), QStringLiteral("Rep2"), QStringLiteral("Special Report 2"));
    try {
        RunNamedReport(first);
        const ResultTable firstGroup = resultTables.value(QStringLiteral("grdGroup"));
        const ResultTable firstAbsences = resultTables.value(QStringLiteral("grdAbsReport"));
        // Stays 0 when the global database cannot be read: error 20 is shown and the table is
        // still built, without holidays.
        int holidays = 0;
        try {
            ConnectGlobalDatabase(*GlbAbsAnl);
            holidays = CountPublicHolidays(*GlbAbsAnl, dtpStart->date(), dtpEnd->date());
            // Closed here and in the handler, so that the shared connection is not left open when
            // the second report runs.
            GlbAbsAnl->close();
        } catch (const std::exception &e) {
            GlbAbsAnl->close();
            KESTRUM_UNITY_ID::showError(20, e);
        }
        RunNamedReport(second);
        // The namespace is needed, because the member function of the same name hides the free
        // one.
        const ResultTable table = absrep::BuildManagementTable(firstGroup, firstAbsences, holidays,
                                                               resultTables.value(QStringLiteral("grdGroup")));
        showGrid(GrdPea, table.headers, table.rows);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showError(19, e);
    }
}

// One table passes through the ticked databases in turn and is finished once after the last. It
// reaches the grid only then, so an error in any database leaves the grid as it was and shows
// error 22.
void TfrmAbsAnl::BuildHeadcountTable()
{
    try {
        const HeadcountLayout layout = ReadHeadcountLayout(paths::besideProgram(QStringLiteral("head.ini")));
        ResultTable table = absrep::BuildHeadcountTable(layout, QStringLiteral("Headcount Off Payroll"));
        for (const TickItem &db : std::as_const(databases)) {
            if (!db.ticked)
                continue;
            // The connection belongs to this round of the loop and is released before the next
            // database is opened. A database that gives no connection is passed over.
            std::unique_ptr<Database> conn = m_connect(db.location);
            if (conn)
                CountHeadcountCells(table, layout, *conn);
        }
        FinishHeadcountTable(table);
        showGrid(grdHead, table.headers, table.rows);
        grdHead->resizeColumnToContents(0);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showError(22, e);
    }
}

// Writes the tables that cmdPeaClick kept under the names of their grids, so that report has to be
// built first. The file head.ini is read again for the cells, and should still hold the layout
// with which the headcount was made.
void TfrmAbsAnl::cmdspecClick()
{
    const QString file = DialogService::instance().getSaveFileName(QStringLiteral("Save"), QString(),
                                                                   QStringLiteral("Excel File (*.xls)"));
    if (file.isEmpty())
        return;
    KESTRUM_UNITY_ID::copyTemplate(paths::besideProgram(QStringLiteral("Absenteeism.xls")), file);
    WaitCursor wait;
    // The writing stops at the spreadsheet's error, which is shown; the copied file stays.
    try {
        WriteManagementReport(file, resultTables.value(QStringLiteral("GrdPea")), resultTables.value(QStringLiteral("grdHead")),
                              ReadHeadcountLayout(paths::besideProgram(QStringLiteral("head.ini"))));
    } catch (const std::exception &e) {
        DialogService::instance().messageBox(QString::fromLatin1(ProductCode), QString::fromUtf8(e.what()), DialogService::Critical,
                                             DialogService::Ok);
    }
}
