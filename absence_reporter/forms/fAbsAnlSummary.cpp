// The Summary and Payscale pages of the analysis window: they show the tables that the
// summary engine builds from the named tables of the last run.
#include "WaitCursor.h"
#include "fAbsAnl.h"

#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "fDisAbs.h"
#include "fGroupManRep.h"
#include "fRepExcel.h"
#include "fRepProgress.h"
#include "uAbsExcel.h"
#include "uAbsPayScale.h"
#include "uAbsSummary.h"
#include "uErrorText.h"
#include "uRepFiles.h"
#include "uReporter.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// The message box of these pages, for errors as well as for hints; it has an OK button only.
void showBox(const QString &text)
{
    DialogService::instance().messageBox(QString::fromLatin1(ProductCode), text, DialogService::Information,
                                         DialogService::Ok);
}

// Figures are right-aligned; texts (a FIELD column's values, the key columns) are not.
bool isNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// A plain table in a grid: its headers and cells as shown.
void fillGrid(QTableWidget *grid, const ResultTable &table)
{
    // Clearing removes items and headings but not the spans, which would otherwise carry over from
    // an earlier table.
    grid->clear();
    grid->clearSpans();
    grid->setColumnCount(table.columnCount());
    grid->setHorizontalHeaderLabels(table.headers);
    // An empty table still gets one blank row, so the grid can have a row that the table does not;
    // code that needs the true count has to ask the table.
    grid->setRowCount(std::max(1, table.rowCount()));
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c) {
            const QVariant v = table.cell(r, c);
            auto *item = new QTableWidgetItem(CellText(v));
            // No column is exempt here, so a key such as "1024" is right-aligned too. Only
            // showDisplay knows its key columns and leaves them as text.
            if (v.typeId() == QMetaType::Double || isNumber(CellText(v)))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
}

} } // namespace KESTRUM_UNITY_ID

// Hands out a reference to a single function object of the whole program, so assigning to it
// replaces the opener for every window until it is set again. It starts as the desktop shell's own
// way of opening a local folder.
std::function<bool(const QString &folder)> &TfrmAbsAnl::FolderOpener()
{
    static std::function<bool(const QString &)> opener = [](const QString &folder) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    return opener;
}

// Adds the pages Summary, "Group Sum." and Payscale and connects the drill-downs. The result
// grids, pgcAnalysis and the date fields have to exist already, and grdAbsReport must be on its
// page, since the counter panel goes into that page's button bar.
void TfrmAbsAnl::buildSummaryPages()
{
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tabSummary"));
        auto *v = new QVBoxLayout(page);
        v->setContentsMargins(2, 2, 2, 2);
        grdSumShow = widgets::readOnlyTable(page, "grdSumShow");
        // The title and the headings are written as grid rows 0 and 1 by showDisplay, so the
        // grid's own header would only stand empty above them.
        grdSumShow->horizontalHeader()->hide();
        v->addWidget(grdSumShow, 1);
        auto *bar = new QHBoxLayout;
        cmdSum = widgets::pushButton(page, "cmdSum", QStringLiteral("Build Summary"));
        cmdHide = widgets::pushButton(page, "cmdHide", QStringLiteral("Hide Columns"));
        cmdConvert = widgets::pushButton(page, "cmdConvert", QStringLiteral("Convert to Days"));
        cmdSumCsv = widgets::pushButton(page, "AdvSmoothButton1", QStringLiteral("Write to CSV"));
        cmdSumExcel = widgets::pushButton(page, "grdExcelSummary", QStringLiteral("Write to Excel"));
        cmdManagerFiles = widgets::pushButton(page, "AdvSmoothButton2", QStringLiteral("Create Managers Files "));
        cbxCSV = widgets::checkBox(page, "cbxCSV", QStringLiteral("Export Manager files as csv"), true);
        cmdPrinSum = widgets::pushButton(page, "cmdPrinSum", QStringLiteral("Print"));
        cmdPrintSet = widgets::pushButton(page, "cmdPrintSet", QStringLiteral("Setting"));
        cmdPreview = widgets::pushButton(page, "cmdPreview", QStringLiteral("Preview"));
        // Two rows of buttons, so that the page fits a 1024-pixel screen.
        for (QPushButton *b : {cmdSum, cmdHide, cmdConvert})
            bar->addWidget(b);
        bar->addStretch();
        for (QPushButton *b : {cmdPrinSum, cmdPrintSet, cmdPreview})
            bar->addWidget(b);
        v->addLayout(bar);
        // The first bar already belongs to the page's layout, so the variable can be used again
        // for the second row of buttons.
        bar = new QHBoxLayout;
        connect(cmdPrinSum, &QPushButton::clicked, this, &TfrmAbsAnl::cmdPrinSumClick);
        connect(cmdPrintSet, &QPushButton::clicked, this, &TfrmAbsAnl::cmdPrintSetClick);
        connect(cmdPreview, &QPushButton::clicked, this, &TfrmAbsAnl::cmdPreviewClick);
        bar->addStretch();
        bar->addWidget(cbxCSV);
        for (QPushButton *b : {cmdManagerFiles, cmdSumCsv, cmdSumExcel})
            bar->addWidget(b);
        v->addLayout(bar);
        connect(cmdSum, &QPushButton::clicked, this, &TfrmAbsAnl::cmdSumClick);
        connect(cmdHide, &QPushButton::clicked, this, &TfrmAbsAnl::cmdHideClick);
        connect(cmdConvert, &QPushButton::clicked, this, &TfrmAbsAnl::cmdConvertClick);
        connect(cmdSumCsv, &QPushButton::clicked, this, &TfrmAbsAnl::cmdSumCsvClick);
        connect(cmdSumExcel, &QPushButton::clicked, this, &TfrmAbsAnl::cmdSumExcelClick);
        connect(cmdManagerFiles, &QPushButton::clicked, this, &TfrmAbsAnl::cmdManagerFilesClick);
        pgcAnalysis->addTab(page, QStringLiteral("Summary"));
    }
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tabSumGroup"));
        auto *v = new QVBoxLayout(page);
        v->setContentsMargins(2, 2, 2, 2);
        grdSumGroup = widgets::readOnlyTable(page, "grdSumGroup");
        v->addWidget(grdSumGroup, 1);
        auto *bar = new QHBoxLayout;
        cmdSumGroup = widgets::pushButton(page, "cmdSumGroup", QStringLiteral("Build Summary"));
        cmdSumGroupCsv = widgets::pushButton(page, "AdvSmoothButton4", QStringLiteral("Write to CSV"));
        cmdSumGroupExcel = widgets::pushButton(page, "AdvSmoothButton5", QStringLiteral("Write to Excel"));
        cmdManagementReport = widgets::pushButton(page, "AdvSmoothButton3", QStringLiteral("Management Report"));
        cmdSet = widgets::pushButton(page, "cmdSet", QStringLiteral("Settings"));
        bar->addWidget(cmdSumGroup);
        bar->addWidget(cmdManagementReport);
        bar->addWidget(cmdSet);
        bar->addStretch();
        connect(cmdManagementReport, &QPushButton::clicked, this, &TfrmAbsAnl::OpenGroupManagerReport);
        connect(cmdSet, &QPushButton::clicked, this, &TfrmAbsAnl::cmdSetClick);
        bar->addWidget(cmdSumGroupCsv);
        bar->addWidget(cmdSumGroupExcel);
        v->addLayout(bar);
        connect(cmdSumGroup, &QPushButton::clicked, this, &TfrmAbsAnl::cmdSumGroupClick);
        connect(cmdSumGroupCsv, &QPushButton::clicked, this, &TfrmAbsAnl::cmdSumGroupCsvClick);
        connect(cmdSumGroupExcel, &QPushButton::clicked, this,
                [this] { WriteGridToExcel(grdSumGroup, QStringLiteral("frmAbsAnl"), this); });
        pgcAnalysis->addTab(page, QStringLiteral("Group Sum."));
    }
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tabPayscale"));
        auto *v = new QVBoxLayout(page);
        v->setContentsMargins(2, 2, 2, 2);
        // The headings are given at creation, so the page is readable before a pay-scale table has
        // been built.
        grdPayScale = widgets::readOnlyTable(page, "grdPayScale", PayScaleHeaders());
        v->addWidget(grdPayScale, 1);
        pgcAnalysis->addTab(page, QStringLiteral("Payscale"));
    }
    // Days to Count From and Add Counter, beside the absence rows' Excel button.
    {
        QWidget *page = grdAbsReport->parentWidget();
        auto *counter = new QWidget(page);
        counter->setObjectName(QStringLiteral("pnlCountFrom"));
        auto *h = new QHBoxLayout(counter);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QStringLiteral("Days to Count From"), counter));
        edtCountFrom = widgets::lineEdit(counter, "edtCountFrom");
        edtCountFrom->setText(QStringLiteral("365"));
        edtCountFrom->setMaximumWidth(60);
        h->addWidget(edtCountFrom);
        btnCountFrom = widgets::pushButton(counter, "btnCountFrom", QStringLiteral("Add Counter"));
        // Starts disabled, and btnCountFromClick disables it again once the totals are in.
        btnCountFrom->setEnabled(false);
        h->addWidget(btnCountFrom);
        if (auto *bar = page->findChild<QHBoxLayout *>(QStringLiteral("barButtons")))
            bar->insertWidget(0, counter);
        counter->hide();
        connect(btnCountFrom, &QPushButton::clicked, this, &TfrmAbsAnl::btnCountFromClick);
    }
    // The signal brings only row and column, so each grid gets a lambda that adds the table name
    // under which DrillDown finds the rows.
    connect(grdEmp, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { DrillDown(QStringLiteral("grdEmp"), row, column); });
    connect(grdGroup, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { DrillDown(QStringLiteral("grdGroup"), row, column); });
    connect(grdCombine, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { DrillDown(QStringLiteral("grdCombine"), row, column); });
    connect(grdSumShow, &QTableWidget::cellDoubleClicked, this, &TfrmAbsAnl::grdSumShowDblClickCell);
    connect(grdSumGroup, &QTableWidget::cellDoubleClicked, this, &TfrmAbsAnl::grdSumGroupDblClickCell);
    // The working days follow the period when the option allows it.
    for (QDateEdit *d : {dtpStart, dtpEnd}) {
        // A typed date ends with editingFinished and a picked one with the calendar's click; both
        // are needed to catch each way of changing the period. The slot checks the option itself.
        connect(d, &QDateEdit::editingFinished, this, &TfrmAbsAnl::dtpEndCloseUp);
        if (d->calendarWidget())
            connect(d->calendarWidget(), &QCalendarWidget::clicked, this, &TfrmAbsAnl::dtpEndCloseUp);
    }
}

// The definition files lie in the folder derived from the HR settings file. The name is appended
// without a separator, so that folder has to come with one at its end.
QString TfrmAbsAnl::SummaryDefinitionFile(const char *fileName) const
{
    return GetIniSystemDirectory(EffectiveHrSettingsFile(Globals().hrSettingsFile)) + QString::fromLatin1(fileName);
}

// Collects the pay records of the ticked databases, priced with the weekly hours from the global
// database, and finishes them against grdEmp of the last run. An analysis therefore has to be run
// first.
void TfrmAbsAnl::FillPayScaleTable()
{
    const QDate start = dtpStart->date();
    const QDate end = dtpEnd->date();
    // Opened only when needed and left open afterwards, so a second build uses the same
    // connection.
    if (!GlbAbsAnl->connected())
        ConnectGlobalDatabase(*GlbAbsAnl);
    const QHash<QString, double> weekly = ReadPayScaleHours(*GlbAbsAnl);
    ResultTable table;
    table.headers = PayScaleHeaders();
    for (const TickItem &db : databases) {
        if (!db.ticked)
            continue;
        // Lets the progress window repaint between databases, as the reading itself blocks the
        // event loop.
        QCoreApplication::processEvents();
        const auto connection = m_connect(db.location);
        AppendPayScaleRows(table, ReadPayRecords(*connection, start, end), weekly, end);
    }
    FinishPayScaleTable(table, resultTables.value(QStringLiteral("grdEmp")), start, end);
    // Kept under its grid name, so that summary columns can refer to it like any table of the run.
    resultTables.insert(QStringLiteral("grdPayScale"), table);
    KESTRUM_UNITY_ID::fillGrid(grdPayScale, table);
}

// Reads the definitions, fills the pay-scale table if they ask for it, builds grdSum from the
// named tables and shows it. CurrentSummaryFile is set first, because ShowSummaryTable reads the
// definitions from it again. On an error the page keeps its former display.
void TfrmAbsAnl::cmdSumClick()
{
    WaitCursor cursor;
    CurrentSummaryFile = SummaryDefinitionFile(SummaryFileName);
    TfrmRepProgress progress(this);
    progress.setWindowTitle(QString());
    progress.lblCaption2->hide();
    progress.pbrProgress2->hide();
    progress.show();
    try {
        const SummaryDefinitions defs = ReadSummaryDefinitions(CurrentSummaryFile);
        // Has to come before BuildSummary, which would otherwise find no pay-scale table, or the
        // one of an earlier build.
        if (defs.runPayscale)
            FillPayScaleTable();
        // The context holds a pointer to resultTables, not a copy, so the tables must stay in
        // place until the build has ended.
        const SummaryContext context{&resultTables, dtpStart->date(), dtpEnd->date(), cbxConvert->isChecked(),
                                     spWork->value()};
        // A FIELD column: the Master column of every ticked database, later ones winning.
        auto readField = [this](const QString &column) {
            QHash<QString, QString> values;
            // The column name becomes part of the SQL text, where it cannot be bound as a value,
            // so only a plain identifier is let through. Anything else ends the whole build with
            // this message.
            if (!SqlDialect::isIdentifier(column))
                throw SummaryError(QStringLiteral("\"%1\" is not a column of the employee table.").arg(column));
            for (const TickItem &db : databases) {
                if (!db.ticked)
                    continue;
                QCoreApplication::processEvents();
                const auto connection = m_connect(db.location);
                const ResultSet rs = connection->select(QStringLiteral("select staffno, %1 from master").arg(column));
                for (int r = 0; r < rs.rows.size(); ++r)
                    values.insert(rs.rows.at(r).value(0).toString(), CellText(rs.rows.at(r).value(1)));
            }
            return values;
        };
        BuildSummary(grdSum, defs, context, cboField->currentText(), cboField2->currentText(), readField,
                     [&progress](int index, int count, const QString &title) {
                         progress.lblCaption1->setText(title);
                         // A progress bar whose minimum and maximum are both 0 shows a busy
                         // indicator, so the maximum is at least 1. The index counts from 0: of 5
                         // columns, index 4 sets the value 5 and fills the bar.
                         progress.pbrProgress1->setMaximum(std::max(1, count));
                         progress.pbrProgress1->setValue(index + 1);
                         QCoreApplication::processEvents();
                         return true;
                     });
    } catch (const std::exception &e) {
        // Hidden first, so that the progress window does not stand beside the message.
        progress.hide();
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
        return;
    }
    progress.hide();
    ShowSummaryTable(false, 0);
}

// Works out what is shown from grdSum without building the summary again, so hiding and showing
// columns need no database. If the definitions cannot be read, the error is shown and the display
// is made with none.
void TfrmAbsAnl::ShowSummaryTable(bool hide, int hideSet)
{
    SummaryDefinitions defs;
    try {
        defs = ReadSummaryDefinitions(CurrentSummaryFile);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
    }
    // Replaces sumShown as a whole, which also undoes an earlier conversion to days. The namespace
    // is needed, because this member hides the free function of the same name.
    sumShown = absrep::ShowSummaryTable(grdSum, defs, hide, hideSet, dtpStart->date(), dtpEnd->date(), 5);
    showDisplay();
}

// Writes sumShown into the grid from scratch. Row 0 holds the title, row 1 the headings and the
// data start at row 2, so row r of the display is row r + 2 of the grid; the double-click handler
// takes the 2 off again.
void TfrmAbsAnl::showDisplay()
{
    const SummaryDisplay &d = sumShown;
    QTableWidget *g = grdSumShow;
    g->clear();
    g->clearSpans();
    const int columns = int(d.headers.size());
    g->setColumnCount(columns);
    g->setRowCount(int(d.rows.size()) + 2);
    QFont bold = g->font();
    bold.setBold(true);
    auto *title = new QTableWidgetItem(d.title);
    title->setFont(bold);
    g->setItem(0, 0, title);
    if (columns > 1)
        g->setSpan(0, 0, 1, columns - 1);
    for (int c = 0; c < columns; ++c) {
        auto *header = new QTableWidgetItem(d.headers.at(c));
        header->setFont(bold);
        g->setItem(1, c, header);
        const int width = d.widths.value(c, 0);
        // A negative definition number marks a key column. Visibility is set for each column in
        // turn, so a column hidden by an earlier display comes back when it now has a width.
        const bool key = d.definitionOfColumn.value(c, -1) < 0;
        // A key column of width 0 (no report field 2) stays out of sight; a definition
        // without a width gets a readable one.
        g->setColumnHidden(c, key && width <= 0);
        g->setColumnWidth(c, width > 0 ? width : 90);
    }
    for (int r = 0; r < d.rows.size(); ++r)
        for (int c = 0; c < columns; ++c) {
            auto *item = new QTableWidgetItem(d.rows.at(r).value(c));
            // Only columns that come from a definition are aligned as figures; a staff number in a
            // key column stays on the left although it reads as a number.
            if (d.definitionOfColumn.value(c, -1) >= 0 && KESTRUM_UNITY_ID::isNumber(item->text()))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(r + 2, c, item);
        }
}

// The flag is turned first and the display then made from it. The caption names what the next
// click will do, not the present state.
void TfrmAbsAnl::cmdHideClick()
{
    columnsHidden = !columnsHidden;
    ShowSummaryTable(columnsHidden, 0);
    cmdHide->setText(columnsHidden ? QStringLiteral("Show Columns") : QStringLiteral("Hide Columns"));
}

void TfrmAbsAnl::cmdConvertClick()
{
    // Converting starts from a display with all columns, which would bring the hidden ones back
    // while columnsHidden and the button still said otherwise.
    if (columnsHidden) {
        KESTRUM_UNITY_ID::showBox(QStringLiteral("Connot convert while columns are hidden"));
        return;
    }
    // Starts again from the unconverted figures of grdSum, so that a second click does not convert
    // figures that are already days.
    ShowSummaryTable(false, 0);
    try {
        // Changes sumShown only; grdSum keeps its figures, and the grid shows the days only after
        // showDisplay.
        ConvertSummaryToDays(sumShown, ReadSummaryDefinitions(CurrentSummaryFile));
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
        return;
    }
    showDisplay();
}

// Serves both date fields, whichever was changed. With the option off, the number of working days
// entered by hand stays untouched.
void TfrmAbsAnl::dtpEndCloseUp()
{
    if (cbxcALCwd->isChecked())
        spWork->setValue(WorkingDaysOfPeriod(dtpStart->date(), dtpEnd->date()));
}

void TfrmAbsAnl::cmdSumCsvClick()
{
    QString path = DialogService::instance().getSaveFileName(QStringLiteral("Save As"), QString(),
                                                             QStringLiteral("CSV File (*.csv)"));
    if (path.isEmpty())
        return;
    // A name typed without an ending gets one: "summary" becomes "summary.csv", while
    // "summary.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    try {
        // Written from sumShown, so the file follows the state of the page, such as a conversion
        // to days.
        WriteCsvFile(path, SummaryFileRows(sumShown));
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
    }
}

// Exports the grid itself, so the title and heading rows of showDisplay go along as its first two
// rows.
void TfrmAbsAnl::cmdSumExcelClick()
{
    WriteGridToExcel(grdSumShow, QStringLiteral("frmAbsAnl"), this);
}

// Splits the shown summary by manager into one folder named from the settings file's place and
// today's date. With the box ticked a single call writes the CSV files; otherwise the loop writes
// a workbook for each manager. Being made from sumShown, the files carry what the page shows.
void TfrmAbsAnl::cmdManagerFilesClick()
{
    const QString folder = ExportsFolder(QFileInfo(ReporterSettingsFile()).absolutePath(), wallclock::today());
    TfrmRepProgress progress(this);
    progress.setWindowTitle(QStringLiteral("Exporting files"));
    progress.lblCaption2->hide();
    progress.pbrProgress2->hide();
    progress.show();
    try {
        if (cbxCSV->isChecked()) {
            WriteManagerCsvFiles(sumShown, folder);
        } else {
            // Creates missing parent folders too, and an existing folder is no error.
            QDir().mkpath(folder);
            const QList<ManagerRows> managers = SummaryManagers(sumShown);
            progress.pbrProgress1->setMaximum(std::max(1, int(managers.size())));
            for (int m = 0; m < managers.size(); ++m) {
                progress.lblCaption1->setText(managers.at(m).manager);
                progress.pbrProgress1->setValue(m + 1);
                QCoreApplication::processEvents();
                // A copy with only the rows exchanged: title, headings and column data stay those
                // of the page, and sumShown is not touched.
                SummaryDisplay one = sumShown;
                one.rows = managers.at(m).rows;
                const QList<QStringList> rows = SummaryFileRows(one);
                ExcelExportGrid grid;
                grid.rowCount = int(rows.size());
                grid.columnCount = int(one.headers.size());
                // The function refers to rows without copying them, so the export has to take
                // place inside this round of the loop. Cells beyond the end of a row come out
                // empty instead of failing.
                grid.cell = [&rows](int r, int c) { return ExcelExportGrid::Cell{rows.value(r).value(c), r < 2, false}; };
                ExportReporterGrid(grid, FreeExportFile(folder, ManagerFileBase(managers.at(m).manager), QStringLiteral(".XLS")),
                                   ExcelExportOptions{1, 1, true, 1});
            }
        }
    } catch (const std::exception &e) {
        progress.hide();
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
        return;
    }
    progress.hide();
    // Reached only when all files are written. After an error the folder is not opened, though
    // files finished before it remain there.
    FolderOpener()(folder);
}

// Builds the group summary from the tables as they stand; unlike cmdSumClick it does not fill the
// pay-scale table first.
void TfrmAbsAnl::cmdSumGroupClick()
{
    WaitCursor cursor;
    CurrentSummaryFile = SummaryDefinitionFile(GroupSummaryFileName);
    TfrmRepProgress progress(this);
    progress.setWindowTitle(QString());
    progress.lblCaption2->hide();
    progress.pbrProgress2->hide();
    progress.show();
    const SummaryContext context{&resultTables, dtpStart->date(), dtpEnd->date(), cbxConvert->isChecked(), spWork->value()};
    try {
        BuildGroupSummary(grdSumGroupTable, ReadSummaryDefinitions(CurrentSummaryFile), context, cboField->currentText(),
                          cboField2->currentText(), [&progress](int index, int count, const QString &title) {
                              progress.lblCaption1->setText(title);
                              progress.pbrProgress1->setMaximum(std::max(1, count));
                              progress.pbrProgress1->setValue(index + 1);
                              QCoreApplication::processEvents();
                              return true;
                          });
    } catch (const std::exception &e) {
        // There is no return after the message, because the part built before the error is still
        // shown below.
        progress.hide();
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
    }
    progress.hide();
    // The page shows the table as built so far.
    KESTRUM_UNITY_ID::fillGrid(grdSumGroup, grdSumGroupTable);
    // Set after fillGrid, which gives the grid its columns. A missing width or one of 0 becomes 90
    // pixels; no column is hidden on this page.
    for (int c = 0; c < grdSumGroupTable.columnCount(); ++c)
        grdSumGroup->setColumnWidth(c, grdSumGroupTable.widths.value(c, 0) > 0 ? grdSumGroupTable.widths.value(c) : 90);
}

void TfrmAbsAnl::cmdSumGroupCsvClick()
{
    QString path = DialogService::instance().getSaveFileName(QStringLiteral("Save As"), QString(),
                                                             QStringLiteral("CSV File (*.csv)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // Taken from the table and not from the grid, so the blank row that fillGrid adds to an empty
    // table does not reach the file: an empty table gives the heading line alone.
    QList<QStringList> rows{grdSumGroupTable.headers};
    for (int r = 0; r < grdSumGroupTable.rowCount(); ++r) {
        QStringList text;
        for (int c = 0; c < grdSumGroupTable.columnCount(); ++c)
            text << CellText(grdSumGroupTable.cell(r, c));
        rows << text;
    }
    try {
        WriteCsvFile(path, rows);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
    }
}

void TfrmAbsAnl::DrillDown(const QString &tableName, int row, int column)
{
    // The leading key columns have no absences behind them: five in grdEmp, one in grdGroup and
    // two in grdCombine. In grdEmp a double click on column 4 does nothing, while column 5 is the
    // first that opens the list.
    const int keys = tableName == QLatin1String("grdEmp") ? 5 : tableName == QLatin1String("grdGroup") ? 1 : 2;
    // The grids can show headings before any run; without the table under that name there is
    // nothing to look up.
    if (column < keys || !resultTables.contains(tableName))
        return;
    ShowAbsenceRows(resultTables.value(QStringLiteral("grdAbsReport")).headers,
                    DrillDownRows(resultTables, tableName, row, column), this);
}

void TfrmAbsAnl::grdSumShowDblClickCell(int row, int column)
{
    // Translates the clicked column to its definition; key columns, and columns beyond the list,
    // give -1.
    const int n = sumShown.definitionOfColumn.value(column, -1);
    if (row < 2 || n < 0)
        return;
    SummaryDefinitions defs;
    try {
        defs = ReadSummaryDefinitions(CurrentSummaryFile);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
        return;
    }
    // The file is read again at the click and may by now hold fewer definitions than when the page
    // was shown.
    if (n >= defs.definitions.size())
        return;
    const SummaryDefinition &d = defs.definitions.at(n);
    // Only totals and counts are gathered from rows that can be listed; the other types are left
    // without a drill-down.
    if (d.type != SummaryType::Total && d.type != SummaryType::Count)
        return;
    // The listed rows belong to the table that the definition names, so the headings come from
    // there. The row is less 2 for the title and heading rows: grid row 2 is display row 0.
    ShowAbsenceRows(resultTables.value(d.grid).headers, SummaryDrillDownRows(resultTables, defs, sumShown, row - 2, column),
                    this);
}

void TfrmAbsAnl::grdSumGroupDblClickCell(int row, int column)
{
    SummaryDefinitions defs;
    try {
        // Reads the group summary's own file and not CurrentSummaryFile, which may have been set
        // by the other summary since.
        defs = ReadSummaryDefinitions(SummaryDefinitionFile(GroupSummaryFileName));
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
        return;
    }
    // This page keeps no display of its own, so one is made here just to map columns to
    // definitions. No columns are hidden in it, to match the grid, and since the grid has a real
    // header the row is passed on unshifted.
    const SummaryDisplay display =
        absrep::ShowSummaryTable(grdSumGroupTable, defs, false, 0, dtpStart->date(), dtpEnd->date(), 2);
    const int n = display.definitionOfColumn.value(column, -1);
    if (n < 0 || n >= defs.definitions.size())
        return;
    const SummaryDefinition &d = defs.definitions.at(n);
    if (d.type != SummaryType::Total && d.type != SummaryType::Count)
        return;
    ShowAbsenceRows(resultTables.value(d.grid).headers, SummaryDrillDownRows(resultTables, defs, display, row, column), this);
}

// Adds up, for each absence row, the employee's days in the window before it, and writes the
// totals to the grid and to the kept table. Nothing is altered on the page until all totals are
// known, so an error leaves no half-filled column.
void TfrmAbsAnl::btnCountFromClick()
{
    int days = 0;
    if (!ParseCountFrom(edtCountFrom->text(), days)) {
        KESTRUM_UNITY_ID::showBox(
            QStringLiteral("\"%1\" is not a whole number of days (Days to Count From).").arg(edtCountFrom->text()));
        return;
    }
    WaitCursor cursor;
    QStringList ticked;
    for (const TickItem &c : categories)
        if (c.ticked)
            ticked << c.text;
    Globals().tickedCategoryList = SelectedCategoryList(ticked);
    // One entry for each absence in the order of the last run. The totals are written back by that
    // position, so the grid's rows have to be in the same order.
    QList<CounterRow> rows;
    for (const AbsenceRow &a : lastRun.absences)
        rows << CounterRow{a.staffNo, a.database, a.end, a.type, a.days, a.hoursPerDay};
    // Each employee is counted in the database its rows came from.
    QHash<QString, std::shared_ptr<Database>> connections;
    QList<double> totals;
    try {
        totals = RollingTotals(rows, days, cbxConHours->isChecked(), dayLength,
                               [&](const QString &database, const QString &staff, const QDate &to, const QDate &from) {
                                   // A database is opened when the first of its rows needs it and
                                   // used again for the others; all connections end with this
                                   // method.
                                   auto &db = connections[database];
                                   if (!db)
                                       db = std::shared_ptr<Database>(m_connect(database));
                                   return AbsenceDaysInWindow(*db, staff, ticked, to, from);
                               });
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
        return;
    }
    const QString header = QStringLiteral("Rolling Total");
    ResultTable &kept = resultTables[QStringLiteral("grdAbsReport")];
    // A grid without columns gives -1 here, for which there is no header item, so the test below
    // then adds the column.
    int column = grdAbsReport->columnCount() - 1;
    const QTableWidgetItem *last = grdAbsReport->horizontalHeaderItem(column);
    // Another count finds its column at the end and overwrites it instead of adding a second one.
    if (!last || last->text() != header) {
        column = grdAbsReport->columnCount();
        grdAbsReport->insertColumn(column);
        grdAbsReport->setHorizontalHeaderItem(column, new QTableWidgetItem(header));
        grdAbsReport->setColumnWidth(column, 100);
    }
    if (kept.headers.value(column) != header) {
        // The kept table may have fewer columns than the grid, so it is padded until the index is
        // the same in both. With the new column at 20 and 18 kept columns, two without headings
        // are added and the total becomes number 20.
        while (kept.columnCount() < column)
            kept.appendColumn(QString());
        kept.appendColumn(header, 100);
    }
    for (int r = 0; r < totals.size(); ++r) {
        auto *item = new QTableWidgetItem(TwoDecimals(totals.at(r)));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdAbsReport->setItem(r, column, item);
        // A total that is not a number is kept as an empty value, so that later reading does not
        // meet it as a figure.
        kept.setCell(r, column, std::isnan(totals.at(r)) ? QVariant() : QVariant(totals.at(r)));
    }
    // Report field 2 is shown after report field 1; only the view moves, so the columns keep
    // their numbers and every later run fills them as headed.
    QHeaderView *h = grdAbsReport->horizontalHeader();
    if (h->visualIndex(12) != 4)
        h->moveSection(h->visualIndex(12), 4);
    btnCountFrom->setEnabled(false);
}

// Offers the pairs found in the first two columns of the group summary, each with the value stored
// for it under "Settings", together with the master location. The summary has to be built first,
// or the dialog has no pairs. Nothing is written unless the dialog is accepted.
void TfrmAbsAnl::cmdSetClick()
{
    const QString file = SummaryDefinitionFile(GroupManagerFileName);
    TfrmSetMan dialog(this);
    QList<QStringList> pairs;
    try {
        const IniFile ini(file);
        for (const QVariantList &row : grdSumGroupTable.rows) {
            const QString v1 = CellText(row.value(0));
            const QString v2 = CellText(row.value(1));
            pairs << QStringList{v1, v2, ini.readString(QStringLiteral("Settings"), PairKey(v1, v2))};
        }
        dialog.edtMaster->setText(ReadGroupManagerSettings(file).location);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
        return;
    }
    dialog.setPairs(pairs);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        WriteGroupManagerSettings(file, dialog.pairRows(), dialog.edtMaster->text());
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
    }
}

// Makes the report from the group summary as last built and the start of the period, with the
// folder of the settings file as its place. The window opens only when both the report and the
// settings could be read.
void TfrmAbsAnl::OpenGroupManagerReport()
{
    const QString folder = QFileInfo(SummaryDefinitionFile(GroupManagerFileName)).absolutePath();
    TfrmGroupManRep window(this);
    try {
        window.setGrid(BuildGroupManagerReport(grdSumGroupTable, folder, dtpStart->date()));
        window.masterFile = ReadGroupManagerSettings(SummaryDefinitionFile(GroupManagerFileName)).location;
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
        return;
    }
    window.exec();
}

// Printer and preview both come through here. The orientation is read from the settings at each
// call, so it replaces the one chosen in the print dialog, and it is set before the document is
// divided into pages.
void TfrmAbsAnl::PrintSummary(QPrinter &printer)
{
    printer.setPageOrientation(ReadSummaryLandscape(PrintSettingsFile()) ? QPageLayout::Landscape : QPageLayout::Portrait);
    QTextDocument document;
    document.setHtml(SummaryHtml(sumShown));
    document.print(&printer);
}

void TfrmAbsAnl::cmdPrinSumClick()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintSummary(printer);
}

void TfrmAbsAnl::cmdPrintSetClick()
{
    QPrinter printer;
    // The dialog opens with the saved orientation, so that accepting it unchanged keeps the
    // setting.
    printer.setPageOrientation(ReadSummaryLandscape(PrintSettingsFile()) ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // Only the orientation is taken from the dialog; paper size and margins chosen there end
        // with this printer object.
        WriteSummaryLandscape(PrintSettingsFile(), printer.pageLayout().orientation() == QPageLayout::Landscape);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(ErrorText(e));
    }
}

void TfrmAbsAnl::cmdPreviewClick()
{
    // The preview leaves out the columns of hide set 1 and leaves the page in the hidden state.
    if (!columnsHidden) {
        columnsHidden = true;
        cmdHide->setText(QStringLiteral("Show Columns"));
        ShowSummaryTable(true, 1);
    }
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Preview"));
    preview.resize(600, 600);
    // The preview asks for its pages whenever it has to draw them anew, as after a change of the
    // page layout, so the summary is printed into it each time from sumShown.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintSummary(*p); });
    preview.exec();
}
