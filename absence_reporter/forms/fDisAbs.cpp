/*
 * Shows absence rows in a table and hands that table to the Excel export on request.
 * ShowAbsenceRows is the way in: it builds the window on the stack, fills it through setRows and
 * blocks in exec until the window closes. The constructor sets default captions and one blank row,
 * and setRows then lays the given captions and cells over them.
 */
#include "fDisAbs.h"

#include "WidgetFactory.h"
#include "fRepExcel.h"
#include "uAbsSummary.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include "WaitCursor.h"

TfrmDisAbs::TfrmDisAbs(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDisAbs"));
    setWindowTitle(QStringLiteral("Absences"));
    resize(720, 491);
    auto *v = new QVBoxLayout(this);
    grdAbsReport = widgets::readOnlyTable(this, "grdAbsReport",
                                          {QStringLiteral("Emp No"), QStringLiteral("Forename"), QStringLiteral("Surname"),
                                           QStringLiteral("Dept"), QStringLiteral("Start Date"), QStringLiteral("End Date"),
                                           QStringLiteral("Hours"), QStringLiteral("Days"), QStringLiteral("Type"),
                                           QStringLiteral("Month"), QStringLiteral("Category"), QStringLiteral("WTE"),
                                           QStringLiteral("Field2"), QStringLiteral("Reason"), QStringLiteral("Hours per day"),
                                           QStringLiteral("Pay per Hr"), QStringLiteral("Costing")});
    grdAbsReport->setRowCount(1);
    v->addWidget(grdAbsReport, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    xpButton2 = widgets::pushButton(this, "xpButton2", QStringLiteral("Write to Excel"));
    cmdShowHours = widgets::pushButton(this, "cmdShowHours", QStringLiteral("Exit"));
    bar->addWidget(xpButton2);
    bar->addWidget(cmdShowHours);
    v->addLayout(bar);
    connect(cmdShowHours, &QPushButton::clicked, this, &QDialog::accept);
    connect(xpButton2, &QPushButton::clicked, this, [this] { WriteGridToExcel(grdAbsReport, QStringLiteral("AbsreportDis"), this); });
}

// The column count only grows: with 17 columns and 5 headers it stays 17 and captions 0 to 4 are
// replaced, while 20 headers widen it to 20. Values past the last column are dropped. An empty
// list still leaves one row.
void TfrmDisAbs::setRows(const QStringList &headers, const QList<QVariantList> &rows)
{
    const int columns = std::max<int>(int(headers.size()), grdAbsReport->columnCount());
    grdAbsReport->setColumnCount(columns);
    for (int c = 0; c < headers.size(); ++c)
        grdAbsReport->setHorizontalHeaderItem(c, new QTableWidgetItem(headers.at(c)));
    grdAbsReport->setRowCount(std::max<int>(1, int(rows.size())));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size() && c < columns; ++c) {
            const QVariant v = rows.at(r).at(c);
            auto *item = new QTableWidgetItem(absrep::CellText(v));
            // Only variants holding a double are right-aligned; integers and numbers held as text
            // keep the default alignment.
            if (v.typeId() == QMetaType::Double)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdAbsReport->setItem(r, c, item);
        }
}

// The 0 ms timer runs its slot once control is back in the event loop, so the window state changes
// after the show has been handled and not in the middle of it.
void TfrmDisAbs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Opens maximised once shown.
    QTimer::singleShot(0, this, [this] { setWindowState(windowState() | Qt::WindowMaximized); });
}

void ShowAbsenceRows(const QStringList &headers, const QList<QVariantList> &rows, QWidget *parent)
{
    WaitCursor wait;
    TfrmDisAbs window(parent);
    window.setRows(headers, rows);
    // The wait cursor covers only the filling; left on, it would stay over the window for as long
    // as the user reads it.
    wait.restore();
    window.exec();
}
