#pragma once

#include "uAbsSchemes.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

// "Absence Scheme Manager": assigns the absence schemes to the employees of the employee list
// (one Y/N column per scheme, saved as the differences from the grid as loaded), reports the
// members of a fixed-date scheme with their totals and saved periods (corrections,
// recalculation, end of period), builds the report of a rolling scheme for a window with its
// history, e-mail and matrix, and updates the units of past absences.
class TfrmSchMan : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSchMan(QWidget *parent = nullptr);
    ~TfrmSchMan() override;

    QTabWidget *pgcMain;
    QWidget *tbsEmp;
    QWidget *tbsPeriod;
    QWidget *xpTabSheet2;
    // Employees
    QTableWidget *grdEmp;
    QTableWidget *grdChanges; // hidden: the grid as last loaded or saved
    QPushButton *cmdSaveChanges;
    QCheckBox *chkAltEmail;
    QMenu *popEmp;
    QAction *mnuSelectAll;
    QAction *mnuDeselectAll;
    // Period schemes
    QComboBox *cboPeriodScheme;
    QTabWidget *pgcPeriod;
    QLabel *lblDates;
    QTableWidget *grdPeriod;
    QPushButton *cmdPeriodPrint;
    QPushButton *cmdPeriodExcel;
    QPushButton *cmdEndOfPeriod;
    QPushButton *cmdRecalculate;
    QPushButton *cmdPeriodShowAbs;
    QPushButton *cmdEditInfo;
    QComboBox *cboPeriodHist;
    QTableWidget *grdHistPeriod;
    QPushButton *cmdHistPeriodExcel;
    QPushButton *cmdHistPeriodPrint;
    // Rolling period schemes
    QComboBox *cboRolling;
    QDateEdit *dtpRolling;
    QPushButton *cmdBuildReport;
    QPushButton *cmdBuildMatrix;
    QTabWidget *pgcRolling;
    QLabel *lblHistDates;
    QTableWidget *grdRolling;
    QPushButton *cmdRollShowAbs;
    QPushButton *cmdSaveHistorical;
    QPushButton *cmdRollExcel;
    QPushButton *cmdRollPrint;
    QPushButton *cmdEmail;
    QPushButton *cmdShowCalc;
    QComboBox *cboHistRolling;
    QTableWidget *grdHistorical;
    QPushButton *cmdHistRollPrint;
    QPushButton *cmdHistRollExcel;
    QPushButton *cmdRemove;
    // Outside the tabs
    QPushButton *cmdExit;
    QPushButton *cmdUpdatePast;
    QPushButton *cmdPrinterSettings;

    SchemeReportFields ReportFields;
    // The scheme id of each scheme column of grdEmp (from the sixth column on).
    QList<int> SchemeColumns;
    // The last rolling report built: its scheme and window.
    RollingReport LastRolling;

    // Employees
    void LoadEmployees();
    void cmdSaveChangesClick();
    void SelectColumn(int column, bool select);
    QList<AssignmentChange> PendingChanges() const;
    // Period schemes
    int PeriodSchemeId() const;
    void ShowPeriodScheme();
    void ShowPeriodHistory();
    void cmdEditInfoClick();
    void cmdRecalculateClick();
    void cmdEndOfPeriodClick();
    void ShowAbsences(const QString &staffNo, const QString &name, int schemeId, const QDate &start, const QDate &end);
    void cmdPeriodShowAbsClick();
    // Rolling period schemes
    void BuildRollingReport();
    void FillRollingHistoryList();
    void ShowRollingHistory();
    void cmdRollShowAbsClick();
    void ShowAbsenceCalculation();
    void cmdSaveHistoricalClick();
    void cmdRemoveClick();
    void cmdEmailClick();
    // The e-mail's subject and body for the current choices and report.
    QString EmailSubject() const;
    QString EmailBody() const;
    void cmdBuildMatrixClick();
    // Outside the tabs
    void cmdUpdatePastClick();
    void cmdPrinterSettingsClick();

    void done(int result) override;

private:
    void fillReportGrid(QTableWidget *grid, const QList<SchemeReportRow> &rows, bool withExtra, bool withDates);
    bool requirePeriodScheme();
    int m_rightClickedColumn = -1;
};
