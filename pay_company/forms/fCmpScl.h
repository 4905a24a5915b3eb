#pragma once

#include "forms/fBaseCmp.h"

class DBEdit;
class DBLookupCombo;
class QLabel;
class QPushButton;
class QTableWidget;
class TSuperLabel;

// "Company Pay Scales Details": the grades of PayScale, each with 30 points (amount and the
// months spent on it) in a grid, its currency, weekly hours and, when holiday schemes use
// grades, its leave entitlement. "Wizard" raises the scales by a percentage.
class TfrmCmpScl : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmCmpScl(QWidget *parent = nullptr);
    ~TfrmCmpScl() override;

    DBEdit *edtGrade;
    DBLookupCombo *cboCurrency;
    DBEdit *edtWeeklyHours;
    TSuperLabel *lblLeave;
    DBEdit *edtLeave;
    QLabel *lblUnits;
    QTableWidget *grdPoints;
    QPushButton *btnWizard;

    void FormCreate() override;
    void FormClose() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void btnWizardClick();
    // Refills the point grid from the current grade.
    void FillGrid();
};
