#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <stdexcept>

class Database;

// The archive of old records of an employee screen: the rows of the screen's table dated
// before a chosen date move to an archive table beside it in the employee database (created
// on first use with the live table's columns, and registered in TABLES so that reports can
// query it), and back again.

// The live table of a screen's dataset and its date field (TABLES, dataset compared in upper
// case). Names that are no plain identifiers are not used: the date field then reads empty,
// so the archive does nothing.
struct ArchiveTableInfo
{
    QString dateField;
    QString tableName;
    QString displayName;
};
ArchiveTableInfo ArchiveTableOf(Database &vezoza, const QString &dataSetName);

// "A" and the first seven characters of the live table's name.
QString ArchiveTableName(const QString &tableName);

// The caption of the date field in the user's language (LABEL joined with TABLES for the
// dataset); the field name itself when the dictionary has none.
QString ArchiveDateFieldCaption(Database &vezoza, const QString &dataSetName, const QString &dateField, const QString &languageCode);

// Raised when the archive name is registered for another live table: two tables sharing
// their first seven characters must not mix their rows in one archive.
struct ArchiveConflict : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Creates the archive table in the same database with the live table's columns and primary
// key read from the catalogue. Throws DbError.
void CreateArchiveTable(Database &db, const QString &liveTable, const QString &archiveTable);

// Makes sure the archive table exists and is registered ("Archive of " + display name, the
// live table as its parent table); throws ArchiveConflict when the name belongs to another
// table, DbError otherwise.
void PrepareArchive(Database &employeeDb, Database &vezoza, const ArchiveTableInfo &info);

// Moves the rows dated strictly before the date into the archive, and those of the archive
// dated strictly after it back, each move one transaction (the copy and the delete are kept
// together or not at all). afterCopy runs between the two statements (tests make the delete
// fail there). Returns the number of rows moved. Throws DbError.
int ArchiveRows(Database &employeeDb, const ArchiveTableInfo &info, const QDate &date, const std::function<void()> &afterCopy = {});
int RetrieveRows(Database &employeeDb, const ArchiveTableInfo &info, const QDate &date, const std::function<void()> &afterCopy = {});

// The SQL text with every occurrence of the table name as a whole identifier (ignoring case)
// replaced by another: the screen's query switched to the archive and back.
QString ReplaceTableName(const QString &sql, const QString &from, const QString &to);

// What the archive dialog offers: retrieve and toggle only once an archive exists; while the
// archive is shown, only the toggle (selected).
struct ArchiveDialogOptions
{
    bool archiveEnabled = true;
    bool retrieveEnabled = false;
    bool toggleEnabled = false;
    bool toggleSelected = false;
};
ArchiveDialogOptions ArchiveOptionsFor(bool archiveExists, bool archiveViewOn);

// The archive dialog's question and the user's answer.
struct ArchiveDialogRequest
{
    QString caption;          // "Archive" + the screen's caption
    QString dateFieldCaption; // shown in edtDateField
    ArchiveDialogOptions options;
};
struct ArchiveChoice
{
    enum Action { Archive, Retrieve, Toggle };
    Action action = Archive;
    QDate date;
};
