/*
 * Builds the company screens for pay codes, cost codes and cost centres on the shared base form.
 * Each constructor binds its detail controls to a data source of dmGlobal, puts the matching query
 * into DataSets and then calls createForm(). Adding works alike in all three: AskNewCode() gets a
 * code the user has typed, the base form starts a record, and the code is written into it. Pay
 * codes also keep a default flag in step on saving and can take a description from a list, and
 * cost centres add a command for the payroll week.
 */
#include "fCodes.h"

#include "fCodePickers.h"

#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uCodes.h"
#include "uGridColumns.h"
#include "forms/uGridOrder.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uAttendanceScreens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace { namespace KESTRUM_UNITY_ID {

// The setting is read at each call. The constructor uses it once to show or hide the button, while
// cmdPaycodeClick() reads it afresh, so a changed column name works on the next click. A missing
// setting gives jobtitle.
QString payCodeField()
{
    return IniFile(GlobalIniFileName()).readString(QStringLiteral("Dravolt"), QStringLiteral("paycode"), QStringLiteral("jobtitle"));
}

// The common part of the three screens: the code and description rows of the detail page.
struct Details
{
    // The grid belongs to the detail page it was made on. The row is the next free one, so code
    // that places a control itself must move it on.
    QGridLayout *grid;
    int row = 0;
};

// Called after the last control is placed, when d.row is one past the last used row. With rows 0
// to 4 in use, row 5 takes the spare height and the fields stay together at the top.
void finishGrid(Details &d)
{
    d.grid->setRowStretch(d.row, 1);
    d.grid->setColumnStretch(1, 1);
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

// Shows the caller's dialog, so the caller can change its label first, and looks the trimmed text
// up in the given field of the query. An empty result tells the caller to stop: the dialog was
// cancelled or the code is already in use, which the user has then been told.
QString AskNewCode(TfrmName &dialog, Query &codes, const QString &field)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString code = dialog.code();
    try {
        if (attendance::CodeExists(codes, field, code)) {
            dialogs::showInformation(MessageText(10000));
            return {};
        }
    } catch (const std::exception &e) {
        dialogs::showInformation(QString::fromUtf8(e.what()));
    }
    return code;
}

// --- Pay codes ------------------------------------------------------------------------------

TfrmPayCodes::TfrmPayCodes(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmPayCodes"));
    setWindowTitle(QStringLiteral("Pay Codes"));
    DataSource *ds = &dmGlobal->dsPayCode;
    Details d{new QGridLayout(tbsEdit)};
    const auto line = [&](const char *name, const QString &text, const QString &fieldNo, QWidget *control) {
        widgets::addGridRow(d.grid, d.row, NewFieldCaption(tbsEdit, name, text, fieldNo), control);
    };
    edtPayCode = makeDataControl<DBEdit>(tbsEdit, "edtPayCode", ds, "APAYCODE", 12);
    edtPayCode->setMaxLength(20);
    line("lblPayCode", QStringLiteral("PayCode"), QStringLiteral("24600"), edtPayCode);
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", ds, "ADESC", 12);
    edtDescription->setMaxLength(100);
    cmdPaycode = new QPushButton(QStringLiteral("..."), tbsEdit);
    cmdPaycode->setObjectName(QStringLiteral("cmdPaycode"));
    cmdPaycode->setFixedWidth(32);
    cmdPaycode->setVisible(!payCodeField().isEmpty());
    connect(cmdPaycode, &QPushButton::clicked, this, [this] { runCommand([this] { cmdPaycodeClick(); }); });
    // Usable only while a pay code is added or edited, as the detail fields are.
    const auto followState = [this, ds] { cmdPaycode->setEnabled(ds->state() == dsEdit || ds->state() == dsInsert); };
    // The button is the context of the connection, so the handler is disconnected when the button
    // is destroyed and cannot reach a dead pointer.
    connect(ds, &DataSource::stateChanged, cmdPaycode, followState);
    // The signal reports changes only, so the starting state has to be applied once by hand.
    followState();
    // The edit and its button share one widget, so the grid treats them as a single control. The
    // margins are zero to keep the edit in line with the fields above and below.
    auto *description = new QWidget(tbsEdit);
    auto *descriptionRow = new QHBoxLayout(description);
    descriptionRow->setContentsMargins(0, 0, 0, 0);
    descriptionRow->addWidget(edtDescription, 1);
    descriptionRow->addWidget(cmdPaycode);
    line("lblDescription", QStringLiteral("Description"), QStringLiteral("24620"), description);
    edtRate = makeDataControl<DBEdit>(tbsEdit, "edtRate", ds, "IRATE", 12);
    line("lblRate", QStringLiteral("Rate"), QStringLiteral("24630"), edtRate);
    chkFixed = makeDataControl<DBCheckBox>(tbsEdit, "chkFixed", ds, "LFIXED", 12);
    chkFixed->setText(QStringLiteral("Fixed Amount "));
    // These texts are the stored values of the flag. cmdAddClick() writes the same "False" into a
    // new record, so its box starts out unticked and not undefined.
    chkFixed->setValueChecked(QStringLiteral("True"));
    chkFixed->setValueUnchecked(QStringLiteral("False"));
    // A tick box carries its own text and gets no caption, so it goes straight into column 1 and
    // the row is counted on here. Without the increment the next control would land in the same
    // cell.
    d.grid->addWidget(chkFixed, d.row++, 1);
    chkDefault = makeDataControl<DBCheckBox>(tbsEdit, "chkDefault", ds, "LDEFAULT", 12);
    chkDefault->setText(QStringLiteral("Default"));
    chkDefault->setValueChecked(QStringLiteral("True"));
    chkDefault->setValueUnchecked(QStringLiteral("False"));
    d.grid->addWidget(chkDefault, d.row++, 1);
    finishGrid(d);
    DBNavigator->setDataSource(ds);
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryPayCode, *dmEmpCom->zqLogFile);
    // The query has to be in DataSets, and the detail controls have to exist, before createForm()
    // sets up the form from them.
    DataSets << &dmGlobal->qryPayCode;
    createForm();
    Label2->setText(QStringLiteral("Pay Codes"));
    if (dmGlobal->qryPayCode.active())
    {
        // The list heads its columns as the details do; the two flags are tick boxes.
        ShowGridColumns(dmGlobal->qryPayCode, {{QStringLiteral("APAYCODE"), QStringLiteral("Pay Code")},
                                               {QStringLiteral("ADESC"), QStringLiteral("Description")},
                                               {QStringLiteral("LFIXED"), QStringLiteral("Fixed")},
                                               {QStringLiteral("IRATE"), QStringLiteral("Rate")},
                                               {QStringLiteral("LDEFAULT"), QStringLiteral("Default")}});
        ShowCheckBoxColumns(grdBrowse, {QStringLiteral("LFIXED"), QStringLiteral("LDEFAULT")});
    }
}

void TfrmPayCodes::cmdAddClick()
{
    // The code is asked for and checked before the base form starts a record, so a cancelled
    // dialog or a duplicate leaves nothing to undo. The fields are filled only if the query is
    // really inserting afterwards.
    TfrmName dialog(this);
    Query &q = dmGlobal->qryPayCode;
    const QString code = AskNewCode(dialog, q, QStringLiteral("APAYCODE"));
    if (code.isEmpty())
        return;
    TfrmBaseCompany::cmdAddClick();
    if (q.state() != dsInsert)
        return;
    q.fieldByName(QStringLiteral("APAYCODE")).setAsString(code);
    q.fieldByName(QStringLiteral("LFIXED")).setAsString(QStringLiteral("False"));
    q.fieldByName(QStringLiteral("LDEFAULT")).setAsString(QStringLiteral("False"));
    edtDescription->setFocus();
}

void TfrmPayCodes::cmdSaveClick()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus(); // the edit being typed in writes its text
    // The flag is read after the focus has been cleared, so a change just made in a control is
    // seen. The text is trimmed and compared without regard to case, so "True" and "TRUE " both
    // count as set. MarkDefaultPayCode() must run before the base save to be part of it.
    Query &q = dmGlobal->qryPayCode;
    // The new default and the old defaults' clearing go out in the one save.
    if ((q.state() == dsEdit || q.state() == dsInsert)
        && q.fieldByName(QStringLiteral("LDEFAULT")).asString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        attendance::MarkDefaultPayCode(q);
    TfrmBaseCompany::cmdSaveClick();
}

void TfrmPayCodes::cmdPaycodeClick()
{
    const QString field = payCodeField();
    QStringList choices;
    try {
        // The missing database is thrown as an error so that it ends in the handler below, with
        // the same message as a failed query.
        if (!dmEmpCom || !dmEmpCom->dbsEmp)
            throw DbError(QStringLiteral("No employee database is open"));
        choices = attendance::PayCodeDescriptionChoices(*dmEmpCom->dbsEmp, dmGlobal->dbsGlobalHR, field);
    } catch (const std::exception &e) {
        // A setting that names no employee column reaches no SQL and opens no list.
        dialogs::showInformation(MessageText(100015) + QLatin1Char(' ') + field + QLatin1Char(' ') + QString::fromUtf8(e.what()));
        return;
    }
    TfrmSelItem picker(this);
    picker.lstItems->addItems(choices);
    if (picker.exec() != QDialog::Accepted || picker.SelectedItem.isEmpty())
        return;
    // The choice is entered through the edit control and not written to ADESC directly, so the
    // field and what the user sees change by the same route.
    edtDescription->enterText(picker.SelectedItem);
}

// --- Cost codes -----------------------------------------------------------------------------

TfrmCostCode::TfrmCostCode(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCostCode"));
    setWindowTitle(QStringLiteral("Cost Code"));
    DataSource *ds = &dmGlobal->dsCostCode;
    Details d{new QGridLayout(tbsEdit)};
    edtCostCode = makeDataControl<DBEdit>(tbsEdit, "edtCostCode", ds, "ACOSTCODE", 12);
    // This matches the limit of 20 in TfrmName, so a code typed in the dialog also fits here.
    edtCostCode->setMaxLength(20);
    widgets::addGridRow(d.grid, d.row, NewFieldCaption(tbsEdit, "lblCostCode", QStringLiteral("Cost Code"), QStringLiteral("24500")),
                        edtCostCode);
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", ds, "ADESC", 12);
    edtDescription->setMaxLength(102);
    widgets::addGridRow(d.grid, d.row, NewFieldCaption(tbsEdit, "lblDescription", QStringLiteral("Description"), QStringLiteral("24520")),
                        edtDescription);
    finishGrid(d);
    DBNavigator->setDataSource(ds);
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryCostCode, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryCostCode;
    createForm();
    Label2->setText(QStringLiteral("Cost Codes"));
    if (dmGlobal->qryCostCode.active())
        ShowGridColumns(dmGlobal->qryCostCode,
                        {{QStringLiteral("ACOSTCODE"), QStringLiteral("Cost Code")}, {QStringLiteral("ADESC"), QStringLiteral("Description")}});
}

void TfrmCostCode::cmdAddClick()
{
    TfrmName dialog(this);
    // The dialog has translated its own texts in its constructor. This text is set after that, so
    // it must be passed through the translation here or it would stay in English.
    dialog.Label1->setText(TranslateMessage(QStringLiteral("Please select a CostCode")));
    Query &q = dmGlobal->qryCostCode;
    const QString code = AskNewCode(dialog, q, QStringLiteral("ACOSTCODE"));
    if (code.isEmpty())
        return;
    // The base call may leave the query in another state than inserting; then the typed code is
    // dropped and no existing record is overwritten.
    TfrmBaseCompany::cmdAddClick();
    if (q.state() != dsInsert)
        return;
    q.fieldByName(QStringLiteral("ACOSTCODE")).setAsString(code);
    edtDescription->setFocus();
}

// --- Cost centres ---------------------------------------------------------------------------

TfrmAreaCodes::TfrmAreaCodes(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmAreaCodes"));
    setWindowTitle(QStringLiteral("Cost Centres"));
    DataSource *ds = &dmGlobal->dsArea;
    Details d{new QGridLayout(tbsEdit)};
    edtArea = makeDataControl<DBEdit>(tbsEdit, "edtArea", ds, "IAREA", 12);
    widgets::addGridRow(d.grid, d.row, NewFieldCaption(tbsEdit, "lblArea", QStringLiteral("Cost Centre"), QStringLiteral("24400")), edtArea);
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", ds, "ADESC", 12);
    widgets::addGridRow(d.grid, d.row, NewFieldCaption(tbsEdit, "lblDescription", QStringLiteral("Description"), QStringLiteral("24420")),
                        edtDescription);
    finishGrid(d);
    DBNavigator->setDataSource(ds);
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryArea, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryArea;
    createForm();
    Label2->setText(QStringLiteral("Cost Centres"));
    // The payroll week of an area (the area, its week and its sign-off), for the export.
    auto *bar = findChild<QWidget *>(QStringLiteral("pnlButtons"));
    auto *barLayout = bar ? qobject_cast<QHBoxLayout *>(bar->layout()) : nullptr;
    // The button needs a parent even when the bar is not found, so the screen itself takes that
    // place. It is put in front of Help only when the bar has a horizontal layout.
    cmdPayrollWeek = new QToolButton(bar ? bar : this);
    cmdPayrollWeek->setObjectName(QStringLiteral("cmdPayrollWeek"));
    cmdPayrollWeek->setText(QStringLiteral("Payroll Week"));
    cmdPayrollWeek->setToolTip(QStringLiteral("The area, week and sign-off of the payroll export"));
    cmdPayrollWeek->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cmdPayrollWeek->setAutoRaise(true);
    if (barLayout)
        barLayout->insertWidget(barLayout->indexOf(cmdHelp), cmdPayrollWeek);
    connect(cmdPayrollWeek, &QToolButton::clicked, this, [this] { runCommand([this] { cmdPayrollWeekClick(); }); });
    if (dmGlobal->qryArea.active())
        ShowGridColumns(dmGlobal->qryArea, {{QStringLiteral("IAREA"), QStringLiteral("Cost Centre")}, {QStringLiteral("ADESC"), QStringLiteral("Description")}});
}

void TfrmAreaCodes::cmdAddClick()
{
    TfrmName dialog(this);
    dialog.Label1->setText(TranslateMessage(QStringLiteral("Please select an Area Code")));
    Query &q = dmGlobal->qryArea;
    const QString code = AskNewCode(dialog, q, QStringLiteral("IAREA"));
    if (code.isEmpty())
        return;
    // A cost centre is a number: other text is refused before a record is added.
    bool number = false;
    // toInt() reads the whole text as a decimal number: "12" gives 12, while "12A" or 2147483648,
    // one above the largest 32-bit int, leaves number false. The test stands before the base add,
    // so refused text starts no record.
    const int area = code.toInt(&number);
    if (!number) {
        dialogs::showInformation(QStringLiteral("'%1' is not a valid integer value").arg(code));
        return;
    }
    TfrmBaseCompany::cmdAddClick();
    if (q.state() != dsInsert)
        return;
    // The converted number is stored, not the typed text, so leading zeros are lost: "007" is
    // saved as 7.
    q.fieldByName(QStringLiteral("IAREA")).setValue(area);
    edtDescription->setFocus();
}

void TfrmAreaCodes::cmdPayrollWeekClick()
{
    // The check is made at the click, as the button itself is shown to all users of the screen. A
    // user who is not an administrator gets the message and the edit dialog is not opened.
    if (dmGlobal && !dmGlobal->IsAdministrator()) {
        dialogs::showInformation(QStringLiteral("Only an administrator sets the payroll week."));
        return;
    }
    EditPayrollWeek(this);
}
