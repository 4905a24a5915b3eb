#pragma once

#include "uWizEOY.h"

namespace absencetest {

// An allowance source that gives every employee 25 days, for tests of the year end and the
// recalculation whose point is not the calculation library's own figures.
class FlatAllowances : public YearEndAllowances
{
public:
    void open(Database &) override {}
    double allowance(const QVariantMap &, int, const QDate &, const QDate &) override { return 25; }
    void close() override {}
};

} // namespace absencetest
