#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// The link-table clean-up: t_HRLnk (Vezoza-VU) holds one row per staff number naming the
// employee database the employee lives in. The clean-up drops rows whose database is not
// listed, drops rows whose employee is gone from a database, registers every employee of
// every listed employee database, and optionally drops the clock-access and fingerprint rows
// of staff numbers no longer linked. Everything it does goes to the notes.
namespace linktable {

struct ListEntry
{
    QString name;
    QString location;
    QString type;
    bool isEmployee() const { return type.compare(QLatin1String("employee"), Qt::CaseInsensitive) == 0; }
};
// The rows of DBLIST in list order.
QList<ListEntry> ReadDatabaseList(Database &list);

// Points `db` at an employee database's location by the program's employee-database rule
// for the configured driver (Reraru.Ini [Database] Type) and connects. "<<NONE>>" is not
// connected. A failure shows messages 644, 645 and 646 with the error; the answer is false.
bool ConnectLinkDatabase(Database &db, const QString &location);

// Adds or refreshes the link row of a staff number (found without case); a row that named
// another database is moved and the move noted.
void RegisterLinkEntry(Database &setup, const QString &staffNo, const QDate &dob, const QString &databaseName,
                       const QString &gender, const QString &surname, const QString &forenames, const QString &displayName,
                       QStringList &notes);

// What the run shows while it goes: the pass (1 databases, 2 entries), a text and the
// position and maximum of its bar.
using Progress = std::function<void(int pass, const QString &text, int position, int maximum)>;
using Connect = std::function<bool(Database &db, const QString &location)>;

// The whole clean-up; returns the notes. Database errors other than a database that cannot
// be opened end the run (DbError).
QStringList CleanLinkTable(Database &setup, Database &globalProd, const QList<ListEntry> &list, bool removeAccess,
                           const Progress &progress = {}, const Connect &connect = ConnectLinkDatabase);

} // namespace linktable
