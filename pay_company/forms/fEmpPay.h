#pragma once

#include <optional>

#include "forms/fBaseHR.h"

class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class QLabel;
class QPushButton;
class QToolButton;
class TExitNotifyDBEdit;
class TKOPopUpList;
class TSuperLabel;

// "Employee Pay Details": the dated pay records of the current employee (PayHist through
// dmEmpHst->qryEmpPay), their derived per-period and hourly figures, and the copy of the
// current record onto the employee's Master row. The global update adds a record for every
// employee of a chosen range.
class TfrmEmpPay : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpPay(QWidget *parent = nullptr);
    ~TfrmEmpPay() override;

    DBDateEdit *dtpFromDate;
    DBDateEdit *dtpToDate;
    DBComboBox *cboPayBasis;
    DBLookupCombo *cboCurrency;
    DBEdit *edtConHours;
    QLabel *lblConUnits;
    DBEdit *edtPay;
    QLabel *lblPayUnits;
    DBComboBox *cboPayPeriod;
    DBComboBox *cboOvertime;
    TExitNotifyDBEdit *edtReason;
    TKOPopUpList *popReason;
    DBEdit *edtHourlyRate;
    TSuperLabel *lblPayPer;
    DBEdit *edtMonthlyPay;
    QToolButton *btnAssignFormula;
    TSuperLabel *lblTimeHalf;
    DBEdit *edtTimeHalf;
    TSuperLabel *lblDoubleTime;
    DBEdit *edtDoubleTime;
    TSuperLabel *lblGrade;
    DBComboBox *cboGrade;
    TSuperLabel *lblPoint;
    DBComboBox *cboPoint;
    TSuperLabel *lblPension;
    DBEdit *edtPension;
    QPushButton *btnViewDays;
    QWidget *tbsAdditional;
    QList<DBEdit *> edtDays; // NMON..NSUN

    // Global.ini switches read on create.
    bool UsePayGrades = false;
    bool PayHistWorkHours = false;
    bool AllowFormula = false;
    bool CheckConHours = false;

    // The pay per period that "Assign Formula" gave the record being edited, with the basis
    // and period it was worked out for: the save keeps it while those are unchanged.
    struct FormulaResult
    {
        QString value, basis, period;
    };
    std::optional<FormulaResult> FormulaPay;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdDeleteClick() override;
    void cmdGlobalUpClick() override;
    void navEmpDetailsClick() override;
    void sbnQuickFindClick() override;
    void SaveGlobalInsert() override;

    void FillLists();
    void Relabel();
    void PayBasisChange();
    void PayPeriodChange();
    void OvertimeChange();
    void GradeOrPointChange();
    void ConHoursChange();
    void btnViewDaysClick();
    void btnAssignFormulaClick();

    // The employees of a global update and the group name (empty: none chosen); false on
    // Cancel. The global-update range dialog chooses them (all, a group or a filter).
    virtual bool ChooseGlobalUpdateRange(QStringList &staffNos, QString &group);

private:
    void setContractualHoursForBasis();
    void positionOnCurrent();
    void copyCurrentToMaster(int payKey);
    QString text(const char *field) const;
};
