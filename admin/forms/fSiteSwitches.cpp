#include "fSiteSwitches.h"

#include "uSiteSwitches.h"

#include "uReportGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSiteSwitches::TfrmSiteSwitches(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmSiteSwitches"));
    setWindowTitle(QStringLiteral("Site Switches"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Functions that are off on a new site:"), this));
    for (const siteswitches::Switch &entry : siteswitches::Registered()) {
        auto *box = new QCheckBox(entry.caption, this);
        box->setObjectName(QStringLiteral("chk") + entry.name);
        box->setChecked(siteswitches::IsOn(entry));
        layout->addWidget(box);
        auto *explanation = new QLabel(entry.explanation, this);
        explanation->setWordWrap(true);
        explanation->setContentsMargins(22, 0, 0, 6);
        layout->addWidget(explanation);
        boxes << box;
    }
    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    cmdOK = NewButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = NewButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    resize(480, sizeHint().height());
    createForm();
}

void TfrmSiteSwitches::cmdOKClick()
{
    const QList<siteswitches::Switch> &switches = siteswitches::Registered();
    for (int i = 0; i < boxes.size() && i < switches.size(); ++i) {
        if (boxes.at(i)->isChecked() != siteswitches::IsOn(switches.at(i)))
            siteswitches::Set(switches.at(i), boxes.at(i)->isChecked());
    }
    setModalResult(mrOk);
}
