#pragma once

#include <QList>
#include <QPair>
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

// The employee tables of the data dictionary (Tables rows of type "Employee") that an employee
// screen edits (those with a dataset), by display name.
QList<SetupTable> EmployeeSetupTables(Database &vezoza);

// The date fields of a table (LABEL rows of type "D"), by caption.
QList<SetupField> TableDateFields(Database &vezoza, const QString &tableName);

// How writing a set-up row ended.
enum class SetupApply { Written, Refused };

// Posts the current row of a set-up dataset (cached updates) and writes its changes in one
// transaction of its database. A change the database refuses leaves the table as it was and
// the dataset's changes cancelled (Refused); the caller says so.
SetupApply ApplySetupRow(Query &dataSet);

// --- Career-event prompts (t_EvtCar) ---------------------------------------------------------

// The marks of record-level and per-field rows.
inline const QString kNoField = QStringLiteral("<<NA>>");
inline const QString kOnNewRecord = QStringLiteral("<<On New Record>>");
inline const QString kOnDeleteRecord = QStringLiteral("<<On Delete Record>>");

// The fields of a table a user may query (LABEL rows with AllowQuery true), by caption.
QList<SetupField> TableQueryFields(Database &vezoza, const QString &tableName);

// A per-field new-record prompt chosen in "Define Fields".
struct DefinedField
{
    QString caption, description;
};

// The stored per-field new-record prompts of a dataset that raise prompts (field name ->
// description).
QList<QPair<QString, QString>> StoredDefinedFields(Database &vezoza, const QString &dataSet);

// Removes the per-field new-record prompts of a dataset (not its record-level event).
void DeleteDefinedFields(Database &vezoza, const QString &dataSet);

// Whether the set-up dataset still holds the record-level new-record event of a dataset.
bool HasNewRecordEvent(Query &events, const QString &dataSet);

// Writes the career-event set-up's cached rows in one transaction; with replaceDefined the
// dataset's stored per-field rows are removed first in the same transaction (the rows the
// wizard chose are among the cached ones). A refused write leaves the table as it was, cancels
// the cached rows and gives the database's error text in *error.
SetupApply ApplyCareerSetup(Query &events, const QString &replaceDefinedOf, QString *error);
