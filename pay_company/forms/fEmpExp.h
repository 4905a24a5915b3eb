#pragma once

#include "forms/fBaseHR.h"

class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBMemo;
class QTabWidget;
class TKOPopUpList;

// "Employee Expenses": the current employee's expense claims (tempExp): the expense code
// chosen by its description, the amount claimed at the code's rate and its total cost,
// approval, tax flags, notes and the dates received and paid.
class TfrmEmpExp : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpExp(QWidget *parent = nullptr);

    DBEdit *edtCode;
    DBComboBox *cboDescription;
    DBMemo *memNotes;
    DBDateEdit *dtpReceived;
    DBDateEdit *dtpPaid;
    QTabWidget *pgcExpense;
    QWidget *tbsDetails;
    QWidget *tbsTax;
    DBCheckBox *chkApproved;
    DBCheckBox *chkWaiting;
    DBEdit *edtRate;
    DBEdit *edtAmount;
    DBEdit *edtTotal;
    DBLookupCombo *cboCurrency;
    DBEdit *edtApprovedBy;
    TKOPopUpList *popApprovedBy;
    DBCheckBox *chkTaxable;
    DBCheckBox *chkPensionable;
    DBCheckBox *chkPRSI;

    void FormCreate() override;
    void FormShow() override;
    void cmdAddClick() override;
    // A chosen description gives the claim its code's rate, flags and approver.
    void cboDescriptionChange();
    // Leaving the rate or the amount: the total cost when both hold a value.
    void CalcTotalCost();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
