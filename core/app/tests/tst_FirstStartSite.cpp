#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "IniFile.h"
#include "ServerFolder.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "uConnect.h"
#include "uConnections.h"
#include "uFirstStart.h"
#include "uServerSite.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// What a machine holds, its own folders written as <windows>, <site>, <data> and <server>:
// every file but the databases, and the rows of every table of every database (values of
// dates and times left out, as they tell when the site was made; workbooks by name alone).
QMap<QString, QString> machineSnapshot(const testsupport::MachineFolders &m)
{
    const QList<QPair<QString, QString>> roots = {{m.windows, QStringLiteral("<windows>")}, {m.site, QStringLiteral("<site>")},
                                                  {m.data, QStringLiteral("<data>")}, {m.server, QStringLiteral("<server>")}};
    // A server site's own database user is new at every set-up: written as <dbuser>.
    const ServerLogin login = m.server.isEmpty() ? FixedServerLogin() : CurrentServerLogin(SiteFolders::under(m.site).global);
    const auto named = [&](QString text) {
        for (const auto &[folder, name] : roots) {
            if (!folder.isEmpty())
                text.replace(folder, name);
        }
        if (login.user != FixedServerLogin().user)
            text.replace(login.user, QStringLiteral("<dbuser>"));
        return text;
    };
    QMap<QString, QString> snapshot;
    for (const auto &[root, name] : roots) {
        if (root.isEmpty())
            continue;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString key = name + QDir(root).relativeFilePath(path);
            if (path.endsWith(QLatin1String(".lock")) || path.endsWith(QLatin1String("-wal")) || path.endsWith(QLatin1String("-shm")))
                continue;
            std::unique_ptr<Database> db;
            if (path.endsWith(QLatin1String(".fdb"))) {
                db = dbtest::connect({QStringLiteral("INTRBASE"),
                                      {QStringLiteral("Server Name=") + qEnvironmentVariable("KESTRUM_TEST_FIREBIRD") + QLatin1Char(':') + path,
                                       QStringLiteral("User Name=") + login.user, QStringLiteral("PASSWORD=") + login.password}});
            } else if (path == Database::standardDatabaseFile(QFileInfo(path).absolutePath())) {
                db = dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + QFileInfo(path).absolutePath()}});
            } else {
                const QByteArray content = testenv::readFile(path);
                // A workbook's archive carries the time it was written: only its presence counts.
                const bool workbook = path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)
                                      || path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
                // The site's database login holds a password new at every set-up.
                const bool loginFile = path.endsWith(QLatin1String("/DatabaseLogin.ini"));
                snapshot.insert(key, workbook                  ? QStringLiteral("<workbook>")
                                     : loginFile               ? QStringLiteral("<login>")
                                     : content.contains('\0') ? QString::number(qHash(content))
                                                              : named(QString::fromUtf8(content)));
                continue;
            }
            for (const QString &table : db->tableNames()) {
                QStringList rows;
                for (const QVariantList &row : db->select(QStringLiteral("select * from ") + table).rows) {
                    QStringList cells;
                    for (const QVariant &v : row) {
                        const int type = v.metaType().id();
                        cells << (type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime ? QStringLiteral("<when>")
                                                                                                                         : named(v.toString()));
                    }
                    rows << cells.join(QLatin1Char('|'));
                }
                rows.sort();
                snapshot.insert(key + QLatin1Char(':') + table.toUpper(), rows.join(QLatin1Char('\n')));
            }
        }
    }
    return snapshot;
}

} } // namespace KESTRUM_UNITY_ID

class FirstStartSiteCopy : public testsupport::FirstStartSiteTest
{
};

// A copy holds what the program's own first start makes on a new machine: the same settings
// files and rows, naming the copy's folders.
TEST_P(FirstStartSiteCopy, HoldsWhatTheFirstStartMakes)
{
    // A copy as the fixture's was before the program's data modules started on it.
    modules.reset();
    testsupport::FirstStartSite copy(GetParam());
    const auto copied = KESTRUM_UNITY_ID::machineSnapshot(copy.machine());
    ASSERT_FALSE(copied.isEmpty());

    QMap<QString, QString> made;
    ServerLogin freshUser;
    {
        qputenv("KESTRUM_TEST_DB_TEMPLATES", "0");
        testsupport::FirstStartSite fresh(GetParam());
        qunsetenv("KESTRUM_TEST_DB_TEMPLATES");
        made = KESTRUM_UNITY_ID::machineSnapshot(fresh.machine());
        if (!fresh.machine().server.isEmpty())
            freshUser = CurrentServerLogin(fresh.folders().global);
    }
    // The fresh server site's own database user goes from the server again with its databases.
    const ServerLogin admin{qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_ADMIN_USER"), qEnvironmentVariable("KESTRUM_TEST_FIREBIRD_ADMIN_PASSWORD")};
    if (!freshUser.isEmpty() && !admin.isEmpty() && freshUser.user != FixedServerLogin().user) {
        testsupport::ServerFolder scratch;
        DropServerUser(ServerLocation::parse(scratch.location()), admin, freshUser.user);
    }
    EXPECT_EQ(copied.keys(), made.keys());
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        EXPECT_EQ(copied.value(it.key()), it.value()) << it.key().toStdString();
}

// The program's data modules open the copy as the program opens a new site: the system
// databases and the first employee database, with the user running the test an administrator.
TEST_P(FirstStartSiteCopy, TheProgramOpensIt)
{
    EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")),
              site->folders().global);
    ASSERT_TRUE(dmEmpCom->dbsEmp->connected());
    EXPECT_EQ(dmEmpCom->dbsEmp->scalar(QStringLiteral("select count(*) from Master")).toInt(), 0);
    EXPECT_EQ(RequireSystemDatabase(QStringLiteral("CentralGlobal"))
                  .scalar(QStringLiteral("select count(*) from USERS where upper(cUserCode) = upper(:u) and lAdministrator = 'TRUE'"),
                          {{QStringLiteral("u"), GetWindowsUserName()}})
                  .toInt(),
              1);
}

// Each case's copy is its own: what one case writes, the next copy does not hold.
TEST_P(FirstStartSiteCopy, CopiesAreApart)
{
    dmEmpCom->dbsEmp->execute(QStringLiteral("insert into Master (StaffNo, Surname) values ('A1', 'Abbot')"));
    modules.reset();
    testsupport::FirstStartSite other(GetParam());
    testsupport::ProgramDataModules otherModules;
    EXPECT_EQ(dmEmpCom->dbsEmp->scalar(QStringLiteral("select count(*) from Master")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, FirstStartSiteCopy, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
