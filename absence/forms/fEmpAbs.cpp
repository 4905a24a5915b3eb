/*
 * Builds and drives the screen on which an employee's absences are entered, listed and totalled.
 * Its controls are bound to the absence query, and a rules object works on that same query; clicks
 * and focus changes call steps on the rules, whose mode flags (recurring, global, split) are set
 * and cleared here. A save goes from cmdSaveClick through PrepareSave and the base save to
 * applyUpdates, which adds the follow-up writes to the session. m_lastSaveDone is cleared before a
 * save or delete and set at the end of applyUpdates, so the callers can tell whether the data was
 * stored.
 */
#include "fEmpAbs.h"
#include "uGridOrder.h"

#include "Clock.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "fEmpAbsD.h"
#include "fGlbRecr.h"
#include "forms/fGlobalUpUi.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "forms/fMainForm.h"
#include "forms/Progress.h"
#include "logfile.h"
#include "uErrorText.h"
#include "uMessages.h"
#include "uBaseBas.h"
#include "uShared.h"
#include "Common.h"

#include <algorithm>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// Read-only boxes are yellow.
void yellow(QWidget *edit)
{
    edit->setStyleSheet(QStringLiteral("background-color: yellow;"));
}

} } // namespace KESTRUM_UNITY_ID

TfrmEmpAbs::TfrmEmpAbs(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpAbs"));
    setWindowTitle(QStringLiteral("Employee Holiday & Absence Details"));
    Label2->setText(QStringLiteral("Holiday & Absence Details"));
    SetTag(this, 710);
    Query &abs = dmEmpHst->qryEmpAbs;
    // Made before the pages, because the edit and additional pages bind their controls to this
    // pointer.
    dsEmpAbs = new DataSource(&abs, this);
    dsEmpAbs->setObjectName(QStringLiteral("dsEmpAbs"));
    // The rules get the data modules' own queries, so they and the bound controls act on the same
    // current row. The employee database and the log are dereferenced here and must exist before
    // the screen is made.
    m_rules = std::make_unique<TEmpAbsRules>(abs, dmEmpHst->QryEmpAbsD, dmEmpDts->qryEmpDts, *dmEmpCom->dbsEmp, *dmEmpCom->zqLogFile);
    // The rules open their dialogs through these two callbacks, which give each dialog this screen
    // as its parent. The day editor's result is not used; the pay confirmation tells the rules
    // whether the user accepted.
    m_rules->dialogs.editDays = [this](Query &days, const QString &staffNo, int absenceKey, const QString &text) {
        TfrmEmpAbsD dialog(days, staffNo, absenceKey, text, this);
        dialog.exec();
    };
    m_rules->dialogs.confirmPay = [this](vasselin::TAbsConfModel &model,
                                         const QList<vasselin::GlobalUpdateUi::EarlierAbsence> &earlier, const QString &units) {
        vasselin::TfrmAbsConf dialog(model, earlier, this, units);
        return dialog.exec() == QDialog::Accepted;
    };

    buildEditPage();
    buildAdditionalPage();
    buildBrowsePage();

    DBNavigator->setDataSource(dsEmpAbs);
    // applyUpdates looks for pending changes in DataSets. Without the absence query in it, the day
    // rows and the balance would not be written along with an absence.
    DataSets << &abs;
    OfferGlobalUpdate(); // the global insert books one absence for many employees
    // The screen may not open without a leave year: its balance and cut-off need one.
    if (m_rules->LoadLeaveYear())
        recalcLeaveQuietly();
    createForm();
    // isHidden is used because isVisible is false for a child of a window that has not been shown
    // yet, whatever the user's rights are. FormShow repeats the test.
    cmdGlbCalc->setVisible(!cmdAdd->isHidden());
}

TfrmEmpAbs::~TfrmEmpAbs() = default;

// Lays out two grids side by side, the entry fields on the left and the cost figures on the right,
// sharing the width 3 to 2. The local helpers keep caption, list button and exit handling alike
// for each field.
void TfrmEmpAbs::buildEditPage()
{
    auto *page = new QHBoxLayout(tbsEdit);
    auto *left = new QGridLayout;
    auto *right = new QGridLayout;
    page->addLayout(left, 3);
    page->addLayout(right, 2);
    // addGridRow advances this counter itself. Where a widget is placed directly, as with the
    // ticks and the notes, the code has to add one by hand, or the next row would land on top of
    // it.
    int row = 0;
    const auto caption = [this](const char *name, const QString &text, const char *fieldNo) {
        auto *label = new TSuperLabel(text, tbsEdit);
        label->setObjectName(QString::fromLatin1(name));
        label->FieldNo = QString::fromLatin1(fieldNo);
        return label;
    };
    // A list's button carries its field's number: the list is titled by the field's caption, and
    // a list that depends on another (the categories of a type) is named by the value of that
    // other button's field, as the check on leaving the box names it.
    const auto pick = [this](const char *name, const QString &list, const char *fieldNo) {
        auto *button = NewPickListButton(tbsEdit, name, list, QString(), QString::fromLatin1(fieldNo), PickListsLocked);
        button->setMaximumWidth(32);
        SetTag(button, 12);
        return button;
    };
    const auto exit = [this](TExitNotifyDBEdit *edit, void (TfrmEmpAbs::*handler)()) {
        // The handler pointer is captured by value because the box calls it long after this helper
        // has returned.
        edit->OnExitHandler = [this, handler](QObject *) { runCommand([this, handler] { (this->*handler)(); }); };
    };

    edtType = makeDataControl<DBEdit>(tbsEdit, "edtType", dsEmpAbs, "AAbsType", 12);
    popType = pick("popType", QStringLiteral("Absence Type"), "321");
    widgets::addGridRow(left, row, caption("lblType", QStringLiteral("Type"), "321"), edtType, popType);
    edtCategory = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtCategory", dsEmpAbs, "ACategory", 12);
    popCategory = pick("popCategory", QStringLiteral("Absence Category"), "307");
    exit(edtCategory, &TfrmEmpAbs::edtCategoryExit);
    // A category picked from the list gets its defaults as a typed one does on leaving the box:
    // the step runs once the list has put its entry in the box, wherever the focus goes after.
    connect(popCategory, &QPushButton::clicked, this, [this] { runCommand([this] { edtCategoryExit(); }); });
    widgets::addGridRow(left, row, caption("lblCategory", QStringLiteral("Category"), "307"), edtCategory, popCategory);
    dtpStartDate = makeDataControl<DBDateEdit>(tbsEdit, "dtpStartDate", dsEmpAbs, "StartDate", 12);
    // The date boxes have no exit handler like the text boxes. Their focus changes reach the rules
    // through eventFilter, so a date box without this line would skip its steps.
    dtpStartDate->installEventFilter(this);
    widgets::addGridRow(left, row, caption("lblStartDate", QStringLiteral("Start Date"), "300"), dtpStartDate);
    dtpEndDate = makeDataControl<DBDateEdit>(tbsEdit, "dtpEndDate", dsEmpAbs, "EndDate", 12);
    dtpEndDate->installEventFilter(this);
    widgets::addGridRow(left, row, caption("lblEndDate", QStringLiteral("End Date"), "301"), dtpEndDate);

    // The main duration box shows the scheme's unit, the second the other unit.
    edtDuration = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtDuration", dsEmpAbs, "NDays", 12);
    // This pairing suits a scheme that counts days. ApplySchemeUnits swaps the two fields for a
    // scheme in hours, so code must not take edtDuration to mean NDays.
    edtDuration2 = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtDuration2", dsEmpAbs, "NHours", 12);
    exit(edtDuration, &TfrmEmpAbs::edtDurationExit);
    exit(edtDuration2, &TfrmEmpAbs::edtDurationExit);
    // textEdited fires for the user's typing but not for text set by the program, so showing
    // another absence does not count as a changed duration.
    connect(edtDuration, &QLineEdit::textEdited, this, [this] { runCommand([this] { m_rules->DurationChanged(); }); });
    lblUnits = widgets::label(tbsEdit, "lblUnits", MessageText(707));
    lblUnitsOther = widgets::label(tbsEdit, "lblUnitsOther", QStringLiteral("Hours"));
    auto *durations = new QWidget(tbsEdit);
    auto *durationRow = new QHBoxLayout(durations);
    durationRow->setContentsMargins(0, 0, 0, 0);
    durationRow->addWidget(edtDuration);
    durationRow->addWidget(lblUnits);
    durationRow->addSpacing(12);
    durationRow->addWidget(edtDuration2);
    durationRow->addWidget(lblUnitsOther);
    widgets::addGridRow(left, row, caption("lblDuration", QStringLiteral("Duration"), "302"), durations);

    edtReason = makeDataControl<DBEdit>(tbsEdit, "edtReason", dsEmpAbs, "AReason", 12);
    popReason = pick("popReason", QStringLiteral("Absence Reason"), "308");
    widgets::addGridRow(left, row, caption("lblReason", QStringLiteral("Reason"), "308"), edtReason, popReason);
    dtpSubmitted = makeDataControl<DBDateEdit>(tbsEdit, "dtpSubmitted", dsEmpAbs, "DSubmitted", 12);
    dtpSubmitted->installEventFilter(this);
    // The dictionary's number 331 holds the first column registered under it, "Edited by":
    // the submitted date keeps its own caption.
    widgets::addGridRow(left, row, caption("lblSubmitted", QStringLiteral("Date Submitted"), ""), dtpSubmitted);

    const auto tick = [this](const char *name, const char *field, const QString &text) {
        auto *box = makeDataControl<DBCheckBox>(tbsEdit, name, dsEmpAbs, field, 12);
        box->setText(text);
        // As on the other bound boxes, the column holds these exact texts and not a Boolean.
        box->setValueChecked(QStringLiteral("True"));
        box->setValueUnchecked(QStringLiteral("False"));
        return box;
    };
    chkIsLeave = tick("chkIsLeave", "IsAnnualLeave", QStringLiteral("Deduct from Leave Allowance"));
    chkService = tick("chkService", "LService", QStringLiteral("Deduct from Service Days"));
    chkCertRequired = tick("chkCertRequired", "LCertRequired", QStringLiteral("Certificate Required"));
    chkCertReceived = tick("chkCertReceived", "LCertReceived", QStringLiteral("Certificate Received"));
    auto *ticks = new QGridLayout;
    ticks->addWidget(chkIsLeave, 0, 0);
    ticks->addWidget(chkService, 0, 1);
    ticks->addWidget(chkCertRequired, 1, 0);
    ticks->addWidget(chkCertReceived, 1, 1);
    left->addLayout(ticks, row++, 0, 1, 3);
    memNotes = makeDataControl<DBMemo>(tbsEdit, "memNotes", dsEmpAbs, "MNotes", 12);
    left->addWidget(caption("lblNotes", QStringLiteral("Notes"), "310"), row, 0, Qt::AlignTop);
    left->addWidget(memNotes, row++, 1, 1, 2);
    left->setColumnStretch(1, 1);

    int r = 0;
    edtCurrency = makeDataControl<DBEdit>(tbsEdit, "edtCurrency", dsEmpAbs, "ACurrency", 0);
    edtCurrency->setReadOnly(true);
    widgets::addGridRow(right, r, caption("lblCurrency", QStringLiteral("Currency"), "320"), edtCurrency);
    edtCost = makeDataControl<DBEdit>(tbsEdit, "edtCost", dsEmpAbs, "NCost", 0);
    edtCost->setReadOnly(true);
    widgets::addGridRow(right, r, caption("lblCost", QStringLiteral("Cost"), "303"), edtCost);
    edtOnCost = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtOnCost", dsEmpAbs, "XOnCost", 12);
    // On cost, additional cost, days payable and pay share this exit handler, because a change in
    // any one of them calls for the total cost to be worked out again.
    exit(edtOnCost, &TfrmEmpAbs::edtCostExit);
    widgets::addGridRow(right, r, caption("lblOnCost", QStringLiteral("% On Cost"), "304"), edtOnCost);
    edtAddCost = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtAddCost", dsEmpAbs, "AdditionalCost", 12);
    exit(edtAddCost, &TfrmEmpAbs::edtCostExit);
    widgets::addGridRow(right, r, caption("lblAddCost", QStringLiteral("Additional Cost"), "305"), edtAddCost);
    edtDaysPayable = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtDaysPayable", dsEmpAbs, "NoDaysPay", 12);
    exit(edtDaysPayable, &TfrmEmpAbs::edtCostExit);
    lblDaysPayable = caption("lblDaysPayable", QStringLiteral("Days Payable"), "340");
    widgets::addGridRow(right, r, lblDaysPayable, edtDaysPayable);
    edtPay = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtPay", dsEmpAbs, "NPay", 12);
    exit(edtPay, &TfrmEmpAbs::edtCostExit);
    widgets::addGridRow(right, r, caption("lblPay", QStringLiteral("Pay"), "350"), edtPay);
    edtPayDeducted = makeDataControl<DBEdit>(tbsEdit, "edtPayDeducted", dsEmpAbs, "NPayDed", 0);
    edtPayDeducted->setReadOnly(true);
    widgets::addGridRow(right, r, caption("lblPayDeducted", QStringLiteral("Pay Deducted"), "360"), edtPayDeducted);
    edtTotalCost = makeDataControl<DBEdit>(tbsEdit, "edtTotalCost", dsEmpAbs, "TotalCost", 0);
    edtTotalCost->setReadOnly(true);
    widgets::addGridRow(right, r, caption("lblTotalCost", QStringLiteral("Total Cost"), "306"), edtTotalCost);
    // The casts give the braced list a single element type; with the mixed pointer types the loop
    // would not compile.
    for (QWidget *w : {static_cast<QWidget *>(edtCurrency), static_cast<QWidget *>(edtCost),
                       static_cast<QWidget *>(edtPayDeducted), static_cast<QWidget *>(edtTotalCost)})
        KESTRUM_UNITY_ID::yellow(w);
    // Cost figures are behind security tag 760 for the rights of the screen.
    for (QWidget *w : {static_cast<QWidget *>(edtCost), static_cast<QWidget *>(edtTotalCost), static_cast<QWidget *>(edtPayDeducted)})
        w->setProperty("securityTag", 760);

    cmdSched = widgets::pushButton(tbsEdit, "cmdSched", QStringLiteral("Schedule"));
    SetTag(cmdSched, 51);
    cmdGlbCalc = widgets::pushButton(tbsEdit, "cmdGlbCalc", QStringLiteral("&Recur"));
    SetTag(cmdGlbCalc, 51);
    connect(cmdSched, &QPushButton::clicked, this, [this] { runCommand([this] { cmdSchedClick(); }); });
    connect(cmdGlbCalc, &QPushButton::clicked, this, [this] { runCommand([this] { cmdGlbCalcClick(); }); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSched);
    buttons->addWidget(cmdGlbCalc);
    right->addLayout(buttons, r++, 0, 1, 3);
    // r now points past the buttons, and this empty row takes the spare height so that the fields
    // stay together at the top.
    right->setRowStretch(r, 1);
    right->setColumnStretch(1, 1);
}

void TfrmEmpAbs::buildAdditionalPage()
{
    tbsAdditional = widgets::tabPage(pgcDetails, "tbsAdditional", QStringLiteral("Additional"));
    // The position is looked up from the edit tab, so the page follows it even if tabs are added
    // in front.
    pgcDetails->insertTab(pgcDetails->indexOf(tbsEdit) + 1, tbsAdditional, QStringLiteral("Additional"));
    auto *grid = new QGridLayout(tbsAdditional);
    int row = 0;
    // The caption numbers run on through the four loops: the text fields take 370 to 374, the
    // checks 375 and 376, the dates 377 and 378, and the numbers 379 and 380. Raising one loop's
    // count would run into the numbers of the next.
    for (int i = 1; i <= 5; ++i) {
        auto *label = new TSuperLabel(QStringLiteral("User Field %1").arg(i), tbsAdditional);
        label->setObjectName(QStringLiteral("lblAbsUser%1").arg(i));
        label->FieldNo = QString::number(369 + i);
        // The byte arrays are kept in variables because constData only points into them. The calls
        // further down use temporaries instead, which live until the end of the full statement.
        const QByteArray edit = QStringLiteral("edtAbsUser%1").arg(i).toLatin1();
        const QByteArray field = QStringLiteral("AbsUser%1").arg(i).toLatin1();
        auto *box = makeDataControl<DBEdit>(tbsAdditional, edit.constData(), dsEmpAbs, field.constData(), 12);
        auto *button = NewPickListButton(tbsAdditional, QStringLiteral("popAbsUser%1").arg(i).toLatin1().constData(), QStringLiteral("AbsUser%1").arg(i));
        button->setMaximumWidth(32);
        SetTag(button, 12);
        widgets::addGridRow(grid, row, label, box, button);
    }
    for (int i = 1; i <= 2; ++i) {
        auto *label = new TSuperLabel(QStringLiteral("User Check %1").arg(i), tbsAdditional);
        label->FieldNo = QString::number(374 + i);
        auto *box = makeDataControl<DBCheckBox>(tbsAdditional, QStringLiteral("chkUserCheck%1").arg(i).toLatin1().constData(),
                                                dsEmpAbs, QStringLiteral("LUserCheck%1").arg(i).toLatin1().constData(), 12);
        box->setValueChecked(QStringLiteral("True"));
        box->setValueUnchecked(QStringLiteral("False"));
        widgets::addGridRow(grid, row, label, box);
    }
    for (int i = 1; i <= 2; ++i) {
        auto *label = new TSuperLabel(QStringLiteral("User Date %1").arg(i), tbsAdditional);
        label->FieldNo = QString::number(376 + i);
        widgets::addGridRow(grid, row, label,
                            makeDataControl<DBDateEdit>(tbsAdditional, QStringLiteral("dtpUserDate%1").arg(i).toLatin1().constData(),
                                                        dsEmpAbs, QStringLiteral("DUserDate%1").arg(i).toLatin1().constData(), 12));
    }
    for (int i = 1; i <= 2; ++i) {
        auto *label = new TSuperLabel(QStringLiteral("User Number %1").arg(i), tbsAdditional);
        label->FieldNo = QString::number(378 + i);
        widgets::addGridRow(grid, row, label,
                            makeDataControl<DBEdit>(tbsAdditional, QStringLiteral("edtUserNo%1").arg(i).toLatin1().constData(), dsEmpAbs,
                                                    QStringLiteral("UserNo%1").arg(i).toLatin1().constData(), 12));
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
}

void TfrmEmpAbs::buildBrowsePage()
{
    // The new row is added to the layout the page already has. The cast is not checked at run
    // time, so the base must have given this page a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(tbsBrowse->layout());
    auto *bottom = new QHBoxLayout;
    layout->addLayout(bottom);

    auto [holiday, holidayGrid] = widgets::groupBox<QGridLayout>(tbsBrowse, "gbxHolidayAllowance", QStringLiteral("Holiday Allowance..."));
    gbxHolidayAllowance = holiday;
    // The balances are fields of the employee, not of an absence, so these boxes follow the
    // employee list's data source and stay the same while the user moves through the absences.
    DataSource *master = &dmEmpDts->dsEmpDts;
    // The unit label is handed back through the reference so that ApplySchemeUnits can change its
    // text later. The text given here is only a starting value.
    const auto balance = [&](const char *name, const char *field, const QString &text, const char *unitName, QLabel *&unit, int row) {
        auto *edit = makeDataControl<DBEdit>(holiday, name, master, field, 0);
        edit->setReadOnly(true);
        KESTRUM_UNITY_ID::yellow(edit);
        unit = widgets::label(holiday, unitName, MessageText(707));
        holidayGrid->addWidget(widgets::label(holiday, nullptr, text), row, 0);
        holidayGrid->addWidget(edit, row, 1);
        holidayGrid->addWidget(unit, row, 2);
        return edit;
    };
    edtAllowance = balance("edtAllowance", "LeaveAllowance", QStringLiteral("Holiday Allowance"), "lblUnits1", lblUnits1, 0);
    edtTaken = balance("edtTaken", "LeaveTaken", QStringLiteral("Holiday Taken"), "lblUnits2", lblUnits2, 1);
    edtCarried = balance("edtCarried", "LeaveCF", QStringLiteral("Carried Over From Last Year"), "lblUnits3", lblUnits3, 2);
    edtRemaining = balance("edtRemaining", "LeaveRemaining", QStringLiteral("Holiday Remaining"), "lblUnits4", lblUnits4, 3);
    bottom->addWidget(holiday);

    auto [panel, panelGrid] = widgets::groupBox<QGridLayout>(tbsBrowse, "pnlCalcDaysLost", QString());
    pnlCalcDaysLost = panel;
    // Unlike the balances, these boxes are bound to no field: wpUpdateTotals fills them, and
    // ApplySchemeUnits writes their captions, which start empty.
    const auto total = [&](const char *name, const char *labelName, QLabel *&label, int row, int column) {
        label = widgets::label(panel, labelName, QString());
        auto *edit = widgets::readOnlyEdit(panel, name);
        KESTRUM_UNITY_ID::yellow(edit);
        edit->setMaximumWidth(90);
        panelGrid->addWidget(label, row, column);
        panelGrid->addWidget(edit, row, column + 1);
        return edit;
    };
    edtTotalThisYear = total("edtTotalThisYear", "lblTotalDays", lblTotalDays, 0, 0);
    edtPerThisYear = total("edtPerThisYear", "lblPerTotalDays", lblPerTotalDays, 1, 0);
    edtTotalJoin = total("edtTotalJoin", "lblJoinTotal", lblJoinTotal, 2, 0);
    edtPerJoin = total("edtPerJoin", "lblPerJoin", lblPerJoin, 3, 0);
    chkAnnualLeave = widgets::checkBox(panel, "chkAnnualLeave", QStringLiteral(" Include Annual Leave"), true);
    panelGrid->addWidget(chkAnnualLeave, 4, 0, 1, 2);
    // Connected after the box has its starting state, so building the page does not set off a
    // calculation of the totals.
    connect(chkAnnualLeave, &QCheckBox::toggled, this, [this] { runCommand([this] { chkAnnualLeaveClick(); }); });
    bottom->addWidget(panel);
}

// --- Showing and the employee ---------------------------------------------------------------------

void TfrmEmpAbs::FormShow()
{
    TfrmBaseHR::FormShow();
    ApplySchemeUnits();
    // Without a leave year the rest is skipped, so no totals are worked out and no grid is
    // arranged on a screen that is closing.
    if (m_rules->NoLeaveYear) {
        close();
        return;
    }
    // The screen starts in ordinary entry, whatever mode the rules were left in when it was last
    // shown.
    m_rules->RecurMode = false;
    wpUpdateTotals();
    SkipFutureAbsences();
    if (cmdAdd->isHidden())
        cmdGlbCalc->hide();
    // The chart would show dates or categories the user may not see.
    const QWidget *boxes[] = {edtCategory, edtReason, dtpStartDate, dtpEndDate};
    // One box painted silver out of the four is enough to take the chart away.
    if (std::any_of(std::begin(boxes), std::end(boxes), PaintedSilverByRights)) {
        cmdSched->hide();
        SetTag(cmdSched, 0);
    }
    // The grid's columns in the screen's order, with their captions.
    Query &abs = dmEmpHst->qryEmpAbs;
    const QList<std::pair<const char *, const char *>> columns = {
        {"StartDate", "Start Date"}, {"EndDate", "End Date"}, {"ACategory", "Category"}, {"AReason", "Reason"},
        {"DaysLost", "Days Lost"}, {"NCost", "Cost"}, {"XOnCost", "% On Cost"}, {"AdditionalCost", "Additional Cost"},
        {"IsAnnualLeave", "Is Annual Leave"}, {"TotalCost", "Total Cost"}};
    if (abs.active()) {
        // Every field is hidden first, so a column that is not in the list above cannot show up in
        // the grid.
        for (Field *f : abs.fields())
            f->setVisible(false);
        for (const auto &[name, title] : columns) {
            // A listed field that the query does not have is passed over, and the others are still
            // shown.
            if (Field *f = abs.findField(QLatin1String(name))) {
                f->setVisible(true);
                f->setDisplayLabel(QLatin1String(title));
            }
        }
        ShowCheckBoxColumns(grdBrowse, {QStringLiteral("IsAnnualLeave")});
        QHeaderView *header = grdBrowse->horizontalHeader();
        // The next free place from the left. It grows only when a caption is found, so a missing
        // column leaves no gap: without Start Date, End Date would go to place 0.
        int to = 0;
        for (const auto &[name, title] : columns) {
            for (int section = 0; section < header->count(); ++section) {
                // Sections are recognised by the captions set just above, so a caption changed
                // after that point would no longer be found and its column would keep its old
                // place.
                const QString caption = grdBrowse->model()->headerData(section, Qt::Horizontal).toString();
                if (caption == QLatin1String(title)) {
                    // The loop counts logical sections, which keep their numbers when columns
                    // move, while moveSection expects positions on the screen; visualIndex turns
                    // the one into the other.
                    header->moveSection(header->visualIndex(section), to++);
                    break;
                }
            }
        }
        // The ten columns fit the page, so the grid never scrolls sideways past its first.
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        grdBrowse->horizontalScrollBar()->setValue(0);
    }
}

void TfrmEmpAbs::FormClose()
{
    TfrmBaseHR::FormClose();
}

// Runs when the screen is shown and again after a change of employee, because the next employee's
// scheme may count in another unit.
void TfrmEmpAbs::ApplySchemeUnits()
{
    // The rules have to take over the unit first: the text, the hours test and the captions below
    // are all read from them.
    m_rules->ApplySchemeUnits();
    const QString text = m_rules->SchemeUnits;
    chkIsLeave->setText(MessageText(228) + QLatin1Char(' ') + text + MessageText(229));
    lblDaysPayable->setText(text + MessageText(732));
    lblUnits->setText(TranslateMessage(text));
    const bool hours = m_rules->HoursMode();
    // In hours the main box shows NHours and the second NDays; otherwise it is the other way
    // round. The main box therefore keeps the scheme's own unit, and the label beside the second
    // names the one left over.
    edtDuration->setDataField(hours ? QStringLiteral("NHours") : QStringLiteral("NDays"));
    edtDuration2->setDataField(hours ? QStringLiteral("NDays") : QStringLiteral("NHours"));
    lblUnitsOther->setText(hours ? QStringLiteral("Days") : QStringLiteral("Hours"));
    for (QLabel *unit : {lblUnits1, lblUnits2, lblUnits3, lblUnits4})
        unit->setText(text);
    lblTotalDays->setText(MessageText(230) + QLatin1Char(' ') + text + MessageText(231));
    lblPerTotalDays->setText(MessageText(232) + QLatin1Char(' ') + text + MessageText(231));
    lblJoinTotal->setText(MessageText(230) + QLatin1Char(' ') + text + MessageText(728));
    lblPerJoin->setText(MessageText(232) + QLatin1Char(' ') + text + MessageText(728));
}

// A failed recalculation is shown as message 793 and goes no further, so the screen still opens
// and a change of employee still completes. The balance then remains as it was before the call or
// as far as the rules had got.
void TfrmEmpAbs::recalcLeaveQuietly()
{
    try {
        m_rules->RecalcLeaveTaken();
    } catch (const std::exception &error) {
        ShowNumberedError(793, ErrorText(error));
    }
}

void TfrmEmpAbs::RecalcLeaveTaken()
{
    // The year is loaded again before the balance is worked out, because the balance depends on
    // it.
    m_rules->LoadLeaveYear();
    recalcLeaveQuietly();
}

void TfrmEmpAbs::wpUpdateTotals()
{
    const TEmpAbsRules::Totals totals = m_rules->wpUpdateTotals(chkAnnualLeave->isChecked());
    // An empty first figure is taken to mean that there is no result. The four boxes are filled
    // together or not at all.
    if (totals.totalThisYear.isEmpty())
        return;
    edtTotalThisYear->setText(totals.totalThisYear);
    edtPerThisYear->setText(totals.perThisYear);
    edtTotalJoin->setText(totals.totalJoin);
    edtPerJoin->setText(totals.perJoin);
}

void TfrmEmpAbs::SkipFutureAbsences()
{
    Query &abs = dmEmpHst->qryEmpAbs;
    // Moving to another row would disturb an absence being entered, so this works only while
    // browsing.
    if (!abs.active() || abs.state() != dsBrowse)
        return;
    const QDateTime now = wallclock::now();
    // Moves on from the current row, not from the first, and stops at a start that is not later
    // than now, at a row without a start date or at the end. It relies on the latest absence
    // coming first: with starts in December, October and March and today in June, it passes two
    // rows and rests on March.
    while (!abs.eof() && !abs.fieldByName(QStringLiteral("StartDate")).isNull()
           && abs.fieldByName(QStringLiteral("StartDate")).asDateTime() > now) {
        // If next does not change the row number, the loop ends here. Otherwise a list that stays
        // on its last row without reporting its end would keep it running.
        const int before = abs.recNo();
        abs.next();
        if (abs.recNo() == before)
            break;
    }
}

// The handlers below call this after the base has moved to the other employee, because the three
// steps work from the employee who is current at that moment.
void TfrmEmpAbs::afterEmployeeChange()
{
    ApplySchemeUnits();
    RecalcLeaveTaken();
    wpUpdateTotals();
}

void TfrmEmpAbs::navEmpDetailsClick()
{
    TfrmBaseHR::navEmpDetailsClick();
    afterEmployeeChange();
    SkipFutureAbsences();
}

void TfrmEmpAbs::sbnPostNameClick()
{
    TfrmBaseHR::sbnPostNameClick();
    afterEmployeeChange();
}

void TfrmEmpAbs::sbnQuickFindClick()
{
    TfrmBaseHR::sbnQuickFindClick();
    afterEmployeeChange();
    SkipFutureAbsences();
}

// --- Add, edit, cancel ------------------------------------------------------------------------------

void TfrmEmpAbs::cmdAddClick()
{
    m_rules->PartDay = false;
    m_rules->LastCategory.clear();
    m_rules->EndDateTyped = false;
    // The box being left runs its exit step now, on the row it belongs to, and not later on the
    // new one.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // A failed check ends the command before a new row has been started, so there is nothing to
    // undo.
    if (!m_rules->CheckEmployeeScheme())
        return;
    TfrmBaseHR::cmdAddClick();
    // The base can return without having started a new row. Going on would write the defaults
    // below into an absence that is already stored.
    if (dmEmpHst->qryEmpAbs.state() != dsInsert)
        return;
    m_rules->NewAbsenceDefaults();
    // For the second part of a split absence these values must come after the general defaults,
    // which would otherwise overwrite them.
    if (m_rules->YearEndSplit)
        m_rules->PrefillSecondPart();
    edtCategory->setFocus();
    // Schedule stays off during entry; a completed save or a cancel turns it on again.
    cmdSched->setEnabled(false);
}

void TfrmEmpAbs::cmdEditClick()
{
    // An edit is refused on the same scheme check as an add, before the row is opened for change.
    if (!m_rules->CheckEmployeeScheme())
        return;
    TfrmBaseHR::cmdEditClick();
    dtpStartDate->setFocus();
    cmdSched->setEnabled(false);
}

void TfrmEmpAbs::cmdCancelClick()
{
    TfrmBaseHR::cmdCancelClick();
    // Left set, this flag would make the next ordinary save count as a global one.
    m_rules->GlobalUpMode = false;
    m_rules->CancelPrepared();
    cmdSched->setEnabled(true);
    // By the time a split is cancelled its first part may already be stored, so the list is read
    // again from the database. Reopening loses the position, which is why future absences are
    // skipped once more.
    if (m_rules->YearEndSplit || m_rules->SecondPartAdded) {
        m_rules->ClearSplit();
        Query &abs = dmEmpHst->qryEmpAbs;
        abs.close();
        abs.open();
        SkipFutureAbsences();
    }
}

// --- Entry steps -------------------------------------------------------------------------------------

bool TfrmEmpAbs::eventFilter(QObject *watched, QEvent *event)
{
    // The calendar pop-up of a date box only borrows its focus (see FocusMoveCounts).
    const bool focusMove = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    // A focus move that does not count skips the steps below but still goes to the base, which may
    // need the event.
    if (focusMove && !TEmpAbsRules::FocusMoveCounts(static_cast<QFocusEvent *>(event)->reason()))
        return TfrmBaseHR::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn && watched == dtpStartDate)
        m_rules->StartDateBoxEntered();
    if (event->type() == QEvent::FocusIn && watched == dtpEndDate) {
        m_rules->EndDateBoxEntered();
        // A day clicked on the calendar is a chosen end even when it is the one shown (no change
        // of the date follows). The calendar exists once asked for: asked here, before it opens.
        if (!m_endCalendarWatched) {
            // Marked once, so the signals are connected a single time. Without it each visit to
            // the box would add another pair, and one click would then report the edit several
            // times.
            m_endCalendarWatched = true;
            if (QCalendarWidget *calendar = dtpEndDate->calendarWidget()) {
                connect(calendar, &QCalendarWidget::clicked, this, [this] { m_rules->EndDateBoxEdited(); });
                connect(calendar, &QCalendarWidget::activated, this, [this] { m_rules->EndDateBoxEdited(); });
            }
        }
    }
    // A date typed in the end box is chosen even when it is the one shown.
    if (event->type() == QEvent::KeyPress && watched == dtpEndDate) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Printable characters, Backspace and Delete count as typing. Tab and the arrow keys do
        // not: Tab's text is a control character, and the arrows have no text, which is also why
        // the empty case is tested before at(0).
        if ((!key->text().isEmpty() && key->text().at(0).isPrint()) || key->key() == Qt::Key_Backspace
            || key->key() == Qt::Key_Delete)
            m_rules->EndDateBoxEdited();
    }
    // Leaving the end date goes to EndDateBoxLeft, while dtpEndDateExit is run on leaving the
    // submitted date. Keep the two apart when changing either.
    if (event->type() == QEvent::FocusOut) {
        if (watched == dtpStartDate)
            runCommand([this] { dtpStartDateExit(); });
        else if (watched == dtpEndDate)
            runCommand([this] { m_rules->EndDateBoxLeft(); });
        else if (watched == dtpSubmitted)
            runCommand([this] { dtpEndDateExit(); });
    }
    // The filter only observes: the base decides on the result, so the box still gets its own
    // focus and key handling.
    return TfrmBaseHR::eventFilter(watched, event);
}

void TfrmEmpAbs::dtpStartDateExit()
{
    m_rules->StartDateStep();
    // Waiting events are handled before this returns, so other handlers of the screen can run
    // inside this call.
    QCoreApplication::processEvents();
}

void TfrmEmpAbs::dtpEndDateExit()
{
    m_rules->EndDateStep();
}

void TfrmEmpAbs::edtDurationExit()
{
    // When the rules turn the duration down, the focus goes to the main box, even if the second
    // one was being left.
    if (!m_rules->DurationStep())
        edtDuration->setFocus();
}

void TfrmEmpAbs::edtCategoryExit()
{
    WaitCursor wait;
    m_rules->CategoryStep(false);
}

void TfrmEmpAbs::edtCostExit()
{
    m_rules->wpCalculateTotalCost();
}

void TfrmEmpAbs::chkAnnualLeaveClick()
{
    wpUpdateTotals();
}

void TfrmEmpAbs::notAvailable(const QString &caption)
{
    // The main window shows the notice when there is one. A screen running without it falls
    // through to a plain message, in which the shortcut mark is removed, so "&Recur" reads
    // "Recur".
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<TfrmMainForm *>(top)) {
            main->ScreenNotAvailable(caption);
            return;
        }
    }
    dialogs::showMessage(QStringLiteral("\"") + QString(caption).remove(QLatin1Char('&'))
                         + QStringLiteral("\" is not available in this version of Kestrum."));
}

std::function<void(TfrmEmpAbs &)> &TfrmEmpAbs::ScheduleOpener()
{
    // One opener serves all instances of the screen. It is returned by reference so that other
    // code can install it, and it starts empty.
    static std::function<void(TfrmEmpAbs &)> opener;
    return opener;
}

void TfrmEmpAbs::cmdSchedClick()
{
    // Calling an empty std::function throws, so it is tested first and the user gets a notice
    // instead.
    if (ScheduleOpener())
        ScheduleOpener()(*this);
    else
        notAvailable(QStringLiteral("Schedule"));
}

void TfrmEmpAbs::cmdGlobalUpClick()
{
    // Set before the base runs, so that whatever the base sets off already sees the global mode.
    // It is taken back if the base throws or if no global insert is pending afterwards.
    m_rules->GlobalUpMode = true;
    try {
        TfrmBaseHR::cmdGlobalUpClick();
    } catch (...) {
        m_rules->GlobalUpMode = false;
        throw;
    }
    // Cancelled, or nobody chosen: the next save is an ordinary one.
    if (!GlobalInsertPending())
        m_rules->GlobalUpMode = false;
}

void TfrmEmpAbs::SaveGlobalInsert()
{
    Query &abs = dmEmpHst->qryEmpAbs;
    const QStringList staffNos = GlobalInsertStaff();
    // With nobody chosen there is nothing to store, and the screen stays as it is.
    if (staffNos.isEmpty())
        return;
    m_lastSaveDone = false;
    if (abs.state() == dsInsert || abs.state() == dsEdit)
        abs.post();
    applyUpdates(); // the first employee's absence, day rows and balance, in one transaction
    // If the first absence was not stored, nobody else is given it, and the global insert stays
    // pending with the screen still in its entry.
    if (!m_lastSaveDone)
        return;
    const int key = abs.fieldByName(QStringLiteral("IKey")).asInteger();
    // The list is passed on whole, including the employee whose absence has just been stored,
    // together with the key of that absence.
    wpAbsenceGlobalUp(staffNos, QStringLiteral("True"), key);
    EndGlobalInsert();
    m_rules->GlobalUpMode = false;
    // Browsing again, on the employee the list is on.
    cmdAdd->show();
    cmdEdit->show();
    cmdSave->hide();
    cmdCancel->hide();
    UpdateButtonStates();
    ReloadForEmployee();
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsBrowse), true);
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), true);
}

void TfrmEmpAbs::wpAbsenceGlobalUp(const QStringList &staffNos, const QString &future, int key)
{
    TfrmProgress progress(this);
    progress.setWindowTitle(QStringLiteral("Updating Leave Taken"));
    progress.Meter->setMaximum(int(staffNos.size()));
    progress.Meter->setValue(0);
    // The window is shown from inside the callback, so it does not appear if no employee is
    // reported. The callback holds a reference to this local window and may be called only while
    // AbsenceGlobalUp is running.
    m_globalUpSkipped = m_rules->AbsenceGlobalUp(staffNos, future, key, [&progress](const QString &staffNo, int) {
        progress.show();
        progress.lblCaption->setText(staffNo);
        progress.StepIt();
        QCoreApplication::processEvents();
    });
    // Hidden before the message below, so that the finished progress window does not stay on the
    // screen behind it.
    progress.hide();
    if (!m_globalUpSkipped.isEmpty())
        dialogs::showMessage(QStringLiteral("These employees were not given the absence because another user is editing them:\n")
                             + m_globalUpSkipped.join(QStringLiteral(", ")));
}

void TfrmEmpAbs::cmdGlbCalcClick()
{
    RunRecurringAbsence(*this);
}

// --- Save and delete ---------------------------------------------------------------------------------

void TfrmEmpAbs::cmdSaveClick()
{
    // Cleared first, so the result of an earlier save cannot be taken for this one.
    m_lastSaveDone = false;
    // Taking the focus away makes the last box run its exit step, so that what it works out is in
    // the row before PrepareSave looks at it. Focus outside this screen is left alone.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    Query &abs = dmEmpHst->qryEmpAbs;
    if (GlobalInsertPending()
        && (abs.state() == dsInsert || abs.state() == dsEdit)) {
        // A global insert stores the absence for the first chosen employee first.
        Query &list = dmEmpDts->qryEmpDts;
        // The search ignores case, so the number is then copied from the employee list: an "ab12"
        // chosen for a stored "AB12" is written as "AB12". The units are taken again because this
        // employee may be on another scheme.
        if (list.active() && list.locate(QStringLiteral("StaffNo"), GlobalInsertStaff().first(), loCaseInsensitive)) {
            m_rules->ApplySchemeUnits();
            abs.fieldByName(QStringLiteral("StaffNo")).setAsString(list.fieldByName(QStringLiteral("StaffNo")).asString());
        }
    }
    if (abs.state() == dsInsert || abs.state() == dsEdit) {
        if (!m_rules->PrepareSave())
            return; // the row stays in its edit with what was typed
    }
    m_deleting = false;
    // Drops e-mails collected by an earlier attempt that did not complete.
    m_pendingEmails.clear();
    // The change e-mails are queued by the session once the save has committed.
    TfrmBaseHR::cmdSaveClick();
    // After a failed save the checks, the totals and the second part of a split are skipped, and
    // Schedule stays off.
    if (!m_lastSaveDone)
        return;
    cmdSched->setEnabled(true);
    m_rules->CheckLeaveExceeded();
    wpUpdateTotals();
    m_rules->CheckAbsenceSchemeBalances();
    // The rest of an absence cut at the leave-year end follows as the next absence.
    if (m_rules->SplitAfterSave()) {
        // The first part is stored and checked by now, so the second goes through the ordinary
        // add.
        cmdAddClick();
        // Set after the add has begun, so that cancelling the second part makes cmdCancelClick
        // reload the list.
        m_rules->SecondPartAdded = true;
    }
}

void TfrmEmpAbs::cmdDeleteClick()
{
    Query &abs = dmEmpHst->qryEmpAbs;
    if (!abs.active() || abs.isEmpty())
        return;
    // The row as stored now: another user may have changed it.
    const int key = abs.fieldByName(QStringLiteral("IKey")).asInteger();
    // Keeps the bound controls from following the list while it is closed, reopened and searched.
    abs.disableControls();
    abs.close();
    abs.open();
    abs.locate(QStringLiteral("IKey"), key);
    abs.enableControls();
    // If the key is gone, the list rests on some other row or on none. Without this test the
    // delete would take that row instead.
    if (abs.fieldByName(QStringLiteral("IKey")).asInteger() != key)
        return; // already gone
    m_deleting = true;
    // Kept because the row can no longer supply its key once it is deleted, while applyUpdates
    // still needs it for the follow-up writes.
    m_deletedKey = key;
    m_lastSaveDone = false;
    m_pendingEmails.clear();
    try {
        TfrmBaseHR::cmdDeleteClick();
    } catch (...) {
        // Left set, the flag would make applyUpdates treat the next save as a delete.
        m_deleting = false;
        throw;
    }
    m_deleting = false;
    // The balance was written with the delete.
    if (m_lastSaveDone) {
        RunDeleteCareerPrompt();
        ShowRecordCounts();
        wpUpdateTotals();
    }
}

void TfrmEmpAbs::applyUpdates()
{
    // With nothing pending no step is added, so the day rows, scheme totals and balance are not
    // written again without cause.
    if (!PendingDataSets(DataSets).isEmpty()) {
        // What the service object says is read before the transaction opens.
        m_rules->FetchServiceDays();
        // The absence's day rows, the scheme totals and the balance go in the absence's
        // transaction.
        const bool deleting = m_deleting;
        // Copied into the step because it runs later, inside the session, and should not depend on
        // members that may have changed by then.
        const int deletedKey = m_deletedKey;
        session().addStep([this, deleting, deletedKey] { m_rules->WriteAfterAbsence(deleting, deletedKey); });
    }
    // The exchange moves the list into the callback and leaves the member empty, so a later save
    // cannot report the same entries again.
    session().onCommitted([this, emails = std::exchange(m_pendingEmails, {})] {
        for (const PendingEmail &email : emails)
            SendChangeEmail(email.dataSet, email.oldValues, email.key);
    });
    try {
        // A save that fails shows message 793 and leaves the screen in its edit with what was
        // typed and its lock; a delete that fails shows message 5 and the row comes back.
        TfrmBaseHR::applyUpdates();
    } catch (...) {
        // A failure arrives either as an exception or as the session's Failed state. Both call
        // CancelPrepared, with true for a save and false for a delete, and both leave
        // m_lastSaveDone false.
        m_rules->CancelPrepared(!m_deleting);
        throw;
    }
    if (session().state() == RecordSession::State::Failed) {
        m_rules->CancelPrepared(!m_deleting);
        return;
    }
    // Reached only when neither kind of failure occurred; the save and delete handlers go by this.
    m_lastSaveDone = true;
}

// --- Change-notification e-mails ----------------------------------------------------------------------

void TfrmEmpAbs::QueueChangeEmail(Query *dataSet, bool oldValues, const QString &key)
{
    TfrmBaseHR::QueueChangeEmail(dataSet, oldValues, key);
    // Also noted here, so that applyUpdates can pass the entry to SendChangeEmail after the
    // commit.
    m_pendingEmails.append({dataSet, oldValues, key});
}

void TfrmEmpAbs::SendChangeEmail(Query *, bool, const QString &)
{
    // The base has queued the e-mail itself after the commit.
}
