#pragma once

#include "uAddAll.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// "Add Allowance": the payment template dialog with which the work-template page adds a
// standard payment (a company allowance code and its occurrences), a non-standard payment (a
// reason, an amount and tax flags) or names a new template; optionally with a cost code and
// cost centre. It writes no table: the opener sets the inputs, shows it modally and, after
// OK, reads the controls.
class TfrmAddAll : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddAll(QWidget *parent = nullptr);

    // --- Inputs, set before showing ------------------------------------------------------------
    bool StandardPayment = false;
    bool NonStandardPayment = false;
    bool ExistingPayment = false;
    // The opener may take "FreeForm" away (standard payments only offer it).
    bool FreeFormVisible = true;
    // The settings the mode depends on; read from Global.ini when the dialog is made.
    PaymentDialogSettings Settings;

    // --- Controls (the outputs are their values) ---------------------------------------------
    QLabel *lblPrompt;
    QComboBox *cboAllowance;
    QLabel *lblOccurances;
    QLineEdit *edtOccurances;
    QLineEdit *edtName;
    QLineEdit *edtReason;
    QLineEdit *edtAmount;
    QCheckBox *chkTaxable;
    QCheckBox *chkPensionable;
    QCheckBox *chkPRSIable;
    QCheckBox *chkNoRemind;
    QCheckBox *chkFreeForm;
    QLabel *lblCostCode;
    QComboBox *cboCostCode;
    QPushButton *cmdAddCostCode;
    QLabel *lblCostCentre;
    QComboBox *cboCostCentre;
    QPushButton *cmdAddCostCentre;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

    // The mode and checks of the inputs as they stand.
    PaymentDialogRules Rules() const;
    // What the user entered.
    PaymentDialogRules::Entry CurrentEntry() const;

    void FormShow();
    void chkFreeFormClick();
    void cmdOKClick();
    void cmdAddCostCodeClick();
    void cmdAddCostCentreClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyLayout(const PaymentDialogLayout &layout);
    void addPickedCode(QComboBox *list, bool costCodes);
    PaymentDialogLayout m_layout;
};

// The work-template page's "Add New Allowance": offers every company allowance the template
// has not got yet (the first selected) in the dialog's standard-payment mode and, after OK,
// links the chosen one to the template (a t_tplLnk row written through the change log).
// Returns the code linked, empty when the user cancelled or nothing was left to add. Throws
// DbError.
QString AddNewAllowance(const QString &templateName, QWidget *parent = nullptr);
