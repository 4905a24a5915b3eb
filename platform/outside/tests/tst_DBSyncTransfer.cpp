/*
 * Checks that one employee's rows move from a source database to a target, first by calling
 * Transfer directly and then through the registered automation object. The fixture builds fresh
 * databases for each test and each database kind, so no test sees rows left by another. The second
 * test also sets a factory and a parameters maker that outlast the fixture, and takes both away at
 * its end.
 */
#include "Automation.h"
#include "AutomationError.h"
#include "DBSyncTransfer.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Two employee databases of one kind: the source with employees E1 and E2 and their rows, the
// target empty.
class DBSyncTransferTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        // Set first, so the new folder is in place before a database or an ini file is opened.
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        sourceTarget = dbtest::newTarget(GetParam());
        targetTarget = dbtest::newTarget(GetParam());
        source = dbtest::connect(sourceTarget, QStringLiteral("Source"));
        target = dbtest::connect(targetTarget, QStringLiteral("Target"));
        for (Database *db : {source.get(), target.get()}) {
            db->execute(QStringLiteral("create table Master (StaffNo varchar(20) not null primary key, Surname varchar(40))"));
            db->execute(QStringLiteral("create table Bank (StaffNo varchar(20), IKey integer, ABank varchar(40))"));
            db->execute(QStringLiteral("create table Notes (IKey integer, ANote varchar(40))")); // no staff number
        }
        for (const char *staff : {"E1", "E2"}) {
            // The doubled quote is SQL for O'Brien. A surname with a quote in it shows whether
            // values survive the copy intact.
            source->execute(QStringLiteral("insert into Master (StaffNo, Surname) values (:s, 'O''Brien')"), {{QStringLiteral("s"), QString::fromLatin1(staff)}});
            source->execute(QStringLiteral("insert into Bank (StaffNo, IKey, ABank) values (:s, 1, 'First')"), {{QStringLiteral("s"), QString::fromLatin1(staff)}});
        }
        // This row belongs to no employee, so it must stay in the source whatever is moved.
        source->execute(QStringLiteral("insert into Notes (IKey, ANote) values (1, 'stays')"));
    }
    // The table name is joined into the text because a bound parameter can stand for a value but
    // not for a table; the staff number is bound.
    int rows(Database &db, const QString &table, const QString &staff)
    {
        return db.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where StaffNo = :s"), {{QStringLiteral("s"), staff}}).toInt();
    }

    // Members are destroyed in reverse order, so the connections declared below close before these
    // targets go.
    dbtest::Target sourceTarget, targetTarget;
    std::unique_ptr<Database> source, target;
};

// The call names only Master, so finding the rows in Bank is left to Transfer. The key is given as
// Staffno while the tables declare StaffNo, so the move must work despite the difference in case.
TEST_P(DBSyncTransferTest, MovesTheEmployeesRowsAndRefusesANumberTheTargetHas)
{
    TDBSyncTransfer::Transfer(*source, *target, QStringLiteral("Master"), QStringLiteral("Staffno"), QStringLiteral("E1"));
    EXPECT_EQ(rows(*target, QStringLiteral("Master"), QStringLiteral("E1")), 1);
    EXPECT_EQ(rows(*target, QStringLiteral("Bank"), QStringLiteral("E1")), 1);
    // No where clause is needed, as the target's Master holds only E1 at this point.
    EXPECT_EQ(target->scalar(QStringLiteral("select Surname from Master")).toString(), QStringLiteral("O'Brien"));
    // Zero rows in the source show a move, not a copy, while E2 must still be there.
    EXPECT_EQ(rows(*source, QStringLiteral("Master"), QStringLiteral("E1")), 0);
    EXPECT_EQ(rows(*source, QStringLiteral("Bank"), QStringLiteral("E1")), 0);
    EXPECT_EQ(rows(*source, QStringLiteral("Master"), QStringLiteral("E2")), 1);
    EXPECT_EQ(source->scalar(QStringLiteral("select count(*) from Notes")).toInt(), 1);
    EXPECT_EQ(target->scalar(QStringLiteral("select count(*) from Notes")).toInt(), 0);

    // The target has E2 already: nothing moves.
    target->execute(QStringLiteral("insert into Master (StaffNo) values ('E2')"));
    // Only Master in the target has E2. The Bank counts below then show that the refusal came
    // before any Bank row was copied or deleted.
    EXPECT_THROW(TDBSyncTransfer::Transfer(*source, *target, QStringLiteral("Master"), QStringLiteral("Staffno"), QStringLiteral("E2")),
                 AutomationError);
    EXPECT_EQ(rows(*source, QStringLiteral("Bank"), QStringLiteral("E2")), 1);
    EXPECT_EQ(rows(*target, QStringLiteral("Bank"), QStringLiteral("E2")), 0);
}

TEST_P(DBSyncTransferTest, TheObjectConnectsThroughTheProgramsParameters)
{
    // The type written must agree with the kind of database under test, as the parameters maker
    // below hands out connections of that kind.
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Database"), QStringLiteral("Type"),
                                                      GetParam() == QLatin1String("sqlite") ? QStringLiteral("STANDARD") : QStringLiteral("INTRBASE"));
    // Any location other than "src" leads to the target, so "dst" needs no case of its own. The
    // lambda uses the fixture's members and must not be called after the test ends.
    TDBSyncTransfer::SetParamsMaker([this](const QString &, const QString &location) {
        return location == QLatin1String("src") ? sourceTarget.params : targetTarget.params;
    });
    RegisterDBSyncTransferStandIn();
    // The list is a named variable because call takes it by reference and may write to it; the
    // check on argument 2 below shows that the staff number comes back unchanged.
    QVariantList args{QStringLiteral("Master"), QStringLiteral("Staffno"), QStringLiteral("E2"), QStringLiteral("src"), QStringLiteral("Employee"),
                      QStringLiteral("dst"), QString(), QStringLiteral("Reraru.Ini"), true};
    automation::createOleObject(QStringLiteral("Quenmar.DBSyncTransferObject"))->call(QStringLiteral("LoadDBSyncTransfer"), args);
    EXPECT_EQ(rows(*target, QStringLiteral("Master"), QStringLiteral("E2")), 1);
    EXPECT_EQ(args.at(2).toString(), QStringLiteral("E2"));
    automation::unregisterFactory(QStringLiteral("Quenmar.DBSyncTransferObject"));
    // Clearing the maker matters for later tests: the lambda would otherwise keep a pointer to a
    // destroyed fixture.
    TDBSyncTransfer::SetParamsMaker({});
}

// Runs each test once per database kind; without this line the parameterised tests would have no
// values to run with.
INSTANTIATE_TEST_SUITE_P(Drivers, DBSyncTransferTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
