#include "AdminScreens.h"

#include "d_GblHR.h"
#include "fAutoUp.h"
#include "fCompare.h"
#include "fHRAdv.h"
#include "fLatePoints.h"
#include "fLnkTbl.h"
#include "fLogIn.h"
#include "fPostName.h"
#include "fStartUpOptions.h"
#include "fTurnover.h"
#include "fUserAdmin.h"
#include "fUsrStat.h"
#include "fWizInc.h"
#include "fEdtPref.h"
#include "fMandatory.h"
#include "fdelMenu.h"
#include "d_DBList.h"
#include "fPickList.h"
#include "fedtMnu.h"
#include "fPreferences.h"
#include "fSiteSwitches.h"
#include "fSystemNumbers.h"
#include "uSiteSwitches.h"
#include "fTranslateEditor.h"
#include "fWizMenu.h"
#include "Fdvprop.h"
#include "fEmpDv.h"
#include "forms/fBaseCmp.h"
#include "forms/fBaseHR.h"
#include "forms/fMainForm.h"

#include "DialogService.h"
#include "uMessages.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>
#include "WaitCursor.h"

void RegisterAdminScreens()
{
    // The user administration of "User Maintenance ...", in place of the plain stand-in box.
    RegisterUserAdministration();
    // Once per set of registrations: the main window's registrations may be cleared and made
    // again (a new start in the same process), and these must come back with them.
    if (TfrmMainForm::RegisteredCommand(QStringLiteral("Preferences1")))
        return;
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
    TfrmMainForm::RegisterCommand(QStringLiteral("SystemPreferences1"), [](TfrmMainForm &form) {
        WaitCursor wait;
        int result = TfrmPreferences::mrNone;
        {
            TfrmPreferences dialog;
            wait.restore();
            result = dialog.showModal();
        }
        // The menu items of the site switches follow the saved values at once.
        if (result == TfrmPreferences::mrOk)
            form.AfterSystemPreferences();
    });

    // Report and administration windows: each created, shown modally and freed here. A
    // registered command replaces the main window's own, so the rules the window keeps for
    // these items are kept here: "mnuLink" and "mnuLogin" only for administrators (else message 754), and
    // "MnuLatePoints" and "MnuInc1" first close every screen but Employee Details.
    const auto modal = [](auto make) {
        return [make](TfrmMainForm &) {
            auto window = make();
            window->showModal();
        };
    };
    const auto administratorsOnly = [](TfrmMainForm::Command command) {
        return [command](TfrmMainForm &form) {
            if (form.IsAdministrator())
                command(form);
            else
                DialogService::instance().messageBox(dialogs::productCaption(), MessageHeading(754) + MessageText(754),
                                                     DialogService::Information, DialogService::Ok);
        };
    };
    const auto besideEmployeeDetails = [](TfrmMainForm::Command command) {
        return [command](TfrmMainForm &form) {
            if (QMdiArea *area = form.MDIArea()) {
                const QList<QMdiSubWindow *> children = area->subWindowList();
                for (auto it = children.crbegin(); it != children.crend(); ++it) {
                    if (!(*it)->widget() || (*it)->widget()->objectName() != QLatin1String("frmEmpDts"))
                        (*it)->close();
                }
            }
            command(form);
        };
    };
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuChanges"), modal([] { return std::make_unique<TfrmCompare>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuTurnover"), modal([] { return std::make_unique<TfrmTurnOver>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("MnuInc1"), besideEmployeeDetails(modal([] { return std::make_unique<TfrmWizInc>(); })));
    TfrmMainForm::RegisterCommand(QStringLiteral("MnuLatePoints"), besideEmployeeDetails(modal([] { return std::make_unique<TfrmLatePoints>(); })));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuUSR"), modal([] { return std::make_unique<TfrmUsrStat>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuLogin"), administratorsOnly(modal([] { return std::make_unique<TfrmLogIn>(); })));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuLink"), administratorsOnly(modal([] { return std::make_unique<TfrmLnkTbl>(); })));
    // Settings-file switches (holiday planner grid, screen-text translation ...) set from a
    // window rather than by editing the files; the menu follows them at once.
    siteswitches::RegisterStandardSwitches();
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuSiteSwitches"), administratorsOnly([](TfrmMainForm &form) {
        TfrmSiteSwitches window;
        if (window.showModal() == TfrmSiteSwitches::mrOk)
            form.ApplySiteSwitches();
    }));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuPostname"), modal([] { return std::make_unique<TfrmPostName>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuStartUpOptions"), modal([] { return std::make_unique<TfrmStartUpOptions>(); }));
    const auto hrAdvisors = [](TfrmMainForm &) {
        // The hourglass stays on until the window's first showing has filled its tree.
        WaitCursor busy;
        const auto window = std::make_unique<TfrmHRAdv>();
        window->showModal();
    };
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuHRAdivsors"), hrAdvisors);
    // The start-up check's automatic update from the shared folder: the "Global File"
    // source, no Settings page, running by itself.
    TfrmMainForm::RegisterCommand(QStringLiteral("frmAutoUp"), [](TfrmMainForm &) {
        TfrmAutoUp window;
        window.rbFile->setChecked(true);
        window.pgcUpdate->setTabVisible(window.pgcUpdate->indexOf(window.tbsSettings), false);
        window.AutoRun = true;
        window.showModal();
    });
    TfrmMainForm::RegisterCommand(QStringLiteral("tbnLegal"), hrAdvisors);
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuMandatory"), modal([] { return std::make_unique<TfrmMandatory>(); }));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuPickListSettings"), [](TfrmMainForm &form) {
        QString active;
        if (QMdiArea *area = form.MDIArea()) {
            QMdiSubWindow *child = area->activeSubWindow();
            if (!child && !area->subWindowList().isEmpty())
                child = area->subWindowList().first();
            if (child && child->widget())
                active = child->widget()->windowTitle();
        }
        TfrmPickList window(active);
        window.showModal();
    });
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuRemove"), [](TfrmMainForm &) {
        Database *local = dmLocalDat && dmLocalDat->tblMenu ? dmLocalDat->tblMenu->database() : nullptr;
        if (!local) {
            dialogs::showError(QStringLiteral("The machine's menu table is not open."));
            return;
        }
        TfrmDelMenu window(*local);
        window.showModal();
    });
    // The translation editor, from the main window's translation menu and the screens' own.
    TfrmMainForm::RegisterCommand(QStringLiteral("Translate1"), [](TfrmMainForm &form) {
        QWidget *target = &form;
        if (const QMenu *menu = form.findChild<QMenu *>(QStringLiteral("popTranslate")))
            if (auto *component = qobject_cast<QWidget *>(menu->property("PopupComponent").value<QObject *>()))
                target = component;
        TfrmTranslate::Open(target, false);
    });
    TfrmMainForm::RegisterCommand(QStringLiteral("TranslateForm1"), [](TfrmMainForm &form) { TfrmTranslate::Open(&form, false); });
    TfrmBaseCompany::OpenTranslationWindow = [](QWidget *target) { TfrmTranslate::Open(target, false); };
    TfrmBaseHR::OpenTranslationWindow = [](QWidget *target, bool blankLabels) { TfrmTranslate::Open(target, blankLabels); };
    TfrmMainForm::RegisterCustomScreen([](const QString &caption) -> QWidget * { return TfrmEmpDv::Create(caption); });
    TfrmBaseHR::DesignerOpener() = [](QWidget *screen, const QStringList &, const QString &, const QString &) {
        TfrmDevPropWindow::Open(screen);
    };
    TfrmMainForm::RegisterCommand(QStringLiteral("MnuItems"), [](TfrmMainForm &form) { RunMenuWizard(form); });
    // The site's removed menu entries: an administrator's window, as its menu item is.
    TfrmMainForm::RegisterCommand(QStringLiteral("menubsaCust"), administratorsOnly([](TfrmMainForm &form) {
        TfrmEdtMnu window(form.menuBar());
        window.showModal();
    }));
}
