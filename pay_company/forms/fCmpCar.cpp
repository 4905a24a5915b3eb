/*
 * Edits the company cars and builds a printable report over them. The constructor binds the
 * details page to qryCmpCar, while the mileage total and log come from two further queries that
 * follow the current car. FormCreate reads the settings that decide the distance unit, the
 * captions and whether the report page is shown. Opening the report page runs BuildReport, which
 * fills grdRep; the export, preview and print buttons then work on that filled grid. Add, save,
 * cancel and the record moves set the log's column titles again.
 */
#include "fCmpCar.h"

#include "Common.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBLookupCombo.h"
#include "DBMemo.h"
#include "DataSetTypes.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"
#include "forms/Popuplist.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "forms/Superlab.h"
#include "d_GblHR.h"
#include "forms/fPrint.h"
#include "forms/uGridPrint.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

const QString kReportSection = QStringLiteral("grdRep");

// Gives a null date as an empty text; 5 March 2024 becomes "05/03/2024".
QString dateText(const Field &field)
{
    return field.isNull() ? QString() : field.asDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

} } // namespace KESTRUM_UNITY_ID

TfrmCmpCar::TfrmCmpCar(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpCar"));
    setWindowTitle(QStringLiteral("Company Cars"));
    DataSource *ds = &dmGlobal->dsCmpCar;
    auto *grid = new QGridLayout(tbsEdit);
    // Passed to addGridRow, which moves it on, so the rows appear in the order of the calls; the
    // log rows at the end advance it by hand.
    int row = 0;
    const auto pick = [this](const char *name, const QString &list, const QString &fieldNo) {
        auto *button = NewPickListButton(tbsEdit, name, list, QString(), fieldNo, PickListsLocked);
        SetTag(button, 12);
        return button;
    };
    edtReg = makeDataControl<DBEdit>(tbsEdit, "edtReg", ds, "AREG", 12);
    widgets::addGridRow(grid, row, caption("lblReg", QStringLiteral("Registration Number"), QStringLiteral("600")), edtReg);
    edtMake = makeDataControl<DBEdit>(tbsEdit, "edtMake", ds, "AMAKE", 12);
    popMake = pick("popMake", QStringLiteral("CarMake"), QStringLiteral("601"));
    widgets::addGridRow(grid, row, caption("lblMake", QStringLiteral("Make"), QStringLiteral("601")), edtMake, popMake);
    edtModel = makeDataControl<DBEdit>(tbsEdit, "edtModel", ds, "AMODEL", 12);
    popModel = pick("popModel", QStringLiteral("CarModel"), QStringLiteral("603"));
    widgets::addGridRow(grid, row, caption("lblModel", QStringLiteral("Model"), QStringLiteral("603")), edtModel, popModel);
    edtCC = makeDataControl<DBEdit>(tbsEdit, "edtCC", ds, "CC", 12);
    widgets::addGridRow(grid, row, caption("lblCC", QStringLiteral("Engine CC"), QStringLiteral("602")), edtCC);
    edtP11D = makeDataControl<DBEdit>(tbsEdit, "edtP11D", ds, "P11D", 12);
    widgets::addGridRow(grid, row, caption("lblP11D", QStringLiteral("P11D Value"), QStringLiteral("611")), edtP11D);
    edtPersonal = makeDataControl<DBEdit>(tbsEdit, "edtPersonal", ds, "NPERSONAL", 12);
    widgets::addGridRow(grid, row, caption("lblPersonal", QStringLiteral("Personal Mthly Deduction"), QStringLiteral("620")),
                        edtPersonal);
    cboCurrency = makeDataControl<DBLookupCombo>(tbsEdit, "cboCurrency", ds, "ACURRENCY", 12);
    cboCurrency->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    widgets::addGridRow(grid, row, caption("lblCurrency", QStringLiteral("Currency"), QStringLiteral("614")), cboCurrency);
    edtLeaseCompany = makeDataControl<DBEdit>(tbsEdit, "edtLeaseCompany", ds, "LEASECOMPANY", 12);
    popLeaseCompany = pick("popLeaseCompany", QStringLiteral("LeaseCompany"), QStringLiteral("609"));
    widgets::addGridRow(grid, row, caption("lblLeaseCompany", QStringLiteral("Lease Company"), QStringLiteral("609")),
                        edtLeaseCompany, popLeaseCompany);
    edtLeasePerMonth = makeDataControl<DBEdit>(tbsEdit, "edtLeasePerMonth", ds, "LEASEPERMONTH", 12);
    widgets::addGridRow(grid, row, caption("lblLeasePerMonth", QStringLiteral("Lease per Month"), QStringLiteral("610")),
                        edtLeasePerMonth);
    dtpLeaseCommenced = makeDataControl<DBDateEdit>(tbsEdit, "dtpLeaseCommenced", ds, "LEASECOMMENCED", 12);
    widgets::addGridRow(grid, row, caption("lblLeaseCommenced", QStringLiteral("Date Lease Commenced"), QStringLiteral("612")),
                        dtpLeaseCommenced);
    dtpLeaseEnd = makeDataControl<DBDateEdit>(tbsEdit, "dtpLeaseEnd", ds, "DEND", 12);
    widgets::addGridRow(grid, row, caption("lblLeaseEnd", QStringLiteral("Lease End Date"), QStringLiteral("622")), dtpLeaseEnd);
    edtPeriod = makeDataControl<DBEdit>(tbsEdit, "edtPeriod", ds, "APERIOD", 12);
    popPeriod = pick("popPeriod", QStringLiteral("cmpCarPeriod"), QStringLiteral("621"));
    widgets::addGridRow(grid, row, caption("lblPeriod", QStringLiteral("Period of Lease"), QStringLiteral("621")),
                        edtPeriod, popPeriod);
    edtContracted = makeDataControl<DBEdit>(tbsEdit, "edtContracted", ds, "CONTRACTEDMILEAGE", 12);
    widgets::addGridRow(grid, row, caption("lblContracted", QStringLiteral("Contracted Lease Mileage"), QStringLiteral("613")),
                        edtContracted);
    memComments = makeDataControl<DBMemo>(tbsEdit, "memComments", ds, "MCOMMENTS", 12);
    widgets::addGridRow(grid, row, caption("lblComments", QStringLiteral("Notes"), QStringLiteral("623")), memComments);
    // Shows a figure of another query, not a field of the car, hence read-only and given 0 where
    // the editable controls get 12.
    edtTotal = makeDataControl<DBEdit>(tbsEdit, "edtTotal", &dmGlobal->dsCmpSTM, "amiles", 0);
    edtTotal->setReadOnly(true);
    lblTotal = caption("lblTotal", QStringLiteral("Total Miles"), QStringLiteral("606"));
    widgets::addGridRow(grid, row, lblTotal, edtTotal);
    lblLog = caption("lblLog", QStringLiteral("Mileage Log"), QStringLiteral("616"));
    grid->addWidget(lblLog, row++, 0, 1, 3);
    grdLog = widgets::make<DBGrid>(tbsEdit, "grdLog");
    grdLog->setDataSource(&dmGlobal->dsEmpPrv);
    grdLog->setReadOnly(true);
    grid->addWidget(grdLog, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    // The model and lease-period lists write their entry into the record themselves.
    popModel->OnClick = [](TKOPopUpList *sender) {
        if (!sender->ValueOut.isEmpty())
            dmGlobal->qryCmpCar.fieldByName(QStringLiteral("AMODEL")).setAsString(sender->ValueOut);
    };
    popPeriod->OnClick = [](TKOPopUpList *sender) {
        if (!sender->ValueOut.isEmpty())
            dmGlobal->qryCmpCar.fieldByName(QStringLiteral("APERIOD")).setAsString(sender->ValueOut);
    };

    // Has no parent yet; addTab below hands the page to the tab widget, which then owns it.
    tbsReport = new QWidget;
    tbsReport->setObjectName(QStringLiteral("tbsReport"));
    auto *reportLayout = new QVBoxLayout(tbsReport);
    auto *buttons = new QHBoxLayout;
    // Makes a report button and joins it to a member function. The click handler copies this and
    // handler because it runs long after the constructor's locals are gone.
    const auto reportButton = [&](const char *name, const QString &text, void (TfrmCmpCar::*handler)()) {
        QPushButton *button = widgets::pushButton(tbsReport, name, text);
        SetTag(button, 50);
        connect(button, &QPushButton::clicked, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        buttons->addWidget(button);
        return button;
    };
    cmdExcel = reportButton("cmdExcel", QStringLiteral("Excel"), &TfrmCmpCar::cmdExcelClick);
    cmdRepSettings = reportButton("cmdRepSettings", QStringLiteral("Settings"), &TfrmCmpCar::cmdRepSettingsClick);
    cmdPreview = reportButton("cmdPreview", QStringLiteral("Preview"), &TfrmCmpCar::cmdPreviewClick);
    cmdRepPrint = reportButton("cmdRepPrint", QStringLiteral("Print"), &TfrmCmpCar::cmdRepPrintClick);
    buttons->addStretch(1);
    reportLayout->addLayout(buttons);
    grdRep = widgets::readOnlyTable(tbsReport, "grdRep");
    grdRep->setColumnCount(3);
    grdRep->horizontalHeader()->hide();
    grdRep->verticalHeader()->hide();
    reportLayout->addWidget(grdRep, 1);
    pgcDetails->addTab(tbsReport, QStringLiteral("Report"));
    // The report is rebuilt whenever its page becomes current, so it shows the cars as they are
    // then. Comparing the page rather than an index number keeps this right when tabs are removed
    // or moved.
    connect(pgcDetails, &QTabWidget::currentChanged, this, [this](int index) {
        if (pgcDetails->widget(index) == tbsReport)
            runCommand([this] { BuildReport(); });
    });

    DBNavigator->setDataSource(ds);
    dmGlobal->qryCmpCar.setSql(QStringLiteral("SELECT * FROM CompCar"));
    DataSets << &dmGlobal->qryCmpCar;
    LookupDataSets << &dmGlobal->qryCmpCur << &dmGlobal->qryEmpPrv;
    createForm();
}

// Makes a caption on the details page and remembers it in m_labels. The name matters beyond
// layout: BuildReport finds most captions by it, so renaming one here means renaming it there.
TSuperLabel *TfrmCmpCar::caption(const char *name, const QString &text, const QString &fieldNo)
{
    TSuperLabel *label = NewFieldCaption(tbsEdit, name, text, fieldNo);
    m_labels << label;
    return label;
}

void TfrmCmpCar::FormCreate()
{
    pgcDetails->setCurrentWidget(tbsEdit);
    TfrmBaseCompany::FormCreate();
    // The list page shows the car's terms; the notes stay on the details page.
    if (Field *notes = dmGlobal->qryCmpCar.findField(QStringLiteral("MCOMMENTS")))
        notes->setVisible(false);
    Settings = ReadCompanyCarSettings();
    // Has to be set before SetLogTitles, which takes the distance column's title from it.
    CompanyCarKilometres = Settings.km;
    SetLogTitles();
    // removeTab takes the page out of view but does not delete it, so grdRep and the report
    // buttons stay valid pointers.
    if (Settings.hideReport)
        pgcDetails->removeTab(pgcDetails->indexOf(tbsReport));
    popLeaseCompany->setVisible(!Settings.hideLeasePickList);
}

void TfrmCmpCar::FormShow()
{
    // Starts from the plain titles each time, so that the loop below translates those and not
    // labels already translated by an earlier show.
    SetLogTitles();
    Query &log = dmGlobal->qryEmpPrv;
    for (int i = 0; i < log.fieldCount(); ++i)
        log.field(i).setDisplayLabel(TranslateMessage(log.field(i).displayLabel()));
    TfrmBaseCompany::FormShow();
    // Runs after the base class so that the kilometre captions have the last word.
    applyKmLabel();
}

// Changes two captions only; the log's column title follows Settings.km through SetLogTitles.
// BuildReport copies lblTotal's text, so the report says "Total Km" as well.
void TfrmCmpCar::applyKmLabel()
{
    if (!Settings.kmLabel)
        return;
    lblTotal->setText(QStringLiteral("Total Km"));
    lblLog->setText(QStringLiteral("Log of Kilometers Driven"));
}

// Titles go to the log's fields by position, the same order in which BuildReport reads them: 1
// forenames, 2 surname, 3 date, 4 distance, 5 type. The loop stops at the shorter list, so a query
// with four fields gets the first four titles and one with none is left alone.
void TfrmCmpCar::SetLogTitles()
{
    Query &log = dmGlobal->qryEmpPrv;
    const QStringList titles{QStringLiteral("Emp. No."), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                             QStringLiteral("Date"), MileageColumnTitle(CompanyCarKilometres), QStringLiteral("Type")};
    for (int i = 0; i < titles.size() && i < log.fieldCount(); ++i)
        log.field(i).setDisplayLabel(titles.at(i));
}

void TfrmCmpCar::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    try {
        dmGlobal->qryCmpCar.fieldByName(QStringLiteral("ACURRENCY")).setAsString(DefaultCurrency);
    } catch (const DbError &error) {
        dialogs::showMessage(error.message());
    }
    SetLogTitles();
    edtReg->setFocus();
}

void TfrmCmpCar::cmdEditClick()
{
    TfrmBaseCompany::cmdEditClick();
    edtReg->setFocus();
}

void TfrmCmpCar::cmdSaveClick()
{
    // Brings a registration still being typed into the record, since the check below reads the
    // field and not the control.
    edtReg->updateRecord();
    Query &cars = dmGlobal->qryCmpCar;
    if (cars.fieldByName(QStringLiteral("AREG")).asString().trimmed().isEmpty()) {
        dialogs::showInformation(MessageText(152));
        SetLogTitles();
        return;
    }
    try {
        TfrmBaseCompany::cmdSaveClick();
    } catch (const AbortError &) {
        // Passed on to the caller, which skips the title reset below; a database error is shown
        // here instead and the method carries on.
        throw;
    } catch (const DbError &error) {
        dialogs::showMessage(error.message());
    }
    SetLogTitles();
}

void TfrmCmpCar::cmdCancelClick()
{
    TfrmBaseCompany::cmdCancelClick();
    SetLogTitles();
}

// This move and the next three set the log titles again because the mileage is re-read for the car
// that becomes current.
void TfrmCmpCar::MenuRecordFirstClick()
{
    TfrmBaseCompany::MenuRecordFirstClick();
    SetLogTitles();
}

void TfrmCmpCar::MenuRecordPriorClick()
{
    TfrmBaseCompany::MenuRecordPriorClick();
    SetLogTitles();
}

void TfrmCmpCar::MenuRecordNextClick()
{
    TfrmBaseCompany::MenuRecordNextClick();
    SetLogTitles();
}

void TfrmCmpCar::MenuRecordLastClick()
{
    TfrmBaseCompany::MenuRecordLastClick();
    SetLogTitles();
}

// Collects captions and car values, has BuildCarReport arrange them into rows, then copies those
// rows into grdRep. Captions come from the screen, so the report uses whatever wording the labels
// carry at that moment.
void TfrmCmpCar::BuildReport()
{
    const auto text = [](const TSuperLabel *label) { return label->text(); };
    CarReportCaptions captions;
    // Each name must be one given in the constructor, as findChild returns null for others and
    // text reads through the pointer. The order must match the field lists below: the third
    // caption, lblModel, belongs to the third value, AMODEL.
    for (const char *name : {"lblReg", "lblMake", "lblModel", "lblCC", "lblP11D", "lblPersonal", "lblCurrency"})
        captions.details << text(findChild<TSuperLabel *>(QString::fromLatin1(name)));
    for (const char *name : {"lblLeaseCompany", "lblLeasePerMonth", "lblLeaseCommenced", "lblLeaseEnd", "lblPeriod"})
        captions.lease << text(findChild<TSuperLabel *>(QString::fromLatin1(name)));
    captions.notes = text(findChild<TSuperLabel *>(QStringLiteral("lblComments")));
    captions.contracted = text(findChild<TSuperLabel *>(QStringLiteral("lblContracted")));
    captions.total = lblTotal->text();

    QList<CarReportCar> cars;
    Query &q = dmGlobal->qryCmpCar;
    const auto value = [&q](const char *name) { return q.fieldByName(QString::fromLatin1(name)).asString(); };
    // The dataset itself is moved through the cars, since the mileage queries follow its current
    // record; reading the cars by row index would leave the log on one car.
    for (q.first(); !q.eof(); q.next()) {
        CarReportCar car;
        for (const char *name : {"AREG", "AMAKE", "AMODEL", "CC", "P11D", "NPERSONAL", "ACURRENCY"})
            car.details << value(name);
        car.lease << value("LEASECOMPANY") << value("LEASEPERMONTH") << KESTRUM_UNITY_ID::dateText(q.fieldByName(QStringLiteral("LEASECOMMENCED")))
                  << KESTRUM_UNITY_ID::dateText(q.fieldByName(QStringLiteral("DEND"))) << value("APERIOD");
        car.notes = value("MCOMMENTS");
        car.contracted = value("CONTRACTEDMILEAGE");
        // The current car's mileage, re-read as each car becomes current.
        Query &total = dmGlobal->qryCmpSTM;
        // A closed or empty total query gives an empty text rather than zero.
        car.total = total.active() && !total.isEmpty() ? total.field(0).asString() : QString();
        Query &log = dmGlobal->qryEmpPrv;
        if (log.active()) {
            // valueAt reads by row and so needs no cursor movement in the log. Surname goes before
            // forenames: forenames "Ann" and surname "Byrne" are passed as "Byrne", "Ann". Field
            // 0, the employee number, is left out.
            for (int row = 0; row < log.recordCount(); ++row) {
                const QVariant date = log.valueAt(row, 3);
                car.log << CarMileageLine{log.valueAt(row, 2).toString(), log.valueAt(row, 1).toString(),
                                          date.isNull() ? QString() : date.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                                          log.displayTextAt(row, 4), log.valueAt(row, 5).toString()};
            }
        }
        cars << car;
    }

    const QVector<CarReportRow> rows = BuildCarReport(dmGlobal->GetCompanyName(), captions, cars);
    // Setting the new row count also drops rows left from a longer earlier report: after 40 rows,
    // a report of 25 keeps 25.
    grdRep->clearContents();
    grdRep->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const CarReportRow &line = rows.at(r);
        for (int c = 0; c < 3; ++c) {
            const CarReportCell &cell = line.cells[c];
            auto *item = new QTableWidgetItem(cell.text);
            // Each cell starts from the grid's own font, so bold or italic does not carry over to
            // the next one.
            QFont font = grdRep->font();
            font.setBold(cell.bold);
            font.setItalic(cell.italic);
            if (cell.pointSize > 0)
                font.setPointSize(cell.pointSize);
            item->setFont(font);
            if (!cell.colour.isEmpty())
                item->setForeground(QColor(cell.colour));
            grdRep->setItem(r, c, item);
        }
        grdRep->setRowHeight(r, line.height > 0 ? line.height : grdRep->verticalHeader()->defaultSectionSize());
    }
    // Done last because the widths depend on the texts and fonts just set.
    grdRep->resizeColumnsToContents();
}

// The report grid prints and exports through the shared grid print service and the print
// dialog's export, the export choices kept under this page's name.
void TfrmCmpCar::cmdExcelClick()
{
    // Uses the form's name, "frmCmpCar", whereas settings, preview and print below share
    // kReportSection.
    TfrmPrint::ExportGrid(grdRep, this, objectName());
}

void TfrmCmpCar::cmdRepSettingsClick()
{
    EditGridPrintSettings(grdRep, KESTRUM_UNITY_ID::kReportSection);
}

void TfrmCmpCar::cmdPreviewClick()
{
    PreviewGrid(grdRep, KESTRUM_UNITY_ID::kReportSection);
}

void TfrmCmpCar::cmdRepPrintClick()
{
    PrintGrid(grdRep, KESTRUM_UNITY_ID::kReportSection);
}
