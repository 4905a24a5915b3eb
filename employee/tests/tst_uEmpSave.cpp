/*
 * Checks two decisions made when an employee is saved: whether the carried forward figure changed,
 * and which message number belongs to a fault.
 */
#include "uEmpSave.h"

#include <gtest/gtest.h>

TEST(EmpSave, CarriedForwardComparesAsAFourByteFloat)
{
    // The old value is narrowed to four bytes before it is compared: 2.1 becomes about 2.0999999
    // and differs from the double 2.1, while 2.5 is exact in both.
    const struct
    {
        QVariant old;
        double current;
        bool changed;
    } cases[] = {
        {2.1, 2.1, true}, // a 4-byte float cannot hold 2.1
        {2.5, 2.5, false},
        {QVariant(), 0.0, false}, // null counts as 0
        {QVariant(), 1.0, true},
        {3.0, 4.0, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CarriedForwardChanged(c.old, c.current), c.changed) << c.old.toString().toStdString() << " -> " << c.current;
}

TEST(EmpSave, EachFaultNamesItsMessage)
{
    // None gives 0, which no real fault shares.
    const std::pair<EmployeeSaveFault, int> cases[] = {
        {EmployeeSaveFault::None, 0},          {EmployeeSaveFault::NoStaffNo, 528},
        {EmployeeSaveFault::UnknownScheme, 185}, {EmployeeSaveFault::NoDateOfJoin, 531},
        {EmployeeSaveFault::LeavingBeforeJoining, 532}, {EmployeeSaveFault::StaffNoChanged, 533},
        {EmployeeSaveFault::StaffNoTaken, 534},
    };
    for (const auto &[fault, message] : cases)
        EXPECT_EQ(EmployeeSaveFaultMessage(fault), message);
}
