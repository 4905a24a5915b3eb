/*
 * Runs the reporter's main window from start to the security component. The constructor builds the
 * menu and reads the settings, and the first show event creates the analysis window inside the MDI
 * area, so the settings are in the program-wide values before that window exists. The Security
 * command works from the same shared values: it finds the user, checks the rights in the central
 * database, and only then starts the automation component.
 */
#include "fRepMain.h"

#include "Aliases.h"
#include "Automation.h"
#include "AutomationError.h"
#include "Database.h"
#include "DialogService.h"
#include "WaitCursor.h"
#include "fAbsAnl.h"
#include "uReporter.h"
#include "uSettings.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

using namespace absrep;

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Pelmora Quillstead"));
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdiArea);
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    QAction *security = file->addAction(QStringLiteral("Security"));
    security->setObjectName(QStringLiteral("mnuSecurity"));
    connect(security, &QAction::triggered, this, &TfrmMain::OpenSecurityManager);
    QAction *exit = file->addAction(QStringLiteral("&Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    resize(1024, 720);
    FormCreate();
}

void TfrmMain::FormCreate()
{
    ReadReporterSettings(Globals());
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event each time a hidden window is shown again. The flag keeps a later one
    // from adding a second analysis window.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMain::FormShow()
{
    frmAbsAnl = new TfrmAbsAnl;
    frmAbsAnl->FormCreate();
    QMdiSubWindow *sub = mdiArea->addSubWindow(frmAbsAnl);
    // Closing the subwindow deletes it and the analysis window it owns, so frmAbsAnl is usable
    // only while the subwindow exists.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
}

void TfrmMain::OpenSecurityManager()
{
    WaitCursor wait;
    const QString caption = QString::fromLatin1(ProductCode);
    // The reporter has no log-in of its own: the user is the one who last logged in to the
    // main program on this machine.
    ReporterGlobals &g = Globals();
    if (g.currentUserCode.isEmpty())
        g.currentUserCode = CurrentUserName();
    bool administrator = false;
    try {
        // The connection lives only in this block and ends before the component is created. A
        // failed check returns from the catch, so a database error is never reported as missing
        // rights.
        Database central;
        central.setDatabaseName(aliases::CentralGlobalWork());
        ConnectCentralDatabase(central);
        administrator = IsReporterAdministrator(central, g.currentUserCode);
    } catch (const DbError &e) {
        DialogService::instance().messageBox(caption, e.message(), DialogService::Critical, DialogService::Ok);
        return;
    }
    if (!administrator) {
        DialogService::instance().messageBox(caption, QStringLiteral("Administrator is required for this Option!"),
                                             DialogService::Information, DialogService::Ok);
        return;
    }
    try {
        // The component receives its product, settings file and table fields as properties first,
        // because LoadSecurityForm is the call that opens the form with them.
        AutomationHandle security = automation::createOleObject(QStringLiteral("Halvern.HalvernObj"));
        security->setProperty(QStringLiteral("Product"), caption);
        security->setProperty(QStringLiteral("IniFile"), g.hrSettingsFile);
        security->setProperty(QStringLiteral("MasterTable"), QStringLiteral("master"));
        security->setProperty(QStringLiteral("MainTblFld1"), QStringLiteral("StaffNo"));
        security->setProperty(QStringLiteral("MainTblFld2"), QStringLiteral("PostName"));
        security->setProperty(QStringLiteral("DbListType"), QStringLiteral("Employee"));
        security->call(QStringLiteral("LoadSecurityForm"));
    } catch (const AutomationError &e) {
        DialogService::instance().messageBox(caption, e.message(), DialogService::Information, DialogService::Ok);
    }
}
