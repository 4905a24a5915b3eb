/*
 * Edits the company currencies through the global module's currency query and looks after the
 * default mark. The constructor binds the controls to that query's data source and registers the
 * query before the form is created. Edit locks the default box on the row that already carries the
 * mark, Save hands a marked row to MarkDefaultCurrency before the base class stores it, and both
 * Save and Cancel unlock the box. On closing, the default code found in the query is copied to the
 * shared DefaultCurrency.
 */
#include "fCmpCur.h"

#include "QueryTableModel.h"
#include "DBGrid.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBEdit.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "forms/Superlab.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uPayTypes.h"

#include <QGridLayout>

namespace { namespace KESTRUM_UNITY_ID {

// The flag is compared as trimmed text in any case, so " true " counts as set while empty text,
// "1" or "Yes" does not.
bool isTrue(const Field &field)
{
    return field.asString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

} } // namespace KESTRUM_UNITY_ID

TfrmCmpCur::TfrmCmpCur(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpCur"));
    setWindowTitle(QStringLiteral("Company Currency Exchange Rates"));
    DataSource *ds = &dmGlobal->dsCmpCur;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    const auto line = [&](const char *name, const QString &text, const QString &fieldNo, QWidget *control) {
        widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, name, text, fieldNo), control);
    };
    edtCurrency = makeDataControl<DBEdit>(tbsEdit, "edtCurrency", ds, "ACurrency", 12);
    line("lblCurrency", QStringLiteral("Currency"), QStringLiteral("5400"), edtCurrency);
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", ds, "ADescription", 12);
    line("lblDescription", QStringLiteral("Description"), QStringLiteral("5405"), edtDescription);
    edtRate = makeDataControl<DBEdit>(tbsEdit, "edtRate", ds, "NRate", 12);
    line("lblRate", QStringLiteral("Rate"), QStringLiteral("5410"), edtRate);
    chkEuro = makeDataControl<DBCheckBox>(tbsEdit, "chkEuro", ds, "LEuro", 12);
    chkEuro->setValueChecked(QStringLiteral("True"));
    chkEuro->setValueUnchecked(QStringLiteral("False"));
    line("lblEuro", QStringLiteral("Euro"), QStringLiteral("5415"), chkEuro);
    chkDefault = makeDataControl<DBCheckBox>(tbsEdit, "chkDefault", ds, "LDefault", 12);
    chkDefault->setValueChecked(QStringLiteral("True"));
    chkDefault->setValueUnchecked(QStringLiteral("False"));
    line("lblDefault", QStringLiteral("Default"), QStringLiteral("5420"), chkDefault);
    // By now row has moved past the last control, so the spare height goes below the fields
    // instead of spreading them apart.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    DBNavigator->setDataSource(ds);
    // Every save of the screen leaves its change-log lines.
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryCmpCur, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryCmpCur;
    createForm();
    // The list shows the yes/no columns as check boxes, as the details page does.
    for (const char *flag : {"LEuro", "LDefault"})
        grdBrowse->tableModel()->setCheckBoxField(QLatin1String(flag), QStringLiteral("True"), QStringLiteral("False"));
}

void TfrmCmpCur::cmdEditClick()
{
    // The base class goes first, so the lock on the default box is the last word on that control's
    // state.
    TfrmBaseCompany::cmdEditClick();
    // The default moves by marking another row, never by unmarking this one.
    if (KESTRUM_UNITY_ID::isTrue(dmGlobal->qryCmpCur.fieldByName(QStringLiteral("LDefault"))))
        chkDefault->setEnabled(false);
}

void TfrmCmpCur::cmdSaveClick()
{
    Query &q = dmGlobal->qryCmpCur;
    // Text still being typed in the currency edit goes into the record first, so
    // MarkDefaultCurrency works on the code as typed.
    edtCurrency->updateRecord();
    if (KESTRUM_UNITY_ID::isTrue(q.fieldByName(QStringLiteral("LDefault"))))
        MarkDefaultCurrency(q);
    TfrmBaseCompany::cmdSaveClick();
    chkDefault->setEnabled(true);
}

void TfrmCmpCur::cmdCancelClick()
{
    TfrmBaseCompany::cmdCancelClick();
    chkDefault->setEnabled(true);
}

void TfrmCmpCur::FormClose()
{
    Query &q = dmGlobal->qryCmpCur;
    // The code is read before the base class closes the form. An inactive query or an empty code
    // leaves DefaultCurrency as it was.
    if (q.active()) {
        const QString code = DefaultCurrencyOf(q);
        if (!code.isEmpty())
            DefaultCurrency = code;
    }
    TfrmBaseCompany::FormClose();
}
