/*
 * Builds a small dialog with three text edits for one service band and lets OK close it once
 * CheckAllowanceInput returns an empty message. Nothing is stored here: after exec returns
 * Accepted, the caller reads the numbers out of the three edits itself.
 */
#include "fAddAllowance.h"

#include "DialogService.h"
#include "WidgetFactory.h"
#include "uAbsSchemes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAddAllowance::TfrmAddAllowance(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddAllowance"));
    setWindowTitle(QStringLiteral("Add Allowance"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edtAllow = widgets::lineEdit(this, "edtAllow", QStringLiteral("0"));
    edtFrom = widgets::lineEdit(this, "edtFrom", QStringLiteral("0"));
    edtTo = widgets::lineEdit(this, "edtTo", QStringLiteral("0"));
    form->addRow(QStringLiteral("Allowance"), edtAllow);
    form->addRow(QStringLiteral("From"), edtFrom);
    form->addRow(QStringLiteral("To"), edtTo);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmAddAllowance::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAddAllowance::cmdOKClick()
{
    const AllowanceCheck check = CheckAllowanceInput(edtAllow->text(), edtFrom->text(), edtTo->text());
    if (check.message.isEmpty()) {
        accept();
        return;
    }
    DialogService::instance().messageBox(QStringLiteral("Kestrum"), check.message, DialogService::Information, DialogService::Ok);
    // check.focus is an index into this array, so it has to be 0, 1 or 2 and the edits must keep
    // this order. An index of 1, for instance, puts the cursor in edtFrom.
    QLineEdit *edits[] = {edtAllow, edtFrom, edtTo};
    edits[check.focus]->setFocus();
}
