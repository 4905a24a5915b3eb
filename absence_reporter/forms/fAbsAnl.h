#pragma once

#include "fBasRep.h"
#include "uAbsRun.h"

#include <memory>

class Database;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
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
    // The run of "Run Reports"; the tables show its result.
    void cmdRunClick();
    // The selection of the window as the run reads it (columns not yet resolved).
    absrep::RunSelection Selection() const;
    // Opens the selection dialog of a list ("Select Database(s)" and the others).
    void cmdDatabasesClick();
    void cmdAbsTypesClick();
    void cmdReasonsClick();
    void cmdFieldsClick();
    // Adjust Settings: the option controls in a dialog, taken back on OK.
    void cmdSettingsClick();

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
    QWidget *tabAnalysis, *tabReports;
    QTabWidget *pgcAnalysis;
    QTableWidget *grdAbsReport, *grdEmp, *grdGroup, *grdCombine, *grdEmpPer, *grdGroupPer, *grdCombinePer,
        *grdThreshold;
    double dayLength = 8.0;

private:
    void fillTables();
    void fillFilterValues(QComboBox *fieldBox, QComboBox *valueBox, QCheckBox *onBox);
    bool chooseTicks(QList<absrep::TickItem> &items, const QString &header);
    void saveRunSettings();
    QString larvesh() const;

    std::unique_ptr<Database> GlbAbsAnl;
    absrep::DatabaseConnector m_connect;
};
