/*
 * Carries one company details row into the CompInfo table of sibling products and checks what
 * arrives. The driver-parameterised tests call the single-database copy and the column widening
 * directly on a new database. The sibling tests start one step earlier, from ini files: an entry
 * gives the folder or file, that gives the driver and connection parameters, and the row is
 * written there. Results are judged by the stored rows, the returned ini names and the recorded
 * message boxes.
 */
#include "Database.h"
#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uCmpInf.h"

#include <QDir>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The keys are CompInfo column names. The values include an apostrophe, which would end an SQL
// literal if pasted into a statement, and a null that has to arrive as null and not as 0.
QVariantMap companyRow()
{
    return {{QStringLiteral("AName"), QStringLiteral("O'Hara Engineering")},
            {QStringLiteral("Address1"), QStringLiteral("1 Quay Street")},
            {QStringLiteral("ATelephone"), QStringLiteral("555 0101")},
            {QStringLiteral("HoursPerWeek"), 39.5},
            {QStringLiteral("RetireAge"), QVariant()}};
}

class CompanyInformation : public testsupport::DriverSiteTest
{
protected:

    // A sibling product installed in a folder of its own, with its CompInfo table.
    QString installSibling(const QString &iniFile, bool withTable = true)
    {
        // The ini entry is what leads the copy to this folder, so entry, folder and database must
        // all be in place before a test calls the copy.
        const QString folder = testenv::newDir(QStringLiteral("sibling"));
        IniFile(iniFile).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), folder);
        Database::createStandardDatabase(folder);
        auto db = dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder}});
        // Without the table the sibling can still be connected to, but the row has nowhere to go;
        // the reporting test uses this as its failure.
        if (withTable)
            db->execute(QStringLiteral("CREATE TABLE CompInfo (AName varchar(40), Address1 varchar(40), ATelephone varchar(40), "
                                       "HoursPerWeek numeric(15,2), RetireAge numeric(15,2))"));
        return folder;
    }

    static ResultSet siblingRows(const QString &folder)
    {
        auto db = dbtest::connect({QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + folder}});
        return db->select(QStringLiteral("SELECT AName, Address1, HoursPerWeek, RetireAge FROM CompInfo"));
    }

};

TEST_P(CompanyInformation, CopyFillsAnEmptySiblingTableAndThenUpdatesItsOneRow)
{
    Database *db = &site->newDatabase({QStringLiteral("Vezoza-VU")});
    CopyCompanyRowToSibling(*db, companyRow());
    QVariantMap second = companyRow();
    second[QStringLiteral("AName")] = QStringLiteral("Renamed Ltd");
    // The first call met an empty table and had to insert; this one meets a row and has to update
    // it. A second insert would stop the test at the size check.
    CopyCompanyRowToSibling(*db, second);
    const ResultSet rows = db->select(QStringLiteral("SELECT AName, Address1, HoursPerWeek, RetireAge FROM CompInfo"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("AName")).toString(), QStringLiteral("Renamed Ltd"));
    EXPECT_EQ(rows.value(0, QStringLiteral("Address1")).toString(), QStringLiteral("1 Quay Street"));
    EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("HoursPerWeek")).toDouble(), 39.5);
    EXPECT_TRUE(rows.value(0, QStringLiteral("RetireAge")).isNull());
}

TEST_P(CompanyInformation, ASiblingTableWithoutAColumnIsRefusedAndLeftAlone)
{
    Database *db = &site->newDatabase();
    db->execute(QStringLiteral("CREATE TABLE CompInfo (AName varchar(100))"));
    db->execute(QStringLiteral("INSERT INTO CompInfo (AName) VALUES ('Old')")); // a sibling's older table, made up above
    // The row brings Address1 and other columns this table lacks. The copy has to throw as a
    // whole: writing AName alone would lose the old name.
    EXPECT_THROW(CopyCompanyRowToSibling(*db, companyRow()), DbError);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT AName FROM CompInfo")).toString(), QStringLiteral("Old"));
}

TEST_P(CompanyInformation, WideningLeavesTheTableUsable)
{
    Database *db = &site->newDatabase();
    db->execute(QStringLiteral("CREATE TABLE CompInfo (AName varchar(20), Address1 varchar(20), Address2 varchar(20), "
                               "Address3 varchar(20), Address4 varchar(20), Address5 varchar(20), ATelephone varchar(20), "
                               "AFax varchar(20), AEmail varchar(20), BBS varchar(20))"));
    WidenCompInfoColumns(*db);
    WidenCompInfoColumns(*db); // already wide: nothing to report
    // 90 characters do not fit the declared 20 on a driver that enforces lengths. SQLite ignores
    // varchar lengths, so there the insert would pass even without widening.
    const QString longName(90, QLatin1Char('x'));
    // The widened made-up table takes a long name.
    db->execute(QStringLiteral("INSERT INTO CompInfo (AName, BBS) VALUES (:n, :n)"), {{QStringLiteral("n"), longName}});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT BBS FROM CompInfo")).toString(), longName);
}

INSTANTIATE_TEST_SUITE_P(Drivers, CompanyInformation, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// Sibling products on SQLite folders, whatever the driver under test.
class CompanySiblings : public CompanyInformation
{
protected:
    // TEST_F supplies no test parameter, so the driver kind has to be named here.
    QString kind() const override { return QStringLiteral("sqlite"); }
};

TEST_F(CompanySiblings, OnlyASiblingWhoseFolderExistsIsUpdated)
{
    const QString dravolt = installSibling(QStringLiteral("Dravolt.ini"));
    IniFile(QStringLiteral("Brannic.ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"),
                                                       globalFolder() + QStringLiteral("missing"));
    // The ini entry exists but its folder does not, and that counts as no sibling: an empty path,
    // no update and no message box.
    EXPECT_EQ(SiblingGlobalFolder(QStringLiteral("Brannic.ini")), QString());
    EXPECT_EQ(CopyCompanyRowToSiblings(companyRow()), QStringList{QStringLiteral("Dravolt.ini")});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    const ResultSet rows = siblingRows(dravolt);
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("AName")).toString(), QStringLiteral("O'Hara Engineering"));
    EXPECT_FALSE(QFile::exists(globalFolder() + QStringLiteral("missing")));
}

TEST_F(CompanySiblings, ASiblingThatCannotTakeTheRowIsReportedAndTheNextOneStillUpdated)
{
    // Dravolt is made to fail and Brannic to succeed, so one box and one returned name show that a
    // failure does not end the run.
    installSibling(QStringLiteral("Dravolt.ini"), false);
    const QString brannic = installSibling(QStringLiteral("Brannic.ini"));
    EXPECT_EQ(CopyCompanyRowToSiblings(companyRow()), QStringList{QStringLiteral("Brannic.ini")});
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text,
              QStringLiteral("Failed to update Company Information Table in related Product ref : Dravolt.ini"));
    EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(siblingRows(brannic).rows.size(), 1);
}

TEST_F(CompanySiblings, ConnectionParametersFollowTheSiblingsDriverType)
{
    IniFile reraru(QStringLiteral("Reraru.Ini"));
    reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), QStringLiteral("hrhost - hrdb"));
    IniFile dravolt(QStringLiteral("Dravolt.ini"));
    SiblingConnection c = SiblingConnectionParams(QStringLiteral("Dravolt.ini"), QStringLiteral("/srv/dravolt/"));
    EXPECT_EQ(c.driver, QStringLiteral("STANDARD"));
    EXPECT_EQ(c.params, (QStringList{QStringLiteral("PATH=/srv/dravolt/"), QStringLiteral("DEFAULT DRIVER=PARADOX"),
                                     QStringLiteral("ENABLE BCD=FALSE")}));

    dravolt.writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("mssql"));
    // The type is written in small letters and comes back as MSSQL. Dravolt.ini has no
    // GlobalSystemFile yet, so "hrhost - hrdb" from Reraru.Ini is split at the dash into server
    // and database name.
    c = SiblingConnectionParams(QStringLiteral("Dravolt.ini"), QString());
    EXPECT_EQ(c.driver, QStringLiteral("MSSQL"));
    ASSERT_EQ(c.params.size(), 5);
    EXPECT_EQ(c.params.at(0), QStringLiteral("Server Name=hrhost")) << "no file of the sibling's name: the HR location";
    EXPECT_EQ(c.params.at(1), QStringLiteral("Database Name=hrdb"));
    EXPECT_EQ(c.params.at(4), QStringLiteral("ENABLE BCD=FALSE"));

    const QString ownFile = globalFolder() + QStringLiteral("dravolt.fdb");
    testenv::writeFile(ownFile, "x");
    // Now the sibling names an existing file of its own, which takes the place of the HR location.
    dravolt.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), ownFile);
    dravolt.writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
    c = SiblingConnectionParams(QStringLiteral("Dravolt.ini"), QString());
    EXPECT_EQ(c.driver, QStringLiteral("INTRBASE"));
    EXPECT_EQ(c.params, (QStringList{QStringLiteral("Server Name=") + ownFile, QStringLiteral("User Name=quivren"),
                                     QStringLiteral("PASSWORD=pomtalk"), QStringLiteral("ENABLE BCD=TRUE")}));
}

} } // namespace KESTRUM_UNITY_ID
