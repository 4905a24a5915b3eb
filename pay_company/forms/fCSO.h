#pragma once

#include "Clock.h"
#include "uCSO.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

// "CSO Report": the quarterly statistics-office return. The first page classifies job titles,
// contract values, absence categories and pay elements and chooses the payrolls and the
// quarter; a run fills the result grids of the next pages (all editable before the export);
// the Export page writes them into a copy of the office's workbook. The figures come from
// the plain unit uCSO; this screen shows them and forwards the buttons.
class TfrmCSO : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCSO(QWidget *parent = nullptr);

    QTabWidget *pgcMain;
    // Quarter Dates
    QTableWidget *grdJobtitle;
    QTableWidget *grdContractType;
    QTableWidget *grdAbsenceType;
    QTableWidget *grdPay;
    QTableWidget *grdPayroll;
    QLineEdit *edtHours;
    QLineEdit *edMinWage;
    QComboBox *cbTaxYear;
    QDateEdit *dtpStart;
    QDateEdit *dtpEnd;
    QCheckBox *cbxUseWTE;
    QPushButton *xpButton1; // Run CSO Report
    QPushButton *xpButton2; // Exit
    QPushButton *cmdHours;
    // Result grids by name (grdFullTime ... grdSocial)
    QMap<QString, QTableWidget *> ResultGrids;
    QCheckBox *chkAmalgamate;
    QPushButton *btnDefineIncCont;
    QPushButton *btnDefineRedundancy;
    QPushButton *btnDefineOtherPayments;
    QTableWidget *grdPayElements;
    QPushButton *btnSaveSettings;
    // Export
    QLineEdit *edtYear, *edtQuarter, *edtName;
    QList<QLineEdit *> edtAddress; // edtAddress1 .. edtAddress5
    QLineEdit *edtDlcDiffer, *edtDlcEnterpriseNo, *edtDlcName, *edtDlcPhone, *edtDlcEmail, *edtDlcDate, *edtDlcPosition;
    QLineEdit *edtFilename;
    QPushButton *cmdFile;
    QPushButton *cmdExcel;
    // Listings
    QTableWidget *grdMin;
    QTableWidget *grdEmp;
    QTableWidget *grdJobs;
    QPushButton *cmdJobTitle;

    // State between operations.
    cso::PayrollCondition PayrollCondition; // of the last run
    QString DefineKind;
    QString DefinedElementList;

    // Opening: template check, proposed quarter, stored settings, index, set-up lists.
    void FormCreate(const QDate &today = wallclock::today());
    void xpButton1Click();
    void xpButton2Click();
    void cmdHoursClick();
    void cmdJobTitleClick();
    void btnDefineIncContClick();
    void btnDefineRedundancyClick();
    void btnDefineOtherPaymentsClick();
    void btnSaveSettingsClick();
    void chkAmalgamateClick();
    void cmdFileClick();
    void cmdExcelClick();
    // The defined list of DefineKind into the tick list and DefinedElementList.
    void LoadDefinedElements();

    // What a run reads from the screen.
    cso::Setup CurrentSetup() const;
    // A grid's cells as texts (all rows, all columns).
    static cso::Grid GridTexts(const QTableWidget *grid);
    QMap<QString, cso::Grid> ResultGridTexts() const;

private:
    void buildQuarterPage(QWidget *page);
    void buildExportPage(QWidget *page);
    void defineClicked(const QString &kind);
    void showFigures(const cso::Figures &figures);
    void fillSettingGrid(QTableWidget *grid, const cso::SettingRows &rows);
    bool m_showDefineButtons = true;
};

// Makes the main window's "CSO Report" command open the screen.
void RegisterCSOScreen();
