#include "uAbsencePlanners.h"

#include "DBEdit.h"
#include "DialogService.h"
#include "fEmpAbs.h"
#include "fScheduler.h"
#include "forms/ExitNotifyDBEdit.h"
#include "Aliases.h"
#include "Common.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpDts.h"
#include "fHolEntry.h"
#include "forms/fGroups.h"
#include "forms/fMainForm.h"
#include "uConnections.h"
#include "uLeave.h"
#include "uMainCommands.h"

#include <QApplication>

void RegisterAbsencePlanners()
{
    // The planner gets the user's rights text on Absence and the employee list returns to its
    // employee afterwards. The menu item runs this command directly, so rights that refuse
    // data entry are refused here too.
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuNewAbsences"), [](TfrmMainForm &form) {
        QString rights;
        if (Database *central = SystemDatabase(aliases::CentralGlobal());
            central && ReadTableRights(*central, form.SecurityCode, QStringLiteral("Absence"), rights) && TableRightsRefuseEntry(rights)) {
            dialogs::showMessage(QStringLiteral("You do not have sufficient Security Rights to view this screen"));
            return;
        }
        Query *list = dmEmpDts ? &dmEmpDts->qryEmpDts : nullptr;
        const QString current = list && list->active() && !list->isEmpty() ? list->fieldByName(QStringLiteral("StaffNo")).asString()
                                                                          : QString();
        {
            TfrmHolEntry planner(&form);
            planner.UserRights = rights;
            TfrmHolEntry::RunDialog()(planner);
        }
        if (list && !current.isEmpty() && list->active())
            list->locate(QStringLiteral("StaffNo"), current);
    });

    // The planner's "Filter" is the shared field filter over the program-wide filter variables;
    // chosen or cancelled, the variables hold the outcome the planner keeps.
    TfrmHolEntry::FilterDialog() = [](holentry::Settings &settings) {
        EmployeeFilterField = settings.field;
        EmployeeFilterValue = settings.value;
        EmployeeFilterCaption = settings.caption;
        EmployeeFilterPartial = settings.partial;
        RunEmployeeFilter(QApplication::activeWindow());
        settings.field = EmployeeFilterField;
        settings.value = EmployeeFilterValue;
        settings.caption = EmployeeFilterCaption;
        settings.partial = EmployeeFilterPartial;
        return 1;
    };

    TfrmEmpAbs::ScheduleOpener() = [](TfrmEmpAbs &screen) {
        TfrmScheduler chart;
        TEmpAbsRules &rules = screen.rules();
        try {
            chart.LeaveYearEnd = LeaveYearEndDate();
        } catch (const std::exception &) {
            chart.LeaveYearEnd = rules.LeaveYearEnd;
        }
        chart.DurationText = screen.edtDuration->text();
        chart.UnitText = rules.SchemeUnits.isEmpty() ? QStringLiteral("Days") : rules.SchemeUnits;
        chart.HoursPerDay = rules.HoursPerDay();
        TfrmScheduler::RunDialog()(chart);
    };
}
