#pragma once

#include "forms/fBaseHR.h"

class DataSource;
class DBDateEdit;
class DBEdit;
class DBMemo;
class QLabel;
class TKOPopUpList;

// "Extra Days": the extra leave granted to the current employee on top of the scheme
// allowance (ExtraDays), in the unit of the employee's holiday scheme. Each save or delete
// recomputes the employee's extra days of the current leave year and remaining leave in the
// same transaction as the rows.
class TfrmEmpExtra : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpExtra(QWidget *parent = nullptr);

    DataSource *dsEmpExtra;
    DBEdit *edtExtra;
    QLabel *lblUnits;
    DBDateEdit *dtpExtra;
    DBDateEdit *dtpAdded;
    DBEdit *edtAddedBy;
    DBEdit *edtReason;
    TKOPopUpList *popReason;
    DBMemo *memNotes;

    void FormCreate() override;
    void FormShow() override;
    void cmdAddClick() override;
    void navEmpDetailsClick() override;
    void sbnPostNameClick() override;
    void sbnQuickFindClick() override;
    // The unit of the current employee's holiday scheme.
    void ShowUnits();

protected:
    void applyUpdates() override;
};
