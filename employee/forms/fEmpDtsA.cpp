/*
 * Builds a tabbed editing screen for the auxiliary employee record and keeps its Add controls in
 * step with whether that record exists. A table in the constructor drives the creation of the
 * controls, which share one data source over dmEmpDts->qryEmpDtsA. The click handlers overridden
 * here let the base class act first and then call AdjustPageState, because that method reads the
 * row and state the base leaves in the query. An event filter on the address edits moves the focus
 * from line to line on Enter.
 */
#include "fEmpDtsA.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpDts.h"
#include "forms/Popuplist.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

TfrmEmpDtsA::TfrmEmpDtsA(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpDtsA"));
    setWindowTitle(QStringLiteral("Employee Details"));
    Label2->setText(QStringLiteral("Auxiliary Employee Details"));
    SetTag(this, 1111);
    Query &aux = dmEmpDts->qryEmpDtsA;
    dsEmpDtsA = new DataSource(&aux, this);
    dsEmpDtsA->setObjectName(QStringLiteral("dsEmpDtsA"));

    pgcAux = widgets::make<QTabWidget>(tbsEdit, "pgcAux");
    auto *outer = new QGridLayout(tbsEdit);
    outer->addWidget(pgcAux, 0, 0);
    tbsAddress = widgets::tabPage(pgcAux, "tbsAddress", QStringLiteral("Address"));
    tbsTax = widgets::tabPage(pgcAux, "tbsTax", QStringLiteral("Tax"));
    tbsPRSI = widgets::tabPage(pgcAux, "tbsPRSI", QStringLiteral("PRSI"));
    tbsAdd = widgets::tabPage(pgcAux, "tbsAdd", QStringLiteral("Add"));

    // One control per row. A kind of "check" or "date" picks its own control class; any other text
    // gives a DBEdit, and "pick" adds a list button beside it.
    struct Row
    {
        QWidget *page;
        const char *kind;
        const char *name;
        const char *field;
        const char *caption;
    };
    // Table order is layout order within a page. The six address rows also fill edtAddress 0 to 5
    // in this order, which eventFilter relies on to find the next line.
    const Row rows[] = {
        {tbsAddress, "edit", "edtAddress1", "Address1", "Address"}, {tbsAddress, "edit", "edtAddress2", "Address2", ""},
        {tbsAddress, "edit", "edtAddress3", "Address3", ""},        {tbsAddress, "edit", "edtAddress4", "Address4", ""},
        {tbsAddress, "edit", "edtAddress5", "Address5", ""},        {tbsAddress, "edit", "edtAddress6", "Address6", "Post Code"},
        {tbsTax, "edit", "edtTotalTaxCr", "NTotalTaxCr", "Total Tax Cr"}, {tbsTax, "edit", "edtTaxCrMon", "NTaxCrMon", "Tax Cr Monthly"},
        {tbsTax, "edit", "edtTaxCrWk", "NTaxCrWk", "Tax Cr Weekly"},    {tbsTax, "edit", "edtSRCOP", "NSRCOP", "SRCOP"},
        {tbsTax, "edit", "edtSRCOPMon", "NSRCOPMon", "SRCOP Monthly"},  {tbsTax, "edit", "edtSRCOPWk", "NSRCOPWk", "SRCOP Weekly"},
        {tbsTax, "date", "dtpTaxCertDate", "DTaxCertDate", "Tax Cert Date"}, {tbsTax, "check", "chkDirector", "LDirector", "Director"},
        {tbsPRSI, "edit", "edtPRSIClass", "APRSIClass", "PRSI Class"},
        {tbsPRSI, "check", "chkPRSISubClass2", "LPRSISubClass2", "PRSI Sub Class 2"},
        {tbsAdd, "pick", "edtUserA1", "AUser1", "User Defined 1"},     {tbsAdd, "pick", "edtUserA2", "AUser2", "User Defined 2"},
        {tbsAdd, "pick", "edtUserA3", "AUser3", "User Defined 3"},     {tbsAdd, "pick", "edtUserA4", "AUser4", "User Defined 4"},
        {tbsAdd, "date", "dtpUserDate1", "DUserDate1", "User Date 1"}, {tbsAdd, "date", "dtpUserDate2", "DUserDate2", "User Date 2"},
        {tbsAdd, "edit", "edtUserNo1", "NUserNo1", "User Number 1"},   {tbsAdd, "edit", "edtUserNo2", "NUserNo2", "User Number 2"},
        {tbsAdd, "check", "chkUserLogical1", "LUserLogical1", "User Logical 1"},
    };
    // Each page's grid is kept with the next free row in it, so rows of different pages could be
    // mixed in the table.
    QHash<QWidget *, std::pair<QGridLayout *, int>> grids;
    for (QWidget *page : {tbsAddress, tbsTax, tbsPRSI, tbsAdd})
        grids.insert(page, {new QGridLayout(page), 0});
    int address = 0;
    for (const Row &r : rows) {
        // Bound by reference, so an advance of the row counter is kept for the page's next
        // control; with a copy, each check box would land in row 0.
        auto &[grid, at] = grids[r.page];
        const QString kind = QLatin1String(r.kind);
        QWidget *control = nullptr;
        QWidget *button = nullptr;
        // A check box carries its own caption, so it goes straight into column 1 and skips the
        // label and buddy steps below.
        if (kind == QLatin1String("check")) {
            auto *c = makeDataControl<DBCheckBox>(r.page, r.name, dsEmpDtsA, r.field, 12);
            c->setText(QLatin1String(r.caption));
            c->setValueChecked(QStringLiteral("True"));
            c->setValueUnchecked(QStringLiteral("False"));
            grid->addWidget(c, at++, 1);
            continue;
        }
        if (kind == QLatin1String("date")) {
            auto *d = makeDataControl<DBDateEdit>(r.page, r.name, dsEmpDtsA, r.field, 12);
            d->setDisplayFormat(QStringLiteral("d/M/yyyy"));
            control = d;
        } else {
            auto *e = makeDataControl<DBEdit>(r.page, r.name, dsEmpDtsA, r.field, 12);
            control = e;
            if (r.page == tbsAddress) {
                edtAddress[address++] = e;
                // Without this, eventFilter would not see the key presses of the address edits.
                e->installEventFilter(this);
            }
            if (kind == QLatin1String("pick")) {
                // The pick-list button "pop" + X serves the edit "edt" + X.
                const QByteArray popName = QByteArray("pop") + QByteArray(r.name).mid(3);
                // The name needs a three-letter prefix: "edtUserA1" gives the button name
                // "popUserA1", and "UserA1" is passed on as the next argument.
                auto *pop = NewPickListButton(r.page, popName.constData(), QString::fromLatin1(popName.mid(3)), QLatin1String(r.caption), QString(), PickListsLocked);
                pop->setMaximumWidth(32);
                SetTag(pop, 12);
                button = pop;
            }
        }
        auto *label = widgets::label(r.page, "", QLatin1String(r.caption));
        label->setBuddy(control);
        widgets::addGridRow(grid, at, label, control, button);
    }
    for (auto it = grids.begin(); it != grids.end(); ++it) {
        // The row at the counter takes the spare height, which keeps the controls together at the
        // top, and column 1 takes the spare width.
        it->first->setRowStretch(it->second, 1);
        it->first->setColumnStretch(1, 1);
    }

    DBNavigator->setDataSource(dsEmpDtsA);
    DataSets << &aux;
    createForm();
}

// With the query open, Tax is selected in place of Address, the first tab added; with it closed,
// the tabs are left alone.
void TfrmEmpDtsA::FormCreate()
{
    TfrmBaseHR::FormCreate();
    if (dmEmpDts->qryEmpDtsA.active()) {
        AdjustPageState();
        pgcAux->setCurrentWidget(tbsTax);
    }
}

void TfrmEmpDtsA::FormShow()
{
    TfrmBaseHR::FormShow();
    if (dmEmpDts->qryEmpDtsA.active())
        AdjustPageState();
}

// Add is offered only for an open query without a row. With no row and the state dsBrowse, the
// button shows; once a row exists, or while one is being entered, it is hidden. A closed query
// hides the button too, since its state is not dsBrowse.
void TfrmEmpDtsA::AdjustPageState()
{
    const Query &aux = dmEmpDts->qryEmpDtsA;
    const bool hasRow = aux.active() && !aux.isEmpty();
    cmdAdd->setVisible(!hasRow && aux.state() == dsBrowse);
    MenuRecordAdd->setVisible(!hasRow);
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsBrowse), false);
    // Selected after the browse tab is hidden, so the edit page is the one in front whichever tab
    // was current before.
    pgcDetails->setCurrentWidget(tbsEdit);
}

void TfrmEmpDtsA::cmdSaveClick()
{
    TfrmBaseHR::cmdSaveClick();
    // Must follow the base's save: when that has stored the first row, the row check now finds it
    // and Add disappears.
    AdjustPageState();
}

void TfrmEmpDtsA::cmdCancelClick()
{
    TfrmBaseHR::cmdCancelClick();
    // When the cancel drops a row that was being added and leaves the query empty in dsBrowse,
    // this brings the Add button back.
    AdjustPageState();
}

void TfrmEmpDtsA::cmdDeleteClick()
{
    TfrmBaseHR::cmdDeleteClick();
    // With the row gone, the query is empty and Add can be offered again.
    AdjustPageState();
}

void TfrmEmpDtsA::navEmpDetailsClick()
{
    TfrmBaseHR::navEmpDetailsClick();
    AdjustPageState();
}

void TfrmEmpDtsA::sbnPostNameClick()
{
    TfrmBaseHR::sbnPostNameClick();
    AdjustPageState();
}

void TfrmEmpDtsA::sbnQuickFindClick()
{
    TfrmBaseHR::sbnQuickFindClick();
    AdjustPageState();
}

bool TfrmEmpDtsA::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested first because the cast to QKeyEvent is valid only for key events.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter goes through the address lines down to the post code.
            for (int i = 0; i < 5; ++i) {
                if (watched == edtAddress[i]) {
                    edtAddress[i + 1]->setFocus();
                    return true;
                }
            }
        }
    }
    return TfrmBaseHR::eventFilter(watched, event);
}
