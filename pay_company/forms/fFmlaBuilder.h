#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Formula Assignation": assigns a formula of the formula component to the pay period of a
// letter, edits or creates one, or restores the default calculation. OK after an assignment
// or an edit closes with Accepted; "Set Default Calculation" closes with ResultYes.
class TfrmFmlaBuilder : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ResultYes = 6;

    // `keyValue`: the formula key assigned now (empty: none); `letter`: the period's letter.
    TfrmFmlaBuilder(const QString &keyValue, const QString &letter, QWidget *parent = nullptr);

    QComboBox *cboName;
    QPlainTextEdit *memFormula;
    QRadioButton *rbAssign;
    QRadioButton *rbEdit;
    QRadioButton *rbCreate;
    QRadioButton *rbDefault;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void LoadNames();
    void cboNameChange();
    void btnOKClick();

private:
    QString m_letter;
};

// The formula component's editor window: a name and a formula text.
bool EditFormulaWindow(QString &name, QString &formula);
