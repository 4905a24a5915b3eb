#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "UpdateSql.h"
#include "logfile.h"
#include "uSettings.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The audit line of a save merged into a row another user changed meanwhile, on every driver.
class AuditMergedSave : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.schemas = testsupport::SiteOptions::Schemas::Core}; }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SetCurrentDatabase(QStringLiteral("Company"), QStringLiteral("/data/company"));
        Schema::instance().parse(QStringLiteral("table MergeStaff @MergeTest\n"
                                                "  StaffNo    A 20 key\n"
                                                "  Surname    A 50\n"
                                                "  Forename   A 50\n"
                                                "  NPay       N\n"
                                                "  DJoin      D\n"
                                                "  DSeen      D\n"
                                                "  MNotes     M\n"
                                                "  AEmpty     A 10\n"),
                                 QStringLiteral("merge test"));
        db = &site->newDatabase({QStringLiteral("MergeTest")});
        db->execute(QStringLiteral("INSERT INTO MergeStaff (StaffNo, Surname, Forename, NPay, DJoin, DSeen, MNotes) "
                                   "VALUES ('E1', 'Adams', 'Ann', 1000.5, :j, :s, 'Calm, \"tidy\"')"),
                    {{QStringLiteral("j"), QDateTime(QDate(2020, 1, 2), QTime(0, 0))},
                     {QStringLiteral("s"), QDateTime(QDate(2021, 3, 4), QTime(9, 8, 7))}});
        log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/20260101.kol"));
    }
    // A user's screen over the row: read once, edited, saved through the change log.
    std::unique_ptr<Query> screen(const QString &name)
    {
        auto q = std::make_unique<Query>(db);
        q->setObjectName(name);
        q->setSql(QStringLiteral("SELECT * FROM MergeStaff WHERE StaffNo = 'E1'"));
        q->setCachedUpdates(true);
        q->setUpdateTable(QStringLiteral("MergeStaff"), {QStringLiteral("StaffNo")});
        AttachChangeLog(*q, log);
        q->open();
        return q;
    }
    // Whether the row was found as this user read it.
    bool save(Query &q, const QString &user, const QString &field, const QString &value)
    {
        SaveCurrentUserName(user);
        q.edit();
        q.fieldByName(field).setAsString(value);
        q.post();
        log.ApplyAndLog(*db, {&q});
        return q.updateObject()->wroteRowAsRead();
    }
    Database *db = nullptr;
    TLogFile log;
};

TEST_P(AuditMergedSave, ColumnsThisUserDidNotChangeCarryTheStoredValuesSpelledAsDeclared)
{
    const auto ann = screen(QStringLiteral("qryAnn"));
    const auto bob = screen(QStringLiteral("qryBob"));
    EXPECT_TRUE(save(*ann, QStringLiteral("ann"), QStringLiteral("Surname"), QStringLiteral("Baker")));
    // Bob read the row before Ann's save; his change of another column is merged into it.
    EXPECT_FALSE(save(*bob, QStringLiteral("bob"), QStringLiteral("Forename"), QStringLiteral("Bea")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Surname FROM MergeStaff")).toString(), QStringLiteral("Baker"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Forename FROM MergeStaff")).toString(), QStringLiteral("Bea"));

    const QStringList lines = ReadAuditFile(log.LogFileName());
    ASSERT_EQ(lines.size(), 2);
    // Ann's row was as she read it (the line is made from her record); Bob's was not (made
    // from the row read back): each kind of value is spelled the same either way.
    const QString tail = QStringLiteral(",StaffNo,E1,E1,Surname,%1,%2,Forename,%3,%4,NPay,1000.5,1000.5,DJoin,02/01/2020,02/01/2020,"
                                        "DSeen,04/03/2021 09:08:07,04/03/2021 09:08:07,MNotes,\"Calm, \"\"tidy\"\"\",\"Calm, \"\"tidy\"\"\","
                                        "AEmpty,,");
    // Every field is written, each name as the table declares it whatever the driver.
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(",qryAnn") + tail.arg(QStringLiteral("Adams"), QStringLiteral("Baker"), QStringLiteral("Ann"),
                                                                          QStringLiteral("Ann"))))
        << lines.at(0).toStdString();
    // Bob's line shows the surname the row holds, not the one he had read.
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(",qryBob") + tail.arg(QStringLiteral("Baker"), QStringLiteral("Baker"), QStringLiteral("Ann"),
                                                                          QStringLiteral("Bea"))))
        << lines.at(1).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drivers, AuditMergedSave, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
