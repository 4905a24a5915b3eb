/*
 * Edits weekly timesheets as a master and detail pair: qryEmpTme holds the sheets and qryEmpTds
 * the lines of the current one, both shared through dmEmpHst. Lines can be changed only while
 * their sheet is in edit or insert state, and saving posts the open line and totals the sheet
 * before the base class saves. A line is entered in TfrmEmpTmeSht, which opens TfrmEmpTmeDay for
 * the four times of one day. Those times give the day's hours, and the days give the line's week
 * total. The page then posts or cancels the line according to the dialog's result.
 */
#include "fEmpTme.h"
#include "TimeEdit.h"

#include "Aliases.h"
#include "Clock.h"
#include "Common.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DataSetTypes.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "forms/Popuplist.h"
#include "Query.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "fWTA.h"
#include "forms/fMainForm.h"
#include "forms/fEdtAll.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uConnections.h"
#include "uDateText.h"
#include "uLeave.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uTimeSheets.h"
#include "DialogButtons.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Marks read-only fields. The text colour is set along with the background, since a dark palette
// would otherwise put light text on yellow.
const QString kYellow = QStringLiteral("background-color: #ffff00; color: black;");

// A closed dataset is in neither state, so this also answers false for one that is not open.
bool editing(const Query &q)
{
    return q.state() == dsEdit || q.state() == dsInsert;
}

// The columns of one weekday in a timesheet line: its four times in the order of the day, then the
// hours worked out from them.
struct DayColumns
{
    const char *caption, *start, *lunchStart, *lunchEnd, *end, *hours;
};
// Monday is index 0. The same index selects the day in edtHours and btnBreakdown, so the order
// here must stay that of the dialog's rows. The mixed case of the names relies on field lookup
// ignoring case.
const DayColumns kDays[] = {
    {"Monday", "MONSTART", "MONlunchSTART", "MONLunchEnd", "MONEnd", "NMONDAY"},
    {"Tuesday", "TueSTART", "TuelunchSTART", "TueLunchEnd", "TueEnd", "NTuesDAY"},
    {"Wednesday", "WedSTART", "WedlunchSTART", "WedLunchEnd", "WedEnd", "NWednesDAY"},
    {"Thursday", "ThuSTART", "ThulunchSTART", "ThuLunchEnd", "ThuEnd", "NThursDAY"},
    {"Friday", "FriSTART", "FrilunchSTART", "FriLunchEnd", "FriEnd", "NFriDAY"},
    {"Saturday", "SatSTART", "SatlunchSTART", "SatLunchEnd", "SatEnd", "NSaturDAY"},
    {"Sunday", "SunSTART", "SunlunchSTART", "SunLunchEnd", "SunEnd", "NSunDAY"},
};

// A stored time as the fraction of a day (0 when not entered).
double dayFraction(const Field &f)
{
    // Midnight and a missing time both give 0, so a caller cannot tell them apart. The day dialog
    // follows the same rule and stores 00:00 as null.
    if (f.isNull())
        return 0;
    const QTime t = f.asDateTime().time();
    // Only the time of day counts, whatever date is stored with it. 06:00 is 21,600,000 of the
    // day's 86,400,000 milliseconds, which gives 0.25.
    return t.msecsSinceStartOfDay() / 86400000.0;
}

// Limits a dataset's visible columns to the given ones and titles them. A name the query does not
// have is skipped without an error, and the order of the list does not reorder the fields.
void showColumns(Query &q, const QList<std::pair<const char *, const char *>> &columns)
{
    for (int i = 0; i < q.fieldCount(); ++i)
        q.field(i).setVisible(false);
    for (const auto &[name, title] : columns) {
        if (Field *f = q.findField(QLatin1String(name))) {
            f->setVisible(true);
            f->setDisplayLabel(QLatin1String(title));
        }
    }
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

// --- The page ---------------------------------------------------------------------------

TfrmEmpTme::TfrmEmpTme(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpTme"));
    setWindowTitle(QStringLiteral("Weekly Employee Timesheet"));
    Label2->setText(QStringLiteral("Weekly Employee Timesheet"));
    Label2->setMinimumWidth(Label2->sizeHint().width());
    dsEmpTme = new DataSource(&dmEmpHst->qryEmpTme, this);
    dsEmpTme->setObjectName(QStringLiteral("dsEmpTme"));
    dsEmpTds = new DataSource(&dmEmpHst->qryEmpTds, this);
    dsEmpTds->setObjectName(QStringLiteral("dsEmpTds"));

    auto *outer = new QVBoxLayout(tbsEdit);
    auto *top = new QGridLayout;
    int row = 0;
    dtpWeekendDate = makeDataControl<DBDateEdit>(tbsEdit, "dtpWeekendDate", dsEmpTme, "WeekendDate", 12);
    widgets::addGridRow(top, row, NewFieldCaption(tbsEdit, "lblWeekendDate", QStringLiteral("Weekend Date"), QStringLiteral("3000")),
                        dtpWeekendDate);
    // Each entry holds the address of a member pointer, so the loop below can create the control
    // and store it in the right member.
    const struct
    {
        DBEdit **edit;
        const char *name, *field, *label, *caption, *fieldNo;
    } totals[] = {{&edtTotalHours, "edtTotalHours", "TotalHours", "lblTotalWorked", "Total Hours This Week", "3001"},
                  {&edtWDOvetime, "edtWDOvetime", "WDOvertime", "lblWEO", "Week Day Overtime Hours", "3003"},
                  {&edtWEOvertime, "edtWEOvertime", "WEOvertime", "lblWDO", "Weekend Overtime Hours", "3002"}};
    // The totals are read-only because cmdSaveClick works them out from the lines.
    for (const auto &t : totals) {
        *t.edit = makeDataControl<DBEdit>(tbsEdit, t.name, dsEmpTme, t.field, 12);
        (*t.edit)->setReadOnly(true);
        (*t.edit)->setStyleSheet(kYellow);
        QWidget *caption = NewFieldCaption(tbsEdit, t.label, QLatin1String(t.caption), QLatin1String(t.fieldNo));
        caption->setMinimumWidth(caption->sizeHint().width());
        widgets::addGridRow(top, row, caption, *t.edit);
    }
    top->setColumnStretch(1, 1);
    outer->addLayout(top);

    grdTime = widgets::make<DBGrid>(tbsEdit, "grdTime");
    grdTime->setDataSource(dsEmpTds);
    // Lines are changed through the buttons and the line dialog, which keeps the week total in
    // step with the days. Typing in the grid would bypass that.
    grdTime->setReadOnly(true);
    SetTag(grdTime, 12);
    outer->addWidget(grdTime, 1);

    auto *buttons = new QHBoxLayout;
    // The buttons start disabled. UpdateLineButtons enables them once the sheet is being edited.
    const auto toolButton = [this, buttons](const char *name, const QString &text, const QString &hint) {
        auto *b = widgets::make<QToolButton>(tbsEdit, name);
        b->setText(text);
        b->setToolTip(hint);
        b->setEnabled(false);
        buttons->addWidget(b);
        return b;
    };
    btnAddTme = toolButton("btnAddTme", QStringLiteral("Add Line"), QStringLiteral("Add a line"));
    btnEditTme = toolButton("btnEditTme", QStringLiteral("Edit Line"), QStringLiteral("Edit the line"));
    btnDeleteTme = toolButton("btnDeleteTme", QStringLiteral("Delete Line"), QStringLiteral("Delete the line"));
    buttons->addStretch(1);
    spnCalcLeave = widgets::make<QPushButton>(tbsEdit, "spnCalcLeave");
    spnCalcLeave->setText(QStringLiteral("&Leave"));
    spnCalcLeave->setToolTip(QStringLiteral("Calculate Leave Allowance"));
    SetTag(spnCalcLeave, 51);
    cmdWTA = widgets::make<QPushButton>(tbsEdit, "cmdWTA");
    cmdWTA->setText(QStringLiteral("WTA"));
    SetTag(cmdWTA, 51);
    buttons->addWidget(spnCalcLeave);
    buttons->addWidget(cmdWTA);
    outer->addLayout(buttons);

    connect(btnAddTme, &QToolButton::clicked, this, [this] { runCommand([this] { btnAddTmeClick(); }); });
    connect(btnEditTme, &QToolButton::clicked, this, [this] { runCommand([this] { btnEditTmeClick(); }); });
    connect(btnDeleteTme, &QToolButton::clicked, this, [this] { runCommand([this] { btnDeleteTmeClick(); }); });
    connect(spnCalcLeave, &QPushButton::clicked, this, [this] { runCommand([this] { spnCalcLeaveClick(); }); });
    connect(cmdWTA, &QPushButton::clicked, this, [this] { runCommand([this] { cmdWTAClick(); }); });

    cmdGlobalUp->hide();
    DBNavigator->setDataSource(dsEmpTme);
    DataSets << &dmEmpHst->qryEmpTme << &dmEmpHst->qryEmpTds;
    createForm();
}

void TfrmEmpTme::FormCreate()
{
    TfrmBaseHR::FormCreate();
    HelpContext = 280;
}

void TfrmEmpTme::FormShow()
{
    TfrmBaseHR::FormShow();
    Query &sheets = dmEmpHst->qryEmpTme;
    if (sheets.active()) {
        for (int i = 0; i < sheets.fieldCount(); ++i) {
            Field &f = sheets.field(i);
            // An empty translation leaves the label alone. For the four columns listed below,
            // showColumns then replaces the label with its own title.
            const QString label = TranslateMessage(f.displayLabel());
            if (!label.isEmpty())
                f.setDisplayLabel(label);
        }
        showColumns(sheets, {{"WeekendDate", "Weekend Date"}, {"TotalHours", "Total Hours"},
                             {"WEOvertime", "Weekend Overtime"}, {"WDOvertime", "WeekDay Overtime"}});
        // The lines grid takes its columns even before the first sheet (no lines then).
        openLinesForSheet();
    }
    // Runs even when the sheets are closed, so the buttons match the state in that case too.
    UpdateLineButtons();
}

// Reopens the lines for the sheet the cursor is on. The code calls it wherever the current sheet
// may have changed or its lines must be read afresh.
void TfrmEmpTme::openLinesForSheet()
{
    Query &sheets = dmEmpHst->qryEmpTme;
    Query &lines = dmEmpHst->qryEmpTds;
    // Reopening now would throw away the line being entered, so the lines stay as they are.
    if (editing(lines))
        return;
    // Parameters take effect when a query is opened, so it is closed before they are set.
    lines.close();
    // Without a current sheet the query runs for the current employee and sheet number 0. It then
    // still opens and supplies its columns.
    lines.paramByName(QStringLiteral("StaffNo")).setAsString(sheets.active() && !sheets.isEmpty() ? sheets.fieldByName(QStringLiteral("StaffNo")).asString()
                                                                                                  : TfrmMainForm::CurrentStaffNo());
    lines.paramByName(QStringLiteral("iTimesNo")).setValue(sheets.active() && !sheets.isEmpty() ? sheets.fieldByName(QStringLiteral("iTimesNo")).value()
                                                                                                 : QVariant(0));
    lines.open();
    // Visibility and titles belong to the fields of the open query, so they are applied after each
    // opening.
    showColumns(lines, {{"AACTIVITY", "Activity"}, {"PROJECTCODE", "Project Code"}, {"NMONDAY", "Monday"}, {"NTUESDAY", "Tuesday"},
                        {"NWEDNESDAY", "Wednesday"}, {"NTHURSDAY", "Thursday"}, {"NFRIDAY", "Friday"}, {"NSATURDAY", "Saturday"},
                        {"NSUNDAY", "Sunday"}, {"WEEKTOTAL", "Week Total"}});
}

// Must be called after each step that can change the sheet's state, because nothing in this class
// calls it when the state changes by itself.
void TfrmEmpTme::UpdateLineButtons()
{
    const Query &sheets = dmEmpHst->qryEmpTme;
    const bool open = editing(sheets);
    btnAddTme->setEnabled(open);
    const bool rows = open && sheets.recordCount() > 0;
    btnEditTme->setEnabled(rows);
    btnDeleteTme->setEnabled(rows);
}

void TfrmEmpTme::cmdAddClick()
{
    TfrmBaseHR::cmdAddClick();
    Query &sheets = dmEmpHst->qryEmpTme;
    // The employee number and the lines are touched only if the base really started a new sheet.
    if (sheets.state() == dsInsert) {
        // Set before the lines are opened, because openLinesForSheet takes the employee from the
        // sheet when there is one. Its fallback is the same employee, so both ways agree.
        sheets.fieldByName(QStringLiteral("StaffNo")).setAsString(TfrmMainForm::CurrentStaffNo());
        openLinesForSheet();
    }
    UpdateLineButtons();
    dtpWeekendDate->setFocus();
}

void TfrmEmpTme::cmdEditClick()
{
    TfrmBaseHR::cmdEditClick();
    // Editing starts from the lines as they are stored now, unless one of them is already being
    // edited.
    openLinesForSheet();
    UpdateLineButtons();
    dtpWeekendDate->setFocus();
}

void TfrmEmpTme::cmdSaveClick()
{
    // Leaving the control makes it hand over text still being typed. Otherwise the totals below
    // could be worked out from the old value.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    Query &sheets = dmEmpHst->qryEmpTme;
    Query &lines = dmEmpHst->qryEmpTds;
    if (editing(lines)) {
        // If the total cannot be worked out, the user sees the message and saving continues with
        // the total the line already had.
        try {
            lines.fieldByName(QStringLiteral("WeekTotal")).setAsFloat(attendance::LineWeekTotal(lines));
        } catch (const std::exception &e) {
            dialogs::showMessage(QString::fromUtf8(e.what()));
        }
    }
    if (editing(sheets) && lines.active()) {
        // The open line is posted before the sheet is totalled, so its hours are part of what is
        // added up.
        if (editing(lines))
            lines.post();
        attendance::wpCalculateWeekTotals(sheets, lines);
    }
    // The base saves last, when the sheet already holds its new totals.
    TfrmBaseHR::cmdSaveClick();
    UpdateLineButtons();
}

void TfrmEmpTme::cmdCancelClick()
{
    TfrmBaseHR::cmdCancelClick();
    openLinesForSheet();
    UpdateLineButtons();
}

// Deletes the current sheet with all its lines. It asks first, then takes the employee's lock,
// then removes the lines and the sheet and applies both together.
void TfrmEmpTme::cmdDeleteClick()
{
    Query &sheets = dmEmpHst->qryEmpTme;
    Query &lines = dmEmpHst->qryEmpTds;
    if (!sheets.active() || sheets.isEmpty())
        return;
    if (!dialogs::askYesNo(MessageText(509)))
        return;
    // The record is the employee, the lock this page's.
    const QString key = sheets.fieldByName(QStringLiteral("StaffNo")).asString();
    const QString id = objectName();
    QString holder;
    if (IsEmployeeRecordLocked(key, id, holder)) {
        dialogs::showInformation(MessageHeading(503) + MessageText(503) + QStringLiteral(" ") + holder);
        return;
    }
    // Another user can take the lock between the check above and this call, so a failure here is
    // reported in the same way.
    if (!LockEmployeeRecord(key, id, CurrentUserName(), &holder)) {
        dialogs::showInformation(MessageHeading(503) + MessageText(503) + QStringLiteral(" ") + holder);
        return;
    }
    // Releases the lock on each way out, including an exception. It is created only after the lock
    // was obtained, so it does not release one held by somebody else.
    struct Unlock
    {
        QString key, id;
        ~Unlock() { UnlockEmployeeRecord(key, id); }
    } unlock{key, id};
    // The lines are read again under the lock, so lines stored since the page was opened are
    // deleted too.
    openLinesForSheet();
    // Each deletion leaves the cursor on a remaining line, so the loop ends when there are none.
    // The deletions stay pending until ApplyAndLog writes them.
    while (!lines.isEmpty())
        lines.deleteRecord();
    {
        // The sheet's scroll rule would reread the lines and drop their deletions.
        const DataSetNotifyEvent scroll = sheets.afterScroll;
        sheets.afterScroll = nullptr;
        // Puts the scroll handler back even if deleting or applying throws. Without it the page
        // would stop following the current sheet.
        struct Restore
        {
            Query &q;
            DataSetNotifyEvent f;
            ~Restore() { q.afterScroll = f; }
        } restore{sheets, scroll};
        sheets.deleteRecord();
        // The lines and the sheet go in one transaction.
        dmEmpCom->zqLogFile->ApplyAndLog(*dmEmpCom->dbsEmp, {&lines, &sheets});
    }
    // The cursor has moved to another sheet while the scroll handler was off, so that sheet's
    // lines are opened here.
    openLinesForSheet();
    ShowRecordCounts();
    UpdateButtonStates();
    UpdateLineButtons();
}

// Returns true for OK. The line is left unposted, so the caller must post or cancel it.
bool TfrmEmpTme::runLineDialog()
{
    TfrmEmpTmeSht dialog(dmEmpHst->qryEmpTme, dmEmpHst->qryEmpTds, this);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmEmpTme::btnAddTmeClick()
{
    Query &sheets = dmEmpHst->qryEmpTme;
    Query &lines = dmEmpHst->qryEmpTds;
    // A weekend date still being typed must reach the sheet before it is copied into the new line
    // below.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    if (!lines.active())
        openLinesForSheet();
    lines.append();
    // The lines are selected by StaffNo and iTimesNo, so a line without these two values would not
    // be found again under its sheet.
    lines.fieldByName(QStringLiteral("StaffNo")).setAsString(sheets.fieldByName(QStringLiteral("StaffNo")).asString());
    lines.fieldByName(QStringLiteral("iTimesNo")).setValue(sheets.fieldByName(QStringLiteral("iTimesNo")).value());
    lines.fieldByName(QStringLiteral("WeekendDate")).setValue(sheets.fieldByName(QStringLiteral("WeekendDate")).value());
    // The state is tested again because the dialog's navigator may have deleted the last line.
    // Nothing is then left to post or cancel.
    if (runLineDialog()) {
        if (editing(lines))
            lines.post();
    } else if (editing(lines)) {
        lines.cancel();
    }
    UpdateLineButtons();
}

void TfrmEmpTme::btnEditTmeClick()
{
    Query &lines = dmEmpHst->qryEmpTds;
    // The button is enabled by the state of the sheet, so there may still be no line to edit.
    if (!lines.active() || lines.isEmpty())
        return;
    lines.edit();
    // Cancel undoes only the line the dialog ended on. Lines left through its navigator were
    // written when it moved away from them.
    if (runLineDialog()) {
        if (editing(lines))
            lines.post();
    } else if (editing(lines)) {
        lines.cancel();
    }
    UpdateLineButtons();
}

void TfrmEmpTme::btnDeleteTmeClick()
{
    Query &lines = dmEmpHst->qryEmpTds;
    if (!lines.active() || lines.isEmpty())
        return;
    // Any answer other than Yes keeps the line.
    if (DialogService::instance().messageBox(QStringLiteral("Confirm"), MessageText(659), DialogService::Question,
                                             DialogService::Yes | DialogService::No)
        == DialogService::Yes)
        lines.deleteRecord();
    UpdateLineButtons();
}

// Works out a leave allowance from the hours worked since the leave year began and offers it. If
// the user accepts, it is put into the employee record and TfrmEdtAll opens on that record.
// Nothing is posted here.
void TfrmEmpTme::spnCalcLeaveClick()
{
    Query &master = dmEmpDts->qryEmpDts;
    if (!master.active() || master.isEmpty())
        return;
    const ResultSet params = RequireSystemDatabase(aliases::VezozaVU()).select(QStringLiteral("select * from Params"));
    if (params.isEmpty())
        return;
    // The date is put together from three parameters: 2024, 4 and 1 give 1 April 2024. A missing
    // value reads as 0, and that or a day such as 30 February makes the date invalid, which is
    // tested next.
    const QDate start(params.value(0, QStringLiteral("CurrentLeaveYear")).toInt(), params.value(0, QStringLiteral("LeaveYearStartMonth")).toInt(),
                      params.value(0, QStringLiteral("LeaveYearStartDay")).toInt());
    if (!start.isValid()) {
        dialogs::showWarning(QStringLiteral("The leave year's start in the company parameters is not a date."));
        return;
    }
    const int schemeId = master.fieldByName(QStringLiteral("ISchemeID")).asInteger();
    const attendance::LeaveSettings settings = attendance::LeaveSettingsForScheme(schemeId);
    // An empty text means the scheme's settings can be used. Anything else is shown, and the
    // calculation does not start.
    const QString fault = attendance::LeaveSettingsFault(settings);
    if (!fault.isEmpty()) {
        dialogs::showWarning(fault);
        return;
    }
    Database &db = *dmEmpCom->dbsEmp;
    const QString staffNo = master.fieldByName(QStringLiteral("StaffNo")).asString();
    const QDate today = wallclock::today();
    // Both calls take today before the start of the leave year, so take care not to swap the two
    // dates.
    const double worked = attendance::HoursWorkedBetween(db, staffNo, today, start);
    // The weekly figure passed on is a third of hourPerWeek, so 39 becomes 13.
    const double minimum = attendance::QualifyingMonthsHours(db, staffNo, settings.hourPerWeek / 3, settings.hourPerMonth, today, start);
    // Upper and lower case make no difference, and a scheme type other than DAYS counts as not
    // measured in days.
    const bool days = SchemeType(schemeId).compare(QLatin1String("DAYS"), Qt::CaseInsensitive) == 0;
    const attendance::LeaveOffer offer = attendance::CalculateLeave(settings, days, worked, minimum,
                                                                    master.fieldByName(QStringLiteral("LeaveAllowance")).asFloat());
    // The record goes into edit state only after this question, so declining leaves it untouched.
    if (!dialogs::askYesNo(offer.text))
        return;
    // Declared outside the block so that the dialog outlives the hourglass, which ends before the
    // dialog is run.
    std::unique_ptr<TfrmEdtAll> dialog;
    {
        WaitCursor hourglass;
        dialog = std::make_unique<TfrmEdtAll>(this);
        QCoreApplication::processEvents();
        // The dialog already exists when the record goes into edit. If building it fails, the
        // record is not left half changed.
        master.edit();
        master.fieldByName(QStringLiteral("lManHol")).setAsString(QStringLiteral("True"));
        master.fieldByName(QStringLiteral("LeaveAllowance")).setAsFloat(offer.newAllowance);
    }
    dialog->exec();
}

void TfrmEmpTme::cmdWTAClick()
{
    WaitCursor hourglass;
    TfrmWTA report(this);
    hourglass.restore();
    report.showModal();
    // The report is destroyed before the hourglass object, so the wait cursor covers the closing
    // of the report as well.
    hourglass.set();
}

// --- The line dialog --------------------------------------------------------------------

TfrmEmpTmeSht::TfrmEmpTmeSht(Query &sheets, Query &lines, QWidget *parent)
    : QDialog(parent)
    , m_sheets(sheets)
    , m_lines(lines)
{
    setObjectName(QStringLiteral("frmEmpTmeSht"));
    setWindowTitle(QStringLiteral("TimeSheet Details Entry"));
    // The dialog has its own source on the same query, so the page's grid and these controls work
    // on one and the same line.
    auto *source = new DataSource(&lines, this);
    auto *outer = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Please Enter the Timesheet Details for the Week required..."), this);
    outer->addWidget(intro);
    auto *grid = new QGridLayout;
    int row = 0;
    // Builds one row with caption, field and optional button. The row counter is captured by
    // reference, so the order of the calls is the order on screen.
    const auto edit = [&](const char *name, const char *field, const QString &caption, bool readOnly, QWidget *button = nullptr) {
        auto *e = new DBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(source);
        e->setDataField(QLatin1String(field));
        if (readOnly) {
            e->setReadOnly(true);
            e->setStyleSheet(kYellow);
        }
        auto *label = new QLabel(caption, this);
        widgets::addGridRow(grid, row, label, e, button);
        return e;
    };
    // The "..." buttons of the site's pick lists of project codes and activities.
    const auto pickList = [this](const char *name, const QString &list, const QString &title) {
        TKOPopUpList *button = NewPickListButton(this, name, list, title, QString(), PickListsLocked);
        button->setFixedWidth(32);
        return button;
    };
    // The two pick buttons are created before their fields because edit() places them in the same
    // row.
    popProjectCode = pickList("popProjectCode", QStringLiteral("ProjectCode"), QStringLiteral("Project Codes"));
    popProjectCode->OnClick = [this](TKOPopUpList *sender) { popProjectCodeClick(sender); };
    popAct = pickList("popAct", QStringLiteral("Activity"), QStringLiteral("Timesheet Activities"));
    popAct->OnClick = [this](TKOPopUpList *sender) { popActClick(sender); };
    edtProject = edit("edtProject", "PROJECTCODE", QStringLiteral("Project Code"), false, popProjectCode);
    edtActivity = edit("edtActivity", "AACTIVITY", QStringLiteral("Activity"), false, popAct);
    edtWeekend = edit("edtWeekend", "WEEKENDDATE", QStringLiteral("Weekend Date"), true);
    for (int d = 0; d < 7; ++d) {
        auto *e = new DBEdit(this);
        e->setObjectName(QStringLiteral("edtHrs") + QLatin1String(kDays[d].caption).left(3));
        e->setDataSource(source);
        e->setDataField(QLatin1String(kDays[d].hours));
        // Leaving an hours field has to refresh the week total, and eventFilter catches that for
        // all seven.
        e->installEventFilter(this);
        edtHours[d] = e;
        auto *b = new QPushButton(QStringLiteral("View Breakdown"), this);
        // The numbers in the names do not follow the days, hence the table: Tuesday, index 1,
        // gives AdvSmoothButton5 and Sunday, index 6, gives AdvSmoothButton7. Entry 0 is not used,
        // since Monday has its own name.
        b->setObjectName(d == 0 ? QStringLiteral("cmdMon") : QStringLiteral("AdvSmoothButton%1").arg(QString::number((const int[]){0, 5, 6, 3, 4, 2, 7}[d])));
        // The day is captured by value, so each button keeps its own index after the loop has
        // moved on.
        connect(b, &QPushButton::clicked, this, [this, d] { ViewBreakdown(d); });
        btnBreakdown[d] = b;
        widgets::addGridRow(grid, row, new QLabel(QLatin1String(kDays[d].caption) + QStringLiteral(" Hours"), this), e, b);
    }
    edtTotal = edit("edtTotal", "WEEKTOTAL", QStringLiteral("Total Hours"), true);
    // A line left for another one (its edits written first) keeps the total of its days.
    connect(source, &DataSource::updateData, this, [this] { RecalcWeekTotal(); });
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    // Moves between, adds and deletes the sheet's lines; the line it leaves on is edited.
    dbnNavEmpTds = new DBNavigator(this);
    dbnNavEmpTds->setObjectName(QStringLiteral("dbnNavEmpTds"));
    // Only moving, inserting and deleting are offered. Ending the edit is left to OK and Cancel.
    for (int b = 0; b < DBNavigator::ButtonCount; ++b) {
        const auto button = DBNavigator::Button(b);
        dbnNavEmpTds->setButtonVisible(button, button == DBNavigator::nbFirst || button == DBNavigator::nbPrior || button == DBNavigator::nbNext
                                                   || button == DBNavigator::nbLast || button == DBNavigator::nbInsert
                                                   || button == DBNavigator::nbDelete);
    }
    // The current line is in edit state nearly all the time here, so a navigator that refused to
    // move while editing would be of no use.
    dbnNavEmpTds->setMovesWhileEditing(true);
    dbnNavEmpTds->setDataSource(source);
    connect(dbnNavEmpTds, &DBNavigator::clicked, this, [this](DBNavigator::Button button) { dbnNavEmpTdsClick(button); });
    buttons->addWidget(dbnNavEmpTds);
    buttons->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCANCEL = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCANCEL->setObjectName(QStringLiteral("cmdCANCEL"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCANCEL);
    outer->addLayout(buttons);
    // The order matters: leaving the field hands over the last value typed, the total is then
    // worked out from it, and only then does the dialog close.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        RecalcWeekTotal();
        accept();
    });
    connect(cmdCANCEL, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmEmpTmeSht::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        for (DBEdit *e : edtHours) {
            if (watched == e)
                RecalcWeekTotal();
        }
    }
    // The event is passed on, so the field still handles losing the focus itself.
    return QDialog::eventFilter(watched, event);
}

void TfrmEmpTmeSht::RecalcWeekTotal()
{
    // A field can be written only in edit or insert state. In other states the total stays as it
    // is.
    if (editing(m_lines))
        m_lines.fieldByName(QStringLiteral("WeekTotal")).setAsFloat(attendance::LineWeekTotal(m_lines));
}

// Lets the user enter the four times of one day, then replaces that day's hours with the result
// and refreshes the week total. Hours typed by hand are overwritten.
void TfrmEmpTmeSht::ViewBreakdown(int day)
{
    const DayColumns &c = kDays[day];
    std::unique_ptr<TfrmEmpTmeDay> dialog;
    {
        WaitCursor hourglass;
        // The column names go in the order of the dialog's four captions. Changing one order
        // without the other would store times in the wrong columns.
        dialog = std::make_unique<TfrmEmpTmeDay>(m_lines, QLatin1String(c.caption),
                                                 QStringList{QLatin1String(c.start), QLatin1String(c.lunchStart), QLatin1String(c.lunchEnd),
                                                             QLatin1String(c.end)},
                                                 this);
    }
    // The day dialog writes to the line only on OK, so after any other result there is nothing to
    // work out.
    if (dialog->showModal() != TfrmBasDialog::mrOk)
        return;
    if (!editing(m_lines))
        m_lines.edit();
    // The times are read back from the line as fractions of a day: 09:00, 12:00, 13:00 and 18:00
    // are passed as 0.375, 0.5, 0.5417 and 0.75. A time not entered is passed as 0.
    const double hours = ElapsedHours(dayFraction(m_lines.fieldByName(QLatin1String(c.start))),
                                      dayFraction(m_lines.fieldByName(QLatin1String(c.lunchStart))),
                                      dayFraction(m_lines.fieldByName(QLatin1String(c.lunchEnd))),
                                      dayFraction(m_lines.fieldByName(QLatin1String(c.end))));
    m_lines.fieldByName(QLatin1String(c.hours)).setAsFloat(hours);
    RecalcWeekTotal();
}

void TfrmEmpTmeSht::dbnNavEmpTdsClick(DBNavigator::Button button)
{
    if (button == DBNavigator::nbInsert && m_lines.state() == dsInsert && m_sheets.active()) {
        // A new line belongs to the sheet being edited, as a line added on the page does.
        for (const char *column : {"StaffNo", "iTimesNo", "WeekendDate"})
            m_lines.fieldByName(QLatin1String(column)).setValue(m_sheets.fieldByName(QLatin1String(column)).value());
    }
    // The line reached is put into edit at once, because RecalcWeekTotal does nothing outside edit
    // or insert. After the last line is deleted there is none to edit.
    if (m_lines.active() && !m_lines.isEmpty() && !editing(m_lines))
        m_lines.edit();
}

void TfrmEmpTmeSht::popProjectCodeClick(TKOPopUpList *sender)
{
    // An empty ValueOut leaves the project code as it is, so the list cannot clear it.
    if (sender->ValueOut.isEmpty())
        return;
    if (!editing(m_lines))
        m_lines.edit();
    m_lines.fieldByName(QStringLiteral("ProjectCode")).setAsString(sender->ValueOut);
}

void TfrmEmpTmeSht::popActClick(TKOPopUpList *sender)
{
    if (sender->ValueOut.isEmpty())
        return;
    if (!editing(m_lines))
        m_lines.edit();
    m_lines.fieldByName(QStringLiteral("AActivity")).setAsString(sender->ValueOut);
}

// --- The day dialog ---------------------------------------------------------------------

TfrmEmpTmeDay::TfrmEmpTmeDay(Query &lines, const QString &dayName, const QStringList &columns, QWidget *parent)
    : TfrmBasDialog(parent)
    , m_lines(lines)
    , m_columns(columns)
{
    setObjectName(QStringLiteral("frmEmpTmeDay"));
    setWindowTitle(dayName);
    auto *grid = new QGridLayout(ClientArea);
    const char *captions[] = {"Start", "Lunch Start", "Lunch End", "End"};
    int row = 0;
    for (int i = 0; i < 4; ++i) {
        auto *t = new TimeEdit(ClientArea);
        t->setObjectName(QStringLiteral("dtpTime%1").arg(i + 1));
        t->setButtonSymbols(QAbstractSpinBox::NoButtons);
        const Field &f = lines.fieldByName(columns.at(i));
        // A missing time is shown as 00:00, which cmdokClick turns back into null. Opening and
        // confirming an empty day therefore stores no times.
        t->setTime(f.isNull() ? QTime(0, 0) : f.asDateTime().time());
        dtpTimes[i] = t;
        widgets::addGridRow(grid, row, new QLabel(QLatin1String(captions[i]), ClientArea), t);
    }
    // The counter now stands one past the last field, so the empty row below takes the spare
    // height and the fields stay together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    createForm();
    lblCaptionTop->setText(dayName);
    resize(320, 240);
}

void TfrmEmpTmeDay::cmdokClick()
{
    if (!editing(m_lines))
        m_lines.edit();
    for (int i = 0; i < 4; ++i) {
        // The time is stored on 30 December 1899, day zero of the TDateTime type, so the value
        // stands for a time of day alone. dayFraction ignores the date when it reads it back.
        const QTime t = dtpTimes[i]->time();
        // 00:00 is a time not entered.
        m_lines.fieldByName(m_columns.at(i)).setValue(t == QTime(0, 0) ? QVariant() : QVariant(QDateTime(QDate(1899, 12, 30), t)));
    }
    // The base closes the dialog last, so ViewBreakdown finds the new times in the line as soon as
    // it sees the OK result.
    TfrmBasDialog::cmdokClick();
}
