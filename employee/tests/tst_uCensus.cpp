/*
 * Checks how an employee is tied to a numbered post in the census database. RegisterCensusPost
 * compares the employee's values with the post held now. It either leaves everything alone or
 * moves the holder to another post, closes the old one in TCHist and offers the new number to a
 * callback that can still make it all fail. StoreJobNumber then carries the number into the
 * employee's own row through the open list. The fixture starts each test with one job code, one
 * post 41 and one holder E1, and the tests read the tables directly to see what was written.
 */
#include "Clock.h"
#include "UnityId.h"
#include "uCensus.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Schema.h"
#include "SiteOwnDatabase.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "DataSetTypes.h"
#include "Query.h"
#include "Field.h"
#include "dCensus.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"

namespace { namespace KESTRUM_UNITY_ID {

// Each target column is filled from its own source: ManagerNo from the picked StaffNo, found
// although the key is spelled STAFFNO, and ManagerName from the display text M1 Boss. NoSuchColumn
// is dropped because the master lacks it, even though Surname was picked. ManagerPhone exists but
// its source does not, so it is set to an empty string instead of being left out. The result keeps
// the spelling of the settings, ManagerNo, not the master's managerno.
TEST(ManagerLink, FillsOnlyTheColumnsTheMasterHas)
{
    census::ManagerSettings s;
    s.update = QStringLiteral("ManagerNo");
    s.updateFrom = QStringLiteral("StaffNo");
    s.field = QStringLiteral("ManagerName");
    s.field2 = QStringLiteral("NoSuchColumn");
    s.updateFrom1 = QStringLiteral("Surname");
    s.field3 = QStringLiteral("ManagerPhone");
    s.updateFrom2 = QStringLiteral("Missing");
    const QMap<QString, QVariant> picked{{QStringLiteral("STAFFNO"), QStringLiteral("M1")}, {QStringLiteral("Surname"), QStringLiteral("Boss")}};
    const QMap<QString, QString> values = census::ManagerValues(s, picked, QStringLiteral("M1 Boss"),
                                                                {QStringLiteral("managerno"), QStringLiteral("ManagerName"), QStringLiteral("ManagerPhone")});
    EXPECT_EQ(values, (QMap<QString, QString>{{QStringLiteral("ManagerNo"), QStringLiteral("M1")},
                                               {QStringLiteral("ManagerName"), QStringLiteral("M1 Boss")},
                                               {QStringLiteral("ManagerPhone"), QString()}}));
}

// On a copy of the site the first start makes, with a census database of the driver under
// test named in the site's settings.
class Census : public testsupport::FirstStartSiteTest
{
protected:
    // The order matters: the database and its tables are made first, then its type and location go
    // into the settings, and only then is the module built and opened, so that it connects to this
    // database. The connection used to create the tables is closed before that.
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be tested here before
        // the site is used.
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ann"));
        const dbtest::Target target = employeetest::newSiteOwnDatabase(*site);
        IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Database"), QStringLiteral("Type"), target.driver);
        auto db = dbtest::connect(target, QStringLiteral("kcensus"));
        createMissingTables(*db, QStringLiteral("kcensus"));
        db.reset();
        IniFile(GlobalIniFileName()).writeString(QStringLiteral("JobModule"), QStringLiteral("database"), testsupport::TestSite::location(target));
        module = std::make_unique<TdmCensus>();
        module->dbCensus.open();
        census().execute(QStringLiteral("insert into tccode (ajobcode, AJOBNAME, AGROUPDESC, AGROUPCode) values ('NURSE', 'Staff Nurse', 'Nursing', 'N1')"));
        census().execute(QStringLiteral("insert into TCPost (APOSTNUMBER, AJOBCODE, ACONTRACTTYPE, NWTE, AGENDER) values ('41', 'NURSE', 'Full', 1, 'F')"));
        // The date is bound as a parameter, which keeps driver-dependent date literals out of the
        // statement.
        census().execute(QStringLiteral("insert into TCStaff (APOSTNUMBER, ASTAFFNO, ASURNAME, DSTARTDATE) values ('41', 'E1', 'Able', :d)"),
                         {{QStringLiteral("d"), QDateTime(QDate(2020, 1, 1), QTime())}});
    }
    // The module goes first because its open connection belongs to a database of the site that the
    // base class then takes down.
    void TearDown() override
    {
        module.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &census() { return module->dbCensus; }
    // The table name is pasted into the statement, so pass only literals.
    int count(const char *table) { return census().scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt(); }
    // The gender is f while post 41 stores F, so every match on that post also relies on a
    // comparison without case. The job title Nurse differs from the code's name Staff Nurse, which
    // shows later which of the two reaches TCStaff.
    census::MasterValues master(const QString &contract) const
    {
        return {{QStringLiteral("CONTRACTTYPE"), contract}, {QStringLiteral("GENDER"), QStringLiteral("f")},
                {QStringLiteral("SURNAME"), QStringLiteral("Able")}, {QStringLiteral("JOBTITLE"), QStringLiteral("Nurse")}};
    }
    std::unique_ptr<TdmCensus> module;
};

TEST_P(Census, PostNumbersGrowByValueAndArePadded)
{
    // The highest number is 41, so the next is 42, padded to four digits as 0042.
    EXPECT_EQ(census::NextPostNumber(census(), 4), QStringLiteral("0042"));
    census().execute(QStringLiteral("insert into TCPost (APOSTNUMBER) values ('9')"));
    census().execute(QStringLiteral("insert into TCPost (APOSTNUMBER) values ('100')"));
    // The highest of 9, 41 and 100 by value is 100, which gives 101. Compared as text, 9 would
    // come last and the result would be 10.
    EXPECT_EQ(census::NextPostNumber(census(), 0), QStringLiteral("101"));
    census().execute(QStringLiteral("delete from TCPost"));
    census().execute(QStringLiteral("insert into TCPost (APOSTNUMBER) values ('9')"));
    census().execute(QStringLiteral("insert into TCPost (APOSTNUMBER) values ('10')"));
    // Here 10 has to beat 9. A text comparison would pick 9 and offer 10, a number already in use.
    EXPECT_EQ(census::NextPostNumber(census(), 0), QStringLiteral("11"));
}

TEST_P(Census, AMatchingPostWritesNothingAndAContractChangeMovesThePost)
{
    census::Settings settings;
    settings.padding = 4;
    census::Result r = census::RegisterCensusPost(*module, *modules->employee().zqLogFile, settings, QStringLiteral("E1"), QStringLiteral("NURSE"),
                                                  master(QStringLiteral("full")));
    // The contract full matches the stored Full, so the holder stays on post 41 and no history is
    // written.
    EXPECT_EQ(r.outcome, census::Outcome::Unchanged);
    EXPECT_EQ(count("TCHist"), 0);

    r = census::RegisterCensusPost(*module, *modules->employee().zqLogFile, settings, QStringLiteral("E1"), QStringLiteral("NURSE"),
                                   master(QStringLiteral("Part")));
    // No post has the contract Part, so a new one is made. The highest number is 41 and the
    // padding 4, which gives 0042.
    EXPECT_EQ(r.outcome, census::Outcome::Recorded);
    EXPECT_TRUE(r.missingReported);
    EXPECT_EQ(r.postNumber, QStringLiteral("0042"));
    EXPECT_EQ(census().scalar(QStringLiteral("select ACONTRACTTYPE from TCPost where APOSTNUMBER = '0042'")).toString(), QStringLiteral("Part"));
    const ResultSet history = census().select(QStringLiteral("select APOSTNUMBER, ASTAFFNO, DENDDATE from TCHist"));
    // An ASSERT is needed here, since rows.first() below must not be called on an empty result.
    ASSERT_EQ(history.rows.size(), 1);
    // History names the post that was left, 41, and ends it today, while the holder row already
    // names 0042.
    EXPECT_EQ(history.rows.first().value(0).toString(), QStringLiteral("41"));
    EXPECT_EQ(history.rows.first().value(2).toDateTime().date(), wallclock::today());
    const ResultSet staff = census().select(QStringLiteral("select APOSTNUMBER, AJOBTITLE from TCStaff where ASTAFFNO = 'E1'"));
    ASSERT_EQ(staff.rows.size(), 1);
    EXPECT_EQ(staff.rows.first().value(0).toString(), QStringLiteral("0042"));
    EXPECT_EQ(staff.rows.first().value(1).toString(), QStringLiteral("Nurse"));
}

// The employee's holder row is found by the staff number as given, and one stored in
// another case only when the key finds none: a matching post writes nothing, a changed one
// moves that row to the new post and never adds a second holder row.
TEST_P(Census, TheHolderRowIsFoundByTheKeyThenInAnyCase)
{
    const struct
    {
        const char *stored, *contract;
        census::Outcome outcome;
        int history;
    } cases[] = {
        {"E1", "full", census::Outcome::Unchanged, 0},
        {"e1", "full", census::Outcome::Unchanged, 0},
        {"E1", "Part", census::Outcome::Recorded, 1},
        {"e1", "Part", census::Outcome::Recorded, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + c.contract);
        // Every case has to start from post 41 alone. Without the reset, the Part post made by the
        // third case would still be there for the fourth, and its history row would be counted
        // too. The update has no where clause because there is a single holder row.
        census().execute(QStringLiteral("delete from TCHist"));
        census().execute(QStringLiteral("delete from TCPost where APOSTNUMBER <> '41'"));
        census().execute(QStringLiteral("update TCStaff set APOSTNUMBER = '41', ASTAFFNO = :s"), {{QStringLiteral("s"), QString::fromLatin1(c.stored)}});
        const census::Result r = census::RegisterCensusPost(*module, *modules->employee().zqLogFile, census::Settings(), QStringLiteral("E1"),
                                                            QStringLiteral("NURSE"), master(QLatin1String(c.contract)));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(count("TCHist"), c.history);
        // A count of one also makes the next select, which has no where clause, certain to read
        // the holder row.
        EXPECT_EQ(count("TCStaff"), 1);
        EXPECT_EQ(census().scalar(QStringLiteral("select APOSTNUMBER from TCStaff")).toString(),
                  c.outcome == census::Outcome::Recorded ? r.postNumber : QStringLiteral("41"));
    }
}

TEST_P(Census, AFailureToStoreThePostWithTheEmployeeLeavesTheCensusUnchanged)
{
    QString offered;
    // The callback stands for storing the number with the employee and fails as if another user
    // had changed that row. The error must reach the caller, and the new post, the history row and
    // the holder's move must all be gone afterwards.
    EXPECT_THROW(census::RegisterCensusPost(*module, *modules->employee().zqLogFile, census::Settings(), QStringLiteral("E1"), QStringLiteral("NURSE"),
                                            master(QStringLiteral("Part")),
                                            [&](const QString &post) {
                                                offered = post;
                                                throw DbError::recordChanged();
                                            }),
                 DbError);
    // The number was already chosen when the callback ran. Default settings add no zeros here, so
    // it is 42 and not 0042.
    EXPECT_EQ(offered, QStringLiteral("42"));
    EXPECT_EQ(count("TCPost"), 1);
    EXPECT_EQ(count("TCHist"), 0);
    EXPECT_EQ(census().scalar(QStringLiteral("select APOSTNUMBER from TCStaff")).toString(), QStringLiteral("41"));
    // Log lines left behind would describe a move that did not take place.
    EXPECT_TRUE(modules->employee().zqLogFile->Lines().isEmpty());
}

// Only NURSE exists in tccode. An unknown job code therefore ends in NoPost, with no post made for
// it and the holder still on 41.
TEST_P(Census, AnUnknownCodeWritesNothing)
{
    const census::Result r = census::RegisterCensusPost(*module, *modules->employee().zqLogFile, census::Settings(), QStringLiteral("E1"),
                                                        QStringLiteral("NOSUCH"), master(QStringLiteral("Full")));
    EXPECT_EQ(r.outcome, census::Outcome::NoPost);
    EXPECT_EQ(count("TCPost"), 1);
    EXPECT_EQ(count("TCHist"), 0);
    EXPECT_EQ(census().scalar(QStringLiteral("select APOSTNUMBER from TCStaff")).toString(), QStringLiteral("41"));
}

// The post number reaches the employee's job-number column through the employee list's own
// row: afterwards the list holds the row as stored (its next write, as of the service days, goes
// through), another user's change of another column is kept, and a number another
// user stored meanwhile is never overwritten.
TEST_P(Census, TheJobNumberIsWrittenThroughTheListRowAndNeverOverAnotherUsersNumber)
{
    Database &emp = *modules->employee().dbsEmp;
    TLogFile &log = *modules->employee().zqLogFile;
    testsupport::TestSite::insertRow(emp, QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Able")}});
    const struct
    {
        const char *name, *otherUser; // what another user stores between this user's read and write
        bool refused;
    } cases[] = {{"nobody else", nullptr, false},
                 {"another user's surname", "update Master set Surname = 'Baker' where StaffNo = 'E1'", false},
                 {"another user's number", "update Master set APostNo = 'X9' where StaffNo = 'E1'", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The row is put back to the same state for each case, and a new TdmEmpDts then reads it
        // afresh, so no values cached in the case before are carried over.
        emp.execute(QStringLiteral("update Master set APostNo = null, Surname = 'Able', NServiceDays = null where StaffNo = 'E1'"));
        TdmEmpDts dts;
        dts.OpenEmployeeList(QString());
        Query &list = dts.qryEmpDts;
        ASSERT_TRUE(list.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
        // The other user's update has to come after the list has read the row. If it came first,
        // the list would already hold the new values and there would be no conflict to detect. It
        // goes straight to the database, past the list.
        if (c.otherUser)
            emp.execute(QLatin1String(c.otherUser));
        if (c.refused) {
            try {
                census::StoreJobNumber(log, list, QStringLiteral("APostNo"), QStringLiteral("42"));
                ADD_FAILURE() << "the other user's number was overwritten";
            } catch (const DbError &e) {
                EXPECT_TRUE(e.isRecordChanged()) << e.message().toStdString();
            }
            EXPECT_EQ(emp.scalar(QStringLiteral("select APostNo from Master")).toString(), QStringLiteral("X9"));
            // The refused 42 must not stay in the list either: the field is back to the null it
            // was read with.
            EXPECT_TRUE(list.fieldByName(QStringLiteral("APostNo")).isNull());
        } else {
            census::StoreJobNumber(log, list, QStringLiteral("APostNo"), QStringLiteral("42"));
            EXPECT_EQ(emp.scalar(QStringLiteral("select APostNo from Master")).toString(), QStringLiteral("42"));
            EXPECT_EQ(list.fieldByName(QStringLiteral("APostNo")).asString(), QStringLiteral("42"));
            // Baker surviving shows that the write leaves Surname alone. Writing the whole row as
            // read would bring Able back.
            EXPECT_EQ(emp.scalar(QStringLiteral("select Surname from Master")).toString(),
                      QLatin1String(c.otherUser ? "Baker" : "Able"));
        }
        // Checked after both outcomes, because an edit or update left over from a refusal would
        // get in the way of the next write.
        EXPECT_EQ(list.state(), dsBrowse);
        EXPECT_FALSE(list.updatesPending());
        // The next write of the row starts from the row as stored.
        list.edit();
        list.fieldByName(QStringLiteral("NServiceDays")).setAsFloat(7);
        list.post();
        // post() only caches the change; ApplyAndLog sends it to the table. It has to work after
        // the refused case too, where the list shows no number while the table holds X9.
        log.ApplyAndLog(emp, {&list});
        EXPECT_EQ(emp.scalar(QStringLiteral("select NServiceDays from Master")).toInt(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, Census, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
