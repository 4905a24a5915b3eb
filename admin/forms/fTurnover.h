#pragma once

#include "forms/fBaseBlk.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QTableWidget;

// "Turnover Report" (or "Headcount Report"): staff, leavers, starters and turnover per
// period of a range, optionally per value of one employee field and for chosen classes, and
// the leavers of the range; both grids print, preview and go to a workbook.
class TfrmTurnOver : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmTurnOver(QWidget *parent = nullptr);

    QTabWidget *pgcTurnover;
    QWidget *tbsSettings;
    QWidget *tbsTurnover;
    QWidget *tbsLeavers;
    QDateEdit *dtpStart;
    QDateEdit *dtpEnd;
    QComboBox *cboStep;
    QComboBox *cboGroupBY1;
    QCheckBox *chkCurrentClass;
    QTableWidget *grdClass;
    QPushButton *cmdRun;
    QPushButton *cmdExit;
    QTableWidget *grdTurnover;
    QGroupBox *grpPrint;
    QPushButton *cmdSaveToExcel;
    QPushButton *cmdPreview;
    QPushButton *cmdSettings;
    QPushButton *cmdPrint;
    QPushButton *cmdExit2;
    QTableWidget *grdEmp;
    QPushButton *cmdSaveToExcelL;
    QPushButton *cmdPreviewL;
    QPushButton *cmdSettingsL;
    QPushButton *cmdPrintL;
    QPushButton *cmdExitL;

    void FormCreate() override;
    void cboGroupBY1Change();
    void cmdRunClick();
    // The class restriction of the last run ("A","B"; empty when none applied).
    QString ClassRestriction() const { return m_restriction; }
    // The export window for a grid, pre-filled from and saved to dravolt.ini [frmTurnOver].
    void SaveGridToExcel(QTableWidget *grid);

private:
    QString m_restriction;
};
