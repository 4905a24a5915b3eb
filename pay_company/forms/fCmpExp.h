#pragma once

#include "fBasePayCode.h"

class DBCheckBox;
class DBEdit;
class TKOPopUpList;

// "Company Expenses": the company's expense codes (tcmpExp of Vezoza-VU) with their rate,
// currency, tax flags and the approval defaults that a new claim of the code takes.
class TfrmCmpExp : public TfrmBasePayCode
{
    Q_OBJECT
public:
    explicit TfrmCmpExp(QWidget *parent = nullptr);
    ~TfrmCmpExp() override;

    DBCheckBox *chkApproved;
    DBCheckBox *chkWaiting;
    DBEdit *edtApprovedBy;
    TKOPopUpList *popApprovedBy;

    void cmdAddClick() override;
    void cmdSaveClick() override;
};
