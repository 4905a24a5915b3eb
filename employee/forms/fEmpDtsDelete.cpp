// The Delete command of the Employee Details screen.
#include "fEmpDtsDelete.h"
#include "fEmpDts.h"

#include "Common.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "forms/Progress.h"
#include "logfile.h"
#include "uEmpDelete.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// Keeps the installed confirmation in a function-local static, which is built on first use, so it
// can be set from start-up code in another file. Until one is installed it is empty and tests
// false, which ConfirmEmployeeDelete relies on.
EmployeeDeleteConfirmation &confirmation()
{
    static EmployeeDeleteConfirmation confirm;
    return confirm;
}

void showNumbered(int number, const QString &suffix = QString())
{
    dialogs::showMessage(MessageHeading(number) + MessageText(number) + suffix);
}

// Locking and unlocking must pass this same value, or the lock taken in cmdDeleteClick would not
// be the one released.
const QString kDeleteLock = QStringLiteral("-ALL-");

} } // namespace KESTRUM_UNITY_ID

void SetEmployeeDeleteConfirmation(const EmployeeDeleteConfirmation &confirm)
{
    KESTRUM_UNITY_ID::confirmation() = confirm;
}

bool ConfirmEmployeeDelete(QWidget *parent, const QString &title)
{
    if (KESTRUM_UNITY_ID::confirmation())
        return KESTRUM_UNITY_ID::confirmation()(parent, title);
    // Loops until the word is right or the user cancels. Case and outer blanks do not matter: "
    // delete " is trimmed and upper-cased to "DELETE" and passes, while "del" brings the reminder
    // and an empty box again.
    for (;;) {
        QString typed;
        if (!DialogService::instance().inputQuery(title, QStringLiteral("Warning: You are about to delete an employee,\n"
                                                       "Please type Delete in the box below to complete"),
                                 typed))
            return false;
        if (typed.trimmed().toUpper() == QLatin1String("DELETE"))
            return true;
        dialogs::showMessage(QStringLiteral("Please enter the word delete if you wish to remove this employee"));
    }
}

// Both questions come before the lock, so a waiting dialog does not keep the employee locked. Each
// return above the deletion leaves the data untouched.
void TfrmEmpDts::cmdDeleteClick()
{
    Query &list = dmEmpDts->qryEmpDts;
    if (!list.active() || list.isEmpty() || !dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile)
        return;
    const QString staffNo = list.fieldByName(QStringLiteral("StaffNo")).asString();
    const QString title = QStringLiteral("Employee ") + staffNo + QLatin1Char(' ') + list.fieldByName(QStringLiteral("Forenames")).asString()
                          + QLatin1Char(' ') + list.fieldByName(QStringLiteral("Surname")).asString();
    if (!ConfirmEmployeeDelete(this, title))
        return;
    if (!dialogs::askYesNo(MessageText(676)))
        return;
    QString holder;
    if (IsEmployeeRecordLocked(staffNo, QString(), holder)) {
        KESTRUM_UNITY_ID::showNumbered(503, QLatin1Char(' ') + holder);
        return;
    }
    // The check above does not reserve the record: somebody can take it between the two calls, so
    // this result is tested as well. A known holder is named with message 503; a failure without a
    // holder gives 537.
    if (!LockEmployeeRecord(staffNo, KESTRUM_UNITY_ID::kDeleteLock, CurrentUserName(), &holder)) {
        if (!holder.isEmpty())
            KESTRUM_UNITY_ID::showNumbered(503, QLatin1Char(' ') + holder);
        else
            KESTRUM_UNITY_ID::showNumbered(537);
        return;
    }
    WaitCursor wait;
    bool deleted = false;
    QString securityError;
    {
        // The inner block destroys the progress window before the messages further down appear.
        TfrmProgress progress(this);
        progress.setWindowTitle(QStringLiteral("Deleting employee No. ") + staffNo);
        progress.show();
        QString error;
        deleted = DeleteEmployee(*dmEmpCom->dbsEmp, *dmEmpCom->zqLogFile, staffNo, &error, &securityError,
                                 [&progress](const QString &table, int position, int count) {
                                     progress.Meter->setMaximum(count);
                                     progress.Meter->setValue(position);
                                     progress.lblCaption->setText(QStringLiteral("Deleting from ") + table);
                                     // The deletion runs on this thread, so the window repaints
                                     // only when events are processed here. Leaving out user input
                                     // keeps a click or key from starting another command halfway
                                     // through.
                                     QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                 });
    }
    wait.restore();
    if (!securityError.isEmpty())
        dialogs::showMessage(securityError);
    if (deleted) {
        // The list without the employee, on the row that followed him.
        const int at = list.recNo();
        list.close();
        list.open();
        // The row number was read before the list closed. Deleting row 3 of 5 gives min(3, 4) = 3,
        // the former row 4; deleting row 5 of 5 gives min(5, 4) = 4, the new last row.
        if (!list.isEmpty())
            list.setRecNo(qMin(at, list.recordCount()));
        SetMainFormState(list.isEmpty() ? 2 : 1);
        ReloadForEmployee();
        UpdateButtonStates();
        ShowRecordCounts();
    } else {
        KESTRUM_UNITY_ID::showNumbered(536);
    }
    // Reached after success and after failure alike, since no return lies between taking the lock
    // and this line.
    UnlockEmployeeRecord(staffNo, KESTRUM_UNITY_ID::kDeleteLock);
}
