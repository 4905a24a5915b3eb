/*
 * Hands out numbers from the counter columns of SYSNO and builds staff numbers from them.
 * NextSystemNumbers is the one place that draws: it checks the column name, then lets
 * incrementCounter add the whole block in one step, repeating failed attempts within the limits of
 * the shared retry policy. GenerateStaffNumber draws through it one number at a time until t_HRLnk
 * does not hold the result.
 */
#include "uSysNo.h"

#include "Aliases.h"
#include "Database.h"
#include "SqlDialect.h"
#include "IniFile.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QThread>

namespace { namespace KESTRUM_UNITY_ID {

SystemNumberRetry &retryPolicy()
{
    static SystemNumberRetry policy;
    return policy;
}

// The catalogue spelling of the SYSNO columns already checked on a connection.
struct SysNoColumns
{
    QPointer<Database> db;
    int generation = -1;
    QHash<QString, QString> byUpperName;
};

// The column as the catalogue spells it. Identifiers cannot be bound, so only a real
// column of SYSNO is ever put into the statement, and then quoted by the dialect.
QString checkedSysNoColumn(Database &db, const QString &column)
{
    static SysNoColumns known;
    // The cache serves one connection at a time: another Database or a new generation empties it,
    // so a name checked against one catalogue is not used with another.
    if (known.db != &db || known.generation != SystemDatabasesGeneration()) {
        known.byUpperName.clear();
        known.db = &db;
        known.generation = SystemDatabasesGeneration();
    }
    const QString wanted = column.trimmed().toUpper();
    if (const auto it = known.byUpperName.constFind(wanted); it != known.byUpperName.constEnd())
        return it.value();
    for (const QString &name : db.columnNames(QStringLiteral("SYSNO"))) {
        if (name.trimmed().toUpper() == wanted) {
            known.byUpperName.insert(wanted, name.trimmed());
            return name.trimmed();
        }
    }
    throw DbError(QStringLiteral("SYSNO has no column %1").arg(column));
}

} } // namespace KESTRUM_UNITY_ID

SystemNumberRetry SystemNumberRetryPolicy()
{
    return KESTRUM_UNITY_ID::retryPolicy();
}

void SetSystemNumberRetryPolicy(const SystemNumberRetry &policy)
{
    KESTRUM_UNITY_ID::retryPolicy() = policy;
}

int NextSystemNumber(const QString &column)
{
    return NextSystemNumbers(column, 1);
}

int NextSystemNumbers(const QString &column, int count)
{
    if (count < 1)
        return 0;
    Database &db = RequireSystemDatabase(aliases::VezozaVU());
    // Checked before the retry loop, so a wrong column name raises at once instead of using up the
    // attempts.
    const QString realColumn = KESTRUM_UNITY_ID::checkedSysNoColumn(db, column);
    const SystemNumberRetry policy = KESTRUM_UNITY_ID::retryPolicy();
    // A policy of zero or fewer attempts still gets one try.
    const int attempts = qMax(1, policy.attempts);
    QElapsedTimer clock;
    clock.start();
    auto leftMs = [&clock, &policy] { return qMax<qint64>(0, policy.totalWaitMs - clock.elapsed()); };
    QString lastError;
    int attempt = 0;
    while (attempt < attempts) {
        ++attempt;
        try {
            // With 300 ms of the total left and a lockWaitMs of 1000, this attempt waits 300 ms at
            // most.
            const int lockWait = int(qMin<qint64>(qMax(0, policy.lockWaitMs), leftMs()));
            const qint64 last = db.incrementCounter(QStringLiteral("SYSNO"), db.dialect().quoteIdentifier(realColumn), lockWait, count);
            // The counter returns the last number of the block: with last 120 and count 5 the
            // caller gets 116 and owns 116 to 120.
            return int(last - count + 1);
        } catch (const DbError &e) {
            lastError = e.message();
            bool noRow = false;
            try {
                noRow = db.scalar(QStringLiteral("SELECT count(*) FROM SYSNO")).toInt() == 0;
            } catch (const DbError &) {
                // Not readable either just now: the next attempt tells.
            }
            // This throw sits in the handler, outside the inner try, so it ends the call without
            // another attempt.
            if (noRow)
                throw DbError(QStringLiteral("SYSNO holds no row: no system number can be issued"));
        }
        if (leftMs() == 0)
            break;
        if (attempt < attempts)
            QThread::msleep(ulong(qMin<qint64>(qMax(0, policy.waitMs), leftMs())));
    }
    // Handing out a random number here could repeat one already issued.
    throw DbError(QStringLiteral("No system number could be drawn from SYSNO.%1 after %2 attempts: %3")
                      .arg(realColumn)
                      .arg(attempt)
                      .arg(lastError),
                  QString(), true);
}

QString GenerateStaffNumber(const QString &column)
{
    const IniFile ini(GlobalIniFileName());
    const QString section = QStringLiteral("StaffNo");
    if (!ini.readBool(section, QStringLiteral("GenerateStaffNo"), false))
        return {};
    const int padding = ini.readInteger(section, QStringLiteral("StaffNoPadding"), 3);
    const QString prefix = ini.readString(section, QStringLiteral("Prefix"));
    const QString suffix = ini.readString(section, QStringLiteral("lsSuffix"));
    Database &db = RequireSystemDatabase(aliases::VezozaVU());
    // Each turn spends a number, taken or not, so the loop moves on past numbers in use. With
    // prefix A, padding 3 and no suffix, 7 gives A007 and 1234 gives A1234.
    for (;;) {
        const QString digits = QString::number(NextSystemNumber(column)).rightJustified(padding, QLatin1Char('0'));
        const QString candidate = prefix + digits + suffix;
        const int taken = db.scalar(QStringLiteral("SELECT count(*) FROM t_HRLnk WHERE upper(STAFFNO) = upper(:staffNo)"),
                                    {{QStringLiteral("staffNo"), candidate}})
                              .toInt();
        if (taken == 0)
            return candidate;
    }
}
