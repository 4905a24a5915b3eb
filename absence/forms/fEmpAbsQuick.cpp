/*
 * Turns the absence screen into a continuous entry form. Showing it starts an insert; saving first
 * settles which employee the staff number box means, moves the employee list there and stamps the
 * number on the absence, then runs the inherited save. A stored absence leads straight into the
 * next insert, while cancelling closes the screen.
 */
#include "fEmpAbsQuick.h"

#include "DBNavigator.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "uMessages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include "WaitCursor.h"

TfrmEmpAbsQuick::TfrmEmpAbsQuick(QWidget *parent)
    : TfrmEmpAbs(parent)
{
    setObjectName(QStringLiteral("frmEmpAbsQuick"));
    setWindowTitle(QStringLiteral("Holiday and Absence Details"));
    SetTag(this, 711);
    lblHidden = widgets::label(this, "lblHidden", QStringLiteral("There are hidden buttons under the page control"));
    lblHidden->hide();
    showQuickButtons();
}

// Called again after showing and after saving, so that whatever the inherited handlers did to the
// buttons, this set is what remains.
void TfrmEmpAbsQuick::showQuickButtons()
{
    for (QWidget *w : std::initializer_list<QWidget *>{cmdAdd, cmdEdit, cmdDelete, cmdPrint, cmdExit, cmdFilter, cmdFind, cmdFindAgain,
                                                       cmdGlobalUp, cmdHelp, cmdSched, cmdGlbCalc, Label3, edtPostName, sbnPostName,
                                                       sbnQuickFind, navEmpDetails})
        w->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{cmdSave, cmdCancel, lblselected, edtCurSel, spdSelect})
        w->show();
}

void TfrmEmpAbsQuick::FormShow()
{
    TfrmEmpAbs::FormShow();
    if (isHidden() && rules().NoLeaveYear)
        return; // the absence screen closed itself
    cmdAddClick();
    const Query &list = dmEmpDts->qryEmpDts;
    edtCurSel->setText(list.active() && !list.isEmpty() ? list.fieldByName(QStringLiteral("StaffNo")).asString() : QString());
    showQuickButtons();
    WaitCursor::restoreAll();
}

// The early returns leave the insert open with the typed data, so the user can correct the number
// and save again.
void TfrmEmpAbsQuick::cmdSaveClick()
{
    // Has to precede the checks: a refused number would otherwise leave SaveCompleted reporting
    // the previous absence's success.
    ForgetLastSave();
    const QString typed = edtCurSel->text().trimmed();
    // An empty box is refused before the employee list is searched for it.
    if (typed.isEmpty()) {
        dialogs::showMessage(MessageText(831));
        edtCurSel->setFocus();
        return;
    }
    Query &list = dmEmpDts->qryEmpDts;
    const QString current = list.active() && !list.isEmpty() ? list.fieldByName(QStringLiteral("StaffNo")).asString() : QString();
    // The list is searched only when the number differs from the current employee, ignoring case.
    // Past this block the list is open and on the wanted row, since an empty or closed list yields
    // an empty current number that never equals the typed one.
    if (typed.compare(current, Qt::CaseInsensitive) != 0) {
        if (!list.active() || !list.locate(QStringLiteral("StaffNo"), typed, loCaseInsensitive)) {
            dialogs::showMessage(MessageHeading(27) + MessageText(27));
            edtCurSel->setFocus();
            return;
        }
        // The rules of the located employee: its scheme's unit and day flags.
        ApplySchemeUnits();
    }
    const QString staffNo = list.fieldByName(QStringLiteral("StaffNo")).asString();
    // Replaces the typed text with the stored spelling, so "ab12" becomes "AB12" if that is how
    // the list holds it.
    edtCurSel->setText(staffNo);
    Query &abs = dmEmpHst->qryEmpAbs;
    // The insert began before the employee was known for certain, so the number is written now,
    // and only while the row can be changed.
    if (abs.state() == dsInsert || abs.state() == dsEdit)
        abs.fieldByName(QStringLiteral("StaffNo")).setAsString(staffNo);
    TfrmEmpAbs::cmdSaveClick();
    // The next absence (unless the rest of a split one is already waiting).
    if (LastSaveDone() && abs.state() != dsInsert) {
        cmdAddClick();
        edtCurSel->setFocus();
    }
    showQuickButtons();
}

void TfrmEmpAbsQuick::cmdCancelClick()
{
    TfrmEmpAbs::cmdCancelClick();
    close();
}

// Only fills the box; cmdSaveClick does the lookup, just as for a typed number.
void TfrmEmpAbsQuick::spdSelectClick()
{
    QString staffNo;
    if (ChooseEmployee(staffNo))
        edtCurSel->setText(staffNo);
}
