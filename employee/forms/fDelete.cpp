/*
 * Asks the user to type a confirming word before an employee is deleted, and installs this dialog
 * as the confirmation step. It deletes nothing itself; the caller only learns whether the dialog
 * was accepted.
 */
#include "forms/fDelete.h"

#include "DialogService.h"
#include "forms/fEmpDtsDelete.h"
#include "WidgetFactory.h"
#include "uRestrict.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmDelete::TfrmDelete(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmDelete"));
    setWindowTitle(QStringLiteral("Delete Employee"));
    // A pale red dialog: deleting cannot be undone.
    setStyleSheet(QStringLiteral("TfrmDelete { background-color: #ffd6d6; }"));
    // Makes Qt paint the style sheet's background for this widget subclass.
    setAttribute(Qt::WA_StyledBackground, true);
    resize(420, 190);
    auto *layout = new QVBoxLayout(ClientArea);
    lblWarning = widgets::label(ClientArea, "lblWarning", QStringLiteral("Warning: You are about to delete an employee,"));
    QFont bold = lblWarning->font();
    bold.setBold(true);
    lblWarning->setFont(bold);
    lblType = widgets::label(ClientArea, "lblType", QStringLiteral("Please type Delete in the box below to complete"));
    edtDelete = widgets::lineEdit(ClientArea, "edtDelete");
    layout->addWidget(lblWarning);
    layout->addWidget(lblType);
    layout->addWidget(edtDelete);
    layout->addStretch();
    createForm();
    edtDelete->setFocus();
}

// A word that is not accepted keeps the dialog open with the cursor back in the box. Only the base
// class call closes it as confirmed.
void TfrmDelete::cmdokClick()
{
    if (!DeleteWordAccepted(edtDelete->text())) {
        dialogs::showMessage(QStringLiteral("Please enter the word delete if you wish to remove this employee"));
        edtDelete->setFocus();
        return;
    }
    TfrmBasDialog::cmdokClick();
}

void InstallEmployeeDeleteForm()
{
    SetEmployeeDeleteConfirmation([](QWidget *parent, const QString &title) {
        TfrmDelete dialog(parent);
        dialog.setWindowTitle(title);
        // Any way of closing other than OK counts as a refusal.
        return dialog.showModal() == TfrmBasDialog::mrOk;
    });
}
