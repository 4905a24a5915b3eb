#include "uEmpDelete.h"

#include "Aliases.h"
#include "Clock.h"
#include "Database.h"
#include "uStaffKey.h"
#include "IniReadScope.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "logfile.h"
#include "uConnections.h"
#include "uErrorText.h"
#include "uSettings.h"
#include "uShared.h"

#include <QDateTime>

namespace { namespace KESTRUM_UNITY_ID {

// Buffers an "RD" line for every row of the employee in `table`, named `logName`, and deletes
// the rows.
void deleteFrom(Database &db, TLogFile &log, const QString &table, const QString &logName, const QString &staffNo, const QString &user,
                const QString &database)
{
    if (!SqlDialect::isIdentifier(table))
        throw DbError(table + QStringLiteral(": not a table name the program can use"));
    const QString name = db.dialect().quoteIdentifier(table);
    Query rows(&db);
    rows.setObjectName(logName);
    rows.setSql(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" WHERE StaffNo = :StaffNo"));
    rows.paramByName(QStringLiteral("StaffNo")).setAsString(staffNo);
    rows.open();
    for (rows.first(); !rows.eof(); rows.next())
        log.LogRecord(ltDeleted, user, database, rows);
    rows.close();
    db.execute(QStringLiteral("DELETE FROM ") + name + QStringLiteral(" WHERE StaffNo = :StaffNo"),
               {{QStringLiteral("StaffNo"), staffNo}});
}

} } // namespace KESTRUM_UNITY_ID

bool DeleteEmployeeRows(Database &employee, TLogFile &log, const QString &staffNo, QString *error,
                        const EmployeeDeleteProgress &progress)
{
    // The catalogue is read once for all the tables where the driver can, and the settings
    // that name the user and the database once for the whole delete.
    const IniReadScope settings;
    Database::CatalogueScope catalogue(employee);
    const QString user = CurrentUserName();
    const QString database = GetCurrentDatabaseName();
    QStringList tables = employee.tableNames();
    tables.removeIf([](const QString &t) { return t.compare(QLatin1String("MASTER"), Qt::CaseInsensitive) == 0; });
    int position = 0;
    for (const QString &table : std::as_const(tables)) {
        ++position;
        if (progress)
            progress(table, position, int(tables.size()));
        try {
            // A table without staff numbers holds nothing of the employee.
            if (!employee.fieldExists(table, QStringLiteral("StaffNo")))
                continue;
            KESTRUM_UNITY_ID::deleteFrom(employee, log, table, table, staffNo, user, database);
        } catch (const std::exception &e) {
            if (error)
                *error = table + QStringLiteral(": ") + ErrorText(e);
            return false;
        }
    }
    return true;
}

void DeleteEmployeeSecurity(const QString &staffNo)
{
    // By the key; rows stored in another case only when it removed none.
    Database &central = RequireSystemDatabase(aliases::CentralGlobal());
    const QString sql = QStringLiteral("DELETE FROM TsecRec WHERE {staff}");
    if (central.execute(staffkey::Statement(sql, false), {{QStringLiteral("s"), staffNo}}) == 0)
        central.execute(staffkey::Statement(sql, true), {{QStringLiteral("s"), staffNo}});
}

bool DeleteEmployee(Database &employee, TLogFile &log, const QString &staffNo, QString *error, QString *securityError,
                    const EmployeeDeleteProgress &progress)
{
    const IniReadScope settings;
    try {
        // The unit's commit writes the buffered lines after the data, so the audit holds only
        // rows that are gone; its end without commit rolls back and drops them.
        ChangeLogUnit unit(log, employee);
        if (!DeleteEmployeeRows(employee, log, staffNo, error, progress))
            return false;
        KESTRUM_UNITY_ID::deleteFrom(employee, log, QStringLiteral("Master"), QStringLiteral("Employee Details"), staffNo, CurrentUserName(),
                                     GetCurrentDatabaseName());
        log.AddLine(QStringLiteral("RE,") + LogDateTimeText(wallclock::now()) + QLatin1Char(',') + CurrentUserName()
                    + QLatin1Char(',') + GetCurrentDatabaseName() + QStringLiteral(",Master Record Deleted,") + staffNo);
        unit.commit();
    } catch (const std::exception &e) {
        if (error)
            *error = ErrorText(e);
        return false;
    }
    // Only a committed delete loses the employee's restrictions and link.
    try {
        DeleteEmployeeSecurity(staffNo);
    } catch (const std::exception &e) {
        if (securityError)
            *securityError = ErrorText(e);
    }
    try {
        RemoveHrLink(staffNo);
    } catch (const std::exception &) {
        // The link row only serves the link to the other product; the employee is gone.
    }
    return true;
}
