#include "UnityId.h"
#include "uMandatory.h"
#include "uMenuHiding.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "TestSite.h"
#include "uConnections.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

class Customise : public testsupport::DriverSiteTest
{
protected:
    static Database &vezoza() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true, .globalModule = true}; }

    void addTable(const QString &group, const QString &display, const QString &name)
    {
        testsupport::TestSite::insertRow(vezoza(), QStringLiteral("TABLES"),
                                         {{QStringLiteral("ATYPE"), group}, {QStringLiteral("TABLEDISPLAYNAME"), display},
                                          {QStringLiteral("TABLENAME"), name}});
    }
    void addLabel(int id, const QString &table, const QString &field, const QString &caption, const QVariant &mark = QVariant(QMetaType::fromType<QString>()))
    {
        testsupport::TestSite::insertRow(vezoza(), QStringLiteral("LABEL"),
                                         {{QStringLiteral("AFIELD"), id}, {QStringLiteral("CAPTION"), caption},
                                          {QStringLiteral("TABLENAME"), table}, {QStringLiteral("ATYPE"), QStringLiteral("A")},
                                          {QStringLiteral("FIELDNAME"), field}, {QStringLiteral("LMANDATORY"), mark}});
    }
    QString mark(const QString &field)
    {
        return vezoza().scalar(QStringLiteral("select LMandatory from Label where FieldName = :f"), {{QStringLiteral("f"), field}}).toString();
    }
};

TEST_P(Customise, MandatoryListsTablesOutsideCompanyAndSystem)
{
    addTable(QStringLiteral("EMPLOYEE"), QStringLiteral("Personal"), QStringLiteral("Master"));
    addTable(QStringLiteral("company"), QStringLiteral("Sites"), QStringLiteral("Site"));
    addTable(QStringLiteral("SYSTEM"), QStringLiteral("Users"), QStringLiteral("Users"));
    addTable(QStringLiteral("HISTORY"), QStringLiteral("Absences"), QStringLiteral("Absence"));
    EXPECT_EQ(mandatory::TableEntries(vezoza()),
              (QStringList{QStringLiteral("EMPLOYEE - Personal"), QStringLiteral("HISTORY - Absences")}));
    EXPECT_EQ(mandatory::DisplayName(QStringLiteral("EMPLOYEE - Next - of kin ")), QStringLiteral("Next - of kin"));
    // A table of another group finds its own fields, not the previous table's.
    EXPECT_EQ(mandatory::TableName(vezoza(), QStringLiteral("HISTORY - Absences")), QStringLiteral("Absence"));
    EXPECT_EQ(mandatory::TableName(vezoza(), QStringLiteral("EMPLOYEE - Personal")), QStringLiteral("Master"));
    EXPECT_EQ(mandatory::TableName(vezoza(), QStringLiteral("SYSTEM - Users")), QString());
    EXPECT_EQ(mandatory::TableName(vezoza(), QString()), QString());
}

TEST_P(Customise, MandatoryReadsMarksAndWritesTrueOrFalse)
{
    addLabel(1, QStringLiteral("MASTER"), QStringLiteral("Surname"), QStringLiteral("Surname"), QStringLiteral("TRUE"));
    addLabel(2, QStringLiteral("Master"), QStringLiteral("JobTitle"), QStringLiteral("Job Title"), QStringLiteral("yes"));
    addLabel(3, QStringLiteral("Master"), QStringLiteral("Grade"), QStringLiteral("Grade"), QStringLiteral("False"));
    addLabel(4, QStringLiteral("Master"), QStringLiteral("Dept"), QStringLiteral("Department"));
    addLabel(5, QStringLiteral("Absence"), QStringLiteral("Reason"), QStringLiteral("Reason"), QStringLiteral("True"));
    QList<mandatory::Field> fields = mandatory::Fields(vezoza(), QStringLiteral("Master"));
    ASSERT_EQ(fields.size(), 4);
    QStringList captions;
    for (const mandatory::Field &f : fields)
        captions << f.caption + (f.mandatory ? QStringLiteral("*") : QString());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Department"), QStringLiteral("Grade"), QStringLiteral("Job Title*"),
                                     QStringLiteral("Surname*")}));
    fields[0].mandatory = true;  // Department
    fields[2].mandatory = false; // Job Title
    fields << mandatory::Field{QStringLiteral("Gone"), QStringLiteral("NoSuchField"), true};
    // The table name matches in any case, as the list was read; a field without a row is skipped.
    EXPECT_EQ(mandatory::Save(vezoza(), QStringLiteral("Master"), fields), 4);
    EXPECT_EQ(mark(QStringLiteral("Dept")), QStringLiteral("True"));
    EXPECT_EQ(mark(QStringLiteral("JobTitle")), QStringLiteral("False"));
    EXPECT_EQ(mark(QStringLiteral("Grade")), QStringLiteral("False"));
    EXPECT_EQ(mark(QStringLiteral("Surname")), QStringLiteral("True"));
    EXPECT_EQ(mark(QStringLiteral("Reason")), QStringLiteral("True"));
    // No table: nothing is written.
    EXPECT_EQ(mandatory::Save(vezoza(), QString(), fields), 0);
}

TEST_P(Customise, MenuHidingAddsOnceAndRestoresOneRowAtATime)
{
    menuhiding::Remove(vezoza(), QStringLiteral("mnuReports"));
    menuhiding::Remove(vezoza(), QStringLiteral("mnuReports"));
    EXPECT_EQ(menuhiding::RemovedNames(vezoza()), QStringList{QStringLiteral("mnuReports")});
    EXPECT_EQ(vezoza().scalar(QStringLiteral("select aformname from tcomSet")).toString(), QStringLiteral("frmMainForm"));
    // The same name listed twice (another spelling of the form): each Restore deletes one row.
    vezoza().execute(QStringLiteral("insert into tcomSet (aformname, AcomName) values ('FRMMAINFORM', 'MNUREPORTS')"));
    EXPECT_TRUE(menuhiding::Restore(vezoza(), QStringLiteral("mnureports")));
    EXPECT_EQ(menuhiding::RemovedNames(vezoza()).size(), 1);
    EXPECT_TRUE(menuhiding::Restore(vezoza(), QStringLiteral("mnuReports")));
    EXPECT_FALSE(menuhiding::Restore(vezoza(), QStringLiteral("mnuReports")));
    EXPECT_TRUE(menuhiding::RemovedNames(vezoza()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, Customise, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
