/*
 * Builds the details page shared by the company pay code screens and sets up the list beside it. A
 * derived screen calls addCodeRows() first, because it stores the data source and creates the grid
 * that the other row helpers use. Further rows follow in display order, and createCodeForm()
 * closes the grid, registers the datasets and builds the screen. startNewCode() and takeTyping()
 * serve the finished screen while a row is being edited.
 */
#include "fBasePayCode.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBLookupCombo.h"
#include "Field.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/Superlab.h"
#include "logfile.h"

#include <QGridLayout>

TfrmBasePayCode::TfrmBasePayCode(QWidget *parent)
    : TfrmBaseCompany(parent)
{
}

// Needs the grid made by addCodeRows(); the caption is built from the label field number and
// placed at m_row, beside its control.
void TfrmBasePayCode::addRow(const char *captionName, const QString &caption, const QString &fieldNo, QWidget *control, QWidget *button)
{
    widgets::addGridRow(m_grid, m_row, NewFieldCaption(tbsEdit, captionName, caption, fieldNo), control, button);
}

// Binds to m_ds, so addCodeRows() must have run. The stored values are the texts "True" and
// "False", which createCodeForm() and startNewCode() repeat; change them together.
DBCheckBox *TfrmBasePayCode::flag(const char *name, const char *field)
{
    auto *box = makeDataControl<DBCheckBox>(tbsEdit, name, m_ds, field, 12);
    box->setValueChecked(QStringLiteral("True"));
    box->setValueUnchecked(QStringLiteral("False"));
    return box;
}

void TfrmBasePayCode::addCodeRows(DataSource *ds, const QString &codeCaption, int firstFieldNo)
{
    m_ds = ds;
    m_grid = new QGridLayout(tbsEdit);
    m_row = 0;
    // Label numbers step by ten: a firstFieldNo of 500 captions the code with 500, the description
    // with 510 and the rate with 520.
    const auto fieldNo = [firstFieldNo](int offset) { return QString::number(firstFieldNo + offset); };
    edtCode = makeDataControl<DBEdit>(tbsEdit, "edtCode", ds, "ASPCode", 12);
    addRow("lblCode", codeCaption, fieldNo(0), edtCode);
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", ds, "ASPDesc", 12);
    addRow("lblDescription", QStringLiteral("Description"), fieldNo(10), edtDescription);
    edtRate = makeDataControl<DBEdit>(tbsEdit, "edtRate", ds, "NRate", 12);
    addRow("lblRate", QStringLiteral("Rate"), fieldNo(20), edtRate);
}

void TfrmBasePayCode::addCurrencyAndTaxRows(int firstFieldNo)
{
    const auto fieldNo = [firstFieldNo](int offset) { return QString::number(firstFieldNo + offset); };
    cboCurrency = makeDataControl<DBLookupCombo>(tbsEdit, "cboCurrency", m_ds, "Acurrency", 12);
    cboCurrency->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    // The currency caption is label field 540 whatever firstFieldNo is; the flags below do move
    // with it.
    addRow("lblCurrency", QStringLiteral("Currency"), QStringLiteral("540"), cboCurrency);
    chkTaxable = flag("chkTaxable", "LTaxable");
    addRow("lblTaxable", QStringLiteral("Taxable"), fieldNo(30), chkTaxable);
    chkPensionable = flag("chkPensionable", "LSupable");
    addRow("lblPensionable", QStringLiteral("Pensionable"), fieldNo(40), chkPensionable);
    chkPRSI = flag("chkPRSI", "LPRSI");
    addRow("lblPRSI", QStringLiteral("PRSI"), fieldNo(50), chkPRSI);
}

void TfrmBasePayCode::createCodeForm(Query &codes, std::initializer_list<const char *> flags)
{
    // The stretch goes to the row at m_row, so spare height collects there instead of spreading
    // the rows apart.
    m_grid->setRowStretch(m_row, 1);
    m_grid->setColumnStretch(1, 1);
    DBNavigator->setDataSource(m_ds);
    // Every save of the screen leaves its change-log lines.
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(codes, *dmEmpCom->zqLogFile);
    DataSets << &codes;
    LookupDataSets << &dmGlobal->qryCmpCur;
    createForm();
    // The list shows the yes/no columns as check boxes, as the details page does.
    for (const char *name : flags)
        grdBrowse->tableModel()->setCheckBoxField(QLatin1String(name), QStringLiteral("True"), QStringLiteral("False"));
}

void TfrmBasePayCode::startNewCode(Query &codes, std::initializer_list<const char *> flags)
{
    // Written out as "False" so that a new row holds a definite value that the check boxes
    // recognise.
    for (const char *name : flags)
        codes.fieldByName(QLatin1String(name)).setAsString(QStringLiteral("False"));
    codes.fieldByName(QStringLiteral("ACurrency")).setAsString(DefaultCurrency);
    edtCode->setFocus();
}

void TfrmBasePayCode::takeTyping()
{
    // Taking the focus away makes the edit handle its focus-out, which is when the typed text goes
    // to the row. With no focused child nothing happens.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}
