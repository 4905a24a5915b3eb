#include "AdminScreens.h"

#include "d_GblHR.h"
#include "fEdtPref.h"
#include "fPreferences.h"
#include "fSystemNumbers.h"
#include "forms/fMainForm.h"

#include <QApplication>

void RegisterAdminScreens()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    TfrmMainForm::RegisterCommand(QStringLiteral("Preferences1"), [](TfrmMainForm &form) {
        bool changed = false;
        int result = 0;
        {
            TfrmEdtPref dialog;
            result = dialog.showModal();
            changed = dialog.ResolutionChanged;
        }
        if (result == TfrmEdtPref::mrOk)
            form.AfterUserPreferences(changed);
    });
    TfrmMainForm::RegisterCommand(QStringLiteral("SystemNumbers1"), [](TfrmMainForm &) {
        if (dmGlobal)
            ShowSystemNumbers(dmGlobal->tblSysNo);
    });
    TfrmMainForm::RegisterCommand(QStringLiteral("SystemPreferences1"), [](TfrmMainForm &) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        {
            TfrmPreferences dialog;
            QApplication::restoreOverrideCursor();
            dialog.showModal();
        }
    });
}
