/*
 * Shows the additional fields as a table of Y and N ticks and writes the changed list to its file
 * on OK. The table itself holds the state: the constructor fills it, a click flips a tick, and
 * fields() rebuilds the list from the cells in the same order. Cancel writes nothing.
 */
#include "fSelField.h"

#include "DialogService.h"
#include "WidgetFactory.h"
#include "uReporter.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSelField::TfrmSelField(const QList<absrep::AdditionalField> &fields, const QString &fileName, QWidget *parent)
    : QDialog(parent)
    , m_fileName(fileName)
{
    setObjectName(QStringLiteral("frmSelField"));
    setWindowTitle(QStringLiteral("Select Additional Fields"));
    auto *layout = new QVBoxLayout(this);
    grdFields = widgets::readOnlyTable(this, "grdFields", {QStringLiteral("Select"), QStringLiteral("FieldName"), QStringLiteral("Field")});
    // The column name is hidden from the user but kept in the row, because fields() has to return
    // it along with the caption.
    grdFields->setColumnHidden(2, true);
    grdFields->horizontalHeader()->setStretchLastSection(true);
    grdFields->setRowCount(int(fields.size()));
    for (int r = 0; r < fields.size(); ++r) {
        grdFields->setItem(r, 0, new QTableWidgetItem(fields[r].ticked ? QStringLiteral("Y") : QStringLiteral("N")));
        grdFields->setItem(r, 1, new QTableWidgetItem(fields[r].caption));
        grdFields->setItem(r, 2, new QTableWidgetItem(fields[r].column));
    }
    connect(grdFields, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Only the tick column reacts, so a click on a caption selects without changing anything.
        if (column == 0)
            setTicked(row, grdFields->item(row, 0)->text() != QLatin1String("Y"));
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSelField::cmdOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(grdFields, 1);
    layout->addWidget(buttons);
    resize(380, 420);
}

// Relies on every row having all three items, which the constructor ensures; a row added without
// them would be dereferenced as null here.
QList<absrep::AdditionalField> TfrmSelField::fields() const
{
    QList<absrep::AdditionalField> out;
    for (int r = 0; r < grdFields->rowCount(); ++r)
        out << absrep::AdditionalField{grdFields->item(r, 0)->text() == QLatin1String("Y"), grdFields->item(r, 1)->text(),
                                       grdFields->item(r, 2)->text()};
    return out;
}

void TfrmSelField::setTicked(int row, bool ticked)
{
    // item() returns null for a row outside the table, so such a call has no effect.
    if (auto *item = grdFields->item(row, 0))
        item->setText(ticked ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TfrmSelField::cmdOKClick()
{
    try {
        // The file is written before the dialog is accepted. If writing throws, the message is
        // shown and the dialog stays open with the ticks intact, so the user can try again or
        // cancel.
        absrep::WriteAdditionalFields(m_fileName, fields());
    } catch (const std::exception &e) {
        DialogService::instance().messageBox(QString::fromLatin1(absrep::ProductCode), QString::fromUtf8(e.what()),
                                             DialogService::Critical, DialogService::Ok);
        return;
    }
    accept();
}
