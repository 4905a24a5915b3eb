#pragma once

#include "uEmpSelect.h"

#include <QDialog>

class Database;
class QPushButton;
class QTableWidget;

// "Employee Select": picks an employee of any company database known to the system (the
// HR link table) and opens that employee's master row in the employee's own database. The
// opener shows it modally and on OK reads FieldValue for the columns it copies and the
// grid's forename and surname of the chosen row, then calls Lookup.Close().
class TfrmEmpSelect : public QDialog
{
    Q_OBJECT
public:
    // databaseList: the connection of the database list (the local data module's by default).
    explicit TfrmEmpSelect(QWidget *parent = nullptr, Database *databaseList = nullptr);

    void FormCreate();
    void cmdOKClick();
    void cmdCANCELClick();

    bool ConnectLookupDatabase(const QString &location) { return Lookup.ConnectLookupDatabase(location); }
    QString FieldValue(const QString &fieldName) const { return Lookup.FieldValue(fieldName); }
    // The forename and surname cells of the selected row.
    QString SelectedForename() const;
    QString SelectedSurname() const;

    QTableWidget *grdName;
    QPushButton *cmdOK;
    QPushButton *cmdCANCEL;
    TEmpLookup Lookup{this};

private:
    QString selectedCell(int column) const;
    Database *m_databaseList;
};
