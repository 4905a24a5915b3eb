#pragma once

#include "uDBBrowser.h"

#include <QDialog>

class QTableWidget;

// The database browser's window "Open Database": the databases of the shared list, one a
// row (name, description, location); OK or a double click chooses the selected one.
class TfrmDBBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDBBrowser(const QList<DatabaseListEntry> &entries, QWidget *parent = nullptr);

    // The chosen row; false when none is selected.
    bool Chosen(DatabaseListEntry &entry) const;
    QTableWidget *Grid() const { return m_grid; }

private:
    QList<DatabaseListEntry> m_entries;
    QTableWidget *m_grid = nullptr;
};

// Installs TfrmDBBrowser as the database browser's chooser.
void InstallDatabaseBrowserUi();
