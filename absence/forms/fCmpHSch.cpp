/*
 * Maintains the holiday allowance schemes: the scheme row, its service bands, its paid-leave rules
 * with their pay bands, and the variable settings. The controls share the queries of dmGlobal, and
 * a scroll hook on qryCmpHSch calls SchemeRefresh() to update what is not bound to data, such as
 * the two index lists and the unit captions. Enabling runs through applyFieldRules(), which
 * depends on the record and on whether it is being edited. A save checks the input, lets the base
 * write, reloads the scheme and recalculates the employees on it. A deletion is refused while a
 * database uses the scheme or cannot be read.
 */
#include "fCmpHSch.h"

#include "Aliases.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "fCmpHRu.h"
#include "forms/Progress.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uConnections.h"
#include "uGridColumns.h"
#include "uGridOrder.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The flags are stored as text. Case and surrounding spaces do not matter, so " true" counts as
// set, while a closed query, a missing field or an empty text counts as not set.
bool isTrue(const Query &q, const char *field)
{
    const Field *f = q.active() ? q.findField(QLatin1String(field)) : nullptr;
    return f && f->asString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

} } // namespace KESTRUM_UNITY_ID

// Builds the four pages first, then connects the handlers, registers the queries in DataSets and
// calls createForm(). Browse columns and the first SchemeRefresh() follow only if the scheme query
// is open by then. The form starts in browse state, hence the disabled lists at the end.
TfrmCmpHSch::TfrmCmpHSch(QWidget *parent)
    : TfrmBaseScheme(parent)
{
    setObjectName(QStringLiteral("frmCmpHSch"));
    setWindowTitle(QStringLiteral("Company Holiday Allowance Scheme"));
    TdmGlobal &g = *dmGlobal;
    DataSource *ds = &g.dsCmpHSch;
    // Supplies the controls listed in the last argument, among them pgcScheme. It has to come
    // first because the two tab pages below are added to pgcScheme.
    const SchemeOptionsLayout laid = layOutSchemeOptions(
        ds,
        {"edtScheme", "AScheme", "lblScheme", "cboType", "AType", "lblType", QStringLiteral("Unit"), "LCarryOver",
         QStringLiteral("Carry Over Unused Holiday Entitlement"), "edtCarryForward", "ICarryForward", QStringLiteral("Days")},
        {pgcScheme, tbsOptions, tbsAllowances, edtScheme, cboType, chkCarryOver, edtCarryForward, lblCarryUnit});
    tbsRules = widgets::tabPage(pgcScheme, "tbsRules", QStringLiteral("Rules"));
    tbsVariable = widgets::tabPage(pgcScheme, "tbsVariable", QStringLiteral("Variable Settings"));

    // --- Options
    {
        // The binding is a copy of the layout, so row can count on from the last shared row.
        auto [layout, options, ol, row] = laid;
        chkWeekends = schemeCheck(options, "chkWeekends", "LIncludeWeekends", QStringLiteral("Include Weekends in Holiday Calculations"));
        ol->addWidget(chkWeekends, row++, 0, 1, 3);
        chkExceptions = schemeCheck(options, "chkExceptions", "LIncludeExceptions",
                                    QStringLiteral("Include Holiday Exceptions in Holiday Calculations"));
        ol->addWidget(chkExceptions, row++, 0, 1, 3);
        chkDefault = schemeCheck(options, "chkDefault", "LDefaultScheme", QStringLiteral("Default Scheme"));
        ol->addWidget(chkDefault, row++, 0, 1, 3);
        chkVariable = schemeCheck(options, "chkVariable", "LVariableScheme", QStringLiteral("Variable Scheme "));
        ol->addWidget(chkVariable, row++, 0, 1, 3);
        ol->setRowStretch(row, 1);
        ol->setColumnStretch(1, 1);

        auto [first, fl] = widgets::groupBox<QGridLayout>(tbsOptions, "grp1stYear", QStringLiteral("1st Year of Service"));
        // The first-year group has a grid of its own, so the row count starts again.
        row = 0;
        cboMonthlyType = monthlyTypeList(first, "cboMonthlyType");
        fl->addWidget(cboMonthlyType, row++, 0, 1, 3);
        edtMonthConsidered = addMonthConsideredRow(fl, row, first, "lblMonthConsidered", "edtMonthConsidered", "IMonthConsidered");
        addPerMonthRows(fl, row, first,
                        {"lblPerMonth", "edtAllPerMth", "IAllPerMthServed", "lblPerMonthUnit", QStringLiteral("Days"), "chkAllPerMth",
                         "LAllPerMthServed"},
                        lblPerMonth, edtAllPerMth, lblPerMonthUnit, chkAllPerMth);
        addRoundingRows(fl, row, first, "LRounding", QStringLiteral("Round Allowance Days/Hours"), chkRounding, cboRounding);
        fl->setRowStretch(row, 1);
        fl->setColumnStretch(1, 1);
        layout->addWidget(options, 1, 0, 1, 2);
        layout->addWidget(first, 2, 0, 1, 2);
        layout->setColumnStretch(1, 1);
    }

    // --- Allowances
    {
        auto *layout = new QVBoxLayout(tbsAllowances);
        chkUseGrades = schemeCheck(tbsAllowances, "chkUseGrades", "LUseGrades", QStringLiteral("Use Grades"));
        layout->addWidget(chkUseGrades);
        grdAllowance = widgets::make<DBGrid>(tbsAllowances, "grdAllowance");
        grdAllowance->setDataSource(&g.dsCmpHall);
        SetTag(grdAllowance, 12);
        layout->addWidget(grdAllowance, 1);
        auto *buttons = new QHBoxLayout;
        cmdBandInsert = widgets::pushButton(tbsAllowances, "cmdBandInsert", QStringLiteral("Insert"));
        cmdBandDelete = widgets::pushButton(tbsAllowances, "cmdBandDelete", QStringLiteral("Delete"));
        cmdBandEdit = widgets::pushButton(tbsAllowances, "cmdBandEdit", QStringLiteral("Edit"));
        cmdBandPost = widgets::pushButton(tbsAllowances, "cmdBandPost", QStringLiteral("Post"));
        for (QPushButton *b : {cmdBandInsert, cmdBandDelete, cmdBandEdit, cmdBandPost}) {
            SetTag(b, 12);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        layout->addLayout(buttons);
        Query *bands = &g.qryCmpHall;
        // The new or edited band takes the typing at once, as a row of the grid does.
        connect(cmdBandInsert, &QPushButton::clicked, this, [this, bands] {
            runCommand([this, bands] {
                bands->append();
                grdAllowance->focusCurrentRow();
            });
        });
        // Unlike the deletion of a rule, this asks no question and applies nothing to the database
        // itself.
        connect(cmdBandDelete, &QPushButton::clicked, this, [bands] {
            runCommand([bands] {
                if (bands->active() && !bands->isEmpty())
                    bands->deleteRecord();
            });
        });
        connect(cmdBandEdit, &QPushButton::clicked, this, [this, bands] {
            runCommand([this, bands] {
                bands->edit();
                grdAllowance->focusCurrentRow();
            });
        });
        connect(cmdBandPost, &QPushButton::clicked, this, [bands] {
            runCommand([bands] {
                // In any other state there is nothing to post and the button does nothing. A band
                // left open is posted by cmdSaveClick().
                if (bands->state() == dsEdit || bands->state() == dsInsert)
                    bands->post();
            });
        });
    }

    // --- Rules
    {
        auto *layout = new QVBoxLayout(tbsRules);
        layout->addWidget(widgets::label(tbsRules, "lblRules", QStringLiteral("Paid Leave Rules")));
        grdRules = widgets::make<DBGrid>(tbsRules, "grdRules");
        grdRules->setDataSource(&g.dsCmpHRu);
        grdRules->setReadOnly(true);
        layout->addWidget(grdRules, 1);
        auto *buttons = new QHBoxLayout;
        cmdRuleAdd = widgets::pushButton(tbsRules, "cmdRuleAdd", QStringLiteral("Add"));
        cmdRuleEdit = widgets::pushButton(tbsRules, "cmdRuleEdit", QStringLiteral("Edit"));
        cmdRuleDelete = widgets::pushButton(tbsRules, "cmdRuleDelete", QStringLiteral("Delete"));
        for (QPushButton *b : {cmdRuleAdd, cmdRuleEdit, cmdRuleDelete})
            buttons->addWidget(b);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        layout->addWidget(widgets::label(tbsRules, "lblRestrict", QStringLiteral("Restrict Pay if the following are exceeded")));
        grdRestrictions = widgets::make<DBGrid>(tbsRules, "grdRestrictions");
        grdRestrictions->setDataSource(&g.dsCmpHRes);
        grdRestrictions->setReadOnly(true);
        layout->addWidget(grdRestrictions, 1);
        connect(cmdRuleAdd, &QPushButton::clicked, this, [this] { runCommand([this] { cmdRuleAddClick(); }); });
        connect(cmdRuleEdit, &QPushButton::clicked, this, [this] { runCommand([this] { cmdRuleEditClick(); }); });
        connect(cmdRuleDelete, &QPushButton::clicked, this, [this] { runCommand([this] { cmdRuleDeleteClick(); }); });
        connect(grdRules, &QAbstractItemView::doubleClicked, this, [this] { runCommand([this] { grdRulesDblClick(); }); });
    }

    // --- Variable settings
    {
        auto *layout = new QGridLayout(tbsVariable);
        // One entry makes one edit, and VariableEdits keeps them in this order. A field added here
        // must also go into the watched list below if a change to it is to re-evaluate the tab.
        const struct
        {
            const char *name;
            const char *field;
            const char *caption;
        } limits[] = {{"edtMaxHourPerYear", "MaxHourPerYear", "Maximum Hours per Year"},
                      {"edtPercentOfWorkHour", "PercentOfWorkHour", "Percent of Worked Hours"},
                      {"edtHourPerMonth", "HourPerMonth", "Hours per Month"},
                      {"edtHourPerDay", "HourPerDay", "Hours per Day"},
                      {"edtHourPerWeek", "HourPerWeek", "Hours per Week"},
                      {"edtDaysPerWeek", "DaysPerWeek", "Days per Week"},
                      {"edtMaxDaysPerYear", "MaxDaysPerYear", "Maximum Days per Year"}};
        int row = 0;
        for (const auto &l : limits) {
            DBEdit *e = schemeEdit(tbsVariable, l.name, l.field);
            VariableEdits << e;
            layout->addWidget(NewFieldCaption(tbsVariable, "", QString::fromLatin1(l.caption)), row, 0);
            layout->addWidget(e, row++, 1);
        }
        chkUseVarSettings =
            schemeCheck(tbsVariable, "chkUseVarSettings", "LUseVarSettings", QStringLiteral("Use Variable Settings in Calculation"));
        layout->addWidget(chkUseVarSettings, row++, 0, 1, 2);
        layout->setRowStretch(row, 1);
        layout->setColumnStretch(2, 1);
    }

    // --- Field handlers
    connect(chkAllPerMth, &QCheckBox::toggled, this, [this] { applyFieldRules(); });
    connect(chkRounding, &QCheckBox::toggled, this, [this] { applyFieldRules(); });
    connect(chkCarryOver, &QCheckBox::toggled, this, [this] { applyFieldRules(); });
    connect(chkUseVarSettings, &QCheckBox::toggled, this, [this] { applyFieldRules(); });
    connect(chkUseGrades, &QCheckBox::toggled, this, [this] { applyFieldRules(); });
    connect(cboType, qOverload<int>(&QComboBox::activated), this, [this] { runCommand([this] { cboTypeCloseUp(); }); });
    // The list is not bound to data: the chosen position itself is stored, so the third entry
    // writes 2. The signal activated comes from the user's choice and not from setCurrentIndex(),
    // so showing a scheme writes nothing back.
    connect(cboMonthlyType, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        runCommand([this, index] {
            Query &q = dmGlobal->qryCmpHSch;
            if (q.state() == dsEdit || q.state() == dsInsert)
                q.fieldByName(QStringLiteral("IMonthlyType")).setAsInteger(index);
            applyFieldRules();
        });
    });
    // Stores the position like the monthly type. No other control depends on the kind of rounding,
    // so the field rules need not run again.
    connect(cboRounding, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        runCommand([index] {
            Query &q = dmGlobal->qryCmpHSch;
            if (q.state() == dsEdit || q.state() == dsInsert)
                q.fieldByName(QStringLiteral("IRoundingType")).setAsInteger(index);
        });
    });
    connect(&g.qryCmpHSch, &Query::fieldChanged, this, [this](Field *field) {
        // Names are compared in upper case, so entries in this list must be written in upper case
        // to match.
        static const QStringList watched{QStringLiteral("ASCHEME"), QStringLiteral("LVARIABLESCHEME"), QStringLiteral("MAXHOURPERYEAR"),
                                         QStringLiteral("PERCENTOFWORKHOUR"), QStringLiteral("HOURPERMONTH"), QStringLiteral("HOURPERDAY"),
                                         QStringLiteral("HOURPERWEEK"), QStringLiteral("DAYSPERWEEK"), QStringLiteral("MAXDAYSPERYEAR"),
                                         QStringLiteral("LUSEVARSETTINGS")};
        if (field && watched.contains(field->fieldName().toUpper()))
            applyVariableTabRule();
    });
    // The three connections cover a reload, an added rule and a removed one, since each can change
    // whether there is a rule to edit or delete.
    connect(&g.qryCmpHRu, &Query::dataSetChanged, this, [this] { UpdateRuleButtons(); });
    connect(&g.qryCmpHRu, &Query::rowInserted, this, [this] { UpdateRuleButtons(); });
    connect(&g.qryCmpHRu, &Query::rowRemoved, this, [this] { UpdateRuleButtons(); });

    // The one-time change of the band allowance column, per global database.
    {
        IniFile globalIni(GlobalIniFileName());
        ChangeAllowanceColumnOnce(g.dbsGlobalHR, globalIni, GetGlobalSystemFile());
    }
    DBNavigator->setDataSource(ds);
    DataSets << &g.qryCmpHSch << &g.qryCmpHRes << &g.qryCmpHall << &g.qryCmpHRu;
    // The hook holds a pointer to this form, so FormClose() and the destructor take it off again.
    hookRefresh(true);
    // Rules are changed only while the scheme is being edited: Add and Edit show these buttons,
    // Save and Cancel hide them again.
    for (QPushButton *b : {cmdRuleAdd, cmdRuleEdit, cmdRuleDelete})
        b->hide();
    KeepGridColumnOrder(grdAllowance, {QStringLiteral("IAllowance"), QStringLiteral("IServiceFrom"), QStringLiteral("IServiceTo")});
    KeepGridColumnOrder(grdRules, {QStringLiteral("ARulName"), QStringLiteral("ITimePerm"), QStringLiteral("LAllowProbation")});
    ShowCheckBoxColumns(grdRules, {QStringLiteral("LAllowProbation")});
    ShowCheckBoxColumns(grdBrowse, {QStringLiteral("LCarryOver"), QStringLiteral("LIncludeWeekends"), QStringLiteral("LIncludeExceptions"),
                                    QStringLiteral("LDefaultScheme"), QStringLiteral("LAllPerMthServed"), QStringLiteral("LMonthConsidered"),
                                    QStringLiteral("LRounding"), QStringLiteral("LUseGrades")});
    KeepGridColumnOrder(grdRestrictions, {QStringLiteral("ITimeExceed"), QStringLiteral("IRolPeriod"), QStringLiteral("NPercPay")});
    createForm();
    if (g.qryCmpHSch.active()) {
        ShowGridColumns(g.qryCmpHSch, {{QStringLiteral("AScheme"), QStringLiteral("Scheme")},
                                       {QStringLiteral("AType"), QStringLiteral("Type")},
                                       {QStringLiteral("LCarryOver"), QStringLiteral("Carry Over")},
                                       {QStringLiteral("ICarryForward"), QStringLiteral("Carry Forward")},
                                       {QStringLiteral("LIncludeWeekends"), QStringLiteral("Include Weekends")},
                                       {QStringLiteral("LIncludeExceptions"), QStringLiteral("Include Exceptions")},
                                       {QStringLiteral("LDefaultScheme"), QStringLiteral("Default Scheme")},
                                       {QStringLiteral("LAllPerMthServed"), QStringLiteral("Allow Per Month Served")},
                                       {QStringLiteral("IAllPerMthServed"), QStringLiteral("No. Allow Per Month Served")},
                                       {QStringLiteral("LMonthConsidered"), QStringLiteral("Month Considered")},
                                       {QStringLiteral("IMonthConsidered"), QStringLiteral("No. of Month Considered")},
                                       {QStringLiteral("LRounding"), QStringLiteral("Rounding")},
                                       {QStringLiteral("IRoundingType"), QStringLiteral("Rounding Type")},
                                       {QStringLiteral("IMonthlyType"), QStringLiteral("Monthly Type")},
                                       {QStringLiteral("LUseGrades"), QStringLiteral("Use Grades")}});
        SchemeRefresh();
    }
    setListsEnabled(false);
}

// Without this, a later move in the scheme query could call SchemeRefresh() on a form that no
// longer exists.
TfrmCmpHSch::~TfrmCmpHSch()
{
    hookRefresh(false);
}

bool TfrmCmpHSch::editing() const
{
    return isEditing(dmGlobal->qryCmpHSch);
}

void TfrmCmpHSch::hookRefresh(bool on)
{
    // The test covers a call from the destructor when the data module is already gone.
    if (dmGlobal)
        hookSchemeScroll(dmGlobal->qryCmpHSch, on, [this] { SchemeRefresh(); });
}

// Switches the two unbound lists by hand as editing starts or ends. Enabling also runs the field
// rules, which then have the last word on the rounding list; disabling just locks both.
void TfrmCmpHSch::setListsEnabled(bool enabled)
{
    cboMonthlyType->setEnabled(enabled);
    cboRounding->setEnabled(enabled && chkRounding->isChecked());
    if (enabled)
        applyFieldRules();
}

void TfrmCmpHSch::FormShow()
{
    // Only the box is hidden. A scheme whose LUseGrades is set still loses its band controls in
    // applyFieldRules(), whatever this setting says.
    chkUseGrades->setVisible(IniFile(GlobalIniFileName()).readBool(QStringLiteral("Hschemes"), QStringLiteral("UsesGrades"), false));
    TdmGlobal &g = *dmGlobal;
    for (Query *q : {&g.qryCmpHSch, &g.qryCmpHall, &g.qryCmpHRes}) {
        // A closed query is passed over and keeps its labels untranslated.
        if (!q->active())
            continue;
        for (Field *f : q->fields())
            f->setDisplayLabel(TranslateMessage(f->displayLabel()));
    }
    // The call names TfrmBaseCompany directly, as the others in this class do, so an override
    // added to TfrmBaseScheme would be passed over.
    TfrmBaseCompany::FormShow();
    pgcScheme->setCurrentWidget(tbsOptions);
    SchemeRefresh();
    UpdateRuleButtons();
}

// Shows the current scheme in everything that does not follow the record by itself. It runs after
// each move through the hook and is called directly after showing, cancelling and saving. The
// headings of the band and rule grids are set again on each run, provided their queries are open.
void TfrmCmpHSch::SchemeRefresh()
{
    Query &q = dmGlobal->qryCmpHSch;
    if (dmGlobal->qryCmpHall.active()) {
        ShowGridColumns(dmGlobal->qryCmpHall, {{QStringLiteral("IAllowance"), QStringLiteral("Allowance")},
                                               {QStringLiteral("IServiceFrom"), QStringLiteral("Service From (Years)")},
                                               {QStringLiteral("IServiceTo"), QStringLiteral("Service To (Years)")}});
    }
    if (dmGlobal->qryCmpHRu.active()) {
        ShowGridColumns(dmGlobal->qryCmpHRu, {{QStringLiteral("ARulName"), QStringLiteral("Rule Name")},
                                              {QStringLiteral("ITimePerm"), QStringLiteral("Time Permitted")},
                                              {QStringLiteral("LAllowProbation"), QStringLiteral("Allow Probation")}});
    }
    // Without a scheme row there is no unit or list position to read, but the controls still have
    // to be put into their state.
    if (!q.active() || q.isEmpty()) {
        applyFieldRules();
        return;
    }
    UnitCaptions();
    // Setting the positions only displays the record, so the lists send no signals meanwhile.
    const QSignalBlocker b1(cboMonthlyType);
    const QSignalBlocker b2(cboRounding);
    // A stored value out of range is shown as the nearest entry and the record is left alone: 7
    // shows as 2 here and as 5 in the rounding list, -1 as 0 in both.
    cboMonthlyType->setCurrentIndex(std::clamp(q.fieldByName(QStringLiteral("IMonthlyType")).asInteger(), 0, 2));
    cboRounding->setCurrentIndex(std::clamp(q.fieldByName(QStringLiteral("IRoundingType")).asInteger(), 0, 5));
    // Has to follow the lists, because the rule for edtMonthConsidered reads the position of
    // cboMonthlyType.
    applyFieldRules();
    UpdateRuleButtons();
}

// Decides from the field values, apart from the monthly type, which is read from its list. For a
// scheme in edit with LCarryOver True, LRounding False and the first monthly type, edtCarryForward
// is enabled while cboRounding and edtMonthConsidered are not. In browse state these three and
// edtAllPerMth are all disabled.
void TfrmCmpHSch::applyFieldRules()
{
    const Query &q = dmGlobal->qryCmpHSch;
    const bool edit = editing();
    // With grades in use the service bands are hidden rather than disabled, and in browse state as
    // well.
    const bool grades = KESTRUM_UNITY_ID::isTrue(q, "LUseGrades");
    for (QWidget *w : {static_cast<QWidget *>(grdAllowance), static_cast<QWidget *>(cmdBandInsert), static_cast<QWidget *>(cmdBandDelete),
                       static_cast<QWidget *>(cmdBandEdit), static_cast<QWidget *>(cmdBandPost)})
        w->setVisible(!grades);
    // The flag works in reverse: LAllPerMthServed set to True switches the per-month number off.
    // The labels follow the flag alone, while the edit also needs the scheme to be in edit.
    const bool perMonth = !KESTRUM_UNITY_ID::isTrue(q, "LAllPerMthServed");
    for (QWidget *w : {static_cast<QWidget *>(lblPerMonth), static_cast<QWidget *>(lblPerMonthUnit)})
        w->setEnabled(perMonth);
    edtAllPerMth->setEnabled(perMonth && edit);
    cboRounding->setEnabled(edit && KESTRUM_UNITY_ID::isTrue(q, "LRounding"));
    edtCarryForward->setEnabled(edit && KESTRUM_UNITY_ID::isTrue(q, "LCarryOver"));
    edtMonthConsidered->setEnabled(edit && cboMonthlyType->currentIndex() != 0);
    applyVariableTabRule();
}

void TfrmCmpHSch::applyVariableTabRule()
{
    // Read on each call, so a changed setting takes effect at the next scheme move or field change
    // without reopening the form. A missing entry counts as off.
    const bool show = IniFile(GlobalIniFileName()).readBool(QStringLiteral("General"), QStringLiteral("ShowVarSettingsTab"), false);
    pgcScheme->setTabVisible(pgcScheme->indexOf(tbsVariable),
                             VariableSettingsTabVisible(schemeText(dmGlobal->qryCmpHSch, "LVariableScheme"), show));
}

// The text of AType itself becomes the unit behind the two numbers, so a scheme in Days shows Days
// there. The headings of the pay bands change with it, but only while their query is open.
void TfrmCmpHSch::UnitCaptions()
{
    const QString unit = schemeText(dmGlobal->qryCmpHSch, "AType");
    lblCarryUnit->setText(unit);
    lblPerMonthUnit->setText(unit);
    const SchemeUnitCaptions captions = UnitCaptionsFor(unit);
    chkRounding->setText(captions.rounding);
    Query &bands = dmGlobal->qryCmpHRes;
    if (bands.active()) {
        ShowGridColumns(bands, {{QStringLiteral("ITimeExceed"), captions.exceeded},
                                {QStringLiteral("IRolPeriod"), captions.rollover},
                                {QStringLiteral("NPercPay"), QStringLiteral("Percentage Pay")}});
    }
}

void TfrmCmpHSch::cboTypeCloseUp()
{
    Query &q = dmGlobal->qryCmpHSch;
    // Puts the chosen unit into the record first, because the test below reads the record and not
    // the list.
    cboType->updateRecord();
    const QString unit = schemeText(q, "AType");
    // Hours and grades exclude each other. If LUseGrades is True and the user picks Hours, the
    // record briefly holds Hours, the message appears and AType is set back to Days.
    if (unit.compare(QLatin1String("Hours"), Qt::CaseInsensitive) == 0 && KESTRUM_UNITY_ID::isTrue(q, "LUseGrades")) {
        schemeInfo(MessageHeading(163) + MessageText(163));
        if (editing())
            q.fieldByName(QStringLiteral("AType")).setAsString(QStringLiteral("Days"));
    }
    // Comes after the possible return to Days, so the captions show the unit that was kept.
    UnitCaptions();
}

void TfrmCmpHSch::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    Query &q = dmGlobal->qryCmpHSch;
    // If the base did not start an insert, the fields must not be written and the buttons stay
    // hidden.
    if (q.state() != dsInsert)
        return;
    pgcScheme->setCurrentWidget(tbsOptions);
    edtScheme->setFocus();
    // A new scheme gets a definite False in each of these flags instead of an empty text. This
    // happens before setListsEnabled(), whose field rules read some of them.
    for (const char *flag : {"LCarryOver", "LIncludeWeekends", "LIncludeExceptions", "LDefaultScheme", "LAllPerMthServed",
                             "LRounding", "LUseGrades", "LVariableScheme"})
        q.fieldByName(QLatin1String(flag)).setAsString(QStringLiteral("False"));
    for (QPushButton *b : {cmdRuleAdd, cmdRuleEdit, cmdRuleDelete})
        b->show();
    UnitCaptions();
    setListsEnabled(true);
    UpdateRuleButtons();
}

void TfrmCmpHSch::cmdEditClick()
{
    Query &q = dmGlobal->qryCmpHSch;
    // A reserved scheme is turned away before the base can put the row into edit.
    if (IsReservedScheme(schemeText(q, "AScheme"))) {
        schemeInfo(MessageText(168) + MessageLineBreak() + MessageText(169));
        return;
    }
    TfrmBaseCompany::cmdEditClick();
    // The rule buttons and lists are opened only if the row really went into edit.
    if (q.state() != dsEdit)
        return;
    for (QPushButton *b : {cmdRuleAdd, cmdRuleEdit, cmdRuleDelete})
        b->show();
    edtScheme->setFocus();
    setListsEnabled(true);
    UpdateRuleButtons();
}

void TfrmCmpHSch::cmdCancelClick()
{
    setListsEnabled(false);
    TfrmBaseCompany::cmdCancelClick();
    for (QPushButton *b : {cmdRuleAdd, cmdRuleEdit, cmdRuleDelete})
        b->hide();
    // The unbound lists may still show positions chosen before the cancel, so they are set again
    // from the record.
    SchemeRefresh();
}

void TfrmCmpHSch::cmdDeleteClick()
{
    Query &q = dmGlobal->qryCmpHSch;
    setListsEnabled(false);
    if (!q.active() || q.isEmpty())
        return;
    // Read now, because the row is gone when the bands are deleted by this id further down.
    const int schemeId = q.fieldByName(QStringLiteral("ISchemeId")).asInteger();
    // Looks for the scheme in the databases of DatabaseList; if that is not set, an empty list is
    // passed.
    const SchemeUse use = FindSchemeUse(DatabaseList ? DatabaseList() : QList<DatabaseListEntry>(), schemeId, OpenDatabase);
    if (!use.deletable()) {
        // Databases that use the scheme take precedence in the message. Unreadable ones are named
        // only when no use was found.
        const QString lb = MessageLineBreak();
        // A database that could not be read is named as well: the scheme may be in use there.
        const QString where = use.usedIn.isEmpty() ? use.unreadable : use.usedIn;
        DialogService::instance().messageBox(QStringLiteral("Kestrum"),
                                             MessageHeading(170) + MessageText(170) + lb + MessageText(171) + lb + where,
                                             DialogService::Critical, DialogService::Ok);
        return;
    }
    TfrmBaseCompany::cmdDeleteClick();
    Database &hr = dmGlobal->dbsGlobalHR;
    if (dmEmpCom && dmEmpCom->zqLogFile)
        DeleteBandsOfDeletedScheme(hr, *dmEmpCom->zqLogFile, schemeId);
    // The lookup list is reopened so that it drops the deleted scheme. If it was closed, it stays
    // closed.
    if (dmGlobal->qryLUScheme.active()) {
        dmGlobal->qryLUScheme.close();
        dmGlobal->qryLUScheme.open();
    }
}

// Saving a scheme marked as default adds a step to the save session that clears the mark on the
// others. With scheme 3 as the default, saving scheme 7 as default queues the step with id 7. A
// deletion or a scheme without the mark adds nothing.
void TfrmCmpHSch::applyUpdates()
{
    Query &q = dmGlobal->qryCmpHSch;
    if (session().operation() == RecordSession::Operation::Save && q.active() && !q.isEmpty()
        && KESTRUM_UNITY_ID::isTrue(q, "LDefaultScheme")) {
        Database *vezoza = &dmGlobal->dbsGlobalHR;
        const int schemeId = q.fieldByName(QStringLiteral("ISchemeId")).asInteger();
        // The pointer and the id are captured by value, as the step can run after this block has
        // ended.
        session().addStep([vezoza, schemeId] { ClearOtherDefaultSchemes(*vezoza, schemeId); });
    }
    // The step has to be in the session before the base carries out the updates.
    TfrmBaseCompany::applyUpdates();
}

// Works in three stages: bring the typed values into the record and check them, let the base
// write, then reload the scheme and recalculate its employees. A failed check moves the focus to
// the field concerned and returns, with the scheme still in edit.
void TfrmCmpHSch::cmdSaveClick()
{
    TdmGlobal &g = *dmGlobal;
    Query &q = g.qryCmpHSch;
    // An edit may hold text that is not yet in the record, and the checks below read the record.
    for (DBEdit *e : findChildren<DBEdit *>())
        e->updateRecord();
    cboType->updateRecord();
    // Noted now, because the insert state is gone once the base has saved.
    const bool adding = q.state() == dsInsert;
    if (adding && HolidaySchemeNameTaken(g.dbsGlobalHR, schemeText(q, "AScheme"))) {
        schemeInfo(MessageHeading(853) + MessageText(853));
        edtScheme->setFocus();
        return;
    }
    // Ticked with 0 stops the save, ticked with 999 passes, and an unticked scheme may keep 0.
    if (KESTRUM_UNITY_ID::isTrue(q, "LCarryOver") && q.fieldByName(QStringLiteral("ICarryForward")).asInteger() == 0) {
        schemeInfo(
            QStringLiteral("Carry over unused is ticked but max is set to zero. Please enter a valid amount (999 if no limit)"));
        pgcScheme->setCurrentWidget(tbsOptions);
        edtCarryForward->setFocus();
        return;
    }
    // A band still being typed would otherwise not be posted before the base saves.
    if (g.qryCmpHall.state() == dsEdit || g.qryCmpHall.state() == dsInsert)
        g.qryCmpHall.post();
    // Kept for finding the row again after the query is reopened, and for the recalculation.
    const int schemeId = q.fieldByName(QStringLiteral("ISchemeId")).asInteger();
    TfrmBaseCompany::cmdSaveClick(); // refuses silently (AbortError) after showing why
    // Reached only when the base did not refuse, since a refusal leaves the method by exception.
    setListsEnabled(false);
    for (QPushButton *b : {cmdRuleAdd, cmdRuleEdit, cmdRuleDelete})
        b->hide();

    // Closing, reopening and locating move the cursor. The hook is off meanwhile so that
    // SchemeRefresh() does not run on passing rows, and both the normal path and the handler put
    // it back.
    hookRefresh(false);
    try {
        q.close();
        q.open();
        q.locate(QStringLiteral("ISchemeId"), schemeId);

        // Cleared first, so that a skipped recalculation does not report the figures of an earlier
        // save.
        LastRecalc = SchemeRecalcSummary();
        Query *list = CurrentEmployeeMaster();
        Database *employeeDb = SystemDatabase(aliases::Employee());
        // The recalculation needs an open employee list, a connected employee database and the
        // log. If one is missing it is skipped, and the save still stands.
        if (list && list->active() && employeeDb && employeeDb->connected() && dmEmpCom && dmEmpCom->zqLogFile) {
            std::unique_ptr<TfrmProgress> progress;
            SchemeRecalcProgress hooks;
            // The progress window is created only when the recalculation reports its number of
            // members, which becomes the end of the meter: 40 members give a maximum of 40. The
            // hooks refer to progress, which is declared before them and so outlives them.
            hooks.begin = [&progress](int members) {
                progress = std::make_unique<TfrmProgress>();
                progress->lblCaption->setText(MessageText(662));
                progress->setWindowTitle(MessageText(663));
                progress->Meter->setMaximum(members);
                progress->show();
                QCoreApplication::processEvents();
            };
            hooks.step = [&progress] {
                progress->StepIt();
                // The recalculation runs in this call and does not return to the event loop, so
                // the window is given its chance to repaint here.
                QCoreApplication::processEvents();
            };
            hooks.end = [&progress] { progress.reset(); };
            LastRecalc = RecalculateSchemeMembers(*employeeDb, *list, *dmEmpCom->zqLogFile, schemeId, LeaveYearStartDate(),
                                                  LeaveYearEndDate(), hooks);
            if (!LastRecalc.error.isEmpty())
                schemeInfo(LastRecalc.error);
        }
        // The summary is shown for a changed scheme only; a new one is saved without it.
        if (!adding)
            schemeInfo(SchemeSaveSummaryText(LastRecalc));
        hookRefresh(true);
        // The moves above were made with the hook off, so the display is brought up to date by
        // hand.
        SchemeRefresh();
        RemoveOrphanRules(g.dbsGlobalHR);
    } catch (const std::exception &error) {
        // The base has already saved by now: an error from the reload or the recalculation is
        // shown but does not undo the save. The hook goes back first, so the form keeps following
        // the scheme list.
        hookRefresh(true);
        const auto *db = dynamic_cast<const DbError *>(&error);
        schemeInfo(db ? db->message() : QString::fromUtf8(error.what()));
    }
    // Runs after a failure too, so the lookup list picks up a new or renamed scheme in either
    // case.
    if (g.qryLUScheme.active()) {
        g.qryLUScheme.close();
        g.qryLUScheme.open();
    }
}

// Decides only whether the buttons are enabled; showing and hiding them is left to Add, Edit, Save
// and Cancel. Add needs just an open query, Edit and Delete also a rule.
void TfrmCmpHSch::UpdateRuleButtons()
{
    const Query &rules = dmGlobal->qryCmpHRu;
    cmdRuleAdd->setEnabled(rules.active());
    const bool hasRules = rules.active() && !rules.isEmpty();
    cmdRuleEdit->setEnabled(hasRules);
    cmdRuleDelete->setEnabled(hasRules);
}

// Opens the rule row before the dialog is built, because the dialog binds to the current row, and
// then posts or cancels by its result. The rule is only posted to the query here, whereas its
// bands are applied from within the dialog.
void TfrmCmpHSch::openRule(bool adding)
{
    Query &rules = dmGlobal->qryCmpHRu;
    if (adding)
        rules.append();
    else
        rules.edit();
    TfrmCmpHRu dialog(schemeText(dmGlobal->qryCmpHSch, "AType"), this);
    if (dialog.exec() == QDialog::Accepted)
        rules.post();
    else
        rules.cancel();
    UpdateRuleButtons();
}

void TfrmCmpHSch::cmdRuleAddClick()
{
    openRule(true);
}

void TfrmCmpHSch::cmdRuleEditClick()
{
    if (dmGlobal->qryCmpHRu.active() && !dmGlobal->qryCmpHRu.isEmpty())
        openRule(false);
}

void TfrmCmpHSch::grdRulesDblClick()
{
    // The grid still takes double clicks when the rule buttons are hidden, so the edit state of
    // the scheme is tested here, which cmdRuleEditClick() leaves to its button.
    if (editing() && dmGlobal->qryCmpHRu.active() && !dmGlobal->qryCmpHRu.isEmpty())
        openRule(false);
}

void TfrmCmpHSch::cmdRuleDeleteClick()
{
    Query &rules = dmGlobal->qryCmpHRu;
    // An empty list returns before the question is asked.
    if (!rules.active() || rules.isEmpty() || !AskNumberedQuestion(659))
        return;
    Query &bands = dmGlobal->qryCmpHRes;
    // The bands go first and at once, as they were written: moving off the rule reopens them.
    while (bands.active() && !bands.isEmpty())
        bands.deleteRecord();
    // A rule that had no bands usually leaves nothing to apply, and the log is then not called.
    if (bands.updatesPending() && dmEmpCom && dmEmpCom->zqLogFile)
        dmEmpCom->zqLogFile->ApplyAndLog(dmGlobal->dbsGlobalHR, {&bands});
    // Only the bands were applied above; the rule itself is just removed from the query here.
    rules.deleteRecord();
    UpdateRuleButtons();
}

void TfrmCmpHSch::FormClose()
{
    TfrmBaseCompany::FormClose();
    // A closed form no longer follows the scheme list. The destructor takes the hook off as well,
    // for a form that is destroyed without being closed.
    hookRefresh(false);
}
