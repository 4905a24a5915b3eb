#include "uAbsencePlanners.h"

#include "DBEdit.h"
#include "fEmpAbs.h"
#include "fScheduler.h"
#include "forms/ExitNotifyDBEdit.h"
#include "uLeave.h"

void RegisterAbsencePlanners()
{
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
