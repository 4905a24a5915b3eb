#pragma once

#include "fBasRep.h"
#include "fFilterContext.h"
#include "uAbsDays.h"
#include "uAbsRun.h"
#include "uAbsSummary.h"

#include <QMap>
#include <functional>
#include <memory>

class Database;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QChartView;
class QLineEdit;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "Absence Days Analysis ": the reporter's working window. Its Settings page gathers the
// selection of a run (period, databases, categories, reasons, report fields and their
// values, working days, threshold, group, quick filters and the options of the Adjust
// Settings dialog); its Analysis page holds the tables of the last run.
class TfrmAbsAnl : public TfrmBasRep
{
    Q_OBJECT
public:
    explicit TfrmAbsAnl(QWidget *parent = nullptr);
    ~TfrmAbsAnl() override;

    // Window set-up: remembered settings, the report-field captions, the database list,
    // the category list and the first fill of the report-field lists.
    void FormCreate();
    // Report-field change: the values, reasons and group lists from the ticked databases.
    void cboFieldChange();
    // Heads every result table for the current selection (the tables before a run).
    void ShowTableHeaders();
    // The run of "Run Reports"; the tables show its result.
    void cmdRunClick();
    // The selection of the window as the run reads it (columns not yet resolved).
    absrep::RunSelection Selection() const;
    // Opens the selection dialog of a list ("Select Database(s)" and the others).
    void cmdDatabasesClick();
    // The category list again, after the ticked databases changed (they bring the categories
    // they have booked); an error is shown.
    void RefillCategories();
    void cmdAbsTypesClick();
    void cmdReasonsClick();
    void cmdFieldsClick();
    // Adjust Settings: the option controls in a dialog, taken back on OK.
    void cmdSettingsClick();

    // Reports page: the saved definitions, Save Report Settings, loading (which runs the
    // report), Select Report with the page's period and Delete.
    void ListSavedReports();
    void cmdSaveSettingsClick();
    void LoadReportSettings(const QString &fileName);
    void cmdSelectReportClick();
    void cmdDeleteReportClick();
    // The selection as a report definition, and back.
    absrep::ReportDefinition CurrentDefinition() const;
    void ApplyDefinition(const absrep::ReportDefinition &definition);
    // Additional Fields: the dialog over absAddfie.csv and the data dictionary.
    void xpButton12Click();
    // Filters: the simple filter dialog or the filter selection dialog.
    void cmdFiltersClick();
    FilterContext filterContext() const;
    // The absence rows saved to and loaded from a table file (loading rebuilds the tables).
    void cmdSaveCsvClick();
    void cmdLoadCsvClick();
    void LoadAbsenceRows(const QString &fileName);
    // The group chart of the Graph page, and its print.
    void cmdShowChartClick();
    void cmdPrintChartClick();
    void PrintChart(QPrinter &printer);

    // Sick Leave Tracking, Emerging Business Issues and Trends over the day rows.
    void btnGenerateClick();
    void FillWeekList();
    void btnGenerateEBIClick();
    void btnGenAbsByDayClick();
    void chkEmployeeClick();
    void chkDeptClick();
    // The day-row reports' source: ticked databases and categories, the field column.
    absrep::DayReportSource daySource(const QString &fieldColumn) const;

    // Summary page: Build Summary over the named tables of the last run, Hide Columns,
    // Convert to Days, the pay-scale table, and the page's outputs.
    void cmdSumClick();
    void FillPayScaleTable();
    void ShowSummaryTable(bool hide, int hideSet);
    void cmdHideClick();
    void cmdConvertClick();
    void dtpEndCloseUp();
    void cmdSumCsvClick();
    void cmdSumExcelClick();
    void cmdManagerFilesClick();
    // Print, Setting (page orientation in printset.ini) and Preview (hide set 1 first).
    void cmdPrinSumClick();
    void cmdPrintSetClick();
    void cmdPreviewClick();
    void PrintSummary(QPrinter &printer);
    // "Group Sum." page: the group summary and its CSV and Excel outputs.
    void cmdSumGroupClick();
    void cmdSumGroupCsvClick();
    // The group manager report's settings dialog and the report window.
    void cmdSetClick();
    void OpenGroupManagerReport();
    // Drill-downs: the rows behind a cell of grdEmp, grdGroup, grdCombine, the summary
    // display (display row and column) or the group summary, shown in "Absences".
    void DrillDown(const QString &tableName, int row, int column);
    void grdSumShowDblClickCell(int row, int column);
    void grdSumGroupDblClickCell(int row, int column);
    // "Add Counter": the "Rolling Total" column of the absence rows.
    void btnCountFromClick();
    // Board of Management ("B.O.M. Report" and the pages' "Board Of Management"): runs
    // reports/Annual.Rep, condenses its group table into the page "Grouping" and writes it into
    // a copy of reports/abs.xls from sheet row 7. Shown only when Annual.Rep exists.
    void cmdAnnualClick();
    // "Absence report": the management table from the two [Pea] reports and the headcount of
    // the ticked databases, on the page "Management Report". Shown only when Absenteeism.xls
    // exists beside the program.
    void cmdPeaClick();
    // Loads and runs the Reports page's first definition of that name (case ignored) over the
    // page's period; false when there is none.
    bool RunNamedReport(const QString &name);
    void BuildManagementTable();
    void BuildHeadcountTable();
    // "Write Special": a copy of Absenteeism.xls filled at the head.ini cells.
    void cmdspecClick();
    // Shows the special reports' buttons when their files are there.
    void ShowSpecialReportButtons();
    // The global folder path of a definition file.
    QString SummaryDefinitionFile(const char *fileName) const;
    // Opens a folder in the desktop shell (tests put a recorder in).
    static std::function<bool(const QString &folder)> &FolderOpener();

    // The tables of the last run, by name, as the summary engine reads them.
    absrep::ResultTables resultTables;
    absrep::ResultTable grdSum;
    absrep::SummaryDisplay sumShown;
    QString CurrentSummaryFile;
    bool columnsHidden = false;
    absrep::ResultTable grdSumGroupTable;
    QTableWidget *grdSumShow, *grdPayScale, *grdSumGroup;
    QPushButton *cmdSumGroup, *cmdSumGroupCsv, *cmdSumGroupExcel, *cmdManagementReport, *cmdSet;
    QPushButton *cmdSum, *cmdHide, *cmdConvert, *cmdSumCsv, *cmdSumExcel, *cmdManagerFiles, *cmdPrinSum, *cmdPrintSet,
        *cmdPreview;
    QCheckBox *cbxCSV;
    QPushButton *cmdAnnual, *cmdann1, *cmdAnn2, *cmdAnn3, *cmdPea, *cmdspec;
    QTableWidget *grdAnnual, *GrdPea, *grdHead;
    QTabWidget *pgcManagement;
    QWidget *tabGrouping, *tabManagement;
    QLineEdit *edtCountFrom;
    QPushButton *btnCountFrom;

    // Puts another connection rule in place for the analysed databases.
    void setConnector(absrep::DatabaseConnector connector) { m_connect = std::move(connector); }

    QList<absrep::TickItem> databases;
    QList<absrep::TickItem> categories;
    QList<absrep::TickItem> reasons;
    QList<absrep::TickItem> fieldValues;
    absrep::ReportTables lastRun;

    QDateEdit *dtpStart, *dtpEnd;
    QComboBox *cboField, *cboField2, *cboGroups;
    QSpinBox *spWork, *spThres;
    QList<QSpinBox *> spMonths; // spJan .. spDec
    QCheckBox *cbx1, *cbxBlank, *cbx2, *cbxBlank2;
    QComboBox *cboFilterField, *cboequal, *cboFilterValue, *cboFilterField2, *cboEqual2, *cboFilterValue2;
    QLineEdit *edtEmp, *edtFilter;
    // The option controls that Adjust Settings edits.
    QWidget *pnlOptions;
    QCheckBox *cbxConHours, *cbxUsedWTECON, *cbxRepHours, *cbxPay, *cbxWTE, *cbxShowAll, *cbxConvert, *cbxReason,
        *cbxHours, *cbxOnlyAsDays, *cbxUsedAbsTypes, *cbxcALCwd, *cbx7to5, *cbxExecOnReport, *cbxPit;
    QLineEdit *edtDefaultHours, *edtCost, *edtSpec;
    QPushButton *cmdDatabases, *cmdAbsTypes, *cmdReasons, *cmdFields, *cmdSettings, *cmdFilters, *cmdAddFields,
        *cmdSaveReport, *cmdRun;
    QDateEdit *dtpPIT;
    QLineEdit *edtEvent1, *edtEvent2;
    QWidget *tabAnalysis, *tabReports;
    QTableWidget *grdReports;
    QComboBox *cboPeriod, *cboYear, *cboMonth, *cboMonthYear, *cboQuarter, *cboQuarterYear;
    QDateEdit *dtpRepStart, *dtpRepEnd;
    QPushButton *cmdSelectReport, *cmdDeleteReport;
    QTableWidget *GrdEmpLst, *grdField1, *grdCombo, *grdCert;
    // The "Write to Excel" button of each table's page.
    QMap<QTableWidget *, QPushButton *> excelButtons;
    QPushButton *cmdSaveCsv, *cmdLoadCsv, *cmdShowChart, *cmdPrintChart;
    QCheckBox *cbxPercent;
    QChartView *chtGroup;
    absrep::RunExtras lastExtras;
    QTableWidget *grdSLT, *grdEBIWkSel, *grdEBI, *grdAbsByDay;
    QLineEdit *edtAllow0to6, *edtAllow6to24, *edtAllow24to60, *edtAllow60Plus, *edtDateOfReport;
    QComboBox *cboAnlField, *cboAnlDay;
    QCheckBox *chkEmployee, *chkDept, *chkField1, *chkOverall;
    QPushButton *btnGenerate, *btnGenerateEBI, *btnGenAbsByDay;
    QLabel *lblSltMonth;
    QTabWidget *pgcAnalysis;
    QTableWidget *grdAbsReport, *grdEmp, *grdGroup, *grdCombine, *grdEmpPer, *grdGroupPer, *grdCombinePer,
        *grdThreshold;
    double dayLength = 8.0;

private:
    void fillTables();
    void fillExtraTables();
    // Shows a table in its grid and keeps it under the grid's name.
    void showGrid(QTableWidget *grid, const QStringList &headers, const QList<QVariantList> &rows);
    void hideOptionalColumns(bool noField2, bool noPay);
    void buildSummaryPages();
    void buildManagementPages();
    // Sets the run's period from the Reports page's choice, as Select Report does.
    void applyReportPeriod();
    void showDisplay();
    QWidget *gridPage(QTableWidget *grid, const char *excelName, const QString &caption);
    QWidget *buildReportsPage();
    void fillFilterValues(QComboBox *fieldBox, QComboBox *valueBox, QCheckBox *onBox);
    bool chooseTicks(QList<absrep::TickItem> &items, const QString &header);
    void saveRunSettings();
    QString larvesh() const;

    std::unique_ptr<Database> GlbAbsAnl;
    QList<absrep::AdditionalField> m_extraFields; // the additional columns of the shown rows
    absrep::DatabaseConnector m_connect;
};
