#pragma once

#include "forms/fBasDialog.h"

#include "uMenuWizard.h"

#include <QList>

class Database;
class QPushButton;
class QTableWidget;

// "Delete Menu Items": the machine's own menu entries (the local Menu table), one deleted at a time.
class TfrmDelMenu : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmDelMenu(Database &local, QWidget *parent = nullptr);

    QTableWidget *grdMenu;
    QPushButton *cmdDelete;
    QPushButton *cmdExit;

    void cmdDeleteClick();

private:
    void load();

    Database &m_local;
    QList<menuwizard::Listed> m_rows;
};
