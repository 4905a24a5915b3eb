/*
 * Edits one pay band in the row that TfrmCmpHRu::openBand() has already put in insert or edit.
 * Each change of text decides anew whether OK is enabled, and OK moves the typed values into the
 * record before it accepts. The dialog neither posts nor cancels the row; openBand() does so from
 * the result of exec().
 */
#include "fCmpHRes.h"

#include "Common.h"
#include "DBEdit.h"
#include "WidgetFactory.h"
#include "d_GblHR.h"
#include "dHelp.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"
#include "uSettings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCmpHRes::TfrmCmpHRes(const QString &unit, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCmpHRes"));
    setWindowTitle(QStringLiteral("Holiday Restrictions"));
    DataSource *ds = &dmGlobal->dsCmpHRes;
    // Only the exact text Hours selects the hour captions; an empty or differently written unit
    // shows days. The bound fields are the same either way.
    const bool hours = unit == QLatin1String("Hours");
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto edit = [&](const char *name, const char *field) {
        auto *e = widgets::make<DBEdit>(this, name);
        e->setDataSource(ds);
        e->setDataField(QLatin1String(field));
        // Connected after the binding, so text loaded by it cannot reach EditChange() before cmdOK
        // exists.
        connect(e, &QLineEdit::textChanged, this, [this] { EditChange(); });
        return e;
    };
    edtITimeExceed = edit("edtITimeExceed", "ITimeExceed");
    edtIRolPeriod = edit("edtIRolPeriod", "IRolPeriod");
    edtNPercPay = edit("edtNPercPay", "NPercPay");
    lblTimeExceed = widgets::label(this, "lblTimeExceed", hours ? QStringLiteral("Number of Hours exceeded") : QStringLiteral("No. of Days Exceeded"));
    lblRolPeriod = widgets::label(this, "lblRolPeriod", hours ? QStringLiteral("Rollover Period (Hours)") : QStringLiteral("Rollover Period (Days)"));
    lblPercPay = widgets::label(this, "lblPercPay", QStringLiteral("Percentage Pay"));
    form->addRow(lblTimeExceed, edtITimeExceed);
    form->addRow(lblRolPeriod, edtIRolPeriod);
    form->addRow(lblPercPay, edtNPercPay);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("Help"));
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdHelp);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        TfrmBaseBlank::runCommand([this] { ShowFormHelp(FormHelpContext(objectName()), objectName(), windowTitle()); });
    });
    // Sets the first state of OK: a row that already has its three values starts with OK enabled,
    // a blank one does not.
    EditChange();
    edtITimeExceed->setFocus();
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
}

// Tests presence, not range: spaces alone count as empty, 0 counts as a value.
void TfrmCmpHRes::EditChange()
{
    cmdOK->setEnabled(!edtITimeExceed->text().trimmed().isEmpty() && !edtIRolPeriod->text().trimmed().isEmpty()
                      && !edtNPercPay->text().trimmed().isEmpty());
}

// The values must be in the record before accept(), because openBand() posts as soon as exec()
// returns. An exception on the way skips accept().
void TfrmCmpHRes::cmdOKClick()
{
    for (DBEdit *e : {edtITimeExceed, edtIRolPeriod, edtNPercPay})
        e->updateRecord();
    accept();
}
