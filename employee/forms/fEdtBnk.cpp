/*
 * Binds four edits through one data source to the current row of the bank query it is given, so
 * typing goes into that row and not into copies kept here. The button passes the same query, with
 * the sort code and account number as typed, to the IBAN routine and shows the message that comes
 * back unless it is empty. This code neither posts nor cancels the row.
 */
#include "fEdtBnk.h"

#include "DBEdit.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "uSepa.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include "WaitCursor.h"

TfrmEdtBnk::TfrmEdtBnk(Query &bank, QWidget *parent)
    : TfrmBasDialog(parent)
    , m_bank(bank)
{
    setObjectName(QStringLiteral("frmEdtBnk"));
    setWindowTitle(QStringLiteral("Edit Bank Details"));
    lblCaptionTop->setText(QStringLiteral("Edit Bank Details"));
    dsBank = new DataSource(&bank, this);
    dsBank->setObjectName(QStringLiteral("dsBank"));
    auto *grid = new QGridLayout(ClientArea);
    int row = 0;
    // The row counter is captured by reference, so the four edits and the button placed after them
    // share one running value.
    const auto edit = [this, grid, &row](DBEdit *&control, const char *name, const char *field, const QString &caption) {
        control = new DBEdit(ClientArea);
        control->setObjectName(QLatin1String(name));
        control->setDataSource(dsBank);
        control->setDataField(QLatin1String(field));
        widgets::addGridRow(grid, row, new QLabel(caption, ClientArea), control);
    };
    edit(edtAccountNumber, "edtAccountNumber", "ACCOUNTNUMBER", QStringLiteral("Account Number"));
    edit(edtSortCode, "edtSortCode", "SORTCODE", QStringLiteral("Sort Code"));
    edit(edtIBAN, "edtIBAN", "AIBAN", QStringLiteral("IBAN"));
    edit(edtBIC, "edtBIC", "ABIC", QStringLiteral("BIC"));
    cmdIBAN = widgets::commandButton(ClientArea, "cmdIBAN", QStringLiteral("Create IBAN"));
    grid->addWidget(cmdIBAN, row, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row + 1, 1);
    edtIBAN->setMinimumWidth(edtIBAN->fontMetrics().horizontalAdvance(QStringLiteral("IE29 AIBK 9311 5212 3456 78__")));
    connect(cmdIBAN, &QPushButton::clicked, this, [this] { runCommand([this] { cmdIBANClick(); }); });
    createForm();
}

void TfrmEdtBnk::cmdIBANClick()
{
    WaitCursor wait;
    const QString message = sepa::createIban(m_bank, edtSortCode->text(), edtAccountNumber->text(), SortCodeDirectory::site());
    // The cursor is put back before the box opens, or the box would wait for an answer under a
    // busy cursor.
    wait.restore();
    if (!message.isEmpty())
        dialogs::showMessage(message);
}
