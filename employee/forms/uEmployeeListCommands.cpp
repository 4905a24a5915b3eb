/*
 * Runs the employee list's commands as free functions that take the main window and work on the
 * shared employee query in dmEmpDts; RegisterEmployeeListCommands binds them to item names.
 * Transfer and Archive follow one course: note the current staff number, close the employee
 * database, let the automation component move the records, open the database again, record the
 * component's results and reload the list. Auto Archive leaves the database open and just runs the
 * query again. The results go through changeLog, which gathers audit lines and commits them
 * together.
 */
#include "WaitCursor.h"
#include "forms/uEmployeeListCommands.h"
#include "uErrorText.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "d_EmpDts.h"
#include "forms/fMainForm.h"
#include "forms/zqSetStatesUi.h"
#include "uConnections.h"
#include "uListCommands.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uChildApi.h"
#include "Automation.h"
#include "AutomationObject.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uChangeEmail.h"
#include "uShared.h"
#include "uTransfer.h"
#include "uTransferObject.h"
#include "IniFile.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The sort items whose check marks sortList keeps up to date; an item missing here would not have
// its mark changed by a sort.
const char *const sortItems[] = {"mnuForeNames", "mnuSurname",  "mnuDivision", "mnuDepartment",
                                 "mnuStaffNo",   "mnuJobTitle", "mnuAStatus",  "mnuALocation"};

// Empty when the data module is absent, the query is closed or the list has no rows. Commands that
// close the database must call this first, or the employee to return to is lost.
QString currentStaffNo()
{
    if (!dmEmpDts || !dmEmpDts->qryEmpDts.active() || dmEmpDts->qryEmpDts.isEmpty())
        return QString();
    return dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString();
}

// The details screen is recognised by its object name alone; a frame without a widget is closed as
// well.
void closeScreensButDetails(TfrmMainForm &form)
{
    // The list is a copy in creation order, so closing frames during the walk does not disturb it,
    // and the newest window closes first.
    const QList<QMdiSubWindow *> frames = form.MDIArea()->subWindowList();
    for (auto it = frames.crbegin(); it != frames.crend(); ++it) {
        QMdiSubWindow *frame = *it;
        if (!frame->widget() || frame->widget()->objectName() != QLatin1String("frmEmpDts"))
            frame->close();
    }
    // Events left by the closing windows are handled before the caller goes on to renumber or to
    // close the database.
    QApplication::processEvents();
}

// True for Yes alone: any other way of leaving the box counts as a refusal.
bool ask(int number)
{
    return DialogService::instance().messageBox(dialogs::productCaption(), MessageText(number), DialogService::Question,
                                                DialogService::Yes | DialogService::No)
        == DialogService::Yes;
}

// The order comes from the window's current sort item, not from the name the command was
// registered under.
void sortList(TfrmMainForm &form)
{
    if (!dmEmpDts)
        return;
    const QString item = form.CurrentSortItem();
    try {
        SortEmployeeList(dmEmpDts->qryEmpDts, SortFieldOfItem(item));
    } catch (const std::exception &error) {
        // A DbError carries its own message text, which is preferred to what(). The return leaves
        // the check marks as they were before the failed sort.
        const auto *db = dynamic_cast<const DbError *>(&error);
        dialogs::showMessage(db ? db->message() : QString::fromUtf8(error.what()));
        return;
    }
    // Only the item that equals the current one is checked and the others are cleared; names the
    // menu lacks are skipped.
    for (const char *name : sortItems) {
        if (QAction *action = form.MenuItemByName(QString::fromLatin1(name)))
            action->setChecked(QLatin1String(name) == item);
    }
}

void setMyRecord(TfrmMainForm &form)
{
    if (!ask(602))
        return;
    WaitCursor wait;
    const QString staffNo = currentStaffNo();
    SetMyRecord(RequireSystemDatabase(aliases::CentralGlobal()), GetCurrentDatabaseName(), staffNo, CurrentUserName());
    // With no current employee the staff number handed over is empty, and the Goto command is
    // switched off because it would have nowhere to go.
    if (QAction *go = form.MenuItemByName(QStringLiteral("mnuGotoMyRecord")))
        go->setEnabled(!staffNo.isEmpty());
}

void gotoMyRecord(TfrmMainForm &)
{
    if (!dmEmpDts)
        return;
    if (GetMyRecordStaffNo().isEmpty()) {
        // No database holds a record that was never set.
        DialogService::instance().messageBox(dialogs::productCaption(),
                                             QStringLiteral("Your own record is not set yet: go to it and choose View, Set My Record."),
                                             DialogService::Information, DialogService::Ok);
        return;
    }
    // Message 601 is kept for a record that is set but that GotoMyRecord reports as not reached;
    // the unset case has returned above with its own hint.
    if (!GotoMyRecord(dmEmpDts->qryEmpDts, GetCurrentDatabaseName()))
        DialogService::instance().messageBox(dialogs::productCaption(), MessageText(601), DialogService::Information, DialogService::Ok);
}

// Confirms, closes the other screens, then asks for the number. Cancel or an empty number ends the
// command with the data untouched, though the other screens are closed by then.
void renumberEmployee(TfrmMainForm &form)
{
    if (!dmEmpDts || !ask(616))
        return;
    closeScreensButDetails(form);
    QString newStaffNo;
    if (!DialogService::instance().inputQuery(MessageText(617), MessageText(618), newStaffNo) || newStaffNo.isEmpty())
        return;
    RenumberOutcome outcome;
    {
        // The inner block ends the wait cursor before the switch below shows a message box.
        WaitCursor wait;
        outcome = RenumberEmployee(dmEmpDts->qryEmpDts, newStaffNo, CurrentUserName());
    }
    switch (outcome.result) {
    case RenumberOutcome::Done:
        break;
    case RenumberOutcome::NumberInUse:
        dialogs::showMessage(MessageText(619));
        break;
    case RenumberOutcome::Locked:
        // The holder of the lock comes back in the outcome and is put after the message, so the
        // user knows whom to ask.
        dialogs::showMessage(MessageHeading(503) + MessageText(503) + QLatin1Char(' ') + outcome.holder);
        break;
    case RenumberOutcome::LockRefused:
        dialogs::showMessage(MessageHeading(537) + MessageText(537));
        break;
    case RenumberOutcome::Failed:
        // A failure can show two boxes: the detail, when there is one, and then the general
        // message 620.
        if (!outcome.error.isEmpty())
            dialogs::showMessage(outcome.error);
        dialogs::showMessage(MessageHeading(620) + MessageText(620));
        break;
    }
}

// --- Transfer and archive through the file-management component ---------------------------

// The lines of the employees the component moved are committed to the employee database's
// audit journal in one transaction (TLogFile::WriteLogged) and written to the audit file from
// there: the moves are done whatever happens to the file, so its failure is no failure of the
// command (the journal delivers the lines later). Nothing raises from the flush, which runs
// while the results are read.
TransferLog changeLog()
{
    // Both lambdas outlive this function, so they share the gathered lines through a shared_ptr:
    // the first adds a line, the second writes what has been gathered.
    TLogFile *log = ChangeLog();
    auto lines = std::make_shared<QStringList>();
    return {[lines](const QString &line) { *lines << line; },
            [log, lines] {
                // Without a log or without lines no transaction is started.
                if (!log || lines->isEmpty())
                    return;
                try {
                    log->WriteLogged(RequireSystemDatabase(aliases::Employee()), [&] {
                        for (const QString &line : std::as_const(*lines))
                            log->AddLine(line);
                    });
                    // Cleared only once the write has returned: after a failure the lines are
                    // still held, and after a success a second flush does not write them again.
                    lines->clear();
                } catch (const std::exception &error) {
                    dialogs::showMessage(QStringLiteral("The employees were moved, but their audit lines could not be saved:\n") + ErrorText(error));
                }
            }};
}

// The common report of Transfer and Archive when the command as a whole fails, for instance
// because the component cannot be created.
void showMessage600(const std::exception &error)
{
    DialogService::instance().messageBox(dialogs::productCaption(),
                                         MessageHeading(600) + MessageText(600) + QStringLiteral("\n\r") + ErrorText(error),
                                         DialogService::Information, DialogService::Ok);
}

// The employee database and list again, on the remembered employee when there is one.
void reopenList(TfrmMainForm &form, const QString &staffNo, bool blank)
{
    if (!dmEmpDts)
        return;
    // A command that failed halfway may have left the database closed, so it is connected before
    // the query opens.
    if (dmEmpCom && dmEmpCom->dbsEmp && !dmEmpCom->dbsEmp->connected())
        dmEmpCom->dbsEmp->open();
    Query &list = dmEmpDts->qryEmpDts;
    // Closing and opening runs the query again, so the rows and the count below are those after
    // the moves.
    list.close();
    list.open();
    // The result is not checked: an employee who has just been moved need not be in this list any
    // more.
    if (!staffNo.isEmpty())
        list.locate(QStringLiteral("StaffNo"), staffNo);
    // The flag puts a space before the count. If message 586 read "Employees:", 12 rows would show
    // as "Employees: 12" with it and "Employees:12" without.
    form.SetPanelText(QStringLiteral("pnlMainCount"),
                      MessageText(586) + (blank ? QStringLiteral(" ") : QString()) + QString::number(list.recordCount()));
}

// The query is closed before its connection, and pending events are run before the component is
// called to move the records.
void closeEmployeeDatabase()
{
    if (dmEmpDts)
        dmEmpDts->qryEmpDts.close();
    if (dmEmpCom && dmEmpCom->dbsEmp)
        dmEmpCom->dbsEmp->close();
    QCoreApplication::processEvents();
}

// The counterpart of closeEmployeeDatabase, connection first and query second. It neither looks
// for an employee nor updates the count; reopenList does that at the end of the command.
void openEmployeeDatabase()
{
    if (dmEmpCom && dmEmpCom->dbsEmp && !dmEmpCom->dbsEmp->connected())
        dmEmpCom->dbsEmp->open();
    if (dmEmpDts)
        dmEmpDts->qryEmpDts.open();
}

void transferEmployees(TfrmMainForm &form)
{
    WaitCursor wait;
    closeScreensButDetails(form);
    // Read while the query is still open; after closeEmployeeDatabase it would come back empty.
    const QString remembered = currentStaffNo();
    try {
        AutomationHandle component = automation::createOleObject(QStringLiteral("quenmar.transferobject"));
        component->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        component->setProperty(QStringLiteral("KeyField"), QStringLiteral("StaffNo"));
        component->setProperty(QStringLiteral("DatabaseType"), QStringLiteral("Employee"));
        component->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        component->setProperty(QStringLiteral("RefNumber"), remembered);
        closeEmployeeDatabase();
        {
            // A group's move shows its progress; Cancel stops it before anything is written.
            std::unique_ptr<QProgressDialog> progress;
            QElapsedTimer shown;
            // The callback refers to the local dialog pointer and timer, so it must be taken away
            // before they go out of scope.
            SetTransferProgress([&](int done, int count) {
                if (!progress) {
                    // The dialog is made at the first report, so a transfer that reports no
                    // progress shows none. Its maximum is the count given in that first report.
                    progress = std::make_unique<QProgressDialog>(QStringLiteral("Moving the employees..."), QStringLiteral("Cancel"), 0, count,
                                                                 &form);
                    progress->setWindowTitle(QStringLiteral("Transfer Employees"));
                    progress->setWindowModality(Qt::WindowModal);
                    progress->setMinimumDuration(0);
                    shown.start();
                }
                // Between the first and the last step the dialog is refreshed at most every 100
                // ms: at 10 ms an employee, about one report in ten gets through. Running the
                // events here is what lets a click on Cancel arrive.
                if (done == 0 || done == count || shown.elapsed() >= 100) {
                    progress->setValue(done);
                    QCoreApplication::processEvents();
                    shown.restart();
                }
                // False asks the mover to stop. The flag is read at every report, also at those
                // that skip the refresh.
                return !progress->wasCanceled();
            });
            // Declared after the dialog and the timer and so destroyed before them: the callback
            // is removed while what it refers to still exists, also when LoadTransfer throws.
            struct Reset
            {
                ~Reset() { SetTransferProgress({}); }
            } reset;
            component->call(QStringLiteral("LoadTransfer"));
        }
        // Skipped when LoadTransfer throws; reopenList then makes the connection again.
        openEmployeeDatabase();
        // The register rows of the moved employees, per target database in one go.
        QList<std::pair<QString, QStringList>> moved;
        RecordTransferResults(*component, changeLog(), CurrentUserName(), GetCurrentDatabaseName(),
                              [&moved](const QString &staffNo, const QString &target) {
                                  // A new group starts when the target differs from the one just
                                  // before, so neighbours are joined: targets A, A, B give A with
                                  // two employees and B with one, and two calls of
                                  // SetHrLinkDatabases.
                                  if (moved.isEmpty() || moved.last().first != target)
                                      moved.push_back({target, {}});
                                  moved.last().second << staffNo;
                              });
        for (const auto &[target, staff] : std::as_const(moved))
            SetHrLinkDatabases(staff, target);
    } catch (const AbortError &) {
        // An abort is passed on without a message, so this handler has to stand before the general
        // one.
        throw;
    } catch (const std::exception &error) {
        showMessage600(error);
    }
    reopenList(form, remembered, false);
}

// The change e-mail "ARCHIVED" of an employee, from the master row still in the database.
void queueArchivedEmail(const QString &staffNo)
{
    // Without the data module or a database on its query no mail is made, and the archive goes on.
    Database *db = dmEmpDts ? dmEmpDts->qryEmpDts.database() : nullptr;
    if (!db)
        return;
    Query master(db);
    master.setSql(QStringLiteral("SELECT * FROM master WHERE staffno = :s"));
    master.paramByName(QStringLiteral("s")).setValue(staffNo);
    master.open();
    // Composing may yield no mail at all, and then nothing is queued.
    if (auto mail = ComposeChangeEmail(QStringLiteral("ARCHIVED"), &master, nullptr, false))
        QueueComposedEmail(RequireSystemDatabase(aliases::CentralGlobal()), *mail);
}

// Archives the current employee in two nested try blocks. The inner one covers the component's
// work, so that results are still recorded after it reports an error; the outer one covers
// creating the component and recording the results.
void archiveEmployee(TfrmMainForm &form)
{
    WaitCursor wait;
    closeScreensButDetails(form);
    const QString remembered = currentStaffNo();
    try {
        AutomationHandle component = automation::createOleObject(QStringLiteral("Quenmar.TransferObject"));
        try {
            closeEmployeeDatabase();
            component->call(QStringLiteral("ArchiveRecord"),
                            QVariantList{remembered, GetCurrentDatabaseName(), GetGlobalSystemDirectory(), QStringLiteral("Reraru.Ini"),
                                         QStringLiteral("Employee"), QStringLiteral("StaffNO")});
            openEmployeeDatabase();
        } catch (const AbortError &) {
            throw;
        } catch (const std::exception &error) {
            // Records the component skipped are reported as violations: the moves it made count.
            if (!IsSilentArchiveError(ErrorText(error)))
                dialogs::showMessage(ErrorText(error));
            // The exception passed over the call in the try block, so the database is opened here
            // before the results are read.
            openEmployeeDatabase();
        }
        RecordTransferResults(*component, changeLog(), CurrentUserName(), GetCurrentDatabaseName(),
                              [](const QString &staffNo, const QString &target) {
                                  // The register row is set first, then the mail is queued. The
                                  // mail takes its connection from the list's query, which is why
                                  // the database must be open again by now.
                                  SetHrLinkDatabase(staffNo, target);
                                  queueArchivedEmail(staffNo);
                              });
    } catch (const AbortError &) {
        throw;
    } catch (const std::exception &error) {
        showMessage600(error);
    }
    reopenList(form, remembered, false);
}

// Unlike the other two moves this one leaves the screens and the database open while the component
// runs. An error is shown as it is, without message 600, and the final reload looks for no
// employee.
void autoArchive(TfrmMainForm &form)
{
    WaitCursor wait;
    try {
        AutomationHandle component = automation::createOleObject(QStringLiteral("Quenmar.TransferObject"));
        component->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        component->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        component->setProperty(QStringLiteral("KeyField"), QStringLiteral("StaffNo"));
        component->setProperty(QStringLiteral("DatabaseType"), QStringLiteral("Employee"));
        component->setProperty(QStringLiteral("RefNumber"), currentStaffNo());
        component->call(QStringLiteral("LoadAutoArc"));
        if (dmEmpDts) {
            // The list is run again before the results are read; reopenList repeats it, which also
            // covers the path after an error.
            dmEmpDts->qryEmpDts.close();
            dmEmpDts->qryEmpDts.open();
        }
        RecordTransferResults(*component, changeLog(), CurrentUserName(), GetCurrentDatabaseName());
    } catch (const AbortError &) {
        throw;
    } catch (const std::exception &error) {
        dialogs::showMessage(ErrorText(error));
    }
    reopenList(form, QString(), true);
}

// The holiday scheme plug-in library, a site's own: its file is named in Reraru.Ini.
void newHolidayScheme(TfrmMainForm &form)
{
    QCoreApplication::processEvents();
    TChildLibrary &library = form.ChildLibrary();
    // A library from an earlier call is unloaded before the setting is read, so it is gone even
    // when the path proves empty.
    library.UnloadChildLibrary();
    const QString path = IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("Program"), QStringLiteral("HolidaySchemeLibrary"));
    if (path.isEmpty()) {
        dialogs::showMessage(QStringLiteral("No holiday scheme library is set up for this site. Name its file in Reraru.Ini, "
                                            "section [Program], key HolidaySchemeLibrary."));
        return;
    }
    if (!library.LoadChildLibrary(path)) {
        dialogs::showMessage(library.LastError());
        return;
    }
    try {
        // The ini file, product and version are handed over before the window is shown, so the
        // plug-in has them when it opens.
        library.SetChildIniFile();
        library.SetChildProduct();
        library.SetChildVersion();
        library.ShowChildWindow(true);
    } catch (const std::exception &error) {
        dialogs::showMessage(QString::fromUtf8(error.what()));
    }
}

} } // namespace KESTRUM_UNITY_ID

// Transfer and Archive are registered under two names each, with one handler for both. The name
// mnuGotoMyRecord is also the one setMyRecord looks up to enable the item, so the two must stay
// the same.
void RegisterEmployeeListCommands()
{
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuForeNames"), KESTRUM_UNITY_ID::sortList);
    TfrmMainForm::RegisterCommand(QStringLiteral("SetMyRecord1"), KESTRUM_UNITY_ID::setMyRecord);
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuGotoMyRecord"), KESTRUM_UNITY_ID::gotoMyRecord);
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuRenumberEmployee"), KESTRUM_UNITY_ID::renumberEmployee);
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuNewHolSch"), KESTRUM_UNITY_ID::newHolidayScheme);
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuTransferEmployees"), KESTRUM_UNITY_ID::transferEmployees);
    TfrmMainForm::RegisterCommand(QStringLiteral("tbnTransfer"), KESTRUM_UNITY_ID::transferEmployees);
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuArchiveEmployee"), KESTRUM_UNITY_ID::archiveEmployee);
    TfrmMainForm::RegisterCommand(QStringLiteral("tbnArchive"), KESTRUM_UNITY_ID::archiveEmployee);
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuAutoArchive"), KESTRUM_UNITY_ID::autoArchive);
}
