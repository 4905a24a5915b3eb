/*
 * Lists lateness points per employee up to a chosen date in a grid, and on a separate button runs
 * the update of past lateness. FormCreate must come before the first run, because it loads the two
 * configurable field names in m_fields that supply the fourth and fifth columns. Both long
 * operations ask an EmployeeListScan which staff numbers to include and show their progress in a
 * TfrmProgress. Export and print take the grid as the last run left it; they do not run the report
 * themselves.
 */
#include "fLatePoints.h"
#include "DBDateEdit.h"

#include "Clock.h"
#include "fPoints.h"
#include "uEmployeeListScan.h"
#include "uLatePoints.h"
#include "uPoints.h"
#include "uReportGrid.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "d_EmpCom.h"
#include "forms/Progress.h"
#include "forms/uGridPrint.h"
#include "forms/uSharedForms.h"
#include "logfile.h"
#include "uConnections.h"
#include "uShared.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

TfrmLatePoints::TfrmLatePoints(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmLatePoints"));
    setWindowTitle(QStringLiteral("Lateness Points Report"));
    resize(820, 560);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Enter the date up to which to run the lateness report. Lateness records dated prior to "
                                           "this date will be listed provided the expiry date is greater than this date. "),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *page = new QGroupBox(QStringLiteral("Employee Summary"), this);
    page->setObjectName(QStringLiteral("tbsSummary"));
    auto *box = new QVBoxLayout(page);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Please Select Date for the Report"), page));
    dtpLate = new DBDateEdit(page);
    dtpLate->setObjectName(QStringLiteral("dtpLate"));
    dtpLate->setCalendarPopup(true);
    dtpLate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dateRow->addWidget(dtpLate);
    dateRow->addStretch();
    box->addLayout(dateRow);
    // The column order is shared with cmdRunClick, which appends its cells in this sequence, and
    // with FormCreate, which renames columns 3 and 4. Moving a column means changing all three
    // places.
    grdSummany = NewReportGrid(page, QStringLiteral("grdSummany"),
                               {QStringLiteral("Emp. Num"), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Field1"),
                                QStringLiteral("Field2"), QStringLiteral("Instances"), QStringLiteral("Total Points")});
    grdSummany->horizontalHeader()->setStretchLastSection(true);
    box->addWidget(grdSummany);
    auto *reportButtons = new QHBoxLayout;
    cmdRun = NewButton(page, QStringLiteral("cmdRun"), QStringLiteral("Run"));
    cmdExcel = NewButton(page, QStringLiteral("cmdExcel"), QStringLiteral("Excel"));
    cmdPrint = NewButton(page, QStringLiteral("cmdPrint"), QStringLiteral("Print"));
    cmdPrinterSettings = NewButton(page, QStringLiteral("cmdPrinterSettings"), QStringLiteral("Printer Settings"));
    reportButtons->addStretch();
    for (QPushButton *b : {cmdRun, cmdExcel, cmdPrint, cmdPrinterSettings})
        reportButtons->addWidget(b);
    box->addLayout(reportButtons);
    layout->addWidget(page);
    auto *buttons = new QHBoxLayout;
    // Despite its name, this button opens the points settings (cmdHelpClick), not a help page.
    cmdHelp = NewButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Lateness Points Settings"));
    cmdGlobal = NewButton(this, QStringLiteral("cmdGlobal"), QStringLiteral("Update Past Lateness"));
    cmdExit = NewButton(this, QStringLiteral("cmdExit"), QStringLiteral("Exit"));
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdGlobal);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    connect(cmdRun, &QPushButton::clicked, this, [this] { runCommand([this] { cmdRunClick(); }); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { runCommand([this] { cmdExcelClick(); }); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { runCommand([this] { cmdPrintClick(); }); });
    connect(cmdPrinterSettings, &QPushButton::clicked, this, [this] { runCommand([this] { cmdPrinterSettingsClick(); }); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { runCommand([this] { cmdHelpClick(); }); });
    connect(cmdGlobal, &QPushButton::clicked, this, [this] { runCommand([this] { cmdGlobalClick(); }); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    createForm();
}

// The leading :: is essential: without it the call would find this method again and recurse
// without end.
QString TfrmLatePoints::FieldCaption(const QString &fieldName, const QString &tableName)
{
    return ::FieldCaption(fieldName, tableName);
}

// Uses dtpLate and grdSummany, so it must not run before the constructor has built them.
void TfrmLatePoints::FormCreate()
{
    dtpLate->setDate(wallclock::today());
    // The list must hold at least two names, since entries 0 and 1 are read here and in
    // cmdRunClick without a size check.
    m_fields = latepoints::ReportFields();
    for (int i = 0; i < 2; ++i) {
        // A field the dictionary has no caption for keeps the designed heading ("Field1").
        const QString caption = FieldCaption(m_fields.at(i), QStringLiteral("master"));
        // Entry 0 heads column 3 and entry 1 heads column 4, counted from zero. The grid takes
        // ownership of the header item.
        if (!caption.isEmpty())
            grdSummany->setHorizontalHeaderItem(3 + i, new QTableWidgetItem(caption));
    }
}

// Gets the totals for the date first, then fills in each employee's names and configured fields
// row by row. The grid is emptied before the totals are read, so an error while reading them
// leaves no rows of an earlier date on show.
void TfrmLatePoints::cmdRunClick()
{
    Database &employee = RequireSystemDatabase(aliases::Employee());
    grdSummany->setRowCount(0);
    TfrmProgress progress(this);
    progress.setWindowTitle(QStringLiteral("Getting Lateness Details"));
    const QList<latepoints::SummaryRow> rows = latepoints::Summary(employee, dtpLate->date());
    // The maximum is kept at 1 or more because a Qt progress bar whose minimum and maximum are
    // both 0 shows a busy indicator instead of a position.
    progress.Meter->setMaximum(qMax(1, int(rows.size())));
    progress.show();
    EmployeeListScan scan;
    for (const latepoints::SummaryRow &row : rows) {
        // Steps before the filter, so skipped employees count too and the steps add up to the
        // number of summary rows.
        progress.StepIt();
        if (!scan.contains(row.staffNo))
            continue;
        progress.lblCaption->setText(row.staffNo);
        // Lets the progress window repaint during the loop. Other pending events are delivered
        // here as well, so code in the loop has to allow for handlers running in between.
        QCoreApplication::processEvents();
        QStringList cells{row.staffNo};
        if (scan.list()) {
            // scan.value is given no staff number, so it depends on the scan.contains call above
            // for this employee; keep that call first.
            cells << scan.value(QStringLiteral("Forenames")) << scan.value(QStringLiteral("Surname")) << scan.value(m_fields.at(0))
                  << scan.value(m_fields.at(1));
        } else {
            // Without an employee list the master row stands in for it.
            const ResultSet master =
                employee.select(QStringLiteral("select * from master where staffno = :s"), {{QStringLiteral("s"), row.staffNo}});
            // An employee without a master row gets four blank cells, so that instances and points
            // still land in the last two columns.
            for (const QString &name : {QStringLiteral("Forenames"), QStringLiteral("Surname"), m_fields.at(0), m_fields.at(1)})
                cells << (master.isEmpty() ? QString() : master.value(0, name).toString());
        }
        // Up to 12 significant digits without trailing zeros: 3.0 shows as "3" and 2.5 as "2.5",
        // while a sum such as 0.1 + 0.2 shows as "0.3".
        cells << QString::number(row.instances) << QString::number(row.points, 'g', 12);
        AppendGridRow(grdSummany, cells);
    }
    grdSummany->resizeColumnsToContents();
}

void TfrmLatePoints::cmdExcelClick()
{
    ExportGridToExcel(grdSummany);
}

// Passes the same grid name as cmdPrinterSettingsClick; keep the two calls in step.
void TfrmLatePoints::cmdPrintClick()
{
    PrintGrid(grdSummany, grdSummany->objectName());
}

void TfrmLatePoints::cmdPrinterSettingsClick()
{
    EditGridPrintSettings(grdSummany, grdSummany->objectName());
}

void TfrmLatePoints::cmdHelpClick()
{
    TfrmPoints points; // a window of its own (a parent would make it a child widget)
    points.showModal();
}

// Works through latepoints::UpdatePastLateness, which gets the change log, the point settings and
// two callbacks: one decides whether an employee is included, the other moves the progress
// display. The date chosen for the report plays no part here.
void TfrmLatePoints::cmdGlobalClick()
{
    // Checked before anything is loaded or changed, because the log file is dereferenced for the
    // update below.
    if (!dmEmpCom || !dmEmpCom->zqLogFile)
        throw std::runtime_error("The employee data module is not open.");
    WaitCursor wait;
    LatenessPointSettings settings;
    settings = LatenessPointSettings::Load();
    // The wait cursor covers just the loading of the settings; from here on the progress window
    // shows that work is going on.
    wait.restore();
    Database &employee = RequireSystemDatabase(aliases::Employee());
    TfrmProgress progress(this);
    progress.setWindowTitle(QStringLiteral("Updating lateness Details"));
    progress.Meter->setMaximum(qMax(1, employee.scalar(QStringLiteral("select count(*) from master")).toInt()));
    progress.show();
    EmployeeListScan scan;
    // Both lambdas hold references to locals of this method, so they must not be kept or called
    // after it returns.
    latepoints::UpdatePastLateness(
        employee, *dmEmpCom->zqLogFile, settings, [&scan](const QString &staffNo) { return scan.contains(staffNo); },
        [&progress](const QString &staffNo) {
            progress.StepIt();
            progress.lblCaption->setText(staffNo);
            QCoreApplication::processEvents();
            return true;
        });
}
