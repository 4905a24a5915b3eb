/*
 * Asks for the name of a report and closes with Accepted only when the name passes the checks in
 * cmdOKClick(). It saves nothing itself: the name stays in edtName for the opener to read.
 */
#include "fSavHis.h"

#include "DialogService.h"
#include "WidgetFactory.h"
#include "uAbsSchemes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSavHis::TfrmSavHis(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmSavHis"));
    setWindowTitle(QStringLiteral("Save Historical"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(widgets::label(this, "lblName", QStringLiteral("Please enter a label to save this report under")));
    edtName = widgets::lineEdit(this, "edtName");
    edtName->setMinimumWidth(320);
    layout->addWidget(edtName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmSavHis::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty message means that the name passed. The blank check comes first, so
// HistoricalNameInUse() is asked only about a name with visible characters. A refused name leaves
// the dialog open with the focus back in the field.
void TfrmSavHis::cmdOKClick()
{
    QString message;
    if (edtName->text().trimmed().isEmpty())
        message = QStringLiteral("Please enter a name");
    else if (HistoricalNameInUse(edtName->text()))
        message = QStringLiteral("This Name is already in use please use a different one.");
    if (message.isEmpty()) {
        accept();
        return;
    }
    // The name typed stays, for the user to change.
    DialogService::instance().messageBox(QStringLiteral("Kestrum"), message, DialogService::Information, DialogService::Ok);
    edtName->setFocus();
}
