/*
 * Checks how access groups, their rules and the employees in them become rows of ClkEmp and
 * ACCCTL. The first test expands entries in memory with AddAccessEntries; the others run on a
 * database seeded by SetUp, rebuild the tables directly or through SaveClockAccessGroup, and read
 * them back with plain SQL. The expected keys and counts follow from that shared seed, so a change
 * to it shifts the numbers in several tests.
 */
#include "UnityId.h"
#include "uAccessTables.h"

#include "AttendanceSite.h"
#include "logfile.h"

#include <gtest/gtest.h>

using namespace attendance;

namespace { namespace KESTRUM_UNITY_ID {

TEST(AccessLists, ClockGroupsExpandAndAccessRowsAreKeptOnce)
{
    AccessLists lists;
    // Two spellings of one group name: an entry for "gate" must reach units 7 and 8, but not unit
    // 9 of "Other".
    const QList<ClockGroupRow> groups{{QStringLiteral("Gate"), QStringLiteral("7"), QStringLiteral("1")},
                                      {QStringLiteral("GATE"), QStringLiteral("8"), QStringLiteral("2")},
                                      {QStringLiteral("Other"), QStringLiteral("9"), QStringLiteral("1")}};
    AccessEntry clock{QStringLiteral("G"), QStringLiteral("clock"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Monday")};
    clock.accessNumber = QStringLiteral("2");
    clock.accessName = QStringLiteral("Staff");
    AccessEntry tuesday = clock;
    tuesday.day = QStringLiteral("Tuesday");
    AccessEntry viaGroup = clock;
    viaGroup.type = QStringLiteral("GROUP");
    viaGroup.typeName = QStringLiteral("gate");
    AddAccessEntries(lists, {clock, tuesday, viaGroup}, groups);
    // Rules count every expansion: one for Monday, one for Tuesday and two for the group's units,
    // which makes 4. The day is not part of an access row, so Monday and Tuesday share one and 3
    // remain.
    EXPECT_EQ(lists.rules.size(), 4);
    ASSERT_EQ(lists.access.size(), 3);
    EXPECT_EQ(lists.access.at(1).unit, QStringLiteral("7"));
    EXPECT_EQ(lists.access.at(2).port, QStringLiteral("2"));
    EXPECT_TRUE(AccessRowExists(lists.access, QStringLiteral("G"), QStringLiteral("1"), QStringLiteral("Staff"), QStringLiteral("2"),
                                QStringLiteral("1")));
    // Unlike group names, the access name is matched with case, so "staff" does not find "Staff".
    EXPECT_FALSE(AccessRowExists(lists.access, QStringLiteral("G"), QStringLiteral("1"), QStringLiteral("staff"), QStringLiteral("2"),
                                 QStringLiteral("1")));
}

class AccessTables : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        // Rule number 1 covers two days and number 2 one day. The last key, 3, is the Friday row
        // that the failure test damages.
        rule(1, 1, QStringLiteral("Monday"));
        rule(1, 2, QStringLiteral("Tuesday"));
        rule(2, 3, QStringLiteral("Friday"));
        entry(QStringLiteral("Day"), QStringLiteral("CLOCK"), QStringLiteral("11"), 1, 1);
        entry(QStringLiteral("Day"), QStringLiteral("UNIT"), QStringLiteral("11"), 2, 1);
        entry(QStringLiteral("Day"), QStringLiteral("MAU"), QStringLiteral("M1"), 2, 1);
        entry(QStringLiteral("Day"), QStringLiteral("Mau"), QStringLiteral("M1"), 2, 2);
        // Ann's group is stored as "day" while the entries say "Day"; she still gets rows, so the
        // match must ignore case.
        prod().execute(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, STAFFNO, aAccGroup) values ('5', 'Ann', 'E001', 'day')"));
        prod().execute(QStringLiteral("insert into CONTROLLER_EMP_INFO (EMP_NUM, NAME, STAFFNO, aAccGroup) values ('6', 'Bob', 'N001', 'Night')"));
    }

    // Several rows may share a rule number, one for each day, while key identifies the single row.
    // Only the time of day in the start and end values is checked later, as 17:30.
    void rule(int number, int key, const QString &day)
    {
        prod().execute(QStringLiteral("insert into AccRule (aRuleName, iRuleNUM, ADAYOFWEEK, LALLDAY, TSTART, TEND, LPINREQ, ikey) "
                                      "values ('R', :n, :d, 'FALSE', :s, :e, 'TRUE', :k)"),
                       {{QStringLiteral("n"), number}, {QStringLiteral("d"), day}, {QStringLiteral("k"), key},
                        {QStringLiteral("s"), at(QDate(1899, 12, 30), 8)}, {QStringLiteral("e"), at(QDate(1899, 12, 30), 17, 30)}});
    }

    // Level 3 and the name Staff are fixed, so entries can differ only in group, type, unit, rule
    // and port.
    void entry(const QString &group, const QString &type, const QString &unit, int ruleId, int port)
    {
        prod().execute(QStringLiteral("insert into AccGroup (aGroupName, aType, aTypename, iRuleid, iacctype, aaccName, iportnum) "
                                      "values (:g, :t, :u, :r, 3, 'Staff', :p)"),
                       {{QStringLiteral("g"), group}, {QStringLiteral("t"), type}, {QStringLiteral("u"), unit},
                        {QStringLiteral("r"), ruleId}, {QStringLiteral("p"), port}});
    }

    // Flattens each record to one string such as "5|E001|2", which lets a whole result be compared
    // at once. A null cell looks the same as an empty one here.
    QStringList rows(const QString &sql)
    {
        QStringList out;
        for (const QVariantList &row : prod().select(sql).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_P(AccessTables, RebuildsBothTablesFromTheGroups)
{
    // Keys run on from one table to the next: ClkEmp takes 2 and 3, ACCCTL 4 to 7. Unit 11 gets
    // Monday and Tuesday from rule 1 and Friday from rule 2; M1 gets Friday once, although two
    // entries name it.
    RebuildAccessTables(prod());
    // One access row for the clock and unit entries that share unit, port and level; the
    // multi-access unit on ports 1 and 2 becomes port 3. Bob's group matches nothing.
    EXPECT_EQ(rows(QStringLiteral("select EMP_NUM, STAFFNO, IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, IACCESSLEVEL, AACCESSLEVEL "
                                  "from ClkEmp order by IKEY")),
              (QStringList{QStringLiteral("5|E001|2|11|1|3|Staff"), QStringLiteral("5|E001|3|M1|3|3|Staff")}));
    EXPECT_EQ(rows(QStringLiteral("select IKEY, CONTROLLER_NUM, READER_SIDE_RIGHTS, ADAYOFWEEK, LPINREQ from ACCCTL order by IKEY")),
              (QStringList{QStringLiteral("4|11|1|Monday|TRUE"), QStringLiteral("5|11|1|Tuesday|TRUE"), QStringLiteral("6|11|1|Friday|TRUE"),
                           QStringLiteral("7|M1|3|Friday|TRUE")}));
    EXPECT_EQ(prod().select(QStringLiteral("select TSTART, TEND from ACCCTL where IKEY = 4")).rows.first().value(1).toDateTime().time(),
              QTime(17, 30));
}

TEST_P(AccessTables, AFailureKeepsTheEarlierRows)
{
    RebuildAccessTables(prod());
    // A rule without an end time makes the second rebuild throw. The counts 4 and 2 must survive,
    // so a rebuild may not leave its deletions behind when it fails.
    prod().execute(QStringLiteral("update AccRule set TEND = null where ikey = 3"));
    EXPECT_THROW(RebuildAccessTables(prod()), DbError);
    EXPECT_EQ(prod().scalar(QStringLiteral("select count(*) from ACCCTL")).toInt(), 4);
    EXPECT_EQ(prod().scalar(QStringLiteral("select count(*) from ClkEmp")).toInt(), 2);
}

TEST_P(AccessTables, SavingAnAccessGroupRebuilds)
{
    // An unknown staff number returns false and must not trigger a rebuild: SetUp fills only the
    // source tables, so ClkEmp is still empty.
    EXPECT_FALSE(SaveClockAccessGroup(prod(), *common->zqLogFile, QStringLiteral("nobody"), QStringLiteral("Day")));
    EXPECT_EQ(prod().scalar(QStringLiteral("select count(*) from ClkEmp")).toInt(), 0);
    EXPECT_TRUE(SaveClockAccessGroup(prod(), *common->zqLogFile, QStringLiteral("N001"), QStringLiteral("Day")));
    EXPECT_EQ(prod().scalar(QStringLiteral("select aAccGroup from CONTROLLER_EMP_INFO where EMP_NUM = '6'")).toString(), QStringLiteral("Day"));
    // With Bob moved to Day, both employees get the same access: 2 times 2 rows in ClkEmp and 2
    // times 4 in ACCCTL.
    EXPECT_EQ(prod().scalar(QStringLiteral("select count(*) from ClkEmp")).toInt(), 4);
    EXPECT_EQ(prod().scalar(QStringLiteral("select count(*) from ACCCTL")).toInt(), 8);
}

// Runs each TEST_P above once for every value from kindVector; without an instantiation those
// bodies would not run.
INSTANTIATE_TEST_SUITE_P(Drivers, AccessTables, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
