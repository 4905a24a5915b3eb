// Moving an embedded employee database onto the Firebird server. The site is the first
// start's, grown through the change log to 1,000 and then 10,000 employees (with a register
// row and an absence each, bench/HolidayBenchSite.h). The job copies every table of the
// employee database as the site move does (catalogue, values in their plain form, one
// transaction, every table checked afterwards); its lower bound reads the same tables
// forward-only and writes them with one prepared insert per table that holds rows, positional
// values, in one transaction, unchecked. Each run copies into a new server database (made outside the
// timing). Prints each size's ratio and the growth.
//
// Needs the test server's variables (KESTRUM_TEST_FIREBIRD = host, as scripts/test.sh starts
// it); without them it says so and ends.

#include "HolidayBenchSite.h"
#include "Schema.h"
#include "uConnect.h"
#include "uServerSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <stdexcept>
#include <sys/stat.h>

namespace {

QString g_serverFolder; // a folder the server may write
int g_databases = 0;

QString newTarget()
{
    const QString location = qEnvironmentVariable("KESTRUM_TEST_FIREBIRD") + QLatin1Char(':') + g_serverFolder
                             + QStringLiteral("/move%1.fdb").arg(++g_databases);
    Database::createFirebirdDatabase(location, QLatin1String(ServerDatabaseUser), QLatin1String(ServerDatabasePassword));
    Database::setFirebirdForcedWrites(location, QLatin1String(ServerDatabaseUser), QLatin1String(ServerDatabasePassword), false);
    return location;
}

// A new server database with the employee tables, as the move finds it after its set-up.
std::unique_ptr<Database> newTargetDatabase()
{
    auto db = std::make_unique<Database>();
    db->setDriverName(QStringLiteral("INTRBASE"));
    db->setParams({QStringLiteral("Server Name=") + newTarget(), QStringLiteral("User Name=") + QLatin1String(ServerDatabaseUser),
                   QStringLiteral("PASSWORD=") + QLatin1String(ServerDatabasePassword)});
    db->open();
    createMissingTables(*db, QStringLiteral("Employee"));
    return db;
}

void runJob(Database &source, Database &target)
{
    for (const CopiedTable &c : CopyDatabaseTables(source, target, QStringLiteral("bench"))) {
        if (!c.matches())
            throw std::runtime_error("a copied table does not match: " + c.table.toStdString());
    }
}

void runBound(Database &source, Database &target)
{
    target.startTransaction();
    for (const QString &table : source.tableNames()) {
        QSqlQuery read(source.connection());
        read.setForwardOnly(true);
        read.exec(QStringLiteral("SELECT * FROM ") + table);
        const QSqlRecord record = read.record();
        QStringList names, marks;
        for (int i = 0; i < record.count(); ++i) {
            names << record.fieldName(i);
            marks << QStringLiteral("?");
        }
        QSqlQuery insert(target.connection());
        bool prepared = false;
        while (read.next()) {
            if (!prepared) // a table without rows costs the server nothing
                prepared = insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            for (int i = 0; i < record.count(); ++i)
                insert.bindValue(i, read.value(i));
            if (!insert.exec())
                throw std::runtime_error(insert.lastError().text().toStdString());
        }
    }
    target.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KESTRUM_TEST_FIREBIRD")) {
        std::printf("bench_site_move: no Firebird server (KESTRUM_TEST_FIREBIRD); nothing measured\n");
        return 0;
    }
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrum-bench-move-XXXXXX"));
    ::chmod(QFile::encodeName(folder.path()).constData(), 01777);
    g_serverFolder = folder.filePath(QStringLiteral("server"));
    QDir().mkpath(g_serverFolder);
    ::chmod(QFile::encodeName(g_serverFolder).constData(), 01777);

    holidaybench::Site site;
    holidaybench::Report report{"site move (employee db)", {}, {}, {}};
    for (const int size : holidaybench::Sizes(false)) {
        site.growTo(size);
        std::unique_ptr<Database> target;
        const auto fresh = [&target] {
            target.reset();
            target = newTargetDatabase();
        };
        const double job = holidaybench::BestMs(2, fresh, [&] { runJob(site.employee(), *target); });
        const double bound = holidaybench::BestMs(2, fresh, [&] { runBound(site.employee(), *target); });
        report.add(size, job, bound);
    }
    report.growth();
    for (int i = 1; i <= g_databases; ++i) {
        try {
            Database::dropFirebirdDatabase(qEnvironmentVariable("KESTRUM_TEST_FIREBIRD") + QLatin1Char(':') + g_serverFolder
                                               + QStringLiteral("/move%1.fdb").arg(i),
                                           QLatin1String(ServerDatabaseUser), QLatin1String(ServerDatabasePassword));
        } catch (const DbError &) {
            // Removed with the folder.
        }
    }
    return 0;
}
