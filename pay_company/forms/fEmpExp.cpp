/*
 * Edits the expense claims of an employee through a data source of its own over the module's
 * qryEmpExp, with the record commands coming from TfrmBaseHR. Choosing a description copies the
 * values of that company expense code into the claim. An event filter on the rate and amount boxes
 * recalculates the total cost when either loses the focus. The total remains an ordinary box that
 * the user can type in, until the next recalculation replaces it.
 */
#include "fEmpExp.h"

#include "Clock.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBLookupCombo.h"
#include "DBMemo.h"
#include "DataSetTypes.h"
#include "DataSource.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "uAllowance.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// True while the record can be written to. The handlers that set fields test it first, so that
// using a control while merely browsing changes nothing.
bool editing(const Query &q)
{
    return q.state() == dsEdit || q.state() == dsInsert;
}

} } // namespace KESTRUM_UNITY_ID

TfrmEmpExp::TfrmEmpExp(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpExp"));
    setWindowTitle(QStringLiteral("Employee Expenses"));
    Label2->setText(QStringLiteral("Employee Expenses"));
    // The page's own data source over the module's expense query.
    auto *ds = new DataSource(&dmEmpTrk->qryEmpExp, this);
    ds->setObjectName(QStringLiteral("dsEmpExp"));

    auto *outer = new QVBoxLayout(tbsEdit);
    auto *top = new QGridLayout;
    int row = 0;
    // Page, grid and row counter are parameters because three grids are built here, the top part
    // and the two tabs, each counting its own rows from 0.
    const auto line = [](QWidget *page, QGridLayout *grid, int &at, const char *name, const QString &text, const QString &fieldNo,
                         QWidget *control, QWidget *button = nullptr) {
        widgets::addGridRow(grid, at, NewFieldCaption(page, name, text, fieldNo), control, button);
    };
    edtCode = makeDataControl<DBEdit>(tbsEdit, "edtCode", ds, "ASPCode", 0);
    edtCode->setReadOnly(true);
    line(tbsEdit, top, row, "lblCode", QStringLiteral("Expense Code"), QStringLiteral("8730"), edtCode);
    cboDescription = makeDataControl<DBComboBox>(tbsEdit, "cboDescription", ds, "ASPDesc", 12);
    cboDescription->setEditable(false);
    line(tbsEdit, top, row, "lblDescription", QStringLiteral("Description"), QStringLiteral("8740"), cboDescription);
    memNotes = makeDataControl<DBMemo>(tbsEdit, "memNotes", ds, "MNotes", 12);
    // Room for four lines of text plus 12 pixels: a line spacing of 16 gives 76. Without this
    // limit the memo could take height from the tabs below.
    memNotes->setMaximumHeight(memNotes->fontMetrics().lineSpacing() * 4 + 12);
    line(tbsEdit, top, row, "lblNotes", QStringLiteral("Notes"), QStringLiteral("8840"), memNotes);
    dtpReceived = makeDataControl<DBDateEdit>(tbsEdit, "dtpReceived", ds, "Dexp", 12);
    line(tbsEdit, top, row, "lblReceived", QStringLiteral("Received"), QStringLiteral("8850"), dtpReceived);
    dtpPaid = makeDataControl<DBDateEdit>(tbsEdit, "dtpPaid", ds, "Dpaid", 12);
    line(tbsEdit, top, row, "lblPaid", QStringLiteral("Paid On"), QStringLiteral("8860"), dtpPaid);
    top->setColumnStretch(1, 1);
    outer->addLayout(top);

    pgcExpense = widgets::make<QTabWidget>(tbsEdit, "pgcExpense");
    tbsDetails = widgets::tabPage(pgcExpense, "tbsDetails", QStringLiteral("Details"));
    auto *details = new QGridLayout(tbsDetails);
    int drow = 0;
    chkApproved = makeDataControl<DBCheckBox>(tbsDetails, "chkApproved", ds, "LApproved", 12);
    line(tbsDetails, details, drow, "lblApproved", QStringLiteral("Approved"), QStringLiteral("8810"), chkApproved);
    chkWaiting = makeDataControl<DBCheckBox>(tbsDetails, "chkWaiting", ds, "Lwaiting", 12);
    line(tbsDetails, details, drow, "lblWaiting", QStringLiteral("Waiting for Approval"), QStringLiteral("8820"), chkWaiting);
    edtRate = makeDataControl<DBEdit>(tbsDetails, "edtRate", ds, "NRate", 12);
    line(tbsDetails, details, drow, "lblRate", QStringLiteral("Rate"), QStringLiteral("8750"), edtRate);
    edtAmount = makeDataControl<DBEdit>(tbsDetails, "edtAmount", ds, "NAmount", 12);
    line(tbsDetails, details, drow, "lblAmount", QStringLiteral("Amount"), QStringLiteral("8760"), edtAmount);
    // Not read only, unlike the code box: a total can be entered by hand, and CalcTotalCost
    // replaces it only when it gets a result.
    edtTotal = makeDataControl<DBEdit>(tbsDetails, "edtTotal", ds, "NTotalCost", 12);
    line(tbsDetails, details, drow, "lblTotal", QStringLiteral("Total Cost"), QStringLiteral("8770"), edtTotal);
    cboCurrency = makeDataControl<DBLookupCombo>(tbsDetails, "cboCurrency", ds, "Acurrency", 12);
    cboCurrency->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    line(tbsDetails, details, drow, "lblCurrency", QStringLiteral("Currency"), QStringLiteral("540"), cboCurrency);
    edtApprovedBy = makeDataControl<DBEdit>(tbsDetails, "edtApprovedBy", ds, "AApprovedBy", 12);
    popApprovedBy = NewPickListButton(tbsDetails, "popApprovedBy", QStringLiteral("ExpApprovedby"), QStringLiteral("Approved By"), QString(), PickListsLocked);
    SetTag(popApprovedBy, 12);
    line(tbsDetails, details, drow, "lblApprovedBy", QStringLiteral("Approved By"), QStringLiteral("8870"), edtApprovedBy, popApprovedBy);
    details->setRowStretch(drow, 1);
    details->setColumnStretch(1, 1);

    tbsTax = widgets::tabPage(pgcExpense, "tbsTax", QStringLiteral("Tax"));
    auto *tax = new QGridLayout(tbsTax);
    int trow = 0;
    chkTaxable = makeDataControl<DBCheckBox>(tbsTax, "chkTaxable", ds, "LTaxable", 12);
    line(tbsTax, tax, trow, "lblTaxable", QStringLiteral("Taxable"), QStringLiteral("8780"), chkTaxable);
    chkPensionable = makeDataControl<DBCheckBox>(tbsTax, "chkPensionable", ds, "LSupable", 12);
    line(tbsTax, tax, trow, "lblPensionable", QStringLiteral("Pensionable"), QStringLiteral("8790"), chkPensionable);
    chkPRSI = makeDataControl<DBCheckBox>(tbsTax, "chkPRSI", ds, "LPRSI", 12);
    line(tbsTax, tax, trow, "lblPRSI", QStringLiteral("PRSI"), QStringLiteral("8800"), chkPRSI);
    tax->setRowStretch(trow, 1);
    tax->setColumnStretch(1, 1);
    // The stretch of 1 gives the tabs the spare height of the page.
    outer->addWidget(pgcExpense, 1);

    // The codes' flags are stored as "True"/"False".
    for (DBCheckBox *box : {chkApproved, chkWaiting, chkTaxable, chkPensionable, chkPRSI}) {
        box->setValueChecked(QStringLiteral("True"));
        box->setValueUnchecked(QStringLiteral("False"));
    }
    // activated reports only choices made by the user, so refilling the list in FormShow or
    // resetting it in cmdAddClick does not copy a code into the claim.
    connect(cboDescription, &QComboBox::activated, this, [this] { runCommand([this] { cboDescriptionChange(); }); });
    // The filter is installed on these two boxes because their texts are the only input of the
    // total.
    edtRate->installEventFilter(this);
    edtAmount->installEventFilter(this);
    DBNavigator->setDataSource(ds);
    DataSets << &dmEmpTrk->qryEmpExp;
    LookupDataSets << &dmGlobal->qryCmpExp << &dmGlobal->qryCmpCur;
    // Comes last, when the controls, the filters and the data set lists are ready for the work of
    // the base class.
    createForm();
}

bool TfrmEmpExp::eventFilter(QObject *watched, QEvent *event)
{
    // A filter sees the event before the box itself does, so the field may not yet hold the new
    // text. That is why CalcTotalCost reads the texts of the boxes and not the fields.
    if ((watched == edtRate || watched == edtAmount) && event->type() == QEvent::FocusOut)
        runCommand([this] { CalcTotalCost(); });
    // The event is passed on, not swallowed, so the box still gets its own focus handling.
    return TfrmBaseHR::eventFilter(watched, event);
}

void TfrmEmpExp::FormCreate()
{
    TfrmBaseHR::FormCreate();
    // The list shows the claims of the one employee: no key columns.
    for (const char *name : {"Staffno", "Ikey"}) {
        // The null test passes over a column that the query does not have.
        if (Field *field = dmEmpTrk->qryEmpExp.findField(QLatin1String(name)))
            field->setVisible(false);
    }
}

void TfrmEmpExp::FormShow()
{
    Query &q = dmEmpTrk->qryEmpExp;
    // With the query closed, the page is shown without moving to a record or touching the
    // description list.
    if (!q.active()) {
        TfrmBaseHR::FormShow();
        return;
    }
    q.first();
    TfrmBaseHR::FormShow();
    // The list is rebuilt at each show with an open query. Clearing it first keeps the
    // descriptions from appearing twice, and codes changed since the last show are picked up.
    cboDescription->clear();
    cboDescription->addItems(CodeDescriptions(dmGlobal->qryCmpExp));
}

void TfrmEmpExp::cmdAddClick()
{
    TfrmBaseHR::cmdAddClick();
    Query &q = dmEmpTrk->qryEmpExp;
    if (q.state() != dsInsert)
        return; // the add did not start (a site hook stopped it)
    // These defaults go in only once the insert is confirmed, as they would otherwise be written
    // to whichever record is current.
    q.fieldByName(QStringLiteral("ACurrency")).setAsString(DefaultCurrency);
    q.fieldByName(QStringLiteral("dexp")).setAsDate(wallclock::today());
    // Starts with no description selected and the focus on the list, since the choice made there
    // fills in the code's values.
    cboDescription->setCurrentIndex(-1);
    cboDescription->setFocus();
}

void TfrmEmpExp::cboDescriptionChange()
{
    Query &q = dmEmpTrk->qryEmpExp;
    // Works in edit as well as insert, so choosing another description on an existing claim copies
    // the new code's values over it. The allowance page does this for new records only.
    if (KESTRUM_UNITY_ID::editing(q))
        CopyExpenseCode(dmGlobal->qryCmpExp, q, cboDescription->currentText());
}

void TfrmEmpExp::CalcTotalCost()
{
    Query &q = dmEmpTrk->qryEmpExp;
    // Moving through the boxes while browsing also ends here, and must not alter the claim.
    if (!KESTRUM_UNITY_ID::editing(q))
        return;
    double total = 0;
    // When ExpenseTotal returns false, the stored total stays as it is instead of becoming 0. A
    // result is written to the field, and edtTotal shows it through the data source.
    if (ExpenseTotal(edtRate->text(), edtAmount->text(), total))
        q.fieldByName(QStringLiteral("NTotalCost")).setAsFloat(total);
}
