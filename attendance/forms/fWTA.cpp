/*
 * Builds the working-time dialog and takes it from the choice of a period to a saved workbook. Run
 * Report reads the employee list and the two dates, has the week and exception rows worked out on
 * the employee database, and puts them in the two grids through fill. From then on the grids are
 * the form's only store of the result: saving reads titles and cells back out of a grid, so the
 * workbook holds what the last run showed, even if the dates on Settings have changed since.
 */
#include "fWTA.h"

#include "Clock.h"
#include "DialogService.h"
#include "UnityId.h"
#include "DBDateEdit.h"
#include "Workbook.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "uShared.h"
#include "uWta.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// clear() drops the cells and header texts but keeps the old size, so the column count and titles
// are set again before the rows. A row shorter than the titles leaves its last cells without an
// item, and an empty list leaves the titles above no rows.
void fill(QTableWidget *table, const QStringList &titles, const QList<QStringList> &rows)
{
    table->clear();
    table->setColumnCount(titles.size());
    table->setHorizontalHeaderLabels(titles);
    table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    }
    table->resizeColumnsToContents();
}

// The way back from fill, used for saving. A cell without an item is read as an empty string, so
// each row has columnCount() cells and the columns stay in line.
QList<QStringList> tableRows(const QTableWidget *table)
{
    QList<QStringList> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        rows << cells;
    }
    return rows;
}

// Relies on fill having given every column a title, as a column without a header item yields a
// null pointer. The constructor fills both grids with titles and no rows, so saving before the
// first run works on a table with headings only.
QStringList titles(const QTableWidget *table)
{
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c)
        out << table->horizontalHeaderItem(c)->text();
    return out;
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

TfrmWTA::TfrmWTA(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmWTA"));
    setWindowTitle(QStringLiteral("WTA"));
    BorderIcons = biSystemMenu | biMaximize;
    auto *outer = new QVBoxLayout(ClientArea);
    pgcReport = new QTabWidget(ClientArea);
    pgcReport->setObjectName(QStringLiteral("pgcReport"));
    outer->addWidget(pgcReport);

    tbsSettings = new QWidget;
    tbsSettings->setObjectName(QStringLiteral("tbsSettings"));
    auto *settings = new QHBoxLayout(tbsSettings);
    settings->addWidget(new QLabel(QStringLiteral("From"), tbsSettings));
    dtpFrom = new DBDateEdit(tbsSettings);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpFrom->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpFrom->setCalendarPopup(true);
    settings->addWidget(dtpFrom);
    settings->addWidget(new QLabel(QStringLiteral("To"), tbsSettings));
    dtpTo = new DBDateEdit(tbsSettings);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    dtpTo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpTo->setCalendarPopup(true);
    settings->addWidget(dtpTo);
    cmdRun = new QPushButton(QStringLiteral("Run Report"), tbsSettings);
    cmdRun->setObjectName(QStringLiteral("cmdRun"));
    settings->addWidget(cmdRun);
    settings->addStretch(1);
    pgcReport->addTab(tbsSettings, QStringLiteral("Settings"));

    // tab, grid and save are references to the form's member pointers, so one call of page sets
    // three members. The grid is read-only because the workbook is taken from its cells.
    const auto page = [this](QWidget *&tab, const char *name, const QString &caption, QTableWidget *&grid, const char *gridName,
                             QPushButton *&save, const char *saveName) {
        tab = new QWidget;
        tab->setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(tab);
        grid = new QTableWidget(tab);
        grid->setObjectName(QLatin1String(gridName));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(grid, 1);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        save = new QPushButton(QStringLiteral("Save to Excel"), tab);
        save->setObjectName(QLatin1String(saveName));
        row->addWidget(save);
        layout->addLayout(row);
        pgcReport->addTab(tab, caption);
    };
    page(tbs48Hours, "tbs48Hours", QStringLiteral("48 Hours Report"), grd48Hours, "grd48Hours", AdvSmoothButton1, "AdvSmoothButton1");
    page(tbsExceptions, "tbsExceptions", QStringLiteral("Exceptions"), grdExceptions, "grdExceptions", AdvSmoothButton2, "AdvSmoothButton2");
    fill(grd48Hours, attendance::WtaWeekTitles(), {});
    fill(grdExceptions, attendance::WtaExceptionTitles(), {});

    connect(cmdRun, &QPushButton::clicked, this, [this] { runCommand([this] { cmdRunClick(); }); });
    connect(AdvSmoothButton1, &QPushButton::clicked, this, [this] { runCommand([this] { AdvSmoothButton1Click(); }); });
    connect(AdvSmoothButton2, &QPushButton::clicked, this, [this] { runCommand([this] { AdvSmoothButton2Click(); }); });
    resize(900, 560);
    createForm();
}

// Uses the tab widget and both date fields, so it must not run before the constructor has made
// them.
void TfrmWTA::FormCreate()
{
    TfrmBasDialog::FormCreate();
    cmdok->hide();
    cmdCancel->hide();
    pgcReport->setCurrentWidget(tbsSettings);
    // The default period is 28 days long and ends yesterday: opened on 29 March, it runs from 1
    // March to 28 March.
    dtpFrom->setDate(wallclock::today().addDays(-28));
    dtpTo->setDate(wallclock::today().addDays(-1));
}

void TfrmWTA::cmdRunClick()
{
    // Both tables are made from one employee list and the same two dates, so weeks and exceptions
    // cover the same people and period.
    pgcReport->setCurrentWidget(tbs48Hours);
    const QList<attendance::WtaEmployee> list = attendance::WtaEmployees(dmEmpDts->qryEmpDts);
    Database &db = *dmEmpCom->dbsEmp;
    fill(grd48Hours, attendance::WtaWeekTitles(),
         attendance::WtaWeekTable(attendance::WtaWeekRows(db, list, dtpFrom->date(), dtpTo->date())));
    fill(grdExceptions, attendance::WtaExceptionTitles(),
         attendance::WtaExceptionTable(attendance::WtaExceptionRows(db, list, dtpFrom->date(), dtpTo->date())));
}

void TfrmWTA::saveTable(QTableWidget *table)
{
    QString name = DialogService::instance().getSaveFileName(QStringLiteral("Save As"), QString(), QStringLiteral("Excel File (*.xls)"));
    // An empty name means the user cancelled, and nothing is written.
    if (name.isEmpty())
        return;
    // A name typed without an extension gets one: "march" becomes "march.xls".
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".xls");
    // A failed save is reported and ends here, so the shell is not asked to open a workbook that
    // was not written.
    try {
        attendance::SaveTableToWorkbook(titles(table), tableRows(table), name);
    } catch (const office::OfficeError &e) {
        dialogs::showError(e.message());
        return;
    }
    OpenWithShell(name);
}

void TfrmWTA::AdvSmoothButton1Click()
{
    saveTable(grd48Hours);
}

void TfrmWTA::AdvSmoothButton2Click()
{
    saveTable(grdExceptions);
}
