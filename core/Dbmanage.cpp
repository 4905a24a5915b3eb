/*
 * Checks and changes staff numbers in the employee database and writes audit lines for query rows.
 * RenumberStaffNo collects the affected tables first, then runs one shared step, the updates
 * followed by the audit line, in one of three ways: inside the caller's open transaction, through
 * the change log's own transaction, or in a plain transaction when there is no log. It does not
 * ask IsStaffNoFree itself, so a caller that needs the new number to be unused checks that
 * beforehand.
 */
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
    // Outside the try block, so an error raised here reaches the caller and is not turned into
    // false and errorText.
    Database &db = RequireSystemDatabase(aliases::Employee());
    try {
        if (!db.connected())
            db.open();
        // Tables with a StaffNo column, from the catalogue (no system tables).
        QStringList tables;
        for (const QString &table : db.connection().tables(QSql::Tables)) {
            if (db.fieldExists(table, QStringLiteral("StaffNo")))
                tables << table;
        }
        TLogFile *log = ChangeLog();
        const auto renumber = [&] {
            const QVariantMap values{{QStringLiteral("NewStaffNo"), newStaffNo}, {QStringLiteral("OldStaffNo"), oldStaffNo}};
            // A table name cannot be a bound parameter, so the catalogue's name goes into the
            // statement text while both staff numbers are bound.
            for (const QString &table : tables)
                db.execute(QStringLiteral("UPDATE %1 SET StaffNo = :NewStaffNo WHERE StaffNo = :OldStaffNo").arg(table), values);
            // Added after the last update, so a failing update leaves no line claiming the change.
            if (log)
                log->AddLine(QStringLiteral("RE,") + LogDateTimeText(wallclock::now()) + QLatin1Char(',') + CurrentUserName() + QLatin1Char(',')
                             + GetCurrentDatabaseName() + QStringLiteral(",Employee Number Changed,") + oldStaffNo + QLatin1Char(',') + newStaffNo);
        };
        if (db.inTransaction()) {
            // Part of the caller's transaction: the caller commits and flushes the line; a
            // failure here marks its transaction for rollback.
            TransactionGuard guard(db, TransactionGuard::JoinOpen);
            // Marks where the caller's own buffered lines end, so that a failure removes only what
            // was added here. With 3 lines buffered and a fourth added, the first 3 are put back.
            const qsizetype before = log ? log->Lines().size() : 0;
            try {
                renumber();
            } catch (const DbError &) {
                if (log && log->Lines().size() > before) {
                    QStringList kept = log->Lines().mid(0, before);
                    log->ClearLines();
                    for (const QString &line : std::as_const(kept))
                        log->AddLine(line);
                }
                // Passed on so that the guard is left without its commit; the outer handler then
                // returns false.
                throw;
            }
            guard.commit();
        } else if (log) {
            // Its own transaction, which carries the audit line: once committed, the
            // renumbering is done, also when the audit file cannot be written at that moment.
            log->WriteLogged(db, renumber);
        } else {
            TransactionGuard guard(db);
            renumber();
            guard.commit();
        }
    } catch (const DbError &e) {
        if (errorText)
            *errorText = e.message();
        return false;
    }
    return true;
}

QString QueryRowLogLine(const QString &recordType, const QString &user, const QString &database,
                        const QString &tableName, const Query &query)
{
    QString line = recordType + QLatin1Char(',') + LogDateTimeText(wallclock::now()) + QLatin1Char(',')
                   + user + QLatin1Char(',') + database + QStringLiteral(",test,") + tableName;
    // Label and value follow in pairs, in field order; a query without fields gives just the table
    // name and the closing ",,".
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
