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
#include "uConnections.h"
#include "uSettings.h"
#include "SecurityRights.h"

#include <QMdiSubWindow>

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

// Opens the screen of a command Tag from the menu and answers it.
template <class Screen>
Screen *runScreen(TfrmMainForm &form, int tag, const QString &name)
{
    form.RunScreenCommand(tag, nullptr, -1, QString(), true);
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
