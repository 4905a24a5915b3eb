#pragma once

#include "forms/fBaseCmp.h"
#include "uCmpCar.h"

class DBDateEdit;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBMemo;
class QPushButton;
class QTableWidget;
class TSuperLabel;

// "Company Cars": the organisation's cars (CompCar of Vezoza-VU) with their lease terms, the
// mileage employees logged against the current car (PersCar of the employee database) and
// a report page over every car, exported to Excel or printed.
class TfrmCmpCar : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmCmpCar(QWidget *parent = nullptr);

    DBEdit *edtReg;
    DBEdit *edtMake;
    TKOPopUpList *popMake;
    DBEdit *edtModel;
    TKOPopUpList *popModel;
    DBEdit *edtCC;
    DBEdit *edtP11D;
    DBEdit *edtPersonal;
    DBLookupCombo *cboCurrency;
    DBEdit *edtLeaseCompany;
    TKOPopUpList *popLeaseCompany;
    DBEdit *edtLeasePerMonth;
    DBDateEdit *dtpLeaseCommenced;
    DBDateEdit *dtpLeaseEnd;
    DBEdit *edtPeriod;
    TKOPopUpList *popPeriod;
    DBEdit *edtContracted;
    DBMemo *memComments;
    DBEdit *edtTotal;
    DBGrid *grdLog;
    TSuperLabel *lblTotal;
    TSuperLabel *lblLog;
    QWidget *tbsReport;
    QTableWidget *grdRep;
    QPushButton *cmdExcel;
    QPushButton *cmdRepSettings;
    QPushButton *cmdPreview;
    QPushButton *cmdRepPrint;

    CompanyCarSettings Settings;

    void FormCreate() override;
    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void MenuRecordFirstClick() override;
    void MenuRecordPriorClick() override;
    void MenuRecordNextClick() override;
    void MenuRecordLastClick() override;

    // Titles the mileage-log columns ("Km" for kilometres).
    void SetLogTitles();
    // Builds the report grid over every car (the last car is current afterwards).
    void BuildReport();
    void cmdExcelClick();
    void cmdRepSettingsClick();
    void cmdPreviewClick();
    void cmdRepPrintClick();

private:
    TSuperLabel *caption(const char *name, const QString &text, const QString &fieldNo);
    void applyKmLabel();
    QList<TSuperLabel *> m_labels;
};
