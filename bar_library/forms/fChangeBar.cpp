#include "fChangeBar.h"

#include "forms/Superlab.h"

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
    cboBars->setEditable(false);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblChooseBar);
    layout->addWidget(cboBars);
    layout->addLayout(buttons);
}
