#pragma once

#include <QList>
#include <QString>

class Database;
class Query;

// The set-up of the events that employee record pages raise on save (diary reminders in
// t_EvtDry): the employee tables and their date fields the wizards offer, and writing a
// set-up row. No widgets: the set-up screens and wizards show and forward.

struct SetupTable
{
    QString tableName, displayName, dataSet;
};

struct SetupField
{
    QString caption, fieldName;
};

// The employee tables of the data dictionary (Tables rows of type "Employee"), by display name.
QList<SetupTable> EmployeeSetupTables(Database &vezoza);

// The date fields of a table (LABEL rows of type "D"), by caption.
QList<SetupField> TableDateFields(Database &vezoza, const QString &tableName);

// How writing a set-up row ended.
enum class SetupApply { Written, Refused };

// Posts the current row of a set-up dataset (cached updates) and writes its changes in one
// transaction of its database. A change the database refuses leaves the table as it was and
// the dataset's changes cancelled (Refused); the caller says so.
SetupApply ApplySetupRow(Query &dataSet);
