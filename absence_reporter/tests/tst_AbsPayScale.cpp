// The pay-scale whole-time-equivalent table from pay records.
#include "UnityId.h"
#include "uAbsPayScale.h"

#include <gtest/gtest.h>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// Builds pay records in memory, passes them through AppendPayScaleRows and then
// FinishPayScaleTable, and checks the finished cells as text. The order of the two calls matters:
// the first makes a row for each record, the second completes those rows for the period and adds
// employees who have none.
PayRecord record(const QString &staff, QDate from, QDate to, double hours, const QString &grade, double wte = 1)
{
    // PayRecord is filled by position, and its order differs from the parameters here: whole-time
    // equivalent and hours come before the dates.
    return PayRecord{staff, wte, hours, from, to, grade};
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

TEST(AbsPayScale, OpenRecordCoversTheWholePeriod)
{
    const QDate start(2008, 4, 1), end(2009, 3, 31);
    ResultTable t;
    // The empty date is an open end.
    AppendPayScaleRows(t, {record(QStringLiteral("E1"), QDate(2008, 1, 1), {}, 37.5, QStringLiteral("G1"))},
                       {{QStringLiteral("G1"), 37.5}}, end);
    FinishPayScaleTable(t, {}, start, end);
    ASSERT_EQ(t.rowCount(), 1);
    // The start stays as recorded, before the period, while the open end becomes the last day of
    // the period. The day counts cover only the period: 1 April 2008 to 31 March 2009 is 365 days.
    EXPECT_EQ(CellText(t.cell(0, 2)), QStringLiteral("01/01/2008"));
    EXPECT_EQ(CellText(t.cell(0, 3)), QStringLiteral("31/03/2009"));
    EXPECT_EQ(CellText(t.cell(0, 6)), QStringLiteral("365.00"));
    EXPECT_EQ(CellText(t.cell(0, 7)), QStringLiteral("365.00"));
    for (int c : {5, 8, 10})
        EXPECT_EQ(CellText(t.cell(0, c)), QStringLiteral("1.00")) << c;
}

TEST(AbsPayScale, NewerRecordEndsTheOlderAndNearWholeRoundsUp)
{
    const QDate start(2008, 4, 1), end(2009, 3, 31);
    ResultTable t;
    AppendPayScaleRows(t,
                       {record(QStringLiteral("E1"), QDate(2008, 10, 1), {}, 37.5, QStringLiteral("G1")),
                        record(QStringLiteral("E1"), QDate(2007, 1, 1), QDate(2008, 10, 15), 37.5, QStringLiteral("G1")),
                        record(QStringLiteral("E2"), QDate(2008, 1, 1), {}, 37.125, QStringLiteral("G1")),  // 0.99
                        record(QStringLiteral("E3"), QDate(2008, 1, 1), {}, 36.375, QStringLiteral("G1")),  // 0.97
                        record(QStringLiteral("E4"), QDate(2008, 1, 1), {}, 20, QStringLiteral("NONE"), 0.5)},
                       {{QStringLiteral("G1"), 37.5}}, end);
    ResultTable emp;
    emp.rows << QVariantList{QStringLiteral("E9")};
    // Widened to 23 cells so that index 22, where the whole-time equivalent is read from, exists.
    emp.rows.last().resize(23);
    emp.rows.last()[22] = 0.6;
    FinishPayScaleTable(t, emp, start, end);
    // Five records and the added E9.
    ASSERT_EQ(t.rowCount(), 6);
    EXPECT_EQ(CellText(t.cell(1, 3)), QStringLiteral("30/09/2008"));
    EXPECT_EQ(CellText(t.cell(2, 10)), QStringLiteral("1.00"));
    EXPECT_EQ(CellText(t.cell(3, 10)), QStringLiteral("0.97"));
    // A grade missing from the scale: no calculation, the current WTE prorated.
    EXPECT_EQ(CellText(t.cell(4, 4)), QStringLiteral("0"));
    EXPECT_EQ(CellText(t.cell(0, 4)), QStringLiteral("37.50"));
    EXPECT_EQ(CellText(t.cell(4, 1)), QStringLiteral("0.00"));
    EXPECT_EQ(CellText(t.cell(4, 10)), QStringLiteral("0.50"));
    // An employee of the run without a record: the employee table's WTE, not prorated.
    EXPECT_EQ(CellText(t.cell(5, 0)), QStringLiteral("E9"));
    EXPECT_EQ(CellText(t.cell(5, 9)), QStringLiteral("0.60"));
    EXPECT_EQ(CellText(t.cell(5, 10)), QStringLiteral("0.60"));
}
