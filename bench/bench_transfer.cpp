// The transfer of employees into another employee database, as the transfer command does it:
// every row that carries the employees' staff numbers copied into the chosen database and
// removed here, one "RT" audit line per employee through the change log, and each employee's
// register row pointed at the new database. On the first start's site (embedded database)
// grown to 1,000 and 10,000 employees through the program's units, a tenth of them moved per
// run into a new employee database. Against its lower bound: the same tables found once, their
// rows read and inserted by a prepared statement in one transaction of the target, removed by
// one DELETE per table and block of staff numbers in one transaction here, the audit lines
// appended to a file and the register rows updated by a prepared statement in one
// transaction. The ratio at each size and the growth are printed.

#include "HolidayBenchSite.h"
#include "Automation.h"
#include "DBSyncTransfer.h"
#include "SqlDialect.h"
#include "d_DBList.h"
#include "uConnections.h"
#include "uDBBrowser.h"
#include "uSettings.h"
#include "uShared.h"
#include "uTransfer.h"
#include "uTransferObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlError>

namespace {

int g_target = 0;

// A new employee database in the list, made as New Database makes one; its name.
QString newTarget(const QString &root)
{
    const QString name = QStringLiteral("Target%1").arg(++g_target);
    const QString location = root + QLatin1Char('/') + name;
    QDir().mkpath(location);
    CreateEmployeeDatabase(QStringLiteral("STANDARD"), location);
    AddDatabaseToList(*dmLocalDat->dbsDbList, {name, name, location});
    return name;
}

std::unique_ptr<Database> connectTo(const QString &name)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(name);
    db->setDriverName(QStringLiteral("STANDARD"));
    db->setParams({QStringLiteral("PATH=") + DatabaseLocationByName(name)});
    db->open();
    return db;
}

// The employees still here, every `step`-th of them from `first`, `count` of them.
QStringList slice(Database &db, int count)
{
    QStringList staff;
    for (const QVariantList &row : db.select(QStringLiteral("SELECT StaffNo FROM Master ORDER BY StaffNo")).rows)
        staff << row.value(0).toString();
    QStringList chosen;
    const int step = std::max<int>(1, int(staff.size()) / count);
    for (int i = 0; i < staff.size() && chosen.size() < count; i += step)
        chosen << staff.at(i);
    return chosen;
}

QString g_chosen;

void runJob(holidaybench::Site &site, const QStringList &staff, const QString &target)
{
    g_chosen = target;
    TLogFile &log = site.log();
    for (const QString &staffNo : staff) {
        AutomationHandle tool = automation::createOleObject(QStringLiteral("Quenmar.TransferObject"));
        tool->setProperty(QStringLiteral("KeyField"), QStringLiteral("StaffNo"));
        tool->setProperty(QStringLiteral("DatabaseType"), QStringLiteral("Employee"));
        tool->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        tool->setProperty(QStringLiteral("RefNumber"), staffNo);
        tool->call(QStringLiteral("LoadTransfer"));
        QStringList lines;
        const TransferLog lineLog{[&lines](const QString &line) { lines << line; },
                                  [&] {
                                      log.WriteLogged(site.employee(), [&] {
                                          for (const QString &line : std::as_const(lines))
                                              log.AddLine(line);
                                      });
                                  }};
        RecordTransferResults(*tool, lineLog, CurrentUserName(), GetCurrentDatabaseName(),
                              [](const QString &s, const QString &t) { SetHrLinkDatabase(s, t); });
    }
}

void runBound(holidaybench::Site &site, const QStringList &staff, const QString &targetName, const QString &auditFile)
{
    Database &source = site.employee();
    auto target = connectTo(targetName);
    QStringList tables{QStringLiteral("Master")};
    for (const QString &name : source.tableNames())
        if (name.compare(QLatin1String("Master"), Qt::CaseInsensitive) != 0 && source.fieldExists(name, QStringLiteral("StaffNo"))
            && target->tableExists(name))
            tables << name;
    QStringList blocks;
    QList<QVariantMap> blockParams;
    for (int start = 0; start < staff.size(); start += 500) {
        QStringList marks;
        QVariantMap params;
        for (int i = start; i < std::min<int>(start + 500, staff.size()); ++i) {
            marks << QStringLiteral(":k%1").arg(i - start);
            params.insert(QStringLiteral("k%1").arg(i - start), staff.at(i));
        }
        blocks << marks.join(QLatin1Char(','));
        blockParams << params;
    }
    {
        TransactionGuard guard(*target);
        for (const QString &table : std::as_const(tables)) {
            const QStringList columns = source.columnNames(table);
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            QSqlQuery insert(target->connection());
            insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            for (int b = 0; b < blocks.size(); ++b) {
                const ResultSet rows = source.select(QStringLiteral("SELECT %1 FROM %2 WHERE StaffNo IN (%3)").arg(columns.join(QLatin1Char(',')), table, blocks.at(b)),
                                                     blockParams.at(b));
                for (const QVariantList &row : rows.rows) {
                    for (int i = 0; i < row.size(); ++i)
                        insert.bindValue(i, row.at(i));
                    if (!insert.exec())
                        throw DbError(insert.lastError().text());
                }
            }
        }
        guard.commit();
    }
    {
        TransactionGuard guard(source);
        for (const QString &table : std::as_const(tables))
            for (int b = 0; b < blocks.size(); ++b)
                source.execute(QStringLiteral("DELETE FROM %1 WHERE StaffNo IN (%2)").arg(table, blocks.at(b)), blockParams.at(b));
        guard.commit();
    }
    QByteArray entries;
    const QString moment = LogDateTimeText(QDateTime::currentDateTime());
    for (const QString &staffNo : staff)
        entries += AuditEntryBytes(TransferLine(QDateTime::currentDateTime(), QStringLiteral("ANNE"), GetCurrentDatabaseName(), targetName, staffNo));
    QFile file(auditFile);
    file.open(QIODevice::Append);
    file.write(entries);
    file.close();
    Database &hr = RequireSystemDatabase(QStringLiteral("Vezoza-VU"));
    TransactionGuard guard(hr);
    QSqlQuery update(hr.connection());
    update.prepare(QStringLiteral("UPDATE t_HRLnk SET aDatabase = ? WHERE STAFFNO = ?"));
    for (const QString &staffNo : staff) {
        update.bindValue(0, targetName);
        update.bindValue(1, staffNo);
        if (!update.exec())
            throw DbError(update.lastError().text());
    }
    guard.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    holidaybench::Site site;
    TdmLocalDat local; // the database list, as the program's start opens it
    const QString root = testenv::newDir(QStringLiteral("targets"));
    const QString bareAudit = root + QStringLiteral("/bare.kol");
    TDBSyncTransfer::SetParamsMaker([](const QString &, const QString &location) { return QStringList{QStringLiteral("PATH=") + location}; });
    RegisterDBSyncTransferStandIn();
    RegisterTransferObject();
    SetDatabaseChooser([](const QList<DatabaseListEntry> &entries, bool, DatabaseListEntry &chosen) {
        for (const DatabaseListEntry &e : entries)
            if (e.name == g_chosen)
                chosen = e;
        return !chosen.name.isEmpty();
    });
    holidaybench::Report report{"transfer a tenth", {}, {}, {}};
    for (const int size : holidaybench::Sizes(false)) {
        site.growTo(size);
        double job = 1e300, bound = 1e300;
        for (int run = 0; run < 2; ++run) {
            const QStringList moved = slice(site.employee(), size / 10);
            const QString target = newTarget(root);
            const auto start = std::chrono::steady_clock::now();
            runJob(site, moved, target);
            job = std::min(job, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            const QStringList bare = slice(site.employee(), size / 10);
            const QString bareTarget = newTarget(root);
            const auto bareStart = std::chrono::steady_clock::now();
            runBound(site, bare, bareTarget, bareAudit);
            bound = std::min(bound, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - bareStart).count());
            if (connectTo(target)->scalar(QStringLiteral("SELECT count(*) FROM Master")).toInt() != moved.size())
                std::printf("the job did not move every employee\n");
        }
        report.add(size, job, bound);
    }
    report.growth();
    SetDatabaseChooser({});
    TDBSyncTransfer::SetParamsMaker({});
    return 0;
}
