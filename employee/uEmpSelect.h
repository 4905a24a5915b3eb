#pragma once

#include "Database.h"
#include "Query.h"

#include <QList>
#include <QObject>
#include <QString>

// Picking an employee of any company database known to the system: the HR link table
// t_HRLnk of "Vezoza-VU" lists every employee with the name of its database; the chosen
// employee's own database is opened under the alias tavrenLookup and its master row read.

struct HrLinkRow
{
    QString staffNo;
    QString forenames;
    QString surname;
    QString database;
};

// Every t_HRLnk row, in the order the database returns them.
QList<HrLinkRow> ReadHrLinkRows();

// The lookup connection of the picker and the chosen employee's master row.
class TEmpLookup : public QObject
{
    Q_OBJECT
public:
    explicit TEmpLookup(QObject *parent = nullptr);

    // Connects dbLookup to the database at `location` with the site's driver (Reraru.Ini
    // [Database] Type, default STANDARD). "<<NONE>>" gives false without a message; a
    // connection error shows messages 644, the error, 645 and 646 and gives false.
    bool ConnectLookupDatabase(const QString &location);

    // Finds the employee database `databaseName` in the database list (type "employee",
    // names compared without case), connects it and opens the employee's master row. A
    // database not in the list shows "Unable to locate database.", one that cannot be
    // opened "Unable to open database."; both give false.
    bool OpenEmployee(Database &databaseList, const QString &databaseName, const QString &staffNo);

    // The value of a column of the opened master row as text; empty when the other
    // database's master has no such column or no row was found.
    QString FieldValue(const QString &fieldName) const;

    // Closes the master row and disconnects the lookup connection.
    void Close();

    Database dbLookup{this};
    Query qryEmp{this};
};
