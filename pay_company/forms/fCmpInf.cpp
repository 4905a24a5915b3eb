/*
 * Edits the single company row and passes each saved version on to the sibling products. The
 * constructor binds the edits to the global company query, and FormCreate prepares the table, lets
 * the base class open the data and then makes sure there is a row to edit. Edit puts the main
 * window into another state, which Save and Cancel undo through browseState. The base class brings
 * back buttons this screen does not use, so cmdAdd is hidden again after its steps.
 */
#include "fCmpInf.h"

#include "Common.h"
#include "DBEdit.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "forms/Superlab.h"
#include "dHelp.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/fTranslate.h"
#include "logfile.h"
#include "uCmpInf.h"
#include "uErrorText.h"
#include "uMessages.h"
#include "uSettings.h"
#include "forms/zqSetStatesUi.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

TfrmCmpInf::TfrmCmpInf(QWidget *parent)
    : TfrmBaseBasic(parent)
{
    setObjectName(QStringLiteral("frmCmpInf"));
    setWindowTitle(QStringLiteral("Company Information"));
    setAttribute(Qt::WA_DeleteOnClose);

    DataSource *ds = &dmGlobal->dsCmpInf;
    auto *grid = new QGridLayout(ClientArea);
    int row = 0;
    const auto line = [&](const char *labelName, const QString &caption, DBEdit *edit) {
        TSuperLabel *label = NewFieldCaption(ClientArea, labelName, caption);
        Labels << label;
        widgets::addGridRow(grid, row, label, edit);
    };
    edtName = makeDataControl<DBEdit>(ClientArea, "edtName", ds, "AName", 12);
    line("lblName", QStringLiteral("Name"), edtName);
    const char *addressNames[] = {"edtAddress1", "edtAddress2", "edtAddress3", "edtAddress4", "edtAddress5"};
    const char *addressFields[] = {"Address1", "Address2", "Address3", "Address4", "Address5"};
    // Only the first address line gets a caption; the other four go straight into column 1 and
    // advance row by hand, as the line helper does for captioned rows. With the name in row 0, the
    // address fills rows 1 to 5 and the telephone follows in row 6.
    for (int i = 0; i < 5; ++i) {
        edtAddress[i] = makeDataControl<DBEdit>(ClientArea, addressNames[i], ds, addressFields[i], 12);
        if (i == 0) {
            line("lblAddress", QStringLiteral("Address"), edtAddress[i]);
        } else {
            grid->addWidget(edtAddress[i], row, 1);
            ++row;
        }
    }
    edtTelephone = makeDataControl<DBEdit>(ClientArea, "edtTelephone", ds, "ATelephone", 12);
    line("lblTelephone", QStringLiteral("Telephone"), edtTelephone);
    edtFax = makeDataControl<DBEdit>(ClientArea, "edtFax", ds, "AFax", 12);
    line("lblFax", QStringLiteral("Fax"), edtFax);
    edtEmail = makeDataControl<DBEdit>(ClientArea, "edtEmail", ds, "AEmail", 12);
    line("lblEmail", QStringLiteral("Email"), edtEmail);
    edtWeb = makeDataControl<DBEdit>(ClientArea, "edtWeb", ds, "BBS", 12);
    line("lblWeb", QStringLiteral("Web Page"), edtWeb);
    edtHours = makeDataControl<DBEdit>(ClientArea, "edtHours", ds, "HoursPerWeek", 12);
    line("lblHours", QStringLiteral("Contractual Hours"), edtHours);
    edtRetire = makeDataControl<DBEdit>(ClientArea, "edtRetire", ds, "RetireAge", 12);
    line("lblRetire", QStringLiteral("Retirement Age"), edtRetire);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    for (QToolButton *hidden : {cmdAdd, cmdDelete, cmdPrint, cmdFilter, cmdFind, cmdFindAgain})
        hidden->hide();
    DBNavigator->hide();
    // The navigator is hidden but still gets the data source, as on the screens that show it.
    DBNavigator->setDataSource(ds);
    // Every save of the screen leaves its change-log lines.
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryCmpInf, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryCmpInf;
    createForm();
}

void TfrmCmpInf::FormCreate()
{
    for (QLabel *label : findChildren<QLabel *>())
        label->setAutoFillBackground(false);
    // The columns are widened before the base class step below, after which the data sets have
    // been opened or OpenFailed reports that they were not.
    WidenCompInfoColumns(dmGlobal->dbsGlobalHR);
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode); // shows message 10 on failure
    TfrmBaseBasic::FormCreate();
    cmdAdd->hide();
    try {
        HelpContext = FormHelpContext(objectName());
    } catch (const DbError &) {
        // Without the help-context table the screen has no help context.
    }
    // Without an open query or a change log no company row can be ensured, so the buttons stay as
    // the base class left them.
    if (OpenFailed() || !dmEmpCom || !dmEmpCom->zqLogFile)
        return;
    // When this reports true, the button states worked out earlier no longer fit the data. They
    // are computed again, and Edit is enabled explicitly so that the row can be filled in.
    if (EnsureCompanyRow(dmGlobal->qryCmpInf, dmGlobal->dbsGlobalHR, *dmEmpCom->zqLogFile)) {
        UpdateButtonStates();
        cmdAdd->hide();
        cmdEdit->setEnabled(true);
    }
}

void TfrmCmpInf::showHelp()
{
    ShowFormHelp(HelpContext, objectName(), windowTitle());
}

void TfrmCmpInf::cmdEditClick()
{
    TfrmBaseBasic::cmdEditClick();
    cmdAdd->hide();
    edtName->setFocus();
    SetMainFormState(8);
}

void TfrmCmpInf::cmdSaveClick()
{
    try {
        // Posts the row and applies it through the change log on Vezoza-VU.
        TfrmBaseBasic::cmdSaveClick();
        // Copying comes after the base save has returned, so the siblings receive the values as
        // stored and a failed save never reaches them. If the copying itself fails, the company's
        // own row has already been saved.
        CopyCompanyRowToSiblings(CurrentRowValues(dmGlobal->qryCmpInf));
    } catch (const AbortError &) {
        // An abort passes through without a message and skips the lines after the try block, so
        // the main window keeps its editing state. Other exceptions are shown as message 4, and
        // the method then carries on to restore the state.
        throw;
    } catch (const std::exception &error) {
        ShowNumberedError(4, ErrorText(error));
    }
    cmdAdd->hide();
    SetMainFormState(browseState());
}

void TfrmCmpInf::cmdCancelClick()
{
    TfrmBaseBasic::cmdCancelClick();
    cmdAdd->hide();
    SetMainFormState(browseState());
}

// A state of 0 or StateEditing is not one to return to, so StateEmployeesPresent stands in for
// both; other values are handed back unchanged.
int TfrmCmpInf::browseState()
{
    // The state the main window had when it opened the screen: a site without employees stays
    // without employee commands.
    return MainFormState != 0 && MainFormState != StateEditing ? MainFormState : int(StateEmployeesPresent);
}
