/*
 * Fills a table with the employees of the ticked databases and hands back the staff number of the
 * chosen row. All the reading happens in the constructor, so the dialog appears only when the last
 * database is done. Find moves the current row, and selectedStaffNo reads that same row after the
 * dialog is accepted.
 */
#include "fSelEmp.h"

#include "Database.h"
#include "DialogService.h"
#include "WidgetFactory.h"
#include "uReporter.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSelEmp::TfrmSelEmp(const FilterContext &context, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelEmp"));
    setWindowTitle(QStringLiteral("Select Employee"));
    auto *layout = new QVBoxLayout(this);
    grdEmp = widgets::readOnlyTable(this, "grdEmp", {QStringLiteral("Emp. No."), QStringLiteral("Forename"), QStringLiteral("Surname")});
    grdEmp->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEmp->setSelectionMode(QAbstractItemView::SingleSelection);
    try {
        for (const absrep::TickItem &db : context.databases) {
            if (!db.ticked)
                continue;
            // Lets pending window events through between two databases, as the loop otherwise
            // holds the user interface until it ends.
            QCoreApplication::processEvents();
            auto conn = context.connect(db.location);
            // Both the order and the removal of duplicates apply within one database. A staff
            // number present in two ticked databases is therefore listed twice.
            const ResultSet rs = conn->select(QStringLiteral("select distinct staffno, forenames, surname from master order by 1"));
            for (const QVariantList &r : rs.rows) {
                const int row = grdEmp->rowCount();
                grdEmp->insertRow(row);
                for (int c = 0; c < 3; ++c)
                    grdEmp->setItem(row, c, new QTableWidgetItem(r.value(c).toString()));
            }
        }
    } catch (const DbError &e) {
        // Rows read before the error stay in the table, and the dialog still opens with them.
        DialogService::instance().messageBox(QString::fromLatin1(absrep::ProductCode), e.message(), DialogService::Critical,
                                             DialogService::Ok);
    }
    grdEmp->resizeColumnsToContents();
    // selectRow also sets the current row, so Save without a click returns the first employee.
    if (grdEmp->rowCount() > 0)
        grdEmp->selectRow(0);
    auto *find = widgets::pushButton(this, "cmdFind", QStringLiteral("Find"));
    auto *save = widgets::pushButton(this, "cmdSave", QStringLiteral("Save"));
    auto *cancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    connect(find, &QPushButton::clicked, this, [this] {
        QString text;
        if (!DialogService::instance().inputQuery(QStringLiteral("Find"), QStringLiteral("Find"), text) || text.isEmpty())
            return;
        // MatchContains ignores case and looks in all three columns. The first match is taken
        // every time, so repeating a search does not step to the next one.
        const auto found = grdEmp->findItems(text, Qt::MatchContains);
        if (!found.isEmpty())
            grdEmp->selectRow(found.first()->row());
    });
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdEmp, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    layout->addWidget(grdEmp, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(find);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(460, 420);
}

QString TfrmSelEmp::selectedStaffNo() const
{
    // With no current row, as in an empty table, the result is an empty string.
    const int row = grdEmp->currentRow();
    return row >= 0 && grdEmp->item(row, 0) ? grdEmp->item(row, 0)->text() : QString();
}
