#pragma once

#include "Query.h"
#include "fBaseSch.h"
#include "uHolSch.h"

#include <functional>

class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBGrid;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// "Company Holiday Allowance Scheme": the holiday allowance schemes (tCmpHSch) with their
// service bands (tCmpHall) and paid-leave rules (TCmpHRu with their pay bands tCmpHRes).
// Saving a scheme recalculates the leave allowance and remaining leave of every employee of
// the current employee database in the scheme through the calculation library, with
// progress, and then says what it did (for an edited scheme). A scheme still used by the
// employees of any listed database, or of one that cannot be read, is not deleted.
class TfrmCmpHSch : public TfrmBaseScheme
{
    Q_OBJECT
public:
    explicit TfrmCmpHSch(QWidget *parent = nullptr);
    // Gives the scheme list its own after-scroll handler back, also when never closed.
    ~TfrmCmpHSch() override;

    QTabWidget *pgcScheme;
    QWidget *tbsOptions;
    QWidget *tbsAllowances;
    QWidget *tbsRules;
    QWidget *tbsVariable;

    // Options
    DBEdit *edtScheme;
    DBComboBox *cboType;
    DBCheckBox *chkCarryOver;
    DBEdit *edtCarryForward;
    QLabel *lblCarryUnit;
    DBCheckBox *chkWeekends;
    DBCheckBox *chkExceptions;
    DBCheckBox *chkDefault;
    DBCheckBox *chkVariable;
    QComboBox *cboMonthlyType;
    DBEdit *edtMonthConsidered;
    QLabel *lblPerMonth;
    DBEdit *edtAllPerMth;
    QLabel *lblPerMonthUnit;
    DBCheckBox *chkAllPerMth;
    DBCheckBox *chkRounding;
    QComboBox *cboRounding;
    // Allowances
    DBCheckBox *chkUseGrades;
    DBGrid *grdAllowance;
    QPushButton *cmdBandInsert;
    QPushButton *cmdBandDelete;
    QPushButton *cmdBandEdit;
    QPushButton *cmdBandPost;
    // Rules
    DBGrid *grdRules;
    QPushButton *cmdRuleAdd;
    QPushButton *cmdRuleEdit;
    QPushButton *cmdRuleDelete;
    DBGrid *grdRestrictions;
    // Variable settings
    QList<DBEdit *> VariableEdits;
    DBCheckBox *chkUseVarSettings;

    // The databases the in-use check reads (the shared database list unless a test sets it)
    // and how it opens them.
    std::function<QList<DatabaseListEntry>()> DatabaseList = &ListedDatabases;
    EmployeeDatabaseOpener OpenDatabase;
    // What the last save's recalculation did.
    SchemeRecalcSummary LastRecalc;

    void FormShow() override;
    void FormClose() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;

    // After each move in the scheme list: what the scheme's options show and allow.
    void SchemeRefresh();
    void UnitCaptions();
    void cboTypeCloseUp();
    void cmdRuleAddClick();
    void cmdRuleEditClick();
    void cmdRuleDeleteClick();
    void grdRulesDblClick();
    void UpdateRuleButtons();

protected:
    // A new default scheme takes the default from the others in the transaction that saves it.
    void applyUpdates() override;

private:
    bool editing() const;
    void setListsEnabled(bool enabled);
    void applyFieldRules();
    void applyVariableTabRule();
    void hookRefresh(bool on);
    void openRule(bool adding);

};
