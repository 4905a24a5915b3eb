#include "UnityId.h"
#include "uEmpDelete.h"

#include "Common.h"
#include "Database.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// E1 has rows in three child tables, a restriction and a link row; E2 has rows too.
class EmpDeleteDb : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.registered = {{QStringLiteral("Vezoza-VU"), {QStringLiteral("SYSNO"), QStringLiteral("t_HRLnk")}},
                               {QStringLiteral("Global-Prod"), {QStringLiteral("messages")}},
                               {QStringLiteral("CentralGlobal"), {QStringLiteral("TsecRec")}},
                               {QStringLiteral("Employee"),
                                {QStringLiteral("Master"), QStringLiteral("Bank"), QStringLiteral("Notes"), QStringLiteral("Family"),
                                 QStringLiteral("TLock")}}}};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("anne"));
        SetCurrentDatabase(QStringLiteral("Company"), QStringLiteral("/data/company"));
        common = std::make_unique<TdmEmpCom>();
        SetSystemDatabase(QStringLiteral("Employee"), &employee());
        for (const char *staff : {"E1", "E2"}) {
            const QString s = QLatin1String(staff);
            employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname) VALUES (:s, 'Smith')"), {{QStringLiteral("s"), s}});
            for (int key : {1, 2})
                employee().execute(QStringLiteral("INSERT INTO Bank (StaffNo, IKey, AName) VALUES (:s, :k, 'Bank')"),
                                   {{QStringLiteral("s"), s}, {QStringLiteral("k"), key}});
            employee().execute(QStringLiteral("INSERT INTO Notes (StaffNo, IKey, AType) VALUES (:s, 3, 'Call')"), {{QStringLiteral("s"), s}});
            centralGlobal().execute(QStringLiteral("INSERT INTO TsecRec (AUserCode, StaffNo) VALUES ('U1', :s)"),
                                    {{QStringLiteral("s"), s.toLower()}});
            vezoza().execute(QStringLiteral("INSERT INTO t_HRLnk (StaffNo) VALUES (:s)"), {{QStringLiteral("s"), s}});
        }
        employee().execute(QStringLiteral("INSERT INTO Family (StaffNo, IKey, AName) VALUES ('E1', 4, 'Sam')"));
    }
    void TearDown() override
    {
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
        common.reset();
        DriverSiteTest::TearDown();
    }
    int rows(Database &db, const QString &table, const QString &staff)
    {
        return db.scalar("SELECT COUNT(*) FROM " + table + " WHERE UPPER(StaffNo) = :s", {{QStringLiteral("s"), staff}}).toInt();
    }
    QStringList audit() const
    {
        const QString file = common->zqLogFile->LogFileName();
        return QFile::exists(file) ? ReadAuditFile(file) : QStringList();
    }
    // Everything of E1 and E2 as before: (Master, Bank, Notes, Family, TsecRec, t_HRLnk).
    std::vector<int> counts(const QString &staff)
    {
        return {rows(employee(), QStringLiteral("Master"), staff), rows(employee(), QStringLiteral("Bank"), staff),
                rows(employee(), QStringLiteral("Notes"), staff),  rows(employee(), QStringLiteral("Family"), staff),
                rows(centralGlobal(), QStringLiteral("TsecRec"), staff), rows(vezoza(), QStringLiteral("t_HRLnk"), staff)};
    }

    std::unique_ptr<TdmEmpCom> common;
};

TEST_P(EmpDeleteDb, RemovesEveryRowOfTheEmployeeAndLogsEachAfterTheCommit)
{
    const std::vector<int> other = counts(QStringLiteral("E2"));
    std::vector<QString> told;
    QString error;
    ASSERT_TRUE(DeleteEmployee(employee(), *common->zqLogFile, QStringLiteral("E1"), &error, nullptr,
                               [&told](const QString &table, int, int) { told.push_back(table); }))
        << error.toStdString();
    EXPECT_EQ(counts(QStringLiteral("E1")), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(counts(QStringLiteral("E2")), other);
    // Every table but Master was visited, those without StaffNo (TLock) too.
    auto visited = [&told](const char *table) {
        return std::any_of(told.begin(), told.end(), [table](const QString &t) { return t.compare(QLatin1String(table), Qt::CaseInsensitive) == 0; });
    };
    EXPECT_TRUE(visited("TLock"));
    EXPECT_TRUE(visited("Family"));
    EXPECT_FALSE(visited("Master"));
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('\n')).toStdString();
    // Lines name the table (as the catalogue spells it) after the user and the database.
    auto logged = [&lines](const char *table) {
        return lines.filter(QRegularExpression(QStringLiteral("^RD,[^,]+,[^,]+,anne,Company,,%1,").arg(QLatin1String(table)),
                                               QRegularExpression::CaseInsensitiveOption))
            .size();
    };
    EXPECT_EQ(logged("Bank"), 2);
    EXPECT_EQ(logged("Notes"), 1);
    EXPECT_EQ(logged("Family"), 1);
    EXPECT_TRUE(lines.at(4).startsWith(QStringLiteral("RD,"))) << lines.at(4).toStdString();
    EXPECT_TRUE(lines.at(4).contains(QStringLiteral(",Employee Details,")));
    EXPECT_TRUE(lines.at(5).startsWith(QStringLiteral("RE,")));
    EXPECT_TRUE(lines.at(5).endsWith(QStringLiteral(",anne,Company,Master Record Deleted,E1"))) << lines.at(5).toStdString();
}

TEST_P(EmpDeleteDb, AFailingTableRollsEverythingBackAndLogsNothing)
{
    // A table whose name the program refuses to put into SQL fails its clean-up.
    employee().execute(QStringLiteral("CREATE TABLE \"Zz Odd\" (StaffNo VARCHAR(20))"));
    employee().execute(QStringLiteral("INSERT INTO \"Zz Odd\" (StaffNo) VALUES ('E1')"));
    const std::vector<int> before = counts(QStringLiteral("E1"));
    QString error;
    EXPECT_FALSE(DeleteEmployee(employee(), *common->zqLogFile, QStringLiteral("E1"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Zz Odd"))) << error.toStdString();
    EXPECT_EQ(counts(QStringLiteral("E1")), before);
    EXPECT_EQ(audit(), QStringList());
    EXPECT_TRUE(common->zqLogFile->Lines().isEmpty());
}

TEST_P(EmpDeleteDb, TheRestrictionsAreDeletedWhateverTheirCase)
{
    DeleteEmployeeSecurity(QStringLiteral("e2"));
    EXPECT_EQ(rows(centralGlobal(), QStringLiteral("TsecRec"), QStringLiteral("E2")), 0);
    EXPECT_EQ(rows(centralGlobal(), QStringLiteral("TsecRec"), QStringLiteral("E1")), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpDeleteDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
