#pragma once
// What the walks over the employee record screens share: the first employee typed on Employee
// Details, the rights the security administration gives the user, and the screen a command
// opened.

#include "WalkRoad.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpDts.h"
#include "forms/fEmpDts.h"
#include "forms/fPreferences.h"
#include "forms/fSiteSwitches.h"
#include "uConnections.h"
#include "uSettings.h"
#include "SecurityRights.h"

#include <QCheckBox>
#include <QMdiSubWindow>
#include <QToolBar>

namespace walk {

inline Database &vezozaDb()
{
    return *SystemDatabase(QStringLiteral("Vezoza-VU"));
}
inline Database &centralDb()
{
    return *SystemDatabase(QStringLiteral("CentralGlobal"));
}

// The open screen of a form name; null when none.
template <class Screen = QWidget>
Screen *openScreen(TfrmMainForm &form, const QString &name)
{
    QApplication::processEvents();
    for (QMdiSubWindow *child : form.MDIArea()->subWindowList())
        if (child->widget() && child->widget()->objectName() == name)
            return qobject_cast<Screen *>(child->widget());
    return nullptr;
}

// Opens the screen of command `tag` as a user reaches it: its menu item through the menu bar
// when the user can choose one, else its item of a shown navigation group, else its tool bar
// button. False, with nothing run, when the user has no way to it.
inline bool openAsUser(TfrmMainForm &form, int tag)
{
    if (QAction *item = screenMenuItem(form, tag); item && choosable(form.menuBar(), item)) {
        testsupport::chooseMenuItem(form.menuBar(), item);
        return true;
    }
    TMerovelNav *nav = form.NavigationBar();
    for (int group = 0; nav && group < nav->groupCount(); ++group) {
        TNavItemList *list = nav->groupList(group);
        if (!list || !nav->isGroupVisible(group))
            continue;
        for (int i = 0; i < list->navigationItemCount(); ++i) {
            if (list->navigationItemTag(i) == tag && list->view() && !list->view()->isRowHidden(i)) {
                clickNavItemAt(form, group, i);
                return true;
            }
        }
    }
    for (QToolBar *bar : form.findChildren<QToolBar *>()) {
        if (!bar->isVisible())
            continue;
        for (QAction *action : bar->actions()) {
            if (action->property("Tag").toInt() == tag && action->isVisible() && action->isEnabled()) {
                testsupport::clickAction(action);
                return true;
            }
        }
    }
    return false;
}

// Every site function that shows menu items, switched on as the office does: job evaluation and
// the changes report on the Other page of System Preferences, time and attendance and the
// planner grid in Site Switches.
inline void everySiteFunctionOn(TfrmMainForm &form)
{
    bool preferences = false;
    whenModalIs<TfrmPreferences>([&](TfrmPreferences *w) {
        preferences = true;
        testsupport::showTab(w->pgcPreferences, w->tbsOther);
        for (QCheckBox *box : {w->chkChanges, w->chkHay})
            if (!box->isChecked())
                clickIndicator(box);
        testsupport::click(w->cmdOK);
    });
    choose(form, "SystemPreferences1");
    EXPECT_TRUE(preferences);
    bool switches = false;
    whenModalIs<TfrmSiteSwitches>([&](TfrmSiteSwitches *w) {
        switches = true;
        for (const char *name : {"chkTimeAndAttendance", "chkNewAbsences"}) {
            auto *box = w->findChild<QCheckBox *>(QLatin1String(name));
            EXPECT_NE(box, nullptr) << name;
            if (box && !box->isChecked())
                clickIndicator(box);
        }
        testsupport::click(w->cmdOK);
    });
    choose(form, "mnuSiteSwitches");
    EXPECT_TRUE(switches);
    for (const char *name : {"mnuDravolt", "mnuNewAbsences", "mnuChanges", "mnuHayPoints"})
        EXPECT_TRUE(form.MenuItemByName(QLatin1String(name))->isVisible()) << name;
}

// Opens the screen of a command Tag from the menu and answers it.
template <class Screen>
Screen *runScreen(TfrmMainForm &form, int tag, const QString &name)
{
    chooseScreen(form, tag);
    return openScreen<Screen>(form, name);
}

// The standard holiday scheme and the employee E1 (Ann Murphy), saved on Employee Details,
// which stays open.
inline TfrmEmpDts *addFirstEmployee(TfrmMainForm &form)
{
    if (auto *schemes = addStandardHolidayScheme(form))
        schemes->parentWidget()->close();
    TfrmEmpDts *f = employeeDetails(form);
    if (f)
        addEmployee(*f, {{"StaffNo", "E1"}, {"Surname", "Murphy"}, {"Forenames", "Ann"}, {"DateofJoin", QDate(2020, 1, 6)}});
    return f;
}

// The security administration puts the user running the program under the code CLERK and
// gives it the rights listed ({table, rights}) and field rights ({table, field, rights}).
inline void giveRights(const QList<QPair<QString, QString>> &tables, const QList<QStringList> &fields = {})
{
    centralDb().execute(QStringLiteral("update USERS set aSecurityCode = 'CLERK' where upper(cUserCode) = upper(:u)"),
                        {{QStringLiteral("u"), CurrentUserName()}});
    centralDb().execute(QStringLiteral("delete from tSecTbl"));
    centralDb().execute(QStringLiteral("delete from tSecFld"));
    for (const auto &[table, rights] : tables)
        testsupport::grantTableRights(centralDb(), QStringLiteral("CLERK"), table, rights);
    for (const QStringList &f : fields)
        testsupport::grantFieldRights(centralDb(), QStringLiteral("CLERK"), f.value(0), f.value(1), f.value(2));
}

// Hidden on purpose (not merely on a page not shown).
inline bool takenAway(const QWidget *w)
{
    return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
}

} // namespace walk
