/*
 * Runs the SEPA tool on three lists, each held as rows of strings with the captions in entry 0 and
 * mirrored by a grid. The convert list is read back from its grid with the ticks, turned into the
 * result list, and the result list is read back in turn before it is committed. The verify list is
 * checked in place, and its accounts can be edited one by one or saved to a workbook. The
 * registered commands fill one list and show its page before the window runs modally.
 */
#include "fConvert.h"

#include "DataSetTypes.h"
#include "Database.h"
#include "DialogService.h"
#include "Query.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "fEdtBnk.h"
#include "forms/Progress.h"
#include "forms/fMainForm.h"
#include "uMainCommands.h"
#include "uSepa.h"
#include "uShared.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

QTableWidget *newGrid(QWidget *parent, const char *name, const QStringList &captions)
{
    QTableWidget *grid = widgets::readOnlyTable(parent, name, captions);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

// The progress window of a loop over a list's rows.
std::unique_ptr<TfrmProgress> newProgress(QWidget *parent, const QString &caption, int rows)
{
    auto progress = std::make_unique<TfrmProgress>(parent);
    progress->setWindowTitle(caption);
    // At least 1, because a QProgressBar with a range of 0 to 0 shows a busy indicator instead of
    // steps. The callers pass the list size, which counts the caption row too: 10 employees give
    // 11.
    progress->Meter->setMaximum(qMax(1, rows));
    progress->show();
    return progress;
}

// The returned callback holds a reference to the progress window, so it must not be used after
// that window is gone. Handling events on each step lets the window repaint while the loop still
// runs.
sepa::RowProgress stepper(TfrmProgress &progress)
{
    return [&progress](const QString &who) {
        progress.lblCaption->setText(who);
        progress.StepIt();
        QCoreApplication::processEvents();
    };
}

// Turns a missing connection into a DbError, so callers can use the reference without a null
// check.
Database &employeeDatabase()
{
    if (!dmEmpCom || !dmEmpCom->dbsEmp)
        throw DbError(QStringLiteral("The employee database is not open."));
    return *dmEmpCom->dbsEmp;
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

TfrmConvert::TfrmConvert(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmConvert"));
    setWindowTitle(QStringLiteral("SEPA Tool"));
    auto *layout = new QVBoxLayout(this);
    pgcMain = widgets::make<QTabWidget>(this, "pgcMain");
    layout->addWidget(pgcMain);

    // Builds one tab with its text, grid and button row. The grid is handed back through the
    // reference parameter, the tab and the button row as a pair for std::tie. The stretch comes
    // first, so buttons added later sit at the right.
    const auto page = [this](const char *name, const QString &caption, const QString &text, QTableWidget *&grid, const char *gridName,
                             const QStringList &captions) {
        QWidget *tab = widgets::tabPage(pgcMain, name, caption);
        auto *box = new QVBoxLayout(tab);
        box->addWidget(new QLabel(text, tab));
        grid = newGrid(tab, gridName, captions);
        box->addWidget(grid, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        box->addLayout(buttons);
        return std::pair{tab, buttons};
    };
    QHBoxLayout *buttons;
    std::tie(tbsConvert, buttons) = page("tbsConvert", QStringLiteral("Bank Details"),
                                         QStringLiteral("Please select the employees to convert to SEPA"), grdConvert, "grdConvert",
                                         sepa::convertCaptions());
    cmdConvert = widgets::commandButton(tbsConvert, "cmdConvert", QStringLiteral("Convert"));
    buttons->addWidget(cmdConvert);
    std::tie(tbsIBAN, buttons) = page("tbsIBAN", QStringLiteral("IBAN Upload"),
                                      QStringLiteral("Below is a list of people with their new IBAN and BIC details"), grdIBAN, "grdIBAN",
                                      sepa::resultCaptions());
    cmdBack = widgets::commandButton(tbsIBAN, "cmdBack", QStringLiteral("<Back"));
    cmdCommit = widgets::commandButton(tbsIBAN, "cmdCommit", QStringLiteral("Commit Changes"));
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdCommit);
    std::tie(tbsVerify, buttons) =
        page("tbsVerify", QStringLiteral("Verify"),
             QStringLiteral("Below is a list of all IBAN numbers in the system. Double click to edit any bank details."), grdVer, "grdVer",
             sepa::verifyCaptions());
    AdvSmoothButton1 = widgets::commandButton(tbsVerify, "AdvSmoothButton1", QStringLiteral("Save to Excel"));
    buttons->addWidget(AdvSmoothButton1);
    // Only this grid can be sorted. The verify grid must keep the order of m_verify, because
    // grdVerDblClick finds the entry by its row number.
    grdConvert->setSortingEnabled(true);
    // The key columns are hidden, not left out, so readSelect still gets each row's key back from
    // the grid, even after sorting.
    grdConvert->setColumnHidden(sepa::cvKey, true);
    grdIBAN->setColumnHidden(sepa::rsKey, true);
    grdVer->setColumnHidden(sepa::vrKey, true);

    popSelect = new QMenu(this);
    popSelect->setObjectName(QStringLiteral("popSelect"));
    mnuSelectAll = popSelect->addAction(QStringLiteral("Select All"));
    mnuSelectAll->setObjectName(QStringLiteral("mnuSelectAll"));
    mnuDeselectAll = popSelect->addAction(QStringLiteral("Deselect All"));
    mnuDeselectAll->setObjectName(QStringLiteral("mnuDeselectAll"));
    for (QTableWidget *grid : {grdIBAN, grdVer}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // A table reports the position in its viewport's coordinates, so the viewport has to map
        // it to the screen.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &at) { popSelect->popup(grid->viewport()->mapToGlobal(at)); });
    }
    connect(mnuSelectAll, &QAction::triggered, this, [this] { runCommand([this] { mnuSelectAllClick(); }); });
    connect(mnuDeselectAll, &QAction::triggered, this, [this] { runCommand([this] { mnuDeselectAllClick(); }); });
    connect(cmdConvert, &QPushButton::clicked, this, [this] { runCommand([this] { cmdConvertClick(); }); });
    connect(cmdCommit, &QPushButton::clicked, this, [this] { runCommand([this] { cmdCommitClick(); }); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { runCommand([this] { cmdBackClick(); }); });
    connect(AdvSmoothButton1, &QPushButton::clicked, this, [this] { runCommand([this] { AdvSmoothButton1Click(); }); });
    connect(grdVer, &QTableWidget::cellDoubleClicked, this, [this] { runCommand([this] { grdVerDblClick(); }); });
    // The lists start with their caption row, so list entry r belongs to grid row r - 1 even
    // before any data arrives.
    m_result = {sepa::resultCaptions()};
    m_verify = {sepa::verifyCaptions()};
    resize(1000, 700);
    createForm();
}

TfrmConvert::~TfrmConvert()
{
    delete m_directory;
}

// Created at the first conversion or verification and then kept until the window is destroyed, so
// both share one directory.
const SortCodeDirectory &TfrmConvert::directory()
{
    if (!m_directory)
        m_directory = new SortCodeDirectory(SortCodeDirectory::site());
    return *m_directory;
}

void TfrmConvert::FormShow()
{
    TfrmBaseBlank::FormShow();
    setWindowState(windowState() | Qt::WindowMaximized);
    for (QTableWidget *grid : {grdConvert, grdIBAN, grdVer})
        grid->resizeColumnsToContents();
}

// Matches by object name, not by the caption on the tab. A name that matches no page leaves every
// tab hidden.
void TfrmConvert::ShowOnlyPage(const QString &pageName)
{
    for (int i = 0; i < pgcMain->count(); ++i) {
        const bool match = pgcMain->widget(i)->objectName().compare(pageName, Qt::CaseInsensitive) == 0;
        pgcMain->setTabVisible(i, match);
        if (match)
            pgcMain->setCurrentIndex(i);
    }
}

// Copies a list into its grid without the caption entry: a list of 4 entries gives 3 grid rows,
// with entry 1 in grid row 0. An empty list gives no rows, and a row that is too short gives blank
// cells. Pass -1 as selectColumn for a list without ticks.
void TfrmConvert::showRows(QTableWidget *grid, const QList<QStringList> &rows, int selectColumn)
{
    const bool sorting = grid->isSortingEnabled();
    // With sorting on, setting a cell in the sort column could move the row, and its remaining
    // cells would land in another one. Turning it on again below sorts the finished rows.
    grid->setSortingEnabled(false);
    grid->setRowCount(qMax(0, int(rows.size()) - 1));
    for (int r = 1; r < rows.size(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            auto *item = new QTableWidgetItem;
            if (c == selectColumn) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                // The tick cell carries no text; its state is the only record of the choice, and
                // any value but Y shows as unticked.
                item->setCheckState(rows.at(r).value(c) == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setText(rows.at(r).value(c));
            }
            grid->setItem(r - 1, c, item);
        }
    }
    grid->setSortingEnabled(sorting);
}

// Rebuilds the list from the grid, keeping only the caption entry of the old one. Hidden columns
// are read as well, and each row comes out as wide as the grid.
void TfrmConvert::readSelect(QTableWidget *grid, QList<QStringList> &rows, int selectColumn)
{
    // The rows as the grid shows them (the user may have sorted it), with the ticks.
    QList<QStringList> ordered{rows.value(0)};
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row.append(grid->item(r, c) ? grid->item(r, c)->text() : QString());
        // The text read from the tick cell is empty, so it is replaced by Y or N from the check
        // state.
        if (selectColumn >= 0 && grid->item(r, selectColumn))
            row[selectColumn] = grid->item(r, selectColumn)->checkState() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
        ordered.append(row);
    }
    rows = ordered;
}

void TfrmConvert::SetConvertRows(const QList<QStringList> &rows)
{
    m_convert = rows;
    // Ensures entry 0 exists, since the captions overwrite whatever heading the caller passed.
    if (m_convert.isEmpty())
        m_convert.append(QStringList());
    m_convert[0] = sepa::convertCaptions();
    showRows(grdConvert, m_convert, sepa::cvSelect);
}

void TfrmConvert::SetVerifyRows(const QList<QStringList> &rows)
{
    m_verify = rows;
    if (m_verify.isEmpty())
        m_verify.append(QStringList());
    m_verify[0] = sepa::verifyCaptions();
    showRows(grdVer, m_verify, -1);
}

QList<QStringList> TfrmConvert::ConvertRows()
{
    readSelect(grdConvert, m_convert, sepa::cvSelect);
    return m_convert;
}

QList<QStringList> TfrmConvert::ResultRows()
{
    readSelect(grdIBAN, m_result, sepa::rsSelect);
    return m_result;
}

void TfrmConvert::cmdConvertClick()
{
    ShowOnlyPage(QStringLiteral("tbsIBAN"));
    // Reads the ticks and the current sort order from the grid before converting. The result list
    // is built anew each time, so ticks set on an earlier result are lost.
    const QList<QStringList> convert = ConvertRows();
    std::unique_ptr<TfrmProgress> progress = newProgress(this, QStringLiteral("Converting"), int(convert.size()));
    m_result = sepa::convertRows(convert, directory(), stepper(*progress));
    showRows(grdIBAN, m_result, sepa::rsSelect);
    grdIBAN->resizeColumnsToContents();
}

// If the commit throws, the progress window goes away with its pointer and the tool stays open,
// because the modal result is set only after commitRows returns.
void TfrmConvert::cmdCommitClick()
{
    ShowOnlyPage(QStringLiteral("tbsIBAN"));
    const QList<QStringList> result = ResultRows();
    std::unique_ptr<TfrmProgress> progress = newProgress(this, QStringLiteral("Committing"), int(result.size()));
    sepa::commitRows(employeeDatabase(), RequireChangeLog(), result, stepper(*progress));
    progress.reset();
    setModalResult(1);
    close();
}

// Only changes the page. The result list stays until the next Convert replaces it.
void TfrmConvert::cmdBackClick()
{
    ShowOnlyPage(QStringLiteral("tbsConvert"));
}

void TfrmConvert::cmdVerClick()
{
    // Asked before the progress window appears, so the question isn't shown over a stalled bar.
    const bool errorsOnly = dialogs::askYesNo(QStringLiteral("Only show records with errors?"));
    std::unique_ptr<TfrmProgress> progress = newProgress(this, QStringLiteral("Committing"), int(m_verify.size()));
    sepa::verifyRows(m_verify, errorsOnly, directory(), stepper(*progress));
    showRows(grdVer, m_verify, -1);
}

void TfrmConvert::mnuSelectAllClick()
{
    // Called for its effect on m_result, which takes over the grid's present contents before the
    // ticks change and the grid is refilled.
    ResultRows();
    sepa::selectAll(m_result);
    showRows(grdIBAN, m_result, sepa::rsSelect);
}

void TfrmConvert::mnuDeselectAllClick()
{
    ResultRows();
    sepa::deselectAll(m_result);
    showRows(grdIBAN, m_result, sepa::rsSelect);
}

void TfrmConvert::grdVerDblClick()
{
    // Grid row 4 is entry 5 of m_verify. With no current row the grid reports -1, which becomes 0,
    // the caption entry, and is turned away below.
    const int row = grdVer->currentRow() + 1;
    if (row < 1 || row >= m_verify.size() || !dmEmpDts || !dmEmpCom || !dmEmpCom->zqLogFile)
        return;
    Query &bank = dmEmpDts->qryEmpBnk;
    // Held by pointer so that the wait cursor can end before the dialog opens.
    std::unique_ptr<WaitCursor> hourglass = std::make_unique<WaitCursor>();
    // A reference into m_verify: finishBankEdit gets this entry to bring up to date, and showRows
    // then displays it. The list must not be replaced or resized while the dialog is open.
    QStringList &line = m_verify[row];
    try {
        if (sepa::startBankEdit(bank, line.value(sepa::vrEmpNum), line.value(sepa::vrKey).toInt())) {
            hourglass.reset();
            TfrmEdtBnk dialog(bank, this);
            if (dialog.showModal() == TfrmBasDialog::mrOk) {
                sepa::finishBankEdit(bank, *dmEmpCom->zqLogFile, employeeDatabase(), line);
                showRows(grdVer, m_verify, -1);
            } else {
                bank.cancel();
            }
        }
    } catch (...) {
        // The failure may come before the edit began or after it ended, so cancel is called only
        // in edit state. The query is closed before the exception goes on to the caller.
        if (bank.state() == dsEdit)
            bank.cancel();
        bank.close();
        throw;
    }
    bank.close();
}

void TfrmConvert::AdvSmoothButton1Click()
{
    QString file = DialogService::instance().getSaveFileName(QStringLiteral("Save to Excel"), QString(),
                                            QStringLiteral("Excel (*.xlsx);;All files (*)"));
    if (file.isEmpty())
        return;
    if (!file.contains(QLatin1Char('.')))
        file += QStringLiteral(".xlsx");
    sepa::saveVerifyWorkbook(m_verify, file);
    OpenWithShell(file);
}

// --- The main window's commands ------------------------------------------------------------------------

void RegisterSepaCommands()
{
    TfrmMainForm::RegisterCommand(QStringLiteral("SEPAConvertor1"), [](TfrmMainForm &) {
        auto hourglass = std::make_unique<WaitCursor>();
        TfrmConvert tool;
        tool.ShowOnlyPage(QStringLiteral("tbsConvert"));
        tool.SetConvertRows(ReadSepaConvertRows(employeeDatabase()));
        hourglass.reset();
        tool.showModal();
    });
    // The verification runs before the window opens, so the question about errors comes first and
    // the list is already checked when it appears. The wait cursor ends before that question.
    TfrmMainForm::RegisterCommand(QStringLiteral("SepaVer"), [](TfrmMainForm &) {
        auto hourglass = std::make_unique<WaitCursor>();
        TfrmConvert tool;
        tool.ShowOnlyPage(QStringLiteral("tbsVerify"));
        tool.SetVerifyRows(sepa::readVerifyRows(employeeDatabase()));
        hourglass.reset();
        tool.cmdVerClick();
        tool.showModal();
    });
}
