/*
 * Compares the current employee data with a stored earlier run and lists the differences, for
 * export to a workbook or a payroll text file. FormCreate loads the list of earlier runs and the
 * code translations. cmdRunClick reads both sides, stores the current one as a new snapshot and
 * keeps the differences in m_changes. The workbook export takes the Changes grid as shown, while
 * the payroll export combines m_changes with m_translations, so both need a report run first.
 */
#include "fCompare.h"

#include "Clock.h"
#include "uReportGrid.h"

#include "Aliases.h"
#include "DialogService.h"
#include "uConnections.h"
#include "uShared.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmCompare::TfrmCompare(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmCompare"));
    setWindowTitle(QStringLiteral("Changes Report"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    pgcCompare = new QTabWidget(this);
    pgcCompare->setObjectName(QStringLiteral("pgcCompare"));
    layout->addWidget(pgcCompare);

    tbsSettings = new QWidget;
    tbsSettings->setObjectName(QStringLiteral("tbsSettings"));
    auto *settings = new QVBoxLayout(tbsSettings);
    lblWelcome = new QLabel(QStringLiteral("Welcome to the Changes report wizard. This report can be fully automated for export. "
                                           "The export format can be configured to match your payroll specifications"),
                            tbsSettings);
    lblWelcome->setObjectName(QStringLiteral("lblWelcome"));
    lblWelcome->setWordWrap(true);
    QFont big = lblWelcome->font();
    big.setPointSize(big.pointSize() + 2);
    lblWelcome->setFont(big);
    settings->addWidget(lblWelcome);
    rbLast = new QRadioButton(QStringLiteral("Compare to Last Run"), tbsSettings);
    rbLast->setObjectName(QStringLiteral("rbLast"));
    // Both radio buttons have the same parent and so exclude each other, which is why cmdRunClick
    // only has to ask rbLast.
    rbLast->setChecked(true);
    rbSelected = new QRadioButton(QStringLiteral("Compare to Selected Run"), tbsSettings);
    rbSelected->setObjectName(QStringLiteral("rbSelected"));
    cboList = new QComboBox(tbsSettings);
    cboList->setObjectName(QStringLiteral("cboList"));
    cboList->setMinimumWidth(200);
    cmdRun = NewButton(tbsSettings, QStringLiteral("cmdRun"), QStringLiteral("Run Report"));
    settings->addSpacing(20);
    settings->addWidget(rbLast);
    auto *selected = new QHBoxLayout;
    selected->addWidget(rbSelected);
    selected->addWidget(cboList);
    selected->addStretch();
    settings->addLayout(selected);
    settings->addStretch();
    auto *runRow = new QHBoxLayout;
    runRow->addStretch();
    runRow->addWidget(cmdRun);
    settings->addLayout(runRow);
    pgcCompare->addTab(tbsSettings, QStringLiteral("Settings"));

    // Builds one tab with a grid. The page and grid pointers come in by reference, so the call
    // sets the form's own fields, and the returned layout lets the Changes page add its buttons
    // below the grid. The page starts without a parent; addTab gives it one, which then deletes
    // it.
    const auto gridPage = [this](QWidget *&page, const char *name, QTableWidget *&grid, const char *gridName,
                                 const QStringList &headers, const QString &caption) {
        page = new QWidget;
        page->setObjectName(QLatin1String(name));
        auto *box = new QVBoxLayout(page);
        grid = NewReportGrid(page, QLatin1String(gridName), headers);
        box->addWidget(grid);
        pgcCompare->addTab(page, caption);
        return box;
    };
    // Both snapshot grids use the same headers, so a column means the same in the current and the
    // past data.
    gridPage(tbsCurrent, "tbsCurrent", grdInfo, "grdInfo", changes::SnapshotHeaders(), QStringLiteral("Current Infomation"));
    gridPage(tbsPast, "tbsPast", grdPast, "grdPast", changes::SnapshotHeaders(), QStringLiteral("Past Infomation"));
    QVBoxLayout *changesBox =
        gridPage(tbsChanges, "tbsChanges", grdChanges, "grdChanges", changes::ChangeHeaders(), QStringLiteral("Changes"));
    cmdExcel = NewButton(tbsChanges, QStringLiteral("cmdExcel"), QStringLiteral("Write to Exile"));
    cmdPayroll = NewButton(tbsChanges, QStringLiteral("cmdPayroll"), QStringLiteral("Northgate Payroll"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdPayroll);
    changesBox->addLayout(buttons);
    gridPage(tbsTrans, "tbsTrans", grdTrans, "grdTrans", {QStringLiteral("Type"), QStringLiteral("Field"), QStringLiteral("Code")},
             QStringLiteral("Translations"));
    grdChanges->horizontalHeader()->setStretchLastSection(true);
    grdTrans->horizontalHeader()->setStretchLastSection(true);

    connect(cmdRun, &QPushButton::clicked, this, [this] { runCommand([this] { cmdRunClick(); }); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { runCommand([this] { cmdExcelClick(); }); });
    connect(cmdPayroll, &QPushButton::clicked, this, [this] { runCommand([this] { cmdPayrollClick(); }); });
    // Has to come after all the pages are built, because FormCreate fills cboList and grdTrans.
    createForm();
}

// Replaces the rows of a grid and keeps its headers. Without the reset, a second report would be
// added below the first. Columns are sized last, when the texts they must fit are in place.
void TfrmCompare::fill(QTableWidget *grid, const QList<QStringList> &rows)
{
    grid->setRowCount(0);
    for (const QStringList &row : rows)
        AppendGridRow(grid, row);
    grid->resizeColumnsToContents();
}

void TfrmCompare::FormCreate()
{
    cboList->clear();
    cboList->addItems(changes::RunList());
    // With no earlier runs the index is -1, which cmdRunClick checks before it uses the text. The
    // list is filled only here, so a run made in this window does not appear in it.
    cboList->setCurrentIndex(cboList->count() > 0 ? 0 : -1);
    pgcCompare->setCurrentWidget(tbsSettings);
    // The payroll export reads this list and not the grid, which only displays it.
    m_translations = changes::LoadTranslations();
    fill(grdTrans, m_translations);
}

void TfrmCompare::cmdRunClick()
{
    // Stays empty when "Compare to Selected Run" is chosen but the box has no entry; the current
    // data is then compared with an empty grid.
    changes::Grid past;
    if (rbLast->isChecked())
        past = changes::LoadPastRun(QStringLiteral("last"), QStringLiteral("Filename"));
    else if (cboList->currentIndex() >= 0)
        past = changes::LoadPastRun(QStringLiteral("list"), cboList->currentText());
    fill(grdPast, past);
    m_current = changes::ReadCurrent(RequireSystemDatabase(aliases::Employee()));
    fill(grdInfo, m_current);
    pgcCompare->setCurrentWidget(tbsChanges);
    // The past run has to be loaded before this point: once the new snapshot is stored, "last"
    // could mean the current data, which would then be compared with itself. The snapshot is
    // stored on every run that gets this far, even if no change is found.
    changes::SaveSnapshot(m_current, wallclock::now());
    m_changes = changes::ListChanges(m_current, past);
    QList<QStringList> rows;
    // as_const keeps the loop from detaching the shared list, which would copy it. The cells are
    // only for display; m_changes keeps the full entries for the payroll export.
    for (const changes::Change &change : std::as_const(m_changes))
        rows << change.cells();
    fill(grdChanges, rows);
}

void TfrmCompare::cmdExcelClick()
{
    WriteGridToWorkbook(grdChanges, windowTitle());
}

void TfrmCompare::cmdPayrollClick()
{
    // The lines are built before a file name is asked for, so their absence can be explained
    // first. With five changes and no line, the codes are missing; with no changes at all, the
    // report has not been run or found nothing.
    const QStringList lines = changes::PayrollLines(m_changes, m_translations);
    if (lines.isEmpty()) {
        // No file is asked for nor written: an empty change file would look like a finished export.
        dialogs::showInformation(m_changes.isEmpty()
                                     ? QStringLiteral("There are no changes to write: run the report first. No file was written.")
                                     : QStringLiteral("None of the changes has a payroll code in the Translations page, so there "
                                                      "is nothing to write. No file was written."));
        return;
    }
    QString file =
        DialogService::instance().getSaveFileName(windowTitle(), QString(), QStringLiteral("Export Files (*.txt);;All Files (*)"));
    // An empty name means that no file was chosen, so nothing is written.
    if (file.isEmpty())
        return;
    // Only a name without an extension gets one: "may" becomes "may.txt", while "may.csv" stays as
    // typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    changes::WritePayrollFile(file, lines);
    // Opened only after writing, so that the user sees the new contents.
    OpenWithShell(file);
}
