#pragma once

#include "forms/fBaseCmp.h"

class DBCheckBox;
class DBEdit;
class DBLookupCombo;

// "Company Expenses": the company's expense codes (tcmpExp of Vezoza-VU) with their rate,
// currency, tax flags and the approval defaults that a new claim of the code takes.
class TfrmCmpExp : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmCmpExp(QWidget *parent = nullptr);
    ~TfrmCmpExp() override;

    DBEdit *edtCode;
    DBEdit *edtDescription;
    DBEdit *edtRate;
    DBLookupCombo *cboCurrency;
    DBCheckBox *chkTaxable;
    DBCheckBox *chkPensionable;
    DBCheckBox *chkPRSI;
    DBCheckBox *chkApproved;
    DBCheckBox *chkWaiting;
    DBEdit *edtApprovedBy;
    TKOPopUpList *popApprovedBy;

    void cmdAddClick() override;
    void cmdSaveClick() override;
};
