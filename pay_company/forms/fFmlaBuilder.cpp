/*
 * Lets the user choose how the pay of one period letter is worked out and hands the choice to the
 * formula component. The constructor loads the formula names and shows the formula behind the
 * given key; from then on the checked radio button decides what OK does. Assigning and editing
 * both end in AssignFormula with the formula's key, the default calculation ends there with an
 * empty key, and creating returns to the dialog with a reloaded list. EditFormulaWindow is a
 * separate name-and-text window that changes its arguments only on OK.
 */
#include "fFmlaBuilder.h"

#include "Database.h"
#include "DialogService.h"
#include "aliases/Aliases.h"
#include "uConnections.h"
#include "uFmlaBuilder.h"
#include "uMessages.h"
#include "DialogButtons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {
Database &setup()
{
    return RequireSystemDatabase(aliases::VezozaVU());
}
} } // namespace KESTRUM_UNITY_ID

TfrmFmlaBuilder::TfrmFmlaBuilder(const QString &keyValue, const QString &letter, QWidget *parent)
    : QDialog(parent)
    , m_letter(letter)
{
    setObjectName(QStringLiteral("frmFmlaBuilder"));
    setWindowTitle(QStringLiteral("Formula Assignation"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cboName = new QComboBox(this);
    cboName->setObjectName(QStringLiteral("cboName"));
    form->addRow(QStringLiteral("Formula Name"), cboName);
    memFormula = new QPlainTextEdit(this);
    memFormula->setObjectName(QStringLiteral("memFormula"));
    memFormula->setReadOnly(true);
    memFormula->setMaximumHeight(90);
    form->addRow(QStringLiteral("Formula"), memFormula);
    layout->addLayout(form);
    auto *group = new QGroupBox(this);
    auto *radios = new QVBoxLayout(group);
    rbAssign = new QRadioButton(QStringLiteral("Assign Formula"), group);
    rbEdit = new QRadioButton(QStringLiteral("Edit Formula"), group);
    rbCreate = new QRadioButton(QStringLiteral("Create New Formula"), group);
    rbDefault = new QRadioButton(QStringLiteral("Set Default Calculation"), group);
    for (QRadioButton *r : {rbAssign, rbEdit, rbCreate, rbDefault})
        radios->addWidget(r);
    rbAssign->setChecked(true);
    layout->addWidget(group);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"btnOK", QStringLiteral("OK")}, {"btnCancel", QStringLiteral("Cancel")}, false);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    // activated fires only when the user picks an entry, so the setCurrentIndex calls in LoadNames
    // and further down do not run cboNameChange; the constructor therefore fills memFormula
    // itself.
    connect(cboName, &QComboBox::activated, this, &TfrmFmlaBuilder::cboNameChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmFmlaBuilder::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    LoadNames();
    // An empty key skips the lookup. A key that is not a number becomes 0 through toInt and is
    // looked up as 0. When nothing is found, the dialog starts on "Create New Formula".
    const std::optional<formulas::Formula> current = keyValue.isEmpty() ? std::nullopt : formulas::FormulaByKey(KESTRUM_UNITY_ID::setup(), keyValue.toInt());
    if (current) {
        cboName->setCurrentIndex(cboName->findText(current->name));
        memFormula->setPlainText(current->text);
    } else {
        memFormula->clear();
        rbCreate->setChecked(true);
    }
    resize(420, 300);
}

void TfrmFmlaBuilder::LoadNames()
{
    cboName->clear();
    cboName->addItems(formulas::FormulaNames());
    // addItems selects the first entry of an empty combo box. Going back to -1 keeps the current
    // text empty, so OK cannot assign a formula the user never picked.
    cboName->setCurrentIndex(-1);
}

void TfrmFmlaBuilder::cboNameChange()
{
    const auto formula = formulas::FormulaByName(KESTRUM_UNITY_ID::setup(), cboName->currentText());
    memFormula->setPlainText(formula ? formula->text : QString());
}

void TfrmFmlaBuilder::btnOKClick()
{
    const QString name = cboName->currentText();
    if (rbDefault->isChecked()) {
        // The empty key takes the place of a formula key for this letter. ResultYes (6) differs
        // from Accepted (1) and Rejected (0), so the caller can tell a reset from an assignment.
        formulas::AssignFormula(m_letter, QString());
        done(ResultYes);
        return;
    }
    if (rbCreate->isChecked()) {
        // Creating does not assign anything yet. The list is read again to include a new name, and
        // the radio moves to "Assign Formula" so that the next OK can assign the entry picked by
        // then.
        formulas::EditFormula(QString());
        LoadNames();
        rbAssign->setChecked(true);
        return;
    }
    if (name.isEmpty()) {
        dialogs::showInformation(MessageText(815));
        return;
    }
    // Editing falls through to the assignment below, so OK on "Edit Formula" also gives the
    // formula to the letter.
    if (rbEdit->isChecked())
        formulas::EditFormula(name);
    // The formula is looked up again by name because the assignment needs its key, and the list
    // holds names only. A name no longer found gives message 815 and leaves the dialog open.
    const auto formula = formulas::FormulaByName(KESTRUM_UNITY_ID::setup(), name);
    if (!formula) {
        dialogs::showInformation(MessageText(815));
        return;
    }
    formulas::AssignFormula(m_letter, QString::number(formula->key));
    accept();
}

bool EditFormulaWindow(QString &name, QString &formula)
{
    QDialog window;
    window.setObjectName(QStringLiteral("frmFormulaEditor"));
    window.setWindowTitle(QStringLiteral("Formula Builder"));
    auto *layout = new QFormLayout(&window);
    auto *nameEdit = new QLineEdit(name, &window);
    nameEdit->setObjectName(QStringLiteral("edtName"));
    auto *textEdit = new QPlainTextEdit(formula, &window);
    textEdit->setObjectName(QStringLiteral("memFormula"));
    layout->addRow(QStringLiteral("Name"), nameEdit);
    layout->addRow(QStringLiteral("Formula"), textEdit);
    layout->addRow(new QLabel(QStringLiteral("Numbers, pay record columns (NPay, ContractualHours ...), + - * / and brackets"), &window));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    layout->addRow(buttons);
    window.resize(420, 240);
    if (window.exec() != QDialog::Accepted)
        return false;
    // Both arguments are written only after OK; on Cancel the caller keeps its own values. Neither
    // text is checked here, so an empty name or formula is returned as typed.
    name = nameEdit->text();
    formula = textEdit->toPlainText();
    return true;
}
