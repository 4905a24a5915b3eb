#pragma once

#include "forms/fBaseCmp.h"

class DBCheckBox;
class DBEdit;
class QPushButton;
class QToolButton;
class TfrmName;

// The company lists that classify worked time: pay codes, cost codes and cost centres, each
// on the global data module. A new record's code is typed in "Choose Paycode" first; a code
// that exists (letter case ignored) is refused with message 10000.

// "Pay Codes" (tpaycode): the code, its description (the employee field value that selects
// it, picked from the employees' values with "..."), rate, fixed-amount tick and the one
// default pay code.
class TfrmPayCodes : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmPayCodes(QWidget *parent = nullptr);

    DBEdit *edtPayCode;
    DBEdit *edtDescription;
    QPushButton *cmdPaycode;
    DBEdit *edtRate;
    DBCheckBox *chkFixed;
    DBCheckBox *chkDefault;

    void cmdAddClick() override;
    void cmdSaveClick() override;
    void cmdPaycodeClick();
};

// "Cost Code" (tCostCode).
class TfrmCostCode : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmCostCode(QWidget *parent = nullptr);

    DBEdit *edtCostCode;
    DBEdit *edtDescription;

    void cmdAddClick() override;
};

// "Cost Centres" (tArea): a cost centre number and its description (the department name
// that gives an employee the cost centre).
class TfrmAreaCodes : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmAreaCodes(QWidget *parent = nullptr);

    DBEdit *edtArea;
    DBEdit *edtDescription;
    QToolButton *cmdPayrollWeek; // the administrator's payroll week

    void cmdAddClick() override;
    void cmdPayrollWeekClick();
};

// Asks for a new code with `dialog` (whose label the caller has set) and checks it against
// `field` of the screen's list; empty when the user cancelled or the code exists (message
// 10000 shown). A failing lookup is shown and the code is still taken.
QString AskNewCode(TfrmName &dialog, Query &codes, const QString &field);
