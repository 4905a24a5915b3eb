/*
 * Lets the user set the company's pay period texts and, for an administrator, whether pay formulas
 * are allowed. The constructor builds one combo box per entry of PayPeriodSettings and fills it
 * from the stored texts; OK reads the boxes back in the same order and writes them. The position
 * in Boxes is the only link between a box and its setting, so both loops must keep that order.
 */
#include "fCmpPPD.h"

#include "Common.h"
#include "d_GblHR.h"
#include "dHelp.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"
#include "uPayTypes.h"
#include "uSettings.h"
#include "DialogButtons.h"
#include "WidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCmpPPD::TfrmCmpPPD(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCmpPPD"));
    setWindowTitle(QStringLiteral("Company Pay Periods"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const QStringList stored = ReadPayPeriodTexts();
    const QList<PayPeriodSetting> &settings = PayPeriodSettings();
    for (int i = 0; i < settings.size(); ++i) {
        auto *box = new QComboBox(this);
        box->setObjectName(QStringLiteral("cbo") + settings.at(i).key);
        box->setEditable(true);
        // Users may type a text that is not among the choices; NoInsert keeps it from being added
        // to the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(settings.at(i).choices);
        // Set after addItems, because filling an empty combo box selects its first choice. If
        // fewer texts are stored than there are settings, value(i) gives an empty text for the
        // rest.
        box->setEditText(stored.value(i));
        Boxes << box;
        form->addRow(new QLabel(settings.at(i).caption, this), box);
    }
    layout->addLayout(form);
    chkAllowFormula = new QCheckBox(QStringLiteral("Allow pay formulas on the pay page"), this);
    chkAllowFormula->setObjectName(QStringLiteral("chkAllowFormula"));
    chkAllowFormula->setChecked(PayFormulasAllowed());
    chkAllowFormula->setVisible(dmGlobal && dmGlobal->IsAdministrator());
    layout->addWidget(chkAllowFormula);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"cmdOK", QStringLiteral("OK")}, {"cmdCancel", QStringLiteral("Cancel")}, true);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("Help"));
    buttons.row->addWidget(cmdHelp);
    // The handler runs inside runCommand, as the help command does.
    connect(cmdOK, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        TfrmBaseBlank::runCommand([this] { ShowFormHelp(FormHelpContext(objectName()), objectName(), windowTitle()); });
    });
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
}

void TfrmCmpPPD::cmdOKClick()
{
    QStringList texts;
    for (const QComboBox *box : std::as_const(Boxes))
        texts << box->currentText();
    WritePayPeriodTexts(texts);
    // isHidden tells whether the box itself was hidden, so a user who is not an administrator
    // never changes the setting. It is written only when it differs from the stored one.
    if (!chkAllowFormula->isHidden() && chkAllowFormula->isChecked() != PayFormulasAllowed())
        SetPayFormulasAllowed(chkAllowFormula->isChecked());
    // Accepting comes last, so an exception from either write leaves the dialog open with the
    // entries intact.
    accept();
}
