/*
 * Builds the dialog for choosing a target bar; it changes no data itself, and the caller reads the
 * choice from cboBars once the dialog is accepted.
 */
#include "fChangeBar.h"

#include "forms/Superlab.h"
#include "DialogButtons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmChangeBar::TfrmChangeBar(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangeBar"));
    setWindowTitle(QStringLiteral("Change Menu Component"));
    lblChooseBar = new TSuperLabel(QStringLiteral("Please Choose a Menu Bar"), this);
    lblChooseBar->setObjectName(QStringLiteral("lblChooseBar"));
    // The library holds no connection to the data dictionary, so the caption stays as designed.
    lblChooseBar->PreventChange = true;
    cboBars = new QComboBox(this);
    cboBars->setObjectName(QStringLiteral("cboBars"));
    // Only listed entries can be chosen, so the entry's data always belongs to the shown text.
    cboBars->setEditable(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblChooseBar);
    layout->addWidget(cboBars);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"cmdOK", QStringLiteral("&OK")}, {"cmdCancel", QStringLiteral("&Cancel")}, true);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    // OK accepts even when the list is empty, so the caller has to check for a current index below
    // 0.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}
