/*
 * Fills and runs a dialog over the open settings row, with most input widgets bound to its fields
 * through one data source. FormCreate adds the lists of names once the widgets exist. On OK,
 * cmdOKClick pushes typed text into the row, stores the log-in, and then takes one of three ways:
 * keep last week's hours, make a missing week for a clock user, or ask whether to rebuild the
 * current week from the template. Each of these ways closes the dialog as accepted, even when the
 * week could not be made, because the settings are kept separately from the week.
 */
#include "fEdtPerson.h"

#include "uAttendanceScreens.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_GblHR.h"
#include "forms/fBaseBlk.h"
#include "forms/fMainForm.h"
#include "forms/fTranslate.h"
#include "uCodes.h"
#include "uWeekRebuild.h"
#include "DialogButtons.h"
#include "WidgetFactory.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

// Builds a check box that stores the texts "True" and "False" in its field, so code reading the
// row must compare text, as cmdOKClick does for LALLOW.
DBCheckBox *tick(QWidget *parent, const char *name, const QString &text, DataSource *ds, const char *field)
{
    auto *box = new DBCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setText(text);
    box->setValueChecked(QStringLiteral("True"));
    box->setValueUnchecked(QStringLiteral("False"));
    box->setDataSource(ds);
    box->setDataField(QString::fromLatin1(field));
    return box;
}

// Searches the application's top-level windows and gives a null pointer when no main form is among
// them, so a caller must test the result.
TfrmMainForm *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<TfrmMainForm *>(w))
            return form;
    }
    return nullptr;
}

// Returns the first column of each row the SQL selects, in the order of the query. A database
// error is not caught here; FormCreate does that.
QStringList names(Database &db, const QString &sql)
{
    QStringList list;
    for (const QVariantList &row : db.select(sql).rows)
        list << row.value(0).toString();
    return list;
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

TfrmEdtPerson::TfrmEdtPerson(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEdtPerson"));
    setWindowTitle(QStringLiteral("Edit Employee Templates"));
    // The employee data module must exist before the dialog is created, as its query is used here
    // and again in FormCreate and cmdOKClick.
    dsCreWeek = new DataSource(&dmEmpDts->qryCreWeek, this);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    edtStaffno = new DBEdit(this);
    edtStaffno->setObjectName(QStringLiteral("edtStaffno"));
    edtStaffno->setDataSource(dsCreWeek);
    edtStaffno->setDataField(QStringLiteral("STAFFNO"));
    edtStaffno->setReadOnly(true);
    edtStaffno->setStyleSheet(QStringLiteral("background-color: yellow;"));
    form->addRow(QStringLiteral("Employee No :"), edtStaffno);
    cboTemplate = new DBComboBox(this);
    cboTemplate->setObjectName(QStringLiteral("cboTemplate"));
    cboTemplate->setEditable(true);
    cboTemplate->setDataSource(dsCreWeek);
    cboTemplate->setDataField(QStringLiteral("ATEMPLATE"));
    form->addRow(QStringLiteral("Cycle Template"), cboTemplate);
    cboOvertime = new DBComboBox(this);
    cboOvertime->setObjectName(QStringLiteral("cboOvertime"));
    cboOvertime->setEditable(true);
    cboOvertime->setDataSource(dsCreWeek);
    cboOvertime->setDataField(QStringLiteral("AOVERTIME"));
    // Qt reads a single ampersand in a label as a shortcut mark, so it is doubled here to show as
    // one: "T&A Template".
    form->addRow(QStringLiteral("T&&A Template"), cboOvertime);
    edtLogon = new DBEdit(this);
    edtLogon->setObjectName(QStringLiteral("edtLogon"));
    edtLogon->setDataSource(dsCreWeek);
    edtLogon->setDataField(QStringLiteral("ALOGIN"));
    form->addRow(QStringLiteral("Network Login"), edtLogon);
    cbxWorkHours = tick(this, "cbxWorkHours", QStringLiteral("Get Work Hours from Last week"), dsCreWeek, "LLASTWEEK");
    cbxAllowance = tick(this, "cbxAllowance", QStringLiteral("Get Allowance from Last Week"), dsCreWeek, "LALLOW");
    cbkClock = tick(this, "cbkClock", QStringLiteral("Employee uses Clocks"), dsCreWeek, "LCLOCK");
    DBCheckBox1 = tick(this, "DBCheckBox1", QStringLiteral("Employee Times to Payroll"), dsCreWeek, "LTOPAYROLL");
    for (QWidget *box : {static_cast<QWidget *>(cbxWorkHours), static_cast<QWidget *>(cbxAllowance),
                         static_cast<QWidget *>(cbkClock), static_cast<QWidget *>(DBCheckBox1)})
        form->addRow(QString(), box);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"cmdOK", QStringLiteral("&OK")}, {"cmdCancel", QStringLiteral("&Cancel")}, true);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("&Help"));
    buttons.row->addWidget(cmdHelp);
    connect(cmdOK, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { TfrmBaseBlank::ShowHelpContext(this, 1); });
    // This has to follow the creation of the widgets: FormCreate translates them and fills both
    // combo boxes. The height is then taken from the finished layout.
    FormCreate();
    resize(420, sizeHint().height());
}

void TfrmEdtPerson::FormCreate()
{
    const QString caption = windowTitle();
    TranslateFormOrReport(this, LanguageCode);
    // The caption is saved before the translation and put back if the translation leaves the title
    // empty.
    if (windowTitle().isEmpty())
        setWindowTitle(caption);
    // The lists only offer names; any text may be typed. The row's own values show.
    Database &prod = dmGlobal->dbsGlobalProd;
    // A failing lookup is shown and the dialog still opens. If only the second one fails, the
    // cycle templates are already listed and just the overtime list stays empty.
    try {
        // A week is built from a cycle or from a week template of that name: both are offered.
        cboTemplate->addItems(attendance::WeekTemplateNames(prod));
        cboOvertime->addItems(names(prod, QStringLiteral("select AScheme from toverTme order by AScheme")));
    } catch (const std::exception &e) {
        dialogs::showInformation(QString::fromUtf8(e.what()));
    }
    Query &settings = dmEmpDts->qryCreWeek;
    // Adding items to an empty Qt combo box selects the first of them, so the row's values are set
    // after the lists are filled. Otherwise an employee could seem to have the first template
    // listed. As both boxes are editable, a value that is not in the list shows too.
    if (settings.active()) {
        cboTemplate->setCurrentText(settings.fieldByName(QStringLiteral("ATEMPLATE")).asString());
        cboOvertime->setCurrentText(settings.fieldByName(QStringLiteral("AOVERTIME")).asString());
    }
}

void TfrmEdtPerson::cmdOKClick()
{
    // The order matters: the edits are written to the row before anything is saved, since LALLOW
    // is read back from this row further down and the command saves the row after the dialog
    // closes.
    Query &settings = dmEmpDts->qryCreWeek;
    // What is being typed reaches the unposted row first.
    for (DBEdit *edit : {edtLogon})
        edit->updateRecord();
    for (DBComboBox *combo : {cboTemplate, cboOvertime})
        combo->updateRecord();
    const QString staffNo = edtStaffno->text().trimmed();
    // 1. The log-in row, at once on Global-Prod (an error keeps the dialog open).
    attendance::SaveNetworkLogin(dmGlobal->qrylogins, staffNo, edtLogon->text());
    // 2. From here on the settings are saved by the command.
    setResult(QDialog::Accepted);
    // Accepting hides the dialog and records its result, but this method runs on to its own end,
    // so the messages and the week's making below can still follow a call to finish.
    const auto finish = [this] { accept(); };
    // Either tick skips the overwrite question. With only the work-hours box ticked, the method
    // ends without a message; with both ticked, the clock rule wins and a missing week is made.
    if (cbxWorkHours->isChecked() || cbkClock->isChecked()) {
        finish();
        // A clock user is told what became of the current week.
        const QDate weekDate = TdmEmpDts::CurrentWorkWeek();
        const QString when = weekDate.toString(QStringLiteral("dd/MM/yyyy"));
        if (!cbkClock->isChecked())
            return; // the week keeps last week's hours
        // A clock user's events come from the clock. A week the employee has not got yet is
        // made from the template (its days and totals, no planned events) so that the
        // clockings have their days; one already there is left as it is.
        try {
            // Thrown inside the try so that a closed employee database is reported as the reason
            // the week was not made. The settings are already accepted by then.
            if (!dmEmpCom || !dmEmpCom->dbsEmp)
                throw DbError(QStringLiteral("No employee database is open"));
            if (attendance::EmployeeHasWeek(*dmEmpCom->dbsEmp, staffNo, weekDate)) {
                dialogs::showInformation(QStringLiteral("The week of %1 was left as it is: employee %2 uses clocks, so the clock gives "
                                                        "its events.")
                                             .arg(when, staffNo));
                return;
            }
            // The template is the text in the box, which may have been typed and need not come
            // from the list. Planned events are switched off so that the clockings do not meet
            // events made from the template.
            attendance::WeekRebuild week;
            week.staffNo = staffNo;
            week.templ = cboTemplate->currentText();
            week.weekDate = weekDate;
            week.plannedEvents = false;
            attendance::RebuildEmployeeWeek(week);
            dialogs::showInformation(QStringLiteral("The week of %1 was made from the template \"%2\": its days and hours, without "
                                                    "planned events, as employee %3 uses clocks and the clock gives the events.")
                                         .arg(when, week.templ, staffNo));
        } catch (const std::exception &e) {
            dialogs::showInformation(QStringLiteral("The week of %1 was not made: ").arg(when) + QString::fromUtf8(e.what()));
        }
        return;
    }
    // Reached only when neither box is ticked. The dialog is still open here, and without a main
    // window this step is left out.
    if (TfrmMainForm *main = mainWindow())
        mnuDefWeekClick(*main);
    // Answering No still accepts the dialog: the settings are kept and only the week stays
    // untouched.
    if (!dialogs::askYesNo(QStringLiteral("Do you wish to Overwrite the Current Week with this Template?"))) {
        finish();
        return;
    }
    attendance::WeekRebuild week;
    week.staffNo = staffNo;
    week.templ = cboTemplate->currentText();
    week.weekDate = TdmEmpDts::CurrentWorkWeek();
    // Allowances are copied only if the row is open and LALLOW reads as true, with outer spaces
    // and letter case ignored: " true" counts, while "False" or an empty text does not.
    week.copyAllowances = settings.active()
        && settings.fieldByName(QStringLiteral("LALLOW")).asString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    try {
        attendance::RebuildEmployeeWeek(week);
    } catch (const std::exception &e) {
        // Nothing of the week was changed: say why, and keep the settings.
        dialogs::showInformation(QString::fromUtf8(e.what()));
        finish();
        return;
    }
    dialogs::showInformation(QStringLiteral("The current Template has now been overwritten - Please review the Time record for this Employee"));
    finish();
}

void TfrmEdtPerson::cmdCancelClick()
{
    reject();
}
