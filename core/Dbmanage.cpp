#include "Dbmanage.h"

#include "Aliases.h"
#include "Clock.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QDateTime>
#include <QSqlDatabase>

bool IsStaffNoFree(const QString &staffNo)
{
    Database &db = RequireSystemDatabase(aliases::Employee());
    const QVariant count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Master WHERE StaffNo = :StaffNo"),
                                     {{QStringLiteral("StaffNo"), staffNo}});
    return count.toLongLong() <= 0;
}

bool RenumberStaffNo(const QString &newStaffNo, const QString &oldStaffNo, QString *errorText)
{
    Database &db = RequireSystemDatabase(aliases::Employee());
    TLogFile *log = ChangeLog();
    // Inside the caller's transaction the renumbering is part of it: the caller commits and
    // flushes the audit line, and a failure here marks its transaction for rollback.
    bool ownTransaction = true;
    try {
        if (!db.connected())
            db.open();
        // Tables with a StaffNo column, from the catalogue (no system tables).
        QStringList tables;
        for (const QString &table : db.connection().tables(QSql::Tables)) {
            if (db.fieldExists(table, QStringLiteral("StaffNo")))
                tables << table;
        }
        TransactionGuard guard(db, TransactionGuard::JoinOpen);
        ownTransaction = !guard.joined();
        try {
            const QVariantMap values{{QStringLiteral("NewStaffNo"), newStaffNo}, {QStringLiteral("OldStaffNo"), oldStaffNo}};
            for (const QString &table : tables)
                db.execute(QStringLiteral("UPDATE %1 SET StaffNo = :NewStaffNo WHERE StaffNo = :OldStaffNo").arg(table), values);
            const QString line = QStringLiteral("RE,") + LogDateTimeText(wallclock::now()) + QLatin1Char(',')
                                 + CurrentUserName() + QLatin1Char(',') + GetCurrentDatabaseName()
                                 + QStringLiteral(",Employee Number Changed,") + oldStaffNo + QLatin1Char(',') + newStaffNo;
            if (log) {
                if (ownTransaction)
                    log->ClearLines();
                log->AddLine(line);
            }
            guard.commit();
        } catch (const DbError &) {
            if (ownTransaction && log)
                log->ClearLines();
            throw;
        }
    } catch (const DbError &e) {
        if (errorText)
            *errorText = e.message();
        return false;
    }
    // Saved: the line goes to the audit file (an error of that write reaches the caller).
    if (ownTransaction && log)
        log->FlushLog();
    return true;
}

QString QueryRowLogLine(const QString &recordType, const QString &user, const QString &database,
                        const QString &tableName, const Query &query)
{
    QString line = recordType + QLatin1Char(',') + LogDateTimeText(wallclock::now()) + QLatin1Char(',')
                   + user + QLatin1Char(',') + database + QStringLiteral(",test,") + tableName;
    for (const Field *field : query.fields())
        line += QLatin1Char(',') + QuoteLogValue(field->displayLabel()) + QLatin1Char(',')
                + QuoteLogValue(field->asString());
    return line + QStringLiteral(",,");
}

void LogQueryRow(const QString &recordType, const QString &user, const QString &database, const QString &tableName,
                 const Query &query)
{
    if (!dmEmpCom)
        throw DbError(QStringLiteral("The change log is not available"));
    AppendAuditEntry(dmEmpCom->zqLogFile->LogFileName(), QueryRowLogLine(recordType, user, database, tableName, query));
}
