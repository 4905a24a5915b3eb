/*
 * Shows a list of databases in a table and hands back the entry of the selected row. Table rows
 * are positions in m_entries, the copy taken by the constructor, so the table must stay in the
 * order in which it was filled. InstallDatabaseBrowserUi registers a function that runs the dialog
 * modally and asks for the entry after OK.
 */
#include "fDBBrowser.h"

#include "uSettings.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmDBBrowser::TfrmDBBrowser(const QList<DatabaseListEntry> &entries, QWidget *parent)
    : QDialog(parent)
    , m_entries(entries)
{
    setObjectName(QStringLiteral("frmDBBrowser"));
    const DatabaseChoiceText text = CurrentDatabaseChoiceText();
    setWindowTitle(text.title.isEmpty() ? QStringLiteral("Open Database") : text.title);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(text.prompt.isEmpty() ? QStringLiteral("Choose the employee database to open:") : text.prompt, this);
    label->setObjectName(QStringLiteral("lblPrompt"));
    layout->addWidget(label);
    m_grid = new QTableWidget(int(entries.size()), 3, this);
    m_grid->setObjectName(QStringLiteral("grdDatabases"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Location")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    const QString current = GetCurrentDatabaseName();
    for (int row = 0; row < entries.size(); ++row) {
        const DatabaseListEntry &entry = entries.at(row);
        m_grid->setItem(row, 0, new QTableWidgetItem(entry.name));
        m_grid->setItem(row, 1, new QTableWidgetItem(entry.description));
        m_grid->setItem(row, 2, new QTableWidgetItem(entry.location));
        // The comparison is exact. If several entries carry the current name, the last of them
        // ends up selected.
        if (entry.name == current)
            m_grid->selectRow(row);
    }
    // selectRow() also sets the current cell, so a negative row here means that no name matched;
    // the first entry is then preselected.
    if (m_grid->currentRow() < 0 && !entries.isEmpty())
        m_grid->selectRow(0);
    m_grid->resizeColumnsToContents();
    layout->addWidget(m_grid, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("btnsOpen"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    // With an empty list there is no row to hand back, so only Cancel is left.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!entries.isEmpty());
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    resize(560, 320);
}

bool TfrmDBBrowser::Chosen(DatabaseListEntry &entry) const
{
    // entry is written only when the row is valid; on false the caller's value stays as it was.
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_entries.size())
        return false;
    entry = m_entries.at(row);
    return true;
}

void InstallDatabaseBrowserUi()
{
    // Chosen() runs only after OK, so Cancel leaves chosen untouched.
    SetDatabaseChooser([](const QList<DatabaseListEntry> &entries, bool, DatabaseListEntry &chosen) {
        TfrmDBBrowser dialog(entries);
        return dialog.exec() == QDialog::Accepted && dialog.Chosen(chosen);
    });
}
