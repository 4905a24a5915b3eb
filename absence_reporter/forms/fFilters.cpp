/*
 * Edits the conditions of one named filter in a table, which is their only store until Save.
 * setRow writes a row and conditions() reads them all back. Add and Edit take their values from
 * TfrmAddFilter, and Save has the name and conditions checked before it writes the file.
 * LoadFilter switches the dialog from creating a filter to changing one by making the name
 * read-only, and cmdSaveClick reads that flag.
 */
#include "fFilters.h"
#include "UnityId.h"

#include "DialogService.h"
#include "WidgetFactory.h"
#include "fAddFilter.h"
#include "uReporter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {
const QString kPelmora = QStringLiteral("Pelmora");
void inform(const QString &text)
{
    DialogService::instance().messageBox(kPelmora, text, DialogService::Information, DialogService::Ok);
}
} } // namespace KESTRUM_UNITY_ID

TfrmFilters::TfrmFilters(const FilterContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmFilters"));
    setWindowTitle(QStringLiteral("New Filter"));
    auto *layout = new QVBoxLayout(this);
    edtName = widgets::lineEdit(this, "edtName");
    grdFilter = widgets::readOnlyTable(this, "grdFilter", {QStringLiteral("Field"), QStringLiteral("Fieldname"), QStringLiteral("Filter")});
    // The column name is looked up from the caption and goes into the saved conditions, so it is
    // kept in the table but out of sight.
    grdFilter->setColumnHidden(1, true);
    grdFilter->horizontalHeader()->setStretchLastSection(true);
    grdFilter->setColumnWidth(0, 160);
    grdFilter->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Edit and Delete act on the one current row, so several rows cannot be selected.
    grdFilter->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdAdd = widgets::pushButton(this, "cmdAdd", QStringLiteral("Add"));
    cmdEdit = widgets::pushButton(this, "cmdEdit", QStringLiteral("Edit"));
    cmdDelete = widgets::pushButton(this, "cmdDelete", QStringLiteral("Delete"));
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdSave = widgets::pushButton(this, "cmdSave", QStringLiteral("Save"));
    auto *name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("Filter Name")));
    name->addWidget(edtName, 1);
    layout->addLayout(name);
    layout->addWidget(grdFilter, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdAdd, cmdEdit, cmdDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSave);
    layout->addLayout(buttons);
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmFilters::cmdAddClick);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmFilters::cmdEditClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmFilters::cmdDeleteClick);
    connect(cmdSave, &QPushButton::clicked, this, &TfrmFilters::cmdSaveClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 360);
}

// Rows already present are removed first, so the table ends up with just the conditions read from
// the file.
void TfrmFilters::LoadFilter(const QString &name)
{
    edtName->setText(name);
    // This flag also tells cmdSaveClick that the filter is not a new one.
    edtName->setReadOnly(true);
    QPalette yellow = edtName->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    edtName->setPalette(yellow);
    grdFilter->setRowCount(0);
    for (const absrep::FilterCondition &c : absrep::ReadFilter(absrep::FilterFile(m_context.folder, name))) {
        grdFilter->insertRow(grdFilter->rowCount());
        setRow(grdFilter->rowCount() - 1, c);
    }
}

QList<absrep::FilterCondition> TfrmFilters::conditions() const
{
    QList<absrep::FilterCondition> out;
    for (int r = 0; r < grdFilter->rowCount(); ++r) {
        // item() is null for a cell that was never filled; such a cell reads as empty text.
        auto text = [&](int c) { return grdFilter->item(r, c) ? grdFilter->item(r, c)->text() : QString(); };
        out << absrep::FilterCondition{text(0), text(1), text(2)};
    }
    return out;
}

// The row must exist already, since setItem does not add rows. The table owns its items and
// deletes those it replaces, which lets Edit use this on a filled row.
void TfrmFilters::setRow(int row, const absrep::FilterCondition &c)
{
    grdFilter->setItem(row, 0, new QTableWidgetItem(c.caption));
    grdFilter->setItem(row, 1, new QTableWidgetItem(c.column));
    grdFilter->setItem(row, 2, new QTableWidgetItem(c.valueList));
}

// The row is inserted only after the dialog was accepted with a field chosen, so Cancel leaves no
// blank row behind. Without a columnOf function the condition is stored with an empty column.
void TfrmFilters::cmdAddClick()
{
    TfrmAddFilter dialog(m_context, this);
    if (dialog.exec() != QDialog::Accepted || dialog.cboField->currentText().isEmpty())
        return;
    const QString caption = dialog.cboField->currentText();
    const int row = grdFilter->rowCount();
    grdFilter->insertRow(row);
    setRow(row, {caption, m_context.columnOf ? m_context.columnOf(caption) : QString(),
                 absrep::FormatValueList(dialog.tickedValues())});
    grdFilter->selectRow(row);
}

void TfrmFilters::cmdEditClick()
{
    // The selected condition is edited in place.
    const int row = grdFilter->currentRow() >= 0 ? grdFilter->currentRow() : grdFilter->rowCount() - 1;
    if (row < 0)
        return;
    const absrep::FilterCondition current = conditions().at(row);
    TfrmAddFilter dialog(m_context, this);
    const int index = dialog.cboField->findText(current.caption);
    // A caption missing from the field list does not stop the edit: the dialog opens with no field
    // chosen, and OK changes the row only once a field has been picked.
    if (index < 0)
        KESTRUM_UNITY_ID::inform(QStringLiteral("Field Not found"));
    dialog.cboField->setCurrentIndex(index);
    if (index >= 0) {
        dialog.cboFieldChange();
        dialog.tickValuesOf(current.valueList);
    }
    // The row is written after this check, so Cancel keeps the old condition.
    if (dialog.exec() != QDialog::Accepted || dialog.cboField->currentText().isEmpty())
        return;
    const QString caption = dialog.cboField->currentText();
    setRow(row, {caption, m_context.columnOf ? m_context.columnOf(caption) : QString(),
                 absrep::FormatValueList(dialog.tickedValues())});
}

void TfrmFilters::cmdDeleteClick()
{
    // Unlike Edit, this does not fall back to the last row: without a current row nothing is
    // deleted.
    const int row = grdFilter->currentRow();
    if (row < 0)
        return;
    if (DialogService::instance().messageBox(QString::fromLatin1(absrep::ProductCode),
                                             QStringLiteral("Are you sure you wish to delete this item?"),
                                             DialogService::Question, DialogService::Yes | DialogService::No)
        != DialogService::Yes)
        return;
    grdFilter->removeRow(row);
}

// An empty text from CheckFilterSave lets the save go on; any other text is shown as the reason
// for refusing. The third argument is true for a new filter, whose name can still be typed. After
// a refusal or a failed write the dialog stays open with its rows, and accept is reached only once
// WriteFilter has returned.
void TfrmFilters::cmdSaveClick()
{
    const QString name = edtName->text().trimmed();
    const QString refusal = absrep::CheckFilterSave(m_context.folder, name, !edtName->isReadOnly(), conditions());
    if (!refusal.isEmpty()) {
        KESTRUM_UNITY_ID::inform(refusal);
        return;
    }
    try {
        absrep::WriteFilter(absrep::FilterFile(m_context.folder, name), conditions());
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::inform(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}
