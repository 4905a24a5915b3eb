// The summary's database reads (pay records, pay-scale hours, the counter's window) on
// SQLite, and on Firebird when a server is given.
#include "DbTestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uAbsPayScale.h"
#include "uAbsSummary.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// Gives midnight at the start of the day, so a date bound as a QDateTime carries no time part that
// could shift a comparison at a period's edge.
QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Runs each test once per driver kind. Every run gets new targets with tables only, so a test
// inserts all the rows it relies on. Staff, absence and pay history sit in one database and the
// pay scale in the other, as two separate connections.
class AbsSummaryDb : public testsupport::DriverSiteTest
{
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so the base has to be called by hand.
        DriverSiteTest::SetUp();
        target = dbtest::newTarget(GetParam());
        db = dbtest::connect(target, QStringLiteral("Employee"));
        testsupport::TestSite::createTables(*db, QStringLiteral("Employee"),
                                            {QStringLiteral("Master"), QStringLiteral("Absence"), QStringLiteral("PayHist")});
        globalTarget = dbtest::newTarget(GetParam());
        global = dbtest::connect(globalTarget, QStringLiteral("Vezoza-VU"));
        testsupport::TestSite::createTables(*global, QStringLiteral("Vezoza-VU"), {QStringLiteral("PayScale")});
    }

    // Declared before the connections on purpose: members are destroyed in reverse order, so both
    // connections close before their targets go.
    dbtest::Target target, globalTarget;
    std::unique_ptr<Database> db, global;
};

TEST_P(AbsSummaryDb, PayRecordsOverlappingThePeriodNewestFirst)
{
    db->execute(QStringLiteral("INSERT INTO Master (StaffNo, NWTE) VALUES ('E1', 0.8)"));
    // Against the period 1 April 2008 to 31 March 2009, keys 1 and 2 overlap it and also each
    // other, from 1 to 15 October. Key 2 has no end date. They are inserted oldest first, so the
    // expected order cannot come from insertion.
    const struct
    {
        int key;
        QVariant from, to;
        double hours;
    } pays[] = {{1, at(2007, 1, 1), at(2008, 10, 15), 30},
                {2, at(2008, 10, 1), QVariant(), 37.5},
                {3, at(2006, 1, 1), at(2008, 4, 1), 20}, // ends on the period start: not selected
                {4, at(2009, 4, 1), QVariant(), 10}};    // starts after the period
    for (const auto &p : pays)
        db->execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, FromDate, DToDate, ContractualHours, AGrade) "
                                   "VALUES ('E1', :k, :f, :t, :h, 'G1')"),
                    {{QStringLiteral("k"), p.key}, {QStringLiteral("f"), p.from}, {QStringLiteral("t"), p.to},
                     {QStringLiteral("h"), p.hours}});
    global->execute(QStringLiteral("INSERT INTO PayScale (GRADE, BWEEKLYHOURS) VALUES ('G1', 37.5)"));
    const QList<PayRecord> records = ReadPayRecords(*db, QDate(2008, 4, 1), QDate(2009, 3, 31));
    // ASSERT rather than EXPECT, because the lines below index into the list.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].from, QDate(2008, 10, 1));
    EXPECT_FALSE(records[0].to.isValid());
    EXPECT_EQ(records[1].to, QDate(2008, 10, 15));
    // The pay history rows hold no NWTE; 0.8 comes from the Master row of the same StaffNo.
    EXPECT_DOUBLE_EQ(records[1].nwte.toDouble(), 0.8);
    const QHash<QString, double> hours = ReadPayScaleHours(*global);
    EXPECT_DOUBLE_EQ(hours.value(QStringLiteral("G1")), 37.5);

    // A grade the scale does not hold: Payscale Hours "0", the current WTE prorated.
    db->execute(QStringLiteral("INSERT INTO Master (StaffNo, NWTE) VALUES ('E2', 0.5)"));
    // DToDate is left out, so the record is open-ended, and its start before the period still
    // makes it overlap.
    db->execute(QStringLiteral("INSERT INTO PayHist (StaffNo, IKey, FromDate, ContractualHours, AGrade) "
                               "VALUES ('E2', 5, :f, 20, 'G9')"),
                {{QStringLiteral("f"), at(2008, 1, 1)}});
    ResultTable table;
    AppendPayScaleRows(table, ReadPayRecords(*db, QDate(2008, 4, 1), QDate(2009, 3, 31)), hours, QDate(2009, 3, 31));
    FinishPayScaleTable(table, {}, QDate(2008, 4, 1), QDate(2009, 3, 31));
    // Two rows for E1 and one for E2. E2's start, 1 January 2008, lies between E1's two starts,
    // yet its row is expected last, so a person's rows stay together.
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(CellText(table.cell(0, 4)), QStringLiteral("37.50"));
    // Compared as text in one list, so the plain "0" for the missing scale hours is told apart
    // from the "0.00" of the calculated cells, and a failure shows all six values.
    const QStringList missing = {CellText(table.cell(2, 0)), CellText(table.cell(2, 1)), CellText(table.cell(2, 4)),
                                 CellText(table.cell(2, 5)), CellText(table.cell(2, 8)), CellText(table.cell(2, 10))};
    EXPECT_EQ(missing, (QStringList{QStringLiteral("E2"), QStringLiteral("0.00"), QStringLiteral("0"), QStringLiteral("0.00"),
                                    QStringLiteral("0.00"), QStringLiteral("0.50")}));
}

// Both end days count, and so do weekends: 1 to 10 January clipped to a window opening on 5
// January leaves the 5th to the 10th, 6 days. With the 2 days in February that makes 8.
TEST_P(AbsSummaryDb, CounterWindowClipsEachAbsence)
{
    const struct
    {
        int key;
        const char *category;
        QDateTime from, to;
    } absences[] = {{1, "Sick", at(2024, 1, 1), at(2024, 1, 10)},   // 6 days in the window
                    {2, "sick", at(2024, 2, 1), at(2024, 2, 2)},    // 2
                    {3, "Holiday", at(2024, 2, 5), at(2024, 2, 6)}, // another category
                    {4, "Sick", at(2024, 3, 1), at(2024, 3, 5)}};   // after the window
    for (const auto &a : absences)
        db->execute(QStringLiteral("INSERT INTO Absence (StaffNo, IKey, ACategory, StartDate, EndDate) "
                                   "VALUES ('E1', :k, :c, :a, :b)"),
                    {{QStringLiteral("k"), a.key}, {QStringLiteral("c"), QString::fromLatin1(a.category)},
                     {QStringLiteral("a"), a.from}, {QStringLiteral("b"), a.to}});
    // The later date is passed first and the earlier one second. "SICK" has to match both "Sick"
    // and "sick", so the category is compared without regard to case on either driver.
    EXPECT_DOUBLE_EQ(AbsenceDaysInWindow(*db, QStringLiteral("E1"), {QStringLiteral("SICK")}, QDate(2024, 2, 20),
                                         QDate(2024, 1, 5)),
                     8);
    // An empty category list means no category, not all of them, so the same window gives 0.
    EXPECT_DOUBLE_EQ(AbsenceDaysInWindow(*db, QStringLiteral("E1"), {}, QDate(2024, 2, 20), QDate(2024, 1, 5)), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, AbsSummaryDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
