/*
 * Collects the values with which a training course is marked as completed. The constructor lays
 * out the boxes and ties two of them to pick-list buttons, FormShow() presets the date, and
 * cmdokClick() lets OK through only when its checks pass. The dialog stores nothing itself: the
 * caller reads the controls after showModal() returns mrOk, so the dialog object must still be
 * alive then.
 */
#include "fEmpTCom.h"

#include "Clock.h"
#include "Common.h"
#include "DBDateEdit.h"
#include "DialogService.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "uMessages.h"
#include "uTraining.h"
#include "uTrnPages.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include "WaitCursor.h"

TfrmEmpTCom::TfrmEmpTCom(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmEmpTCom"));
    setWindowTitle(QStringLiteral("Training Completed"));
    auto *grid = new QGridLayout(ClientArea);
    int row = 0;
    // Ties a pick-list button to its edit box. An empty ValueOut means there is nothing to take
    // over, so the text already in the box is kept; otherwise the value replaces it and the focus
    // moves to the box.
    const auto pick = [this](const char *name, const QString &list, QLineEdit *edit) {
        auto *button = NewPickListButton(ClientArea, name, list);
        button->OnClick = [edit](TKOPopUpList *sender) {
            if (sender->ValueOut.isEmpty())
                return;
            edit->setText(sender->ValueOut);
            edit->setFocus();
        };
        return button;
    };
    dtpDate = widgets::make<DBDateEdit>(ClientArea, "dtpDate");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblDate", QStringLiteral("Date"), QStringLiteral("1100")), dtpDate);
    cboCompleted = widgets::make<QComboBox>(ClientArea, "cboCompleted");
    FillCompletedList(cboCompleted);
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblCompleted", QStringLiteral("Completed"), QStringLiteral("1104")),
                        cboCompleted);
    edtAssessment = widgets::lineEdit(ClientArea, "edtAssessment");
    popAssessment = pick("popAssessment", QStringLiteral("Assessment"), edtAssessment);
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblAssessment", QStringLiteral("Assessment"), QStringLiteral("1106")),
                        edtAssessment, popAssessment);
    edtAddCost = widgets::lineEdit(ClientArea, "edtAddCost");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblAddCost", QStringLiteral("Additional Cost"), QStringLiteral("1118")),
                        edtAddCost);
    edtCourseType = widgets::lineEdit(ClientArea, "edtCourseType");
    popCourseType = pick("popCourseType", QStringLiteral("CourseType"), edtCourseType);
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblCourseType", QStringLiteral("Course Type"), QStringLiteral("1117")),
                        edtCourseType, popCourseType);
    memNotes = widgets::make<QPlainTextEdit>(ClientArea, "memNotes");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblNotes", QStringLiteral("Notes"), QStringLiteral("1108")), memNotes);
    grid->setColumnStretch(1, 1);
    // The row counter has already moved past the notes, so row - 1 is the notes row, which takes
    // the spare height.
    grid->setRowStretch(row - 1, 1);
    resize(440, 360);
    createForm();
    LoadLabelCaptions();
}

void TfrmEmpTCom::FormShow()
{
    TfrmBasDialog::FormShow();
    // Set at each showing, so a date left from an earlier showing of the same dialog is replaced
    // by today.
    dtpDate->setValue(wallclock::today());
    dtpDate->setFocus();
    popAssessment->PreventChange = PickListsLocked;
    WaitCursor::restoreAll();
}

void TfrmEmpTCom::cmdokClick()
{
    // The "0" is written into the box itself, before the check, so the caller also reads "0" and
    // not an empty text. A box holding only spaces is treated the same way.
    if (edtAddCost->text().trimmed().isEmpty())
        edtAddCost->setText(QStringLiteral("0"));
    if (!IsValidAdditionalCost(edtAddCost->text())) {
        dialogs::showInformation(QStringLiteral("Additional cost is not a valid float"));
        edtAddCost->setFocus();
        return;
    }
    if (!dtpDate->value().isValid()) {
        dialogs::showInformation(MessageText(505));
        dtpDate->setFocus();
        return;
    }
    // Reached only when both checks have passed; the returns above leave the dialog open with the
    // focus on the box to correct.
    TfrmBasDialog::cmdokClick();
}
