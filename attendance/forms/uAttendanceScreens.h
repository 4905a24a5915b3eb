#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;
class TfrmMainForm;

// The main window's time-and-attendance commands ("&Dravolt" menu).

// Creates the dialog of "&Assign Employee Templates" ("Edit Employee Templates"), whose
// controls are bound to the employee settings (dmEmpDts->qryCreWeek); the command frees it.
// Without one the command says that it is not available.
using EmployeeTemplateDialogFactory = std::function<QDialog *()>;
void SetEmployeeTemplateDialog(const EmployeeTemplateDialogFactory &factory);
EmployeeTemplateDialogFactory EmployeeTemplateDialog();

// Sets the dialog for its own lifetime and puts back the one it replaced (tests).
class ScopedEmployeeTemplateDialog
{
public:
    explicit ScopedEmployeeTemplateDialog(const EmployeeTemplateDialogFactory &factory);
    ~ScopedEmployeeTemplateDialog();
    ScopedEmployeeTemplateDialog(const ScopedEmployeeTemplateDialog &) = delete;
    ScopedEmployeeTemplateDialog &operator=(const ScopedEmployeeTemplateDialog &) = delete;

private:
    EmployeeTemplateDialogFactory m_previous;
};

// "&Assign Employee Templates": the current employee's time-and-attendance settings in the
// dialog, saved through the change log on OK (AssignEmployeeTemplates). An error is shown in
// a box; the settings are closed and the cursor is back either way.
void mnuEmpTempClick(TfrmMainForm &form);
// "&Create Default Week": closes every screen but Employee Details.
void mnuDefWeekClick(TfrmMainForm &form);

// Generates the current work week's time sheet of every employee of the employee list
// (attendance::CreateTimeSheets) under the progress window "Creating Time Sheets" and the
// hourglass, both gone again afterwards, also when an error ends the run (it propagates).
// False when [Dravolt] ProjField names no event column (shown; nothing ran).
bool CreateTimeSheetsWithProgress();

// "Export": the payroll export of the current area's week (attendance::RunPayrollExport) to
// TextSC.txt on the system drive, the time sheets generated first when [Dravolt] PopulateTS
// is on. An area that is not signed off is said in a box; an administrator is offered the
// payroll week (TfrmPayrollWeek) there and the export goes on once the week is signed off.
// A refusal or an error is said in a box, and so are special payments left out; the status
// bar says where the file went; the employee list is reopened afterwards.
void cmdExportClick(TfrmMainForm &form);

// "Print Pay Sheets": the pay sheet page of the current area's week (attendance::RunPaySheet)
// saved as Test.htm on the system drive and opened with the desktop's program; the status bar
// says where it went. A week without time sheets writes nothing and says so; an error is said
// in a box and nothing is opened.
void mnuPaySheetsClick(TfrmMainForm &form);

// The administrator's payroll week dialog, modal; true when it saved.
bool EditPayrollWeek(QWidget *parent);

// Makes the main window open the pay code, cost code and cost centre screens (7045-7047) and
// "Edit Employee Templates", run the commands above, and say that the administrator, area
// progress, employee status, lates and absences and supervisor commands are not available
// (without leaving the hourglass on).
void RegisterAttendanceScreens();
