/*
 * Edits the allowances of an employee through a data source of its own over the module's qryEmpSP,
 * with the record commands coming from TfrmBaseHR. Choosing a description during an add copies the
 * values of that company code into the new record, and the user then adjusts them. Saving checks
 * the rate, the occurrences and the dates, works out the amount and only then lets the base class
 * save. The company codes and currencies are lookup data shared through the global module.
 */
#include "fEmpAll.h"

#include "Clock.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBLookupCombo.h"
#include "DataSource.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/Superlab.h"
#include "uAllowance.h"

#include <QDateTime>
#include <QGridLayout>

namespace { namespace KESTRUM_UNITY_ID {

// The lines "code   description" of a cost table, for the cost lists of products that show them.
QStringList costLines(Query &codes, const char *codeField)
{
    // Opens the table if needed and leaves it open, with its cursor past the last record. A code
    // 120 with the description "Travel" gives the line "120   Travel"; only the description is
    // trimmed.
    QStringList lines;
    if (!codes.active())
        codes.open();
    for (codes.first(); !codes.eof(); codes.next())
        lines << codes.fieldByName(QLatin1String(codeField)).asString() + QStringLiteral("   ")
                + codes.fieldByName(QStringLiteral("ADesc")).asString().trimmed();
    return lines;
}

} } // namespace KESTRUM_UNITY_ID

TfrmEmpAll::TfrmEmpAll(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpAll"));
    setWindowTitle(QStringLiteral("Employee Allowances"));
    Label2->setText(QStringLiteral("Employee Allowances"));
    // The columns this page writes, on databases made before they were declared.
    try {
        // Each pointer is tested before the next is used, and without a live connection the column
        // check is skipped. It runs before createForm(), ahead of the page's own start-up work.
        if (dmEmpCom && dmEmpCom->dbsEmp && dmEmpCom->dbsEmp->connected())
            EnsureAllowanceColumns(*dmEmpCom->dbsEmp);
    } catch (const DbError &) {
        // A catalogue that cannot be read leaves the table as it is; opening reports the rest.
    }
    // The page's own data source over the module's allowance query.
    auto *ds = new DataSource(&dmEmpTrk->qryEmpSP, this);
    ds->setObjectName(QStringLiteral("dsEmpSP"));
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    // Adds one captioned row and moves row on. The label is returned because the cost captions
    // have to be hidden along with their boxes.
    const auto line = [&](const char *name, const QString &text, const QString &fieldNo, QWidget *control) {
        TSuperLabel *label = NewFieldCaption(tbsEdit, name, text, fieldNo);
        widgets::addGridRow(grid, row, label, control);
        return label;
    };
    // A box that is not editable limits the user to the listed texts, which matters for the
    // description, as its text is the key for finding the code.
    const auto list = [&](const char *name, const char *field) {
        auto *box = makeDataControl<DBComboBox>(tbsEdit, name, ds, field, 12);
        box->setEditable(false);
        return box;
    };
    cboDescription = list("cboDescription", "ASPDesc");
    line("lblDescription", QStringLiteral("Description"), QStringLiteral("8940"), cboDescription);
    edtCode = makeDataControl<DBEdit>(tbsEdit, "edtCode", ds, "ASPCode", 0);
    edtCode->setReadOnly(true);
    line("lblCode", QStringLiteral("Special Payment Code"), QStringLiteral("8930"), edtCode);
    edtRate = makeDataControl<DBEdit>(tbsEdit, "edtRate", ds, "NRate", 12);
    line("lblRate", QStringLiteral("Rate"), QStringLiteral("8950"), edtRate);
    cboFrequency = list("cboFrequency", "ARate");
    cboFrequency->addItems(AllowanceFrequencies());
    line("lblFrequency", QStringLiteral("Frequency"), QStringLiteral("8990"), cboFrequency);
    edtOccurance = makeDataControl<DBEdit>(tbsEdit, "edtOccurance", ds, "NOccurance", 12);
    line("lblOccurance", QStringLiteral("Occurance"), QString(), edtOccurance);
    // Read only because cmdSaveClick works it out from rate and occurrences. While these are being
    // changed the box still shows the earlier amount.
    edtAmount = makeDataControl<DBEdit>(tbsEdit, "edtAmount", ds, "NAmount", 0);
    edtAmount->setReadOnly(true);
    line("lblAmount", QStringLiteral("Amount"), QString(), edtAmount);
    cboCurrency = makeDataControl<DBLookupCombo>(tbsEdit, "cboCurrency", ds, "ACurrency", 12);
    cboCurrency->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    line("lblCurrency", QStringLiteral("Currency"), QStringLiteral("540"), cboCurrency);
    dtpStart = makeDataControl<DBDateEdit>(tbsEdit, "dtpStart", ds, "DStart", 12);
    line("lblStart", QStringLiteral("Start"), QStringLiteral("9010"), dtpStart);
    dtpEnd = makeDataControl<DBDateEdit>(tbsEdit, "dtpEnd", ds, "DEnd", 12);
    line("lblEnd", QStringLiteral("End"), QStringLiteral("9020"), dtpEnd);
    chkTaxable = makeDataControl<DBCheckBox>(tbsEdit, "chkTaxable", ds, "LTaxable", 12);
    line("lblTaxable", QStringLiteral("Taxable"), QStringLiteral("8960"), chkTaxable);
    chkPensionable = makeDataControl<DBCheckBox>(tbsEdit, "chkPensionable", ds, "LSupable", 12);
    line("lblPensionable", QStringLiteral("Pensionable"), QStringLiteral("8970"), chkPensionable);
    chkPRSI = makeDataControl<DBCheckBox>(tbsEdit, "chkPRSI", ds, "LPRSI", 12);
    line("lblPRSI", QStringLiteral("PRSI"), QStringLiteral("8980"), chkPRSI);
    // The cost lists belong to the sibling products' copy of this page: hidden here.
    cboCostCode = list("cboCostCode", "ICode");
    lblCostCode = line("lblCostCode", QStringLiteral("Cost Code"), QStringLiteral("8981"), cboCostCode);
    cboCostCenter = list("cboCostCenter", "IArea");
    lblCostCenter = line("lblCostCenter", QStringLiteral("Cost Center"), QStringLiteral("8982"), cboCostCenter);
    // The boxes are hidden, not left out, because FormCreate and cmdAddClick use them without a
    // test.
    for (QWidget *w : std::initializer_list<QWidget *>{cboCostCode, lblCostCode, cboCostCenter, lblCostCenter})
        w->hide();
    // row now points past the last line, so the empty row below takes the spare height and the
    // lines stay together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    // activated reports a choice made by the user, not a change made in code, so filling the list
    // or resetting it to -1 copies nothing.
    connect(cboDescription, &QComboBox::activated, this, [this] { runCommand([this] { cboDescriptionChange(); }); });
    DBNavigator->setDataSource(ds);
    DataSets << &dmEmpTrk->qryEmpSP;
    LookupDataSets << &dmGlobal->qryCmpSP << &dmGlobal->qryCmpCur;
    // Comes last, once the controls and both data set lists are in place. By then virtual calls
    // reach this class's overrides, which would not be so from the base constructor.
    createForm();
}

void TfrmEmpAll::FormCreate()
{
    TfrmBaseHR::FormCreate();
    // The list shows the grants of the one employee: no key columns, nor the columns this
    // page does not show.
    for (const char *name : {"StaffNo", "IKey", "LSpec", "ICode", "IArea"}) {
        // findField is tested for null, so a column the query does not have is passed over.
        if (Field *field = dmEmpTrk->qryEmpSP.findField(QLatin1String(name)))
            field->setVisible(false);
    }
    cboDescription->clear();
    // One try covers the three lists in order: if the company codes fail, the two cost lists are
    // not filled either, while a failure in the last one keeps the first two.
    try {
        cboDescription->addItems(CodeDescriptions(dmGlobal->qryCmpSP));
        cboCostCode->addItems(KESTRUM_UNITY_ID::costLines(dmGlobal->qryCostCode, "ACostCode"));
        cboCostCenter->addItems(KESTRUM_UNITY_ID::costLines(dmGlobal->qryArea, "IArea"));
    } catch (const DbError &) {
        // A list that cannot be read stays empty; the page still opens.
    }
}

void TfrmEmpAll::FormShow()
{
    Query &q = dmEmpTrk->qryEmpSP;
    // Moves to the first allowance before the base class shows the page; a closed query is left
    // alone.
    if (q.active())
        q.first();
    TfrmBaseHR::FormShow();
}

void TfrmEmpAll::cmdAddClick()
{
    TfrmBaseHR::cmdAddClick();
    Query &q = dmEmpTrk->qryEmpSP;
    if (q.state() != dsInsert)
        return; // the add did not start (a site hook stopped it)
    // The three flags start as an explicit FALSE instead of blank. Choosing a description
    // afterwards may replace these defaults with those of the code.
    for (const char *name : {"LTaxable", "LSupable", "LPRSI"})
        q.fieldByName(QLatin1String(name)).setAsString(QStringLiteral("FALSE"));
    q.fieldByName(QStringLiteral("DStart")).setAsDateTime(wallclock::now());
    q.fieldByName(QStringLiteral("ACurrency")).setAsString(DefaultCurrency);
    q.fieldByName(QStringLiteral("NOccurance")).setAsFloat(1);
    // With no description selected, the user has to pick one, and that choice is what copies the
    // code's values.
    cboDescription->setCurrentIndex(-1);
    cboCostCode->setCurrentIndex(-1);
    cboCostCenter->setCurrentIndex(-1);
    cboDescription->setFocus();
}

void TfrmEmpAll::cboDescriptionChange()
{
    Query &q = dmEmpTrk->qryEmpSP;
    // Only a new allowance takes the code's values. On an existing one, the rate and flags already
    // agreed are not overwritten by this handler.
    if (q.state() == dsInsert)
        CopyAllowanceCode(dmGlobal->qryCmpSP, q, cboDescription->currentText());
}

void TfrmEmpAll::cmdSaveClick()
{
    Query &q = dmEmpTrk->qryEmpSP;
    if (QWidget *focused = focusWidget())
        focused->clearFocus(); // the edit being typed in writes its text
    // The checks read the fields, not the boxes, which is why the focus was cleared first. Outside
    // edit and insert there is nothing to check, and the base class takes over directly.
    if (q.state() == dsEdit || q.state() == dsInsert) {
        const Field &rate = q.fieldByName(QStringLiteral("NRate"));
        const Field &occurrences = q.fieldByName(QStringLiteral("NOccurance"));
        // Rate and occurrences go in as raw values, not as floats, so that a blank can be told
        // from a zero.
        const AllowanceSaveCheck check = CheckAllowanceSave(rate.value(), occurrences.value(), q.fieldByName(QStringLiteral("DStart")).asDateTime(),
                                                            q.fieldByName(QStringLiteral("DEnd")).asDateTime());
        if (check != AllowanceSaveCheck::Ok) {
            dialogs::showInformation(AllowanceSaveCheckText(check));
            // The two blank results lead to their own boxes, and every other failure to the end
            // date. The early return keeps the record in its edit state with the typed values.
            QWidget *at = check == AllowanceSaveCheck::RateBlank ? static_cast<QWidget *>(edtRate)
                : check == AllowanceSaveCheck::OccurrencesBlank  ? static_cast<QWidget *>(edtOccurance)
                                                                 : static_cast<QWidget *>(dtpEnd);
            at->setFocus();
            return;
        }
        // Written after the checks and before the base save, so the stored amount goes with the
        // rate and occurrences saved beside it.
        q.fieldByName(QStringLiteral("NAmount")).setAsFloat(AllowanceAmount(rate.asFloat(), occurrences.asFloat()));
    }
    TfrmBaseHR::cmdSaveClick();
}
