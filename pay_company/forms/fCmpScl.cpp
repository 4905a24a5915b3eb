/*
 * Edits the company's pay scale grades on top of the add, edit, save and cancel commands of
 * TfrmBaseCompany. Grade, currency, hours and leave are bound to the current record of
 * qryPayScales through its data source, while the points grid is a plain table: FillGrid copies
 * the record into it and cmdSaveClick copies it back. The query's afterScroll handler refills the
 * grid, so it must be reset before the page goes away. Add and edit open the grid for typing;
 * cancel and a finished save close it again.
 */
#include "fCmpScl.h"

#include "Common.h"
#include "DBEdit.h"
#include "DBLookupCombo.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "fScaleWizard.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uEmpPay.h"
#include "uMessages.h"
#include "uPayScale.h"
#include "uSettings.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

TfrmCmpScl::TfrmCmpScl(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpScl"));
    setWindowTitle(QStringLiteral("Company Pay Scales Details"));
    DataSource *ds = &dmGlobal->dsPayScales;
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    edtGrade = makeDataControl<DBEdit>(tbsEdit, "edtGrade", ds, "grade", 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblGrade", QStringLiteral("Grade")), edtGrade);
    cboCurrency = makeDataControl<DBLookupCombo>(tbsEdit, "cboCurrency", ds, "ACurrency", 12);
    cboCurrency->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblCurrency", QStringLiteral("Currency"), QStringLiteral("540")), cboCurrency);
    edtWeeklyHours = makeDataControl<DBEdit>(tbsEdit, "edtWeeklyHours", ds, "BWeeklyHours", 12);
    widgets::addGridRow(grid, row, NewFieldCaption(tbsEdit, "lblWeeklyHours", QStringLiteral("Weekly Hours")), edtWeeklyHours);
    edtLeave = makeDataControl<DBEdit>(tbsEdit, "edtLeave", ds, "leave", 12);
    lblUnits = new QLabel(tbsEdit);
    lblUnits->setObjectName(QStringLiteral("lblUnits"));
    lblLeave = NewFieldCaption(tbsEdit, "lblLeave", QStringLiteral("Leave Entitlement"));
    widgets::addGridRow(grid, row, lblLeave, edtLeave, lblUnits);

    grdPoints = new QTableWidget(payscale::kPoints, 3, tbsEdit);
    grdPoints->setObjectName(QStringLiteral("grdPoints"));
    grdPoints->setHorizontalHeaderLabels({QStringLiteral("Point"), QStringLiteral("Amount"), QStringLiteral("Months")});
    grdPoints->verticalHeader()->hide();
    grdPoints->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The grid is not a data control, so nothing ties its editing to the state of the query. Add,
    // edit, save and cancel each switch these triggers by hand.
    grdPoints->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->addWidget(grdPoints, row++, 0, 1, 3);
    btnWizard = new QPushButton(QStringLiteral("Wizard"), tbsEdit);
    btnWizard->setObjectName(QStringLiteral("btnWizard"));
    grid->addWidget(btnWizard, row++, 0, 1, 1);
    // The two addWidget calls above each advanced row, so row - 2 is the row of the points grid:
    // with row at 6 it is 4. The grid takes the spare height and the button row does not.
    grid->setRowStretch(row - 2, 1);
    grid->setColumnStretch(1, 1);

    connect(btnWizard, &QPushButton::clicked, this, [this] { runCommand([this] { btnWizardClick(); }); });
    DBNavigator->setDataSource(ds);
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryPayScales, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryPayScales;
    LookupDataSets << &dmGlobal->qryCmpCur;
    // The handler captures this page, but the query lives on in the global module. FormClose and
    // the destructor both reset it, because a later scroll would call into a deleted page.
    dmGlobal->qryPayScales.afterScroll = [this](Query &) { FillGrid(); };
    createForm();
}

TfrmCmpScl::~TfrmCmpScl()
{
    // The pay-scale query belongs to the global module and outlives the page.
    if (dmGlobal)
        dmGlobal->qryPayScales.afterScroll = nullptr;
}

void TfrmCmpScl::FormCreate()
{
    TfrmBaseCompany::FormCreate();
    // Without the UsesGrades entry the default is false, and the leave caption, box and units stay
    // hidden.
    const bool grades = IniFile(GlobalIniFileName()).readBool(QStringLiteral("Hschemes"), QStringLiteral("UsesGrades"), false);
    for (QWidget *w : std::initializer_list<QWidget *>{lblLeave, edtLeave, lblUnits})
        w->setVisible(grades);
    try {
        lblUnits->setText(dmGlobal->dbsGlobalHR.scalar(QStringLiteral("select Units from Params")).toString());
    } catch (const DbError &) {
        // A site without the parameter row shows no units.
    }
    for (Field *field : dmGlobal->qryPayScales.fields()) {
        const QString name = field->fieldName().toUpper();
        // The number is what follows the five letters of POINT: "POINT7" gives 7 and is shown as
        // "Point 7", while "POINT25" gives 25 and stays out of the list.
        const bool point = name.startsWith(QLatin1String("POINT")) && name.mid(5).toInt() <= 24;
        field->setVisible(name == QLatin1String("GRADE") || point || name == QLatin1String("LEAVE") || name == QLatin1String("ACURRENCY"));
        // The point columns read as the points grid names them ("Point 1"), whatever letter case
        // the database gives their names.
        if (point)
            field->setDisplayLabel(QStringLiteral("Point %1").arg(name.mid(5).toInt()));
    }
    FillGrid();
}

void TfrmCmpScl::FormClose()
{
    // Reset before the base class closes the page, so that nothing done to the query from here on
    // refills the grid.
    dmGlobal->qryPayScales.afterScroll = nullptr;
    TfrmBaseCompany::FormClose();
}

void TfrmCmpScl::FillGrid()
{
    Query &q = dmGlobal->qryPayScales;
    // With no current record a default-constructed Query is read instead, so the rows still come
    // from ReadGrid and the values of an earlier grade are overwritten.
    const QList<payscale::GridRow> rows = q.active() && !q.isEmpty() ? payscale::ReadGrid(q) : payscale::ReadGrid(Query());
    for (int i = 0; i < rows.size(); ++i) {
        auto *caption = new QTableWidgetItem(rows.at(i).caption);
        // Captions stay fixed even while the edit triggers are open, because the flag is taken off
        // the item itself.
        caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
        // The table owns its items, and setItem deletes the one it replaces, so refilling does not
        // pile them up.
        grdPoints->setItem(i, 0, caption);
        grdPoints->setItem(i, 1, new QTableWidgetItem(QString::number(rows.at(i).amount, 'f', 2)));
        grdPoints->setItem(i, 2, new QTableWidgetItem(QString::number(rows.at(i).months)));
    }
}

void TfrmCmpScl::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    dmGlobal->qryPayScales.fieldByName(QStringLiteral("acurrency")).setAsString(DefaultCurrency);
    FillGrid();
    grdPoints->setEditTriggers(QAbstractItemView::AllEditTriggers);
    edtGrade->setFocus();
}

void TfrmCmpScl::cmdEditClick()
{
    TfrmBaseCompany::cmdEditClick();
    if (dmGlobal->qryPayScales.state() == dsEdit)
        grdPoints->setEditTriggers(QAbstractItemView::AllEditTriggers);
    edtGrade->setFocus();
}

void TfrmCmpScl::cmdSaveClick()
{
    Query &q = dmGlobal->qryPayScales;
    // Taking the focus away makes an open cell editor or data control hand over its text before
    // the fields and cells are read below.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    if (q.fieldByName(QStringLiteral("grade")).asString().trimmed().isEmpty()) {
        dialogs::showInformation(MessageHeading(172) + MessageText(172));
        edtGrade->setFocus();
        return;
    }
    QList<payscale::GridRow> rows;
    for (int i = 0; i < payscale::kPoints; ++i) {
        payscale::GridRow r;
        // A missing cell, or text that does not parse as a number, counts as 0.
        r.amount = grdPoints->item(i, 1) ? grdPoints->item(i, 1)->text().toDouble() : 0;
        r.months = grdPoints->item(i, 2) ? grdPoints->item(i, 2)->text().toInt() : 0;
        rows << r;
    }
    // The points must reach the record before the base class saves it, as the grid has no other
    // way into the query.
    if (q.state() == dsEdit || q.state() == dsInsert)
        payscale::WriteGrid(q, rows);
    TfrmBaseCompany::cmdSaveClick();
    // If the query is still in edit or insert, the save did not finish, and the grid stays open
    // for corrections.
    if (q.state() != dsEdit && q.state() != dsInsert)
        grdPoints->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TfrmCmpScl::cmdCancelClick()
{
    TfrmBaseCompany::cmdCancelClick();
    // The base cancel comes first, so the refill shows the record as it stands after the cancel
    // and drops what was typed in the grid.
    FillGrid();
    grdPoints->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TfrmCmpScl::btnWizardClick()
{
    Query &q = dmGlobal->qryPayScales;
    // Remembered before the query is closed, since reopening it loses the current position. It is
    // empty when there is no record.
    const QString grade = q.active() && !q.isEmpty() ? q.fieldByName(QStringLiteral("grade")).asString() : QString();
    {
        TfrmScaleWizard wizard(grade, this);
        wizard.exec();
    }
    // The wizard's answer is not looked at: the query is read anew after a cancel too, and then
    // moved back to the remembered grade.
    q.close();
    q.open();
    q.locate(QStringLiteral("grade"), grade);
    FillGrid();
}
