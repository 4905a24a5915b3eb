#pragma once

#include "forms/fBaseCmp.h"

class DBCheckBox;
class DBEdit;

// "Company Currency Exchange Rates": the currencies of TCurrncy with their rate, euro flag
// and the one default currency that new pay records, scales, allowances and expenses take.
class TfrmCmpCur : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmCmpCur(QWidget *parent = nullptr);

    DBEdit *edtCurrency;
    DBEdit *edtDescription;
    DBEdit *edtRate;
    DBCheckBox *chkEuro;
    DBCheckBox *chkDefault;

    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void FormClose() override;
};
