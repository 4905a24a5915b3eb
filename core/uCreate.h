#pragma once

#include "Schema.h"

#include <QList>
#include <QString>

class Database;

// Catalogue helpers, data-dictionary registration and the clock-table upgrade that runs
// while an employee database is opened.
//
// The data dictionary is the pair of tables LABEL (one row per field, its caption found by
// the field number AFIELD) and TABLES (one row per table the query tools offer) of the
// dictionary database ("Vezoza-VU"). Every table and column the program adds at run time is
// registered there; registration only ever adds rows.

// --- Catalogue -------------------------------------------------------------------------
// Names compared without regard to case, on every driver's catalogue. Throw DbError.
bool TableExists(Database &db, const QString &tableName);
bool FieldExists(Database &db, const QString &tableName, const QString &fieldName);
// "alter table T add C type" with the type in the driver's spelling; false, nothing
// raised, when the statement failed.
bool AddField(Database &db, const QString &tableName, const QString &fieldName, const QString &fieldType);

// Creates a table with the given columns (types as the system writes them, spelled for the
// driver), without keys. Throws DbError.
void CreateTableWithColumns(Database &db, const QString &tableName, const QList<ColumnDef> &columns);
// Columns written as "name type, name type, ..." (commas inside a type's brackets belong to
// the type), for example "staffno varchar(20), nCost Decimal(15,2), MNotes text blob".
QList<ColumnDef> ParseColumnList(const QString &columns);

// --- Registration ----------------------------------------------------------------------
// One LABEL row as RegisterLabel writes it.
struct LabelRegistration
{
    int fieldNo = 0;
    int fieldSize = 0;
    QString caption;
    QString tableName;
    QString fieldName;
    QString aType; // "A" text, "D" date, "N" number, "I" integer or other, "M" memo
};

// Inserts the LABEL row of a field when no row with AFIELD = fieldNo exists (also when the
// existing row describes another field): CAPTION, TABLENAME, FIELDNAME, ATYPE, IFIELDSIZE as
// given, ALLOWQUERY "True", LMANDATORY "False". True when a row was inserted. Throws DbError.
bool RegisterLabel(Database &dictionary, int fieldNo, int fieldSize, const QString &caption,
                   const QString &tableName, const QString &fieldName, const QString &aType);
// RegisterLabel for each label, reading the numbers present in one statement and writing the
// missing rows with one prepared statement in one transaction (joining an open one): all of
// them or, on an error, none.
// Returns how many rows were inserted. Throws DbError.
int RegisterLabels(Database &dictionary, const QList<LabelRegistration> &labels);
// Inserts the TABLES row of a table when no row has exactly that TABLENAME (case counts):
// ATYPE "Employee", TABLEDISPLAYNAME, ALLOWQUERY "True". True when a row was inserted.
// Throws DbError.
bool RegisterTable(Database &dictionary, const QString &tableName, const QString &displayName);

// --- Visitors --------------------------------------------------------------------------
// The columns of the employee table Visitors.
QList<ColumnDef> VisitorsColumns();
// Its LABEL rows (numbers 2343101 to 2343109).
QList<LabelRegistration> VisitorsLabels();
// Its TABLES row and LABEL rows. Throws DbError.
void RegisterVisitorsTable(Database &dictionary);

// --- Clock-table upgrade ---------------------------------------------------------------
// Run right after an employee database is connected: creates Visitors in the employee
// database (and registers it) when missing; creates the clock tables AnvisDoorLock, fpAnviz,
// AnvizUnits, fpAnzSec and fpAnzSecTemp in the dictionary database when missing; adds the
// missing columns fpAnviz.aID, AnvizUnits.ALEVEL, iX and iY (failures of those additions are
// ignored). Table creations and catalogue tests raise DbError.
void RunClockTableUpgrade(Database &employee, Database &dictionary);

// What an upgrade makes sure of: a column of a table it creates, a column it adds, or a
// column it widens.
struct UpgradeColumn
{
    enum class Change { CreatesTable, AddsColumn, WidensColumn };
    QString database; // "Employee", "Vezoza-VU" or "Global-Prod"
    QString table;
    QString column;
    QString type; // as the upgrade writes it ("varchar(100)", "Timestamp", ...)
    Change change = Change::AddsColumn;
};
// The clock-table upgrade's tables and columns.
QList<UpgradeColumn> ClockTableUpgradeColumns();
