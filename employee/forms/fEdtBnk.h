#pragma once

#include "forms/fBasDialog.h"

class DataSource;
class DBEdit;
class QPushButton;
class Query;

// "Edit Bank Details": account number, sort code, IBAN and BIC of the bank query's current
// row, which the opener has put into edit; "Create IBAN" fills IBAN and BIC from the sort
// code and account number shown.
class TfrmEdtBnk : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmEdtBnk(Query &bank, QWidget *parent = nullptr);

    DataSource *dsBank;
    DBEdit *edtAccountNumber;
    DBEdit *edtSortCode;
    DBEdit *edtIBAN;
    DBEdit *edtBIC;
    QPushButton *cmdIBAN;

    void cmdIBANClick();

private:
    Query &m_bank;
};
