/*
 * Pins the SQL text and the bound values of the employee list's statement, without running it.
 * EmployeeListStatement turns the hidden and listed staff numbers into conditions, and
 * OrderEmployeeList takes that finished statement and exchanges its sort order.
 */
#include "UnityId.h"
#include "uEmpLst.h"

#include "Database.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

TEST(EmployeeListStatement, BindsTheStaffNumbersOfTheFilteredList)
{
    const SqlStatement hiddenAndListed = EmployeeListStatement(true, {QStringLiteral("H'1")}, {QStringLiteral("E1"), QStringLiteral("E2")});
    EXPECT_EQ(hiddenAndListed.sql, QStringLiteral("SELECT postname, staffno, forenames, surname FROM Master where (staffno <> '') and "
                                                  "(StaffNo not in (:hidden0)) and (StaffNo in (:listed0, :listed1)) ORDER BY StaffNo ASC"));
    // The apostrophe stays in the bound value, so it needs no escaping.
    EXPECT_EQ(hiddenAndListed.params.value(QStringLiteral("hidden0")).toString(), QStringLiteral("H'1"));
    EXPECT_EQ(hiddenAndListed.params.value(QStringLiteral("listed1")).toString(), QStringLiteral("E2"));

    // An empty list means that nobody is listed, so the condition must be false for every row;
    // leaving it out would show everyone.
    const SqlStatement nobodyListed = EmployeeListStatement(true, {}, {});
    EXPECT_TRUE(nobodyListed.sql.contains(QStringLiteral(" and (1 = 0)")));
    EXPECT_FALSE(nobodyListed.sql.contains(QStringLiteral("not in")));

    QStringList many;
    for (int i = 0; i < 2500; ++i)
        many << QStringLiteral("E%1").arg(i);
    const SqlStatement long_ = EmployeeListStatement(true, {}, many);
    // The numbers are spread over three IN lists, as servers limit the length of one, and each is
    // still bound once.
    EXPECT_EQ(long_.sql.count(QStringLiteral("StaffNo in (")), 3);
    EXPECT_EQ(long_.params.size(), 2500);

    // With the flag off, both lists are ignored and no WHERE is written.
    EXPECT_EQ(EmployeeListStatement(false, {QStringLiteral("H1")}, {}).sql,
              QStringLiteral("SELECT postname, staffno, forenames, surname FROM Master ORDER BY StaffNo ASC"));
}

TEST(EmployeeListStatement, SortingKeepsTheConditions)
{
    const SqlStatement base = EmployeeListStatement(true, {}, {QStringLiteral("E1")});
    const SqlStatement bySurname = OrderEmployeeList(base, EmployeeListSortColumn(1));
    EXPECT_EQ(bySurname.sql, QStringLiteral("SELECT postname, staffno, forenames, surname FROM Master where (staffno <> '') and "
                                            "(StaffNo in (:listed0)) Order By SurName ASC"));
    EXPECT_EQ(bySurname.params, base.params);
    // Sorting again replaces the earlier order; a second ORDER BY would be invalid SQL.
    EXPECT_EQ(OrderEmployeeList(bySurname, EmployeeListSortColumn(2)).sql.count(QStringLiteral("Order By"), Qt::CaseInsensitive), 1);
    EXPECT_EQ(EmployeeListSortColumn(0), QStringLiteral("StaffNo"));
    // The column goes into the text unbound, so anything but a plain name throws.
    EXPECT_THROW(OrderEmployeeList(base, QStringLiteral("StaffNo; drop table Master")), DbError);
}

} } // namespace KESTRUM_UNITY_ID
