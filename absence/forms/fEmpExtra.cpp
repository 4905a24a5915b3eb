/*
 * Edits an employee's extra leave, one row per grant, and keeps the leave balance in line with it.
 * The constructor binds the controls to the extra-leave query and hands that query to the base
 * form, which runs the add and save. The unit beside the amount depends on the employee's scheme,
 * so it is refreshed whenever the screen moves to another employee. On save, a recalculation of
 * the employee's balance is added to the session before the base writes the rows.
 */
#include "fEmpExtra.h"

#include "Clock.h"
#include "Common.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uBaseBas.h"
#include "uErrorText.h"
#include "uLeave.h"
#include "uMessages.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <memory>

// The controls are built before createForm, and FormCreate needs that: it calls ShowUnits, which
// writes to lblUnits.
TfrmEmpExtra::TfrmEmpExtra(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpExtra"));
    setWindowTitle(QStringLiteral("Extra Days"));
    Label2->setText(QStringLiteral("Employee Extra Leave"));
    SetTag(this, 651);
    Query &extra = dmEmpHst->qryEmpExtra;
    dsEmpExtra = new DataSource(&extra, this);
    dsEmpExtra->setObjectName(QStringLiteral("dsEmpExtra"));

    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    edtExtra = makeDataControl<DBEdit>(tbsEdit, "edtExtra", dsEmpExtra, "NExtra", 12);
    lblUnits = widgets::label(tbsEdit, "lblUnits", QStringLiteral("Days"));
    auto *amount = new QWidget(tbsEdit);
    auto *amountRow = new QHBoxLayout(amount);
    amountRow->setContentsMargins(0, 0, 0, 0);
    amountRow->addWidget(edtExtra);
    amountRow->addWidget(lblUnits);
    amountRow->addStretch();
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblExtra", QStringLiteral("Extra Amount"), QStringLiteral("2324002")),
                        amount);
    dtpExtra = makeDataControl<DBDateEdit>(tbsEdit, "dtpExtra", dsEmpExtra, "DExtra", 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblDate", QStringLiteral("Date"), QStringLiteral("2324003")), dtpExtra);
    dtpAdded = makeDataControl<DBDateEdit>(tbsEdit, "dtpAdded", dsEmpExtra, "DOn", 0);
    // The date added and the user beside it cannot be typed; cmdAddClick fills both.
    dtpAdded->setEnabled(false);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblAdded", QStringLiteral("Date Added"), QStringLiteral("2324004")),
                        dtpAdded);
    edtAddedBy = makeDataControl<DBEdit>(tbsEdit, "edtAddedBy", dsEmpExtra, "ABy", 0);
    edtAddedBy->setReadOnly(true);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblAddedBy", QStringLiteral("Edited By"), QStringLiteral("2324005")),
                        edtAddedBy);
    edtReason = makeDataControl<DBEdit>(tbsEdit, "edtReason", dsEmpExtra, "AReason", 12);
    popReason = NewPickListButton(tbsEdit, "popReason", QStringLiteral("ReasonAdded"), QStringLiteral("Reason Added"), QString(), PickListsLocked);
    popReason->setMaximumWidth(32);
    SetTag(popReason, 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblReason", QStringLiteral("Reason Added"), QStringLiteral("2324006")),
                        edtReason, popReason);
    memNotes = makeDataControl<DBMemo>(tbsEdit, "memNotes", dsEmpExtra, "MNotes", 12);
    grid->addWidget(NewFieldCaption(tbsEdit, "lblNotes", QStringLiteral("Notes:"), QStringLiteral("2303")), row, 0, Qt::AlignTop);
    // The memo spans two columns, level with the reason box and its pick button. The row counter
    // moves on here, so the stretch below uses row - 1: with the memo in row 5, row becomes 6 and
    // row 5 takes the spare height.
    grid->addWidget(memNotes, row++, 1, 1, 2);
    grid->setRowStretch(row - 1, 1);
    grid->setColumnStretch(1, 1);

    DBNavigator->setDataSource(dsEmpExtra);
    DataSets << &extra;
    createForm();
}

void TfrmEmpExtra::FormCreate()
{
    TfrmBaseHR::FormCreate();
    ShowUnits();
}

void TfrmEmpExtra::FormShow()
{
    TfrmBaseHR::FormShow();
    // The list shows the rows of the one employee, with readable captions.
    Query &extra = dmEmpHst->qryEmpExtra;
    const QList<std::pair<const char *, const char *>> columns = {{"NExtra", "Extra Amount"}, {"DExtra", "Date"},
                                                                  {"Don", "Date Added"},      {"ABy", "Edited By"},
                                                                  {"AReason", "Reason Added"}};
    if (extra.active()) {
        // Everything is hidden first, so a column appears in the list only if it is named above,
        // and one added to the query later stays out until it is listed here.
        for (Field *f : extra.fields())
            f->setVisible(false);
        for (const auto &[name, title] : columns) {
            // A column the query does not have is passed over instead of failing.
            if (Field *f = extra.findField(QLatin1String(name))) {
                f->setVisible(true);
                f->setDisplayLabel(QLatin1String(title));
            }
        }
    }
    ShowUnits();
}

// Falls back to "Days" when the employee list is closed or empty, the employee has no scheme, or
// the scheme has no type.
void TfrmEmpExtra::ShowUnits()
{
    const Query &master = dmEmpDts->qryEmpDts;
    // findField gives null for a missing column, so the pointer is tested before use, as is the
    // case of no current employee.
    const Field *scheme = master.active() && !master.isEmpty() ? master.findField(QStringLiteral("ISchemeID")) : nullptr;
    const QString type = scheme && !scheme->isNull() ? SchemeType(scheme->asInteger()) : QString();
    lblUnits->setText(type.isEmpty() ? QStringLiteral("Days") : type);
}

// The base moves to the other employee first; ShowUnits reads the list's current row and would
// show the previous employee's unit if called earlier. The two handlers below follow the same
// order.
void TfrmEmpExtra::navEmpDetailsClick()
{
    TfrmBaseHR::navEmpDetailsClick();
    ShowUnits();
}

void TfrmEmpExtra::sbnPostNameClick()
{
    TfrmBaseHR::sbnPostNameClick();
    ShowUnits();
}

void TfrmEmpExtra::sbnQuickFindClick()
{
    TfrmBaseHR::sbnQuickFindClick();
    ShowUnits();
}

void TfrmEmpExtra::cmdAddClick()
{
    TfrmBaseHR::cmdAddClick();
    Query &extra = dmEmpHst->qryEmpExtra;
    // Without this check the defaults would be written to a row that is not being inserted.
    if (extra.state() != dsInsert)
        return; // the add did not start
    // One reading of the clock serves both fields, so they start out equal. The user can then
    // change the date of the extra leave, while the date added stays.
    const QDateTime now = wallclock::now();
    extra.fieldByName(QStringLiteral("DExtra")).setAsDateTime(now);
    extra.fieldByName(QStringLiteral("DOn")).setAsDateTime(now);
    extra.fieldByName(QStringLiteral("ABy")).setAsString(CurrentUser);
    edtExtra->setFocus();
}

// Adds the balance step before calling the base, because the base call is what carries out the
// save.
void TfrmEmpExtra::applyUpdates()
{
    Query &master = dmEmpDts->qryEmpDts;
    // With no changed rows, no log or employee connection, or no current employee, the step is
    // left out and the base save runs alone.
    if (!PendingDataSets(DataSets).isEmpty() && ChangeLog() && dmEmpCom && dmEmpCom->dbsEmp && master.active()
        && !master.isEmpty()) {
        // The employee's extra days and balance go in the transaction of the extra-leave rows,
        // read through the saving connection so that they count this save's rows.
        const QString staffNo = master.fieldByName(QStringLiteral("StaffNo")).asString();
        TLogFile *log = ChangeLog();
        Database *employeeDb = dmEmpCom->dbsEmp;
        // The step runs later, inside the save. The staff number is captured by value because the
        // step closes the master query it was read from; the query itself is captured by reference
        // and must still exist then.
        session().addStep([&master, staffNo, log, employeeDb] {
            // The master row as stored now: another user may have changed it.
            master.close();
            master.open();
            // Reopening loses the position, so the employee is found again by number. If the row
            // has gone meanwhile, the balance is not recalculated.
            if (master.locate(QStringLiteral("StaffNo"), staffNo, loCaseInsensitive))
                RecalcLeaveRemaining(master, *employeeDb, *log);
        });
        // The step reloads and recalculates the master query, so that query is registered for the
        // failure case as well as the extra-leave rows.
        session().discardOnFailure(&master);
    }
    // Failures show message 793 (the screen stays in its edit) or 5 (the row comes back).
    TfrmBaseHR::applyUpdates();
}
