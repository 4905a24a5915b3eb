/*
 * Builds the edit page for company holiday exceptions and binds its controls to the data source of
 * qryCmpHExp. The constructor creates the controls, registers the query in DataSets, lets
 * createForm() run and only then arranges the columns of the browse grid. One reading of the
 * holiday exception rule decides about the location in both the edit page and the grid. Add and
 * Edit leave the work to the base form and then move the focus to the date.
 */
#include "fCmpHExp.h"

#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "Query.h"
#include "WaitCursor.h"
#include "WidgetFactory.h"
#include "d_GblHR.h"
#include "forms/Superlab.h"
#include "uGridColumns.h"
#include "uGridOrder.h"
#include "uLeave.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

TfrmCmpHExp::TfrmCmpHExp(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpHExp"));
    setWindowTitle(QStringLiteral("Company Holiday Exception Setup"));
    DataSource *ds = &dmGlobal->dsCmpHExp;
    const bool useLocation = ReadHolidayExceptionRule().useLocation;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    edtDDateFrom = makeDataControl<DBDateEdit>(tbsEdit, "edtDDateFrom", ds, "DDateFrom", 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblDate", QStringLiteral("Date:")), edtDDateFrom);
    edtADescription = makeDataControl<DBEdit>(tbsEdit, "edtADescription", ds, "ADescription", 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblDescription", QStringLiteral("Description")), edtADescription);
    chkLRollAnnually = makeDataControl<DBCheckBox>(tbsEdit, "chkLRollAnnually", ds, "LRollAnnually", 12);
    chkLRollAnnually->setText(QStringLiteral("Roll Annually"));
    // The field holds its flag as text, so the box is told which two words stand for ticked and
    // unticked.
    chkLRollAnnually->setValueChecked(QStringLiteral("True"));
    chkLRollAnnually->setValueUnchecked(QStringLiteral("False"));
    lblStandard = widgets::label(tbsEdit, "lblStandard", QStringLiteral("(This is a Standard Holiday Exception)"));
    auto *rollRow = new QHBoxLayout;
    rollRow->addWidget(chkLRollAnnually);
    rollRow->addWidget(lblStandard);
    rollRow->addStretch(1);
    grid->addLayout(rollRow, row++, 1);
    edtALocation = makeDataControl<DBEdit>(tbsEdit, "edtALocation", ds, "ALOCATION", 12);
    lblLocation = NewFieldCaption(tbsEdit, "lblLocation", QStringLiteral("Location"));
    widgets::addGridRow(grid, row, lblLocation, edtALocation);
    // The location controls are created in either case and merely hidden, so their pointers stay
    // valid.
    lblLocation->setVisible(useLocation);
    edtALocation->setVisible(useLocation);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    DBNavigator->setDataSource(ds);
    DataSets << &dmGlobal->qryCmpHExp;
    createForm();
    Label2->setText(QStringLiteral("Company Holiday Exceptions"));
    // If the query is not open, this column set-up is skipped and the form is still built.
    if (dmGlobal->qryCmpHExp.active()) {
        QList<QPair<QString, QString>> columns{{QStringLiteral("DDateFrom"), QStringLiteral("Date")},
                                               {QStringLiteral("ADescription"), QStringLiteral("Description")},
                                               {QStringLiteral("LRollAnnually"), QStringLiteral("Roll Annually")}};
        if (useLocation)
            columns.append({QStringLiteral("ALocation"), QStringLiteral("Location")});
        ShowGridColumns(dmGlobal->qryCmpHExp, columns);
        KeepGridColumnOrder(grdBrowse, {QStringLiteral("DDateFrom"), QStringLiteral("ADescription")});
        ShowCheckBoxColumns(grdBrowse, {QStringLiteral("LRollAnnually")});
    }
}

void TfrmCmpHExp::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    edtDDateFrom->setFocus();
}

void TfrmCmpHExp::cmdEditClick()
{
    TfrmBaseCompany::cmdEditClick();
    // The base may come back without the row in edit state, and the focus then stays where it was.
    if (dmGlobal->qryCmpHExp.state() == dsEdit)
        edtDDateFrom->setFocus();
}

void TfrmCmpHExp::FormShow()
{
    TfrmBaseCompany::FormShow();
    WaitCursor::restoreAll();
}
