/*
 * Connects the attendance menu items, screens and site settings to the main form, and holds the
 * handlers of the commands that need more than opening a screen. RegisterAttendanceScreens has to
 * run before the menu is used, as it ties each handler to a menu name. The handlers follow one
 * pattern: test the global data modules, do the work under a WaitCursor inside a try block,
 * collect the failure as text, and show it once the cursor and progress window are gone. The
 * employee template dialog is reached through a replaceable factory, so a caller can put another
 * dialog in its place.
 */
#include "uAttendanceScreens.h"

#include "WaitCursor.h"
#include "fAccClk.h"
#include "fCmpWork.h"
#include "fEmpDay.h"
#include "fCodes.h"
#include "fEmpLat.h"
#include "forms/fPoints.h"
#include "fSupSht.h"
#include "fEdtPerson.h"
#include "fEmpTme.h"
#include "fPayrollWeek.h"
#include "uPayrollWeek.h"

#include "Database.h"
#include "DialogService.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/Progress.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uTimeSheets.h"
#include "uTaCommands.h"
#include "uPayExport.h"
#include "uSettings.h"
#include "d_GblHR.h"
#include "Field.h"
#include "uShared.h"
#include "uSiteSwitches.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QLabel>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Holds the one factory shared by the functions below. As a static inside the function it is made
// at the first call, so it can be set at any point of the program's start. It is empty until
// someone sets it.
EmployeeTemplateDialogFactory &dialogFactory()
{
    static EmployeeTemplateDialogFactory factory;
    return factory;
}

// The caption of a menu item of the window (without its accelerator), else the fallback.
QString captionOf(TfrmMainForm &form, const QString &name, const QString &fallback)
{
    const QAction *item = form.MenuItemByName(name);
    return item ? item->text() : fallback;
}

} } // namespace KESTRUM_UNITY_ID

// Replaces the factory for good; ScopedEmployeeTemplateDialog does so for a limited time. An empty
// factory makes the menu command answer that the screen is not available.
void SetEmployeeTemplateDialog(const EmployeeTemplateDialogFactory &factory)
{
    KESTRUM_UNITY_ID::dialogFactory() = factory;
}

EmployeeTemplateDialogFactory EmployeeTemplateDialog()
{
    return KESTRUM_UNITY_ID::dialogFactory();
}

// The previous factory is saved in the initializer list, before the body replaces it. Nested
// objects must be destroyed in reverse order, or an outer factory would be put back too early.
ScopedEmployeeTemplateDialog::ScopedEmployeeTemplateDialog(const EmployeeTemplateDialogFactory &factory)
    : m_previous(KESTRUM_UNITY_ID::dialogFactory())
{
    KESTRUM_UNITY_ID::dialogFactory() = factory;
}

ScopedEmployeeTemplateDialog::~ScopedEmployeeTemplateDialog()
{
    KESTRUM_UNITY_ID::dialogFactory() = m_previous;
}

// Builds the dialog first and hands AssignEmployeeTemplates a callback that shows it, so that
// function decides whether and when the user is asked. The error text is kept outside the inner
// block and shown after it, when the hourglass has been destroyed.
void mnuEmpTempClick(TfrmMainForm &form)
{
    const EmployeeTemplateDialogFactory factory = KESTRUM_UNITY_ID::dialogFactory();
    if (!factory) {
        form.ScreenNotAvailable(KESTRUM_UNITY_ID::captionOf(form, QStringLiteral("mnuEmpTemp"), QStringLiteral("Assign Employee Templates")));
        return;
    }
    QString error;
    {
        WaitCursor hourglass;
        try {
            // The factory returns a plain pointer and the dialog is owned here. It outlives the
            // call below, whose callback refers to it.
            const std::unique_ptr<QDialog> dialog(factory());
            attendance::AssignEmployeeTemplates(TfrmMainForm::CurrentStaffNo(), [&dialog, &hourglass] {
                // The user needs a normal pointer while the dialog is open, and the hourglass
                // returns for the work that follows. A factory that gave no dialog counts as a
                // cancelled one.
                hourglass.restore();
                const bool ok = dialog && dialog->exec() == QDialog::Accepted;
                hourglass.set();
                return ok;
            });
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty())
        DialogService::instance().messageBox(QStringLiteral("Kestrum"), error, DialogService::Information, DialogService::Ok);
}

// Closes the child windows, newest first, and leaves the employee list (frmEmpDts) open.
// subWindowList() returns a list of its own, so closing windows does not disturb the loop. A child
// without a widget is closed too.
void mnuDefWeekClick(TfrmMainForm &form)
{
    const QList<QMdiSubWindow *> children = form.MDIArea()->subWindowList();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        const QWidget *screen = (*it)->widget();
        if (!screen || screen->objectName() != QLatin1String("frmEmpDts"))
            (*it)->close();
    }
}

// Passes on the result of CreateTimeSheets; on false the payroll export stops. Throws when no
// employee database is open, so it must be called inside a try block.
bool CreateTimeSheetsWithProgress()
{
    if (!dmEmpDts || !dmEmpHst || !dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("No employee database is open"));
    WaitCursor hourglass;
    auto progress = std::make_unique<TfrmProgress>();
    progress->setWindowTitle(QStringLiteral("Creating Time Sheets"));
    progress->Step = 1;
    // At least 1, also for an inactive or empty list, because a Qt progress bar running from 0 to
    // 0 shows a busy indicator instead of steps.
    progress->Meter->setMaximum(std::max(dmEmpDts->qryEmpDts.active() ? dmEmpDts->qryEmpDts.recordCount() : 0, 1));
    progress->Meter->setValue(0);
    progress->show();
    // The callback holds a plain pointer, which stays valid because progress lives until
    // CreateTimeSheets has returned.
    TfrmProgress *window = progress.get();
    return attendance::CreateTimeSheets(*dmEmpDts, *dmEmpHst, *dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp, TdmEmpDts::CurrentWorkWeek(),
                                        [window](const QString &staffNo, int, int) {
                                            window->lblCaption->setText(QStringLiteral("Populating Time Sheet for Employee ") + staffNo);
                                            window->StepIt();
                                            // Lets the window repaint during the long run, but
                                            // leaves out clicks and keys, so the user cannot start
                                            // another command in the middle of it.
                                            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                        });
}

// The payroll week's settings for an administrator; true when they were saved.
bool EditPayrollWeek(QWidget *parent)
{
    // The dialog may be opened from a command that still shows the hourglass, so all of them are
    // taken off first.
    WaitCursor::restoreAll();
    TfrmPayrollWeek dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

// Exports only a signed-off week. The steps are: check the sign-off, let an administrator put it
// right, make the time sheets if the site wants that, write the file, then report. An early return
// before the export leaves nothing written.
void cmdExportClick(TfrmMainForm &form)
{
    auto say = [](const QString &text) {
        DialogService::instance().messageBox(QStringLiteral("Kestrum"), text, DialogService::Information, DialogService::Ok);
    };
    // A site that has chosen no payroll area yet is told so rather than shown an empty name.
    auto notSignedOff = [](const QString &area) {
        return area.isEmpty() ? QStringLiteral("No payroll area is chosen, so no week is signed off. Nothing was exported.")
                              : QStringLiteral("The week of area \"%1\" is not signed off. Nothing was exported.").arg(area);
    };
    QString area = GetCurrentArea();
    if (!IsAreaSignedOff(area)) {
        const QString refused = notSignedOff(area);
        // An administrator sets the area and signs its week off here, then the export goes on.
        if (!form.IsAdministrator()) {
            say(refused + QStringLiteral(" An administrator sets the area and signs its week off."));
            return;
        }
        // Saying no, or leaving the payroll week dialog without saving, ends the command without
        // another message.
        if (!dialogs::askYesNo(refused + QStringLiteral("\n\nSet the area and its week, and sign the week off now?"))
            || !EditPayrollWeek(&form))
            return;
        // The dialog can have changed the area, so it is read again; the old value would test and
        // report the wrong one. Saving does not by itself mean the week was signed off, hence the
        // second check.
        area = GetCurrentArea();
        if (!IsAreaSignedOff(area)) {
            say(notSignedOff(area));
            return;
        }
    }
    QStringList warnings;
    QString error;
    try {
        if (!dmEmpDts || !dmEmpCom || !dmEmpCom->dbsEmp || !dmGlobal)
            throw DbError(QStringLiteral("No employee database is open"));
        // With the setting off, no time sheets are made and the export goes straight on. When they
        // are made, it must be before the export, and their progress window is gone before the
        // next one opens.
        if (attendance::PopulateTimeSheetsEnabled() && !CreateTimeSheetsWithProgress())
            return;
        WaitCursor hourglass;
        auto progress = std::make_unique<TfrmProgress>();
        progress->lblCaption->setText(QStringLiteral("Creating File for Export to AS/400 ..."));
        progress->Meter->setMaximum(1);
        progress->Meter->setValue(0);
        progress->show();
        // Paints the progress window before the export, which gives it no chance to repaint until
        // it has finished.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The header's payments cover every employee of the employee list.
        QStringList staff;
        Query &list = dmEmpDts->qryEmpDts;
        if (list.active()) {
            // All rows are fetched before recordCount() ends the loop. Reading by row and column
            // number also leaves the list's current record alone. With an inactive list, staff
            // stays empty.
            list.fetchAllRows();
            const int column = list.fieldByName(QStringLiteral("StaffNo")).index();
            for (int row = 0; row < list.recordCount(); ++row)
                staff << list.valueAt(row, column).toString();
        }
        attendance::RunPayrollExport(*dmEmpCom->dbsEmp, dmGlobal->dbsGlobalHR, dmGlobal->dbsGlobalProd, staff,
                                     attendance::ExportFileName(), &warnings);
        progress->Meter->setValue(1);
        // Closing and opening runs the query again, so the employee list shows the data after the
        // export. A list that was not open stays closed.
        if (list.active()) {
            list.close();
            list.open();
        }
    } catch (const attendance::ExportError &e) {
        // The text promises that the earlier file was kept, so RunPayrollExport must leave it
        // untouched whenever it throws. Failures before the export, such as a missing database,
        // get the same ending.
        error = e.message() + QStringLiteral(" The earlier export file was kept.");
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what()) + QStringLiteral(" The earlier export file was kept.");
    }
    // The hourglass and progress window belonged to the try block, so neither is on screen behind
    // this message.
    if (!error.isEmpty()) {
        say(error);
        return;
    }
    const QString written = QStringLiteral("Payroll export of area \"%1\" written to %2 (a text file).").arg(area, attendance::ExportFileName());
    // Success alone goes to the status bar; a message box appears only when there are warnings,
    // with the name of the file below them.
    form.statusBar()->showMessage(written);
    if (!warnings.isEmpty())
        say(warnings.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + written);
}

// Has three outcomes: an exception, nothing to print, or a written file. The first two end as text
// in error and share one message box; only the third goes on to open the file.
void mnuPaySheetsClick(TfrmMainForm &form)
{
    QString error;
    bool written = false;
    try {
        if (!dmEmpCom || !dmEmpCom->dbsEmp || !dmGlobal)
            throw DbError(QStringLiteral("No employee database is open"));
        WaitCursor hourglass;
        written = attendance::RunPaySheet(*dmEmpCom->dbsEmp, dmGlobal->dbsGlobalHR, dmGlobal->dbsGlobalProd, attendance::PaySheetFileName());
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // written is also false after an exception, so error is tested first; otherwise the real cause
    // would be replaced by "no pay sheet to print".
    if (error.isEmpty() && !written) {
        const attendance::PayrollWeek week = attendance::ReadPayrollWeek();
        const QString weekDate = attendance::ExportWeekDate().date().toString(QStringLiteral("dd/MM/yyyy"));
        // Tells a site without a chosen area apart from an area without time sheets, so that no
        // empty name appears in the message.
        error = week.area.isEmpty()
                    ? QStringLiteral("There is no pay sheet to print: no payroll area is chosen and there is no time sheet in the week of %1. "
                                     "Nothing was written.")
                          .arg(weekDate)
                    : QStringLiteral("There is no pay sheet to print: area \"%1\" has no time sheet in the week of %2. Nothing was written.")
                          .arg(week.area, weekDate);
    }
    if (!error.isEmpty()) {
        DialogService::instance().messageBox(QStringLiteral("Kestrum"), error, DialogService::Information, DialogService::Ok);
        return;
    }
    const QString file = attendance::PaySheetFileName();
    form.statusBar()->showMessage(QStringLiteral("Pay sheet written to %1.").arg(file));
    // Lets the status bar show the text before the desktop's program is started.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A file that cannot be opened is no failure of the pay sheet: it has been written, so the
    // message says where to find it.
    if (!OpenWithShell(file))
        DialogService::instance().messageBox(
            QStringLiteral("Kestrum"),
            QStringLiteral("The pay sheet was written to %1 but could not be opened: open it in a web browser.").arg(file),
            DialogService::Information, DialogService::Ok);
}

// Has to run once before the main form's menu is used. Settings are registered first, then
// commands and screens under the names of their menu items; a name that differs from the menu's
// leaves that item without its handler.
void RegisterAttendanceScreens()
{
    // Time and attendance is off on a new site; an administrator turns its menu on for the site.
    siteswitches::Register({QStringLiteral("TimeAndAttendance"), QStringLiteral("Time and attendance"),
                            QStringLiteral("Shows the \"Dravolt\" menu: employee templates and weeks, supervisor sheets, "
                                           "clock access, the work templates, overtime schemes and codes, the payroll export "
                                           "and pay sheets."),
                            siteswitches::File::Global, QStringLiteral("Dravolt"), QStringLiteral("On"), {}});
    // Cost codes and cost centres on worked time: Day Details asks them of each event.
    siteswitches::Register({QStringLiteral("HoursCosting"), QStringLiteral("Cost codes on worked hours"),
                            QStringLiteral("Day Details asks each event's cost code and cost centre, picked from this computer's "
                                           "code lists."),
                            siteswitches::File::Global, QStringLiteral("Dravolt"), QStringLiteral("HOURSCosting"), {}});
    // A new event of an employee's day offers a break carved out of it (15 minutes unless the
    // site's break length says otherwise).
    siteswitches::Register({QStringLiteral("DayDetailsBreak"), QStringLiteral("Break offered with a new event"),
                            QStringLiteral("Day Details offers to carve a paid break out of each event added to an employee's day."),
                            siteswitches::File::Global, QStringLiteral("Dravolt"), QStringLiteral("IncludeBreak"), {}});
    // The working-time checks of each recalculated day, and time sheets made by the export.
    siteswitches::Register({QStringLiteral("WorkingTimeChecks"), QStringLiteral("Working-time checks"),
                            QStringLiteral("Each recalculated day is checked for 4.5 and 6 hours without a break and for the "
                                           "11-hour rest; findings are kept as the day's exceptions."),
                            siteswitches::File::Global, QStringLiteral("Dravolt"), QStringLiteral("CheckWTCalcs"), {}});
    // This is the choice cmdExportClick asks for through PopulateTimeSheetsEnabled before it calls
    // CreateTimeSheetsWithProgress.
    siteswitches::Register({QStringLiteral("PopulateTimeSheets"), QStringLiteral("Time sheets from the payroll export"),
                            QStringLiteral("The payroll export first makes each employee's time sheet of the current work week "
                                           "from the clocked events."),
                            siteswitches::File::Global, QStringLiteral("Dravolt"), QStringLiteral("PopulateTS"), {}});
    // On unless the site turns it off: a new week computes its overtime by the overtime scheme.
    siteswitches::Register({QStringLiteral("UseOTSchemes"), QStringLiteral("Overtime by overtime schemes"),
                            QStringLiteral("A new week of an employee computes its overtime by the employee's overtime scheme; "
                                           "off, the pay codes of the day carry the overtime."),
                            siteswitches::File::Global, QStringLiteral("Dravolt"), QStringLiteral("UseOTSchemes"), {}, true});
    siteswitches::Register({QStringLiteral("BreakOnProject"), QStringLiteral("Time-sheet lines split by project"),
                            QStringLiteral("A time sheet made from clocked events starts a new line where the project changes."),
                            siteswitches::File::Global, QStringLiteral("Dravolt"), QStringLiteral("BreakOnProject"), {}});
    // Lengths of time the day calculation and Day Details work with.
    siteswitches::RegisterValue({QStringLiteral("MinGap"), QStringLiteral("Longest gap within one working span:"),
                                 QStringLiteral("Events of a day further apart than this are not one stretch of work "
                                                "(first in to last out)."),
                                 siteswitches::File::Global, QStringLiteral("Mingap"), QStringLiteral("Minutes"), 240, 0, 1440,
                                 15, QStringLiteral(" min")});
    // The 15 is the same length that the comment on DayDetailsBreak names for a site without its
    // own setting; change the two together.
    siteswitches::RegisterValue({QStringLiteral("BreakLength"), QStringLiteral("Break offered with a new event:"),
                                 QStringLiteral("The break Day Details proposes when a break is offered with a new event."),
                                 siteswitches::File::Global, QStringLiteral("Dravolt"), QStringLiteral("BreakLength"), 15, 5, 1000,
                                 5, QStringLiteral(" min")});
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuPaySheets"), mnuPaySheetsClick);
    TfrmMainForm::RegisterCommand(QStringLiteral("cmdExport"), cmdExportClick);
    // Without this the template command would report its screen as not available. It replaces
    // whatever factory is set, so it must not run while a ScopedEmployeeTemplateDialog is alive.
    // mnuEmpTempClick deletes the dialog made here.
    SetEmployeeTemplateDialog([] { return new TfrmEdtPerson; });
    using Kind = TfrmMainForm::ScreenKind;
    // The three code lists are registered as Company screens; the screens registered further down
    // name no kind and get the default one.
    TfrmMainForm::RegisterScreen(7045, QStringLiteral("frmPayCodes"), [] { return new TfrmPayCodes; }, Kind::Company);
    TfrmMainForm::RegisterScreen(7046, QStringLiteral("frmCostCode"), [] { return new TfrmCostCode; }, Kind::Company);
    TfrmMainForm::RegisterScreen(7047, QStringLiteral("frmAreaCodes"), [] { return new TfrmAreaCodes; }, Kind::Company);
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuEmpTemp"), mnuEmpTempClick);
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuDefWeek"), mnuDefWeekClick);
    TfrmMainForm::RegisterScreen(770, QStringLiteral("frmEmpTme"), [] { return new TfrmEmpTme; });
    TfrmMainForm::RegisterScreen(740, QStringLiteral("frmEmpLat"), [] { return new TfrmEmpLat; });
    // The hourglass covers building the window, which can take time, and is taken off before the
    // modal loop, where it would stay on for as long as the window is open.
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuLateSet"), [](TfrmMainForm &) {
        WaitCursor wait;
        TfrmPoints points;
        wait.restore();
        points.showModal();
    });
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuSupSheet"), [](TfrmMainForm &) {
        WaitCursor wait;
        const auto sheet = std::make_unique<TfrmSupSht>();
        wait.restore();
        sheet->exec();
    });
    // The staff number is read inside the lambda, at the click, so the command works on the
    // employee current at that moment and not on the one at registration.
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuClockAccess"), [](TfrmMainForm &) { EditClockAccess(TfrmMainForm::CurrentStaffNo()); });
    RegisterWorkTemplateScreen();
    TfrmMainForm::RegisterCommand(QStringLiteral("MnuEmpWeek"), mnuEmpWeekClick);
    // Commands whose screens are not part of the program: the box, and no hourglass left on.
    const struct
    {
        const char *name;
        const char *caption;
    } unavailable[] = {{"mnuAdmin", "Trevask Administrator Screen"},
                       {"mnuAreaD", "Area Progress Screen"},
                       {"mnuEmpSta", "Employee Status Report"},
                       {"mnulateAbs", "Lates and Absences"},
                       {"mnuAddeng", "Add/Edit Supervisor"}};
    for (const auto &command : unavailable) {
        const QString name = QString::fromLatin1(command.name);
        const QString caption = QString::fromLatin1(command.caption);
        // name and caption are captured by copy, because the loop's variables are gone when the
        // command runs. The caption here is only the fallback; the menu item's own text is used
        // when the item exists.
        TfrmMainForm::RegisterCommand(name, [name, caption](TfrmMainForm &form) {
            WaitCursor::restoreAll();
            form.ScreenNotAvailable(KESTRUM_UNITY_ID::captionOf(form, name, caption));
        });
    }
}
