#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// Rules of the company information and company logo screens that need no window: the width
// of the CompInfo columns, the first company row, and the sibling products (time and
// attendance, payroll) that receive copies of the company row and of the logo.

// Widens AName, Address1..5, ATelephone, AFax, AEmail and BBS of CompInfo to VarChar(100),
// each on its own; a column that cannot be altered stays as it is.
void WidenCompInfoColumns(Database &db);

// The name given to the company row that a new site gets.
inline QString DefaultCompanyName() { return QStringLiteral("Pelmora Limited"); }

// A sibling product that shares the company information and the logo.
struct SiblingProduct
{
    QString name;    // "Dravolt"
    QString iniFile; // its settings file, opened by bare name ("Dravolt.ini")
};

// Dravolt, then Brannic.
const QList<SiblingProduct> &SiblingProducts();

// The global folder of a sibling (its settings file's [PROGRAM] GlobalSystemDirectory, as
// stored); empty when the sibling takes no part (no such folder).
QString SiblingGlobalFolder(const QString &iniFile);

// The driver and parameters of a sibling's database, by the driver type of its settings file
// ([Database] Type, upper case, "STANDARD" by default):
//  - STANDARD: "PATH=" + the sibling's global folder, "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE";
//  - MSSQL: the location is the sibling's [PROGRAM] GlobalSystemFile when such a file exists,
//    else the HR one; server and database split at " - ", the SQL user and password;
//  - any other: the same location as "Server Name", the server user, "ENABLE BCD=TRUE".
struct SiblingConnection
{
    QString driver;
    QStringList params;
};
SiblingConnection SiblingConnectionParams(const QString &iniFile, const QString &siblingFolder);

// Copies the company row (column name -> value) into the sibling's CompInfo: the first row
// there is updated, or a row is added to an empty table; every value as text (nulls stay
// null). The columns are widened first. Throws DbError when the sibling lacks a column or
// cannot be written.
void CopyCompanyRowToSibling(Database &sibling, const QVariantMap &companyRow);

// For every sibling that takes part: connects its database, copies the row and disconnects.
// A sibling that cannot be connected raises DbError (the siblings after it are not reached).
// A failure to open the table, copy or post shows "Failed to update Company Information Table in
// related Product ref : " + the settings file's name; the other siblings go on. Returns the
// settings files of the siblings that were updated.
QStringList CopyCompanyRowToSiblings(const QVariantMap &companyRow);

// The settings files' message of a sibling that could not be updated.
QString SiblingFailureText(const QString &iniFile);

class Query;
class TLogFile;

// The values of the current row of a dataset, by column name.
QVariantMap CurrentRowValues(const Query &dataSet);

// A site without a company row gets one: on the open, empty company dataset a row named
// DefaultCompanyName() is appended, posted and saved through the change log on `db`.
// True when the row was added.
bool EnsureCompanyRow(Query &companies, Database &db, TLogFile &log);

// The company set-up screen's save without its window: on the company dataset (opened here
// when closed) the first row takes the values (column name -> value), a new site's row being
// added first when there is none; the row is posted and saved through the change log on `db`
// and copied to the sibling products as the screen copies it. Returns the settings files of
// the siblings updated. Throws DbError.
QStringList SaveCompanyDetails(Query &companies, Database &db, TLogFile &log, const QVariantMap &values);
