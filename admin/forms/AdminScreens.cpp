#include "AdminScreens.h"

#include "d_GblHR.h"
#include "fCompare.h"
#include "fHRAdv.h"
#include "fLatePoints.h"
#include "fLogIn.h"
#include "fPostName.h"
#include "fStartUpOptions.h"
#include "fTurnover.h"
#include "fUsrStat.h"
#include "fWizInc.h"
#include "fEdtPref.h"
#include "fPreferences.h"
#include "fSystemNumbers.h"
#include "forms/fMainForm.h"

#include <QApplication>

#include <memory>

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

    // Report and administration windows: each created, shown modally and freed here. The
    // main window guards "mnuLink"/"mnuLogin" (administrators only) and closes the other
    // employee screens before "MnuLatePoints" and "MnuInc1".
    const auto modal = [](auto make) {
        return [make](TfrmMainForm &) {
            auto window = make();
            window->showModal();
        };
    };
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuChanges"), modal([] { return std::make_unique<TfrmCompare>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuTurnover"), modal([] { return std::make_unique<TfrmTurnOver>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("MnuInc1"), modal([] { return std::make_unique<TfrmWizInc>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("MnuLatePoints"), modal([] { return std::make_unique<TfrmLatePoints>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuUSR"), modal([] { return std::make_unique<TfrmUsrStat>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuLogin"), modal([] { return std::make_unique<TfrmLogIn>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuPostname"), modal([] { return std::make_unique<TfrmPostName>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuStartUpOptions"), modal([] { return std::make_unique<TfrmStartUpOptions>(); }));
    const auto hrAdvisors = modal([] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return std::make_unique<TfrmHRAdv>();
    });
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuHRAdivsors"), hrAdvisors);
    TfrmMainForm::RegisterCommand(QStringLiteral("tbnLegal"), hrAdvisors);
}
