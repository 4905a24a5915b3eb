#pragma once

#include "forms/fBaseCmp.h"

class DBCheckBox;
class DBDateEdit;
class DBEdit;
class QLabel;

// "Company Holiday Exception Setup": the company's holiday exceptions (tCmpHExp), days on
// which nobody works. The location field shows only when Global.ini [Cmphexp] Uselocation is
// on; an exception with a location then applies only to the employees of that location.
class TfrmCmpHExp : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmCmpHExp(QWidget *parent = nullptr);

    DBDateEdit *edtDDateFrom;
    DBEdit *edtADescription;
    DBCheckBox *chkLRollAnnually;
    QLabel *lblStandard;
    QLabel *lblLocation;
    DBEdit *edtALocation;

    void cmdAddClick() override;
    void cmdEditClick() override;
    void FormShow() override;
};
