#pragma once

#include "forms/fBaseHR.h"

class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class TSuperLabel;

// "Employee Allowances": the allowances granted to the current employee (tempSP), each a
// company allowance code with its rate, frequency and currency, the number of occurrences and
// the amount they make, for a period. A new allowance takes the values of the code whose
// description is chosen.
class TfrmEmpAll : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpAll(QWidget *parent = nullptr);

    DBComboBox *cboDescription;
    DBEdit *edtCode;
    DBEdit *edtRate;
    DBComboBox *cboFrequency;
    DBEdit *edtOccurance;
    DBEdit *edtAmount;
    DBLookupCombo *cboCurrency;
    DBDateEdit *dtpStart;
    DBDateEdit *dtpEnd;
    DBCheckBox *chkTaxable;
    DBCheckBox *chkPensionable;
    DBCheckBox *chkPRSI;
    TSuperLabel *lblCostCode;
    DBComboBox *cboCostCode;
    TSuperLabel *lblCostCenter;
    DBComboBox *cboCostCenter;

    void FormCreate() override;
    void FormShow() override;
    void cmdAddClick() override;
    void cmdSaveClick() override;
    // A description chosen for a new allowance copies its code's values.
    void cboDescriptionChange();
};
