/*
 * Shows a modal dialog for adding a payment or allowance, and links a chosen allowance to a
 * template. One set of widgets serves all modes: PaymentDialogRules turns the mode flags and
 * settings into a layout, and later judges the entry when OK is pressed. A caller constructs the
 * dialog, sets its flags and fills the allowance list, and only then runs exec, because the layout
 * is worked out when the dialog is shown. AddNewAllowance follows that order and reads the choice
 * from the widgets after the dialog is accepted.
 */
#include "fAddAll.h"

#include "Aliases.h"
#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "WidgetFactory.h"
#include "dHelp.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/fBaseBlk.h"
#include "forms/fCodeLst.h"
#include "forms/fTranslate.h"
#include "logfile.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Creates the widgets of every mode; applyLayout later hides those the current mode does not need.
// The mode flags are not consulted here, since callers set them after construction.
TfrmAddAll::TfrmAddAll(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddAll"));
    setWindowTitle(QStringLiteral("Add Allowance"));
    Settings = ReadPaymentDialogSettings();

    auto *layout = new QVBoxLayout(this);
    // The dialog takes the size of what its mode shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lblPrompt = widgets::label(this, "lblPrompt", QStringLiteral("Please select the Payment you wish to add."));
    lblPrompt->setWordWrap(true);
    // The width is measured from this first prompt plus 8 pixels, which keeps it on one line. A
    // longer text set by FormShow can wrap.
    lblPrompt->setMinimumWidth(lblPrompt->fontMetrics().horizontalAdvance(lblPrompt->text()) + 8);
    layout->addWidget(lblPrompt);

    auto *grid = new QGridLayout;
    int row = 0;
    cboAllowance = widgets::make<QComboBox>(this, "cboAllowance");
    cboAllowance->setMinimumWidth(320);
    grid->addWidget(cboAllowance, row++, 0, 1, 3);
    edtName = widgets::lineEdit(this, "edtName");
    grid->addWidget(edtName, row++, 0, 1, 3);
    edtReason = widgets::lineEdit(this, "edtReason");
    edtReason->setPlaceholderText(QStringLiteral("Reason"));
    grid->addWidget(edtReason, row++, 0, 1, 3);
    lblOccurances = widgets::label(this, "lblOccurances", QStringLiteral("Occurances"));
    edtOccurances = widgets::lineEdit(this, "edtOccurances");
    edtAmount = widgets::lineEdit(this, "edtAmount");
    // The occurrences and the amount share one place under one label.
    grid->addWidget(lblOccurances, row, 0);
    // The row number advances only with the second of these two fields, so both land in the same
    // cells. The layout must therefore show at most one of them.
    grid->addWidget(edtOccurances, row, 1, 1, 2);
    grid->addWidget(edtAmount, row++, 1, 1, 2);
    lblOccurances->setBuddy(edtOccurances);

    auto *flags = new QHBoxLayout;
    chkTaxable = widgets::checkBox(this, "chkTaxable", QStringLiteral("Taxable"));
    chkPensionable = widgets::checkBox(this, "chkPensionable", QStringLiteral("Pensionable"));
    chkPRSIable = widgets::checkBox(this, "chkPRSIable", QStringLiteral("PRSIable"));
    for (QCheckBox *box : {chkTaxable, chkPensionable, chkPRSIable})
        flags->addWidget(box);
    flags->addStretch(1);
    grid->addLayout(flags, row++, 0, 1, 3);

    lblCostCode = widgets::label(this, "lblCostCode", QStringLiteral("Cost Code"));
    cboCostCode = widgets::make<QComboBox>(this, "cboCostCode");
    cmdAddCostCode = widgets::pushButton(this, "cmdAddCostCode", QStringLiteral("Add to List"));
    widgets::addGridRow(grid, row, lblCostCode, cboCostCode, cmdAddCostCode);
    lblCostCentre = widgets::label(this, "lblCostCentre", QStringLiteral("Cost Centre"));
    cboCostCentre = widgets::make<QComboBox>(this, "cboCostCentre");
    cmdAddCostCentre = widgets::pushButton(this, "cmdAddCostCentre", QStringLiteral("Add to List"));
    widgets::addGridRow(grid, row, lblCostCentre, cboCostCentre, cmdAddCostCentre);

    chkNoRemind = widgets::checkBox(this, "chkNoRemind", QStringLiteral("Do not remind in future"));
    grid->addWidget(chkNoRemind, row++, 0, 1, 3);
    chkFreeForm = widgets::checkBox(this, "chkFreeForm", QStringLiteral("FreeForm"));
    grid->addWidget(chkFreeForm, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("&Help"));
    for (QPushButton *button : {cmdOK, cmdCancel, cmdHelp})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // The lists of the cost codes and centres remembered on this machine.
    for (const auto &[list, section] : {std::pair{cboCostCode, QStringLiteral("DravoltCostCode")},
                                        std::pair{cboCostCentre, QStringLiteral("DravoltAreaCode")}}) {
        QStringList lines;
        // Without the global module both lists simply start empty.
        if (dmGlobal)
            dmGlobal->ListIniSection(section, lines);
        lines.sort(Qt::CaseInsensitive);
        list->addItems(lines);
        // Adding items to an empty combo box selects the first one. Clearing the selection keeps a
        // code the user never chose out of the entry.
        list->setCurrentIndex(-1);
    }

    // OK follows the control the user touched last: typing text enables it and emptying the field
    // disables it. These signals come from user action only, so values set by code must set the
    // button themselves. The full test of the entry is made in cmdOKClick.
    const auto enableOnText = [this](const QString &text) { cmdOK->setEnabled(!text.isEmpty()); };
    connect(edtAmount, &QLineEdit::textEdited, this, enableOnText);
    connect(edtOccurances, &QLineEdit::textEdited, this, enableOnText);
    connect(cboCostCode, &QComboBox::activated, this, [this] { cmdOK->setEnabled(!cboCostCode->currentText().isEmpty()); });
    connect(cboCostCentre, &QComboBox::activated, this, [this] { cmdOK->setEnabled(!cboCostCentre->currentText().isEmpty()); });
    connect(chkFreeForm, &QCheckBox::clicked, this, [this] { chkFreeFormClick(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        TfrmBaseBlank::runCommand([this] { ShowFormHelp(FormHelpContext(objectName()), objectName(), windowTitle()); });
    });
    connect(cmdAddCostCode, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdAddCostCodeClick(); }); });
    connect(cmdAddCostCentre, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdAddCostCentreClick(); }); });

    // Stays disabled until the user makes an entry or FormShow applies the state its layout asks
    // for. Translation comes after this point, when all the widgets exist.
    cmdOK->setEnabled(false);
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode); // shows message 10 with the error
}

// Built anew on each call from the current flags, so what a caller sets after construction takes
// effect. Only Settings dates from the constructor.
PaymentDialogRules TfrmAddAll::Rules() const
{
    return PaymentDialogRules(StandardPayment, NonStandardPayment, ExistingPayment, Settings, FreeFormVisible);
}

// Copies the widgets into plain values for the rules to check. A list with no selected row gives
// an empty text, which stands for "nothing chosen".
PaymentDialogRules::Entry TfrmAddAll::CurrentEntry() const
{
    PaymentDialogRules::Entry entry;
    entry.allowance = cboAllowance->currentIndex() < 0 ? QString() : cboAllowance->currentText();
    entry.occurrences = edtOccurances->text();
    entry.reason = edtReason->text();
    entry.amount = edtAmount->text();
    entry.name = edtName->text();
    entry.costCode = cboCostCode->currentIndex() < 0 ? QString() : cboCostCode->currentText();
    entry.costCentre = cboCostCentre->currentIndex() < 0 ? QString() : cboCostCentre->currentText();
    entry.freeForm = chkFreeForm->isChecked();
    return entry;
}

// The flags and the allowance list are final by the time the dialog is shown, which is why the
// layout is worked out from here and not in the constructor.
void TfrmAddAll::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Works out the layout and applies it, or ends a standard dialog that has no allowances to offer.
// In that case the result is Rejected, so AddNewAllowance returns an empty code just as after
// Cancel.
void TfrmAddAll::FormShow()
{
    const PaymentDialogRules rules = Rules();
    // Nothing to choose: the dialog ends at once, once its modal loop runs.
    if (rules.mode() == PaymentDialogRules::Mode::Standard && cboAllowance->count() == 0) {
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // Kept as a member because the free-form box later alters this same layout.
    m_layout = rules.layout();
    setWindowTitle(m_layout.caption);
    if (m_layout.namePrompt)
        lblPrompt->setText(MessageText(100004));
    // Replaces the disabled state left by the constructor, so a mode can open with OK ready, for
    // instance when a preselected item is enough.
    cmdOK->setEnabled(m_layout.okEnabled);
    applyLayout(m_layout);
}

// Sets visibility, the label and the focus from the given layout alone, so it can be run again
// after the layout changes. The caption and the OK button are left to FormShow.
void TfrmAddAll::applyLayout(const PaymentDialogLayout &layout)
{
    cboAllowance->setVisible(layout.allowanceList);
    edtOccurances->setVisible(layout.occurrences);
    lblOccurances->setVisible(layout.amountLabel);
    lblOccurances->setText(layout.amountLabelText);
    // The label serves two fields, so its buddy must follow the one on show; otherwise a shortcut
    // in the label would lead to a hidden field.
    lblOccurances->setBuddy(layout.occurrences ? edtOccurances : edtAmount);
    edtName->setVisible(layout.name);
    edtReason->setVisible(layout.reason);
    edtAmount->setVisible(layout.amount);
    chkTaxable->setVisible(layout.taxable);
    chkPensionable->setVisible(layout.pensionable);
    chkPRSIable->setVisible(layout.prsiable);
    // The six cost controls appear and disappear together.
    for (QWidget *w : std::initializer_list<QWidget *>{lblCostCode, cboCostCode, cmdAddCostCode, lblCostCentre, cboCostCentre, cmdAddCostCentre})
        w->setVisible(layout.costControls);
    chkNoRemind->setVisible(layout.doNotRemind);
    chkFreeForm->setVisible(layout.freeForm);
    using Focus = PaymentDialogLayout::Focus;
    QWidget *focus = nullptr;
    switch (layout.focus) {
    case Focus::AllowanceList: focus = cboAllowance; break;
    case Focus::Occurrences: focus = edtOccurances; break;
    case Focus::Amount: focus = edtAmount; break;
    case Focus::Name: focus = edtName; break;
    case Focus::Reason: focus = edtReason; break;
    case Focus::None: break;
    }
    // With Focus::None the focus stays where it is.
    if (focus)
        focus->setFocus();
}

// Changes the stored layout in place and applies it again, which also moves the focus to the field
// the layout names. FormShow must have filled m_layout before this runs.
void TfrmAddAll::chkFreeFormClick()
{
    PaymentDialogRules::applyFreeForm(m_layout, chkFreeForm->isChecked());
    applyLayout(m_layout);
}

// The dialog closes only on Accept. Each other result leaves it open with the entry untouched, so
// the user can complete it.
void TfrmAddAll::cmdOKClick()
{
    using Check = PaymentDialogRules::Check;
    const Check check = Rules().check(CurrentEntry());
    switch (check) {
    case Check::Accept:
        accept();
        return;
    case Check::EntryMissing:
        return; // the dialog stays for the entry to be made
    case Check::CostCentreMissing:
        // The message comes before the focus change, so the user returns from the box straight to
        // the field that needs an entry. The two cases below follow the same order.
        dialogs::showMessage(PaymentDialogRules::checkText(check));
        cboCostCentre->setFocus();
        return;
    case Check::CostCodeMissing:
        dialogs::showMessage(PaymentDialogRules::checkText(check));
        cboCostCode->setFocus();
        return;
    case Check::NameMissing:
        dialogs::showMessage(PaymentDialogRules::checkText(check));
        edtName->setFocus();
        return;
    }
}

// Lets the user pick a code and makes it the selected line of the list, adding it if it is new.
// The flag must agree with the list passed in, as it chooses the codes on offer.
void TfrmAddAll::addPickedCode(QComboBox *list, bool costCodes)
{
    if (!dmGlobal)
        return;
    QString picked;
    // The flag picks both the dataset and the section name, which is the section the constructor
    // read for the same list. If nothing is picked, the list and the OK button stay as they were.
    if (!PickCode(*dmGlobal, costCodes ? &dmGlobal->dsCostCode : &dmGlobal->dsArea,
                  costCodes ? QStringLiteral("DravoltCostCode") : QStringLiteral("DravoltAreaCode"), picked))
        return;
    // The list shows "code   description", as the remembered entries read back.
    const int blank = picked.indexOf(QLatin1Char(' '));
    // Only the first blank separates the code from its description: "100 Head Office" becomes "100
    // Head Office", and a bare "100" stays as it is. The uniform spacing lets the search below
    // recognise a line already in the list.
    const QString line = blank < 0 ? picked : picked.left(blank) + QStringLiteral("   ") + picked.mid(blank + 1).trimmed();
    int at = list->findText(line);
    if (at < 0) {
        list->addItem(line);
        list->model()->sort(0);
        // Sorting moves the rows, so the position has to be looked up again before it is selected.
        at = list->findText(line);
    }
    list->setCurrentIndex(at);
    // Selecting a row in code does not emit activated, so the handlers set up in the constructor
    // do not run and OK is enabled here.
    cmdOK->setEnabled(true);
}

void TfrmAddAll::cmdAddCostCodeClick()
{
    addPickedCode(cboCostCode, true);
}

void TfrmAddAll::cmdAddCostCentreClick()
{
    addPickedCode(cboCostCentre, false);
}

// Returns the code of the linked allowance, or an empty string when the user cancels, the list is
// empty or the item yields no code. Both databases are requested before the dialog is built.
QString AddNewAllowance(const QString &templateName, QWidget *parent)
{
    Database &vezoza = RequireSystemDatabase(aliases::VezozaVU());
    Database &globalProd = RequireSystemDatabase(aliases::GlobalProd());
    TfrmAddAll dialog(parent);
    dialog.cboAllowance->addItems(UnlinkedAllowanceItems(vezoza, globalProd, templateName));
    dialog.cboAllowance->setCurrentIndex(dialog.cboAllowance->count() > 0 ? 0 : -1);
    // Must be set before exec, because the layout and the test for an empty list depend on the
    // mode when the dialog is shown.
    dialog.StandardPayment = true;
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // The dialog object outlives exec, so its selection can still be read after it has closed.
    const QString code = AllowanceItemCode(dialog.cboAllowance->currentText());
    if (code.isEmpty())
        return QString();
    // The link is written together with the change log, so a missing log stops the operation with
    // a DbError before anything is saved.
    if (!dmEmpCom || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("The template's allowance cannot be saved: the change log is not available."));
    LinkAllowanceToTemplate(globalProd, *dmEmpCom->zqLogFile, templateName, code);
    return code;
}
