#include "uAbsenceScreens.h"

#include "Common.h"
#include "fAbsenceSettings.h"
#include "fCmpASch.h"
#include "fCmpHExp.h"
#include "fCmpHSch.h"
#include "fCmpHSet.h"
#include "fHolAll.h"
#include "fSchMan.h"
#include "forms/fMainForm.h"
#include "zqSetStates.h"
#include "uSiteSwitches.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include "Common.h"
#include "forms/zqSetStatesUi.h"

void RegisterAbsenceScreens()
{
    // A holiday scheme marked variable has a page of its own limits; the site shows it. Grades
    // show on holiday schemes and pay scales alike.
    siteswitches::Register({QStringLiteral("ShowVarSettingsTab"), QStringLiteral("Variable settings of holiday schemes"),
                            QStringLiteral("A holiday scheme marked variable shows its \"Variable Settings\" page."),
                            siteswitches::File::Global, QStringLiteral("General"), QStringLiteral("ShowVarSettingsTab"), {}});
    siteswitches::Register({QStringLiteral("UsesGrades"), QStringLiteral("Grades on pay scales and holiday schemes"),
                            QStringLiteral("Pay scales show their leave entitlement and holiday schemes offer \"Use Grades\"."),
                            siteswitches::File::Global, QStringLiteral("Hschemes"), QStringLiteral("UsesGrades"), {}});
    using Kind = TfrmMainForm::ScreenKind;
    TfrmMainForm::RegisterScreen(337, QString(), [] { return new TfrmCmpHSet; }, Kind::ModalCompany);
    TfrmMainForm::RegisterScreen(332, QStringLiteral("frmCmpHExp"), [] { return new TfrmCmpHExp; }, Kind::Company);
    TfrmMainForm::RegisterScreen(335, QStringLiteral("frmCmpHSch"), [] { return new TfrmCmpHSch; }, Kind::Company);
    TfrmMainForm::RegisterScreen(249, QString(), [] { return new TfrmHolAll; }, Kind::ModalCompany);
    // The schemes screen restores the rights state after a save or cancel: the state it is
    // opened in is stored first (the main window's menu-only rule stores none).
    TfrmMainForm::RegisterScreen(6510, QStringLiteral("frmCmpASch"), [] {
        MainFormState = MainFormCurrentState();
        return new TfrmCmpASch;
    });
    TfrmMainForm::RegisterScreen(6515, QString(), [] { return new TfrmSchMan; }, Kind::ModalCompany);
    // The scheme manager's menu command first closes every child but Employee Details.
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuEmpAbsSch"), [](TfrmMainForm &form) {
        const QList<QMdiSubWindow *> children = form.MDIArea()->subWindowList();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            QWidget *child = (*it)->widget();
            if (!child || child->objectName() != QLatin1String("frmEmpDts"))
                (*it)->close();
        }
        TfrmSchMan manager(&form);
        manager.exec();
    });
    // Tag 247 is shared with "Add Employee to Group", so the absence defaults open by the menu
    // item's name, as a company screen: the other screens but Employee Details close, an open
    // page stays.
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuHolSet"), [](TfrmMainForm &form) {
        if (form.Rights())
            MainFormState = form.Rights()->CurrentState();
        form.olbbtnPersonnelClick();
        const QString name = QStringLiteral("frmAbsenceSettings");
        bool open = false;
        const QList<QMdiSubWindow *> children = form.MDIArea()->subWindowList();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            QWidget *child = (*it)->widget();
            const QString childName = child ? child->objectName() : QString();
            if (childName == name)
                open = true;
            else if (childName != QLatin1String("frmEmpDts"))
                (*it)->close();
        }
        if (open)
            return;
        auto *screen = new TfrmAbsenceSettings;
        QMdiSubWindow *window = form.MDIArea()->addSubWindow(screen);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->showMaximized();
    });
}
