// The transfer of employees into another employee database, as the transfer command does it
// for the group chosen for the employee list: every row that carries the employees' staff
// numbers copied into the chosen database and removed here, one "RT" audit line per employee
// through the change log, and each employee's register row pointed at the new database. On
// the first start's site (embedded database) grown to 1,000 and 10,000 employees through the
// program's units, a tenth of them (a group) moved per run into a new employee database.
// Against its lower bound, the same reads and writes bare: the group's members, the tables
// found once, the keys the target holds, the rows and record locks read by blocks of staff
// numbers, the rows inserted by prepared statements in one transaction of the target with a
// savepoint per employee, removed by one DELETE per table and block in one transaction here,
// the audit lines appended to a file and the register rows found by blocks and updated by a
// prepared statement in one transaction. The ratio at each size and the growth are printed.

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
#include "Common.h"
#include "ScriptedDialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QSet>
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

// The moved employees made a group, as a user makes one to choose them.
QString makeGroup(holidaybench::Site &site, const QStringList &staff)
{
    static int groups = 0;
    const QString name = QStringLiteral("Move%1").arg(++groups);
    QList<QVariantMap> rows;
    for (const QString &staffNo : staff)
        rows << QVariantMap{{QStringLiteral("g"), name}, {QStringLiteral("s"), staffNo}};
    TransactionGuard guard(site.employee());
    site.employee().executeEach(QStringLiteral("INSERT INTO Groups (GroupName, StaffNo) VALUES (:g, :s)"), rows);
    guard.commit();
    return name;
}

// The transfer command on the group chosen for the employee list: the tool moves the group
// (its question answered Yes), then the audit lines and the register rows.
void runJob(holidaybench::Site &site, const QString &group, const QString &firstStaffNo, const QString &target)
{
    g_chosen = target;
    CurrentGroup = group;
    TLogFile &log = site.log();
    AutomationHandle tool = automation::createOleObject(QStringLiteral("Quenmar.TransferObject"));
    tool->setProperty(QStringLiteral("KeyField"), QStringLiteral("StaffNo"));
    tool->setProperty(QStringLiteral("DatabaseType"), QStringLiteral("Employee"));
    tool->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    tool->setProperty(QStringLiteral("RefNumber"), firstStaffNo);
    tool->call(QStringLiteral("LoadTransfer"));
    QStringList lines;
    const TransferLog lineLog{[&lines](const QString &line) { lines << line; },
                              [&] {
                                  log.WriteLogged(site.employee(), [&] {
                                      for (const QString &line : std::as_const(lines))
                                          log.AddLine(line);
                                  });
                              }};
    QStringList moved;
    QString movedTo;
    RecordTransferResults(*tool, lineLog, CurrentUserName(), GetCurrentDatabaseName(), [&](const QString &s, const QString &t) {
        moved << s;
        movedTo = t;
    });
    SetHrLinkDatabases(moved, movedTo);
    CurrentGroup.clear();
}

// "<column> IN (:k0, ...)" for each block of 500 keys, with its values.
void keyBlocks(const QStringList &keys, const QString &column, QStringList &conditions, QList<QVariantMap> &values, bool upper = false)
{
    for (int start = 0; start < keys.size(); start += 500) {
        QStringList marks;
        QVariantMap params;
        for (int i = start; i < std::min<int>(start + 500, keys.size()); ++i) {
            marks << QStringLiteral(":k%1").arg(i - start);
            params.insert(QStringLiteral("k%1").arg(i - start), upper ? keys.at(i).toUpper() : keys.at(i));
        }
        conditions << column + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        values << params;
    }
}

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw DbError(q.lastError().text());
}

// The same reads and writes bare: the group's members, the keys the target has, every
// table's rows of the employees and their record locks by blocks; the rows inserted by
// prepared statements in one transaction of the target with a savepoint per employee; one
// DELETE per table and block here in one transaction; the audit lines appended to a file;
// the register rows found by blocks and updated by a prepared statement in one transaction.
void runBound(holidaybench::Site &site, const QString &group, const QString &targetName, const QString &auditFile)
{
    Database &source = site.employee();
    auto target = connectTo(targetName);
    QStringList staff;
    for (const QVariantList &row : source.select(QStringLiteral("SELECT StaffNo FROM Master WHERE StaffNo IN (SELECT StaffNo FROM Groups "
                                                                "WHERE GroupName = :g) ORDER BY StaffNo"),
                                                 {{QStringLiteral("g"), group}})
                                       .rows)
        staff << row.value(0).toString();
    QStringList tables{QStringLiteral("Master")};
    for (const QString &name : source.tableNames())
        if (name.compare(QLatin1String("Master"), Qt::CaseInsensitive) != 0 && source.fieldExists(name, QStringLiteral("StaffNo"))
            && target->tableExists(name))
            tables << name;
    QList<QStringList> columns;
    for (const QString &table : std::as_const(tables))
        columns << source.columnNames(table);
    QStringList blocks;
    QList<QVariantMap> blockParams;
    keyBlocks(staff, QStringLiteral("StaffNo"), blocks, blockParams);
    QSet<QString> inTarget, locked;
    QList<QHash<QString, QList<QVariantList>>> rows(tables.size());
    for (int b = 0; b < blocks.size(); ++b) {
        for (const QVariantList &row : target->select(QStringLiteral("SELECT StaffNo FROM Master WHERE ") + blocks.at(b), blockParams.at(b)).rows)
            inTarget.insert(row.value(0).toString());
        for (int t = 0; t < tables.size(); ++t) {
            const int key = int(columns.at(t).indexOf(QRegularExpression(QStringLiteral("^staffno$"), QRegularExpression::CaseInsensitiveOption)));
            for (const QVariantList &row : source.select(QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(columns.at(t).join(QLatin1Char(',')), tables.at(t))
                                                             + blocks.at(b),
                                                         blockParams.at(b))
                                               .rows)
                rows[t][row.value(key).toString()] << row;
        }
        QStringList lockBlock;
        QList<QVariantMap> lockParams;
        keyBlocks(staff.mid(b * 500, 500), QStringLiteral("ALockRecord"), lockBlock, lockParams);
        for (const QVariantList &row : source.select(QStringLiteral("SELECT ALockRecord, ALockUser FROM TLock WHERE ") + lockBlock.first(), lockParams.first()).rows)
            locked.insert(row.value(0).toString());
    }
    QStringList moved;
    {
        TransactionGuard guard(*target);
        QList<QSqlQuery> inserts;
        for (int t = 0; t < tables.size(); ++t) {
            QStringList marks;
            for (int i = 0; i < columns.at(t).size(); ++i)
                marks << QStringLiteral("?");
            QSqlQuery insert(target->connection());
            insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tables.at(t), columns.at(t).join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            inserts << insert;
        }
        QSqlQuery savepoint(target->connection()), release(target->connection());
        savepoint.prepare(QStringLiteral("SAVEPOINT moved_key"));
        release.prepare(QStringLiteral("RELEASE SAVEPOINT moved_key"));
        const SqlDialect &dialect = target->dialect();
        for (const QString &staffNo : std::as_const(staff)) {
            if (inTarget.contains(staffNo) || locked.contains(staffNo) || !rows.first().contains(staffNo))
                continue;
            exec(savepoint);
            for (int t = 0; t < tables.size(); ++t)
                for (const QVariantList &row : rows.at(t).value(staffNo)) {
                    for (int i = 0; i < row.size(); ++i)
                        inserts[t].bindValue(i, dialect.toDriver(row.at(i)));
                    exec(inserts[t]);
                }
            exec(release);
            moved << staffNo;
        }
        guard.commit();
    }
    {
        QStringList movedBlocks;
        QList<QVariantMap> movedParams;
        keyBlocks(moved, QStringLiteral("StaffNo"), movedBlocks, movedParams);
        TransactionGuard guard(source);
        for (const QString &table : std::as_const(tables))
            for (int b = 0; b < movedBlocks.size(); ++b)
                source.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, movedBlocks.at(b)), movedParams.at(b));
        guard.commit();
    }
    QByteArray entries;
    for (const QString &staffNo : std::as_const(moved))
        entries += AuditEntryBytes(TransferLine(QDateTime::currentDateTime(), QStringLiteral("ANNE"), GetCurrentDatabaseName(), targetName, staffNo));
    QFile file(auditFile);
    file.open(QIODevice::Append);
    file.write(entries);
    file.close();
    Database &hr = RequireSystemDatabase(QStringLiteral("Vezoza-VU"));
    TransactionGuard guard(hr);
    QStringList registerBlocks;
    QList<QVariantMap> registerParams;
    keyBlocks(moved, QStringLiteral("upper(STAFFNO)"), registerBlocks, registerParams, true);
    QStringList stored;
    for (int b = 0; b < registerBlocks.size(); ++b)
        for (const QVariantList &row : hr.select(QStringLiteral("SELECT STAFFNO FROM t_HRLnk WHERE ") + registerBlocks.at(b), registerParams.at(b)).rows)
            stored << row.value(0).toString();
    QSqlQuery update(hr.connection());
    update.prepare(QStringLiteral("UPDATE t_HRLnk SET aDatabase = ? WHERE STAFFNO = ?"));
    for (const QString &staffNo : std::as_const(stored)) {
        update.bindValue(0, targetName);
        update.bindValue(1, staffNo);
        exec(update);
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
    ScriptedDialogService::installNew(); // the group's question answers Yes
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
            const QString group = makeGroup(site, moved);
            const QString target = newTarget(root);
            const auto start = std::chrono::steady_clock::now();
            runJob(site, group, moved.first(), target);
            job = std::min(job, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            const QStringList bare = slice(site.employee(), size / 10);
            const QString bareGroup = makeGroup(site, bare);
            const QString bareTarget = newTarget(root);
            const auto bareStart = std::chrono::steady_clock::now();
            runBound(site, bareGroup, bareTarget, bareAudit);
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
