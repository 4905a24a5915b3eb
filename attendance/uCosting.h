#pragma once

#include <QString>

// The costing switches of Global.ini [Dravolt]: whether day events and payments carry a cost
// centre and a cost code. Each call reads the file afresh, so an edit takes effect at once; a
// missing file, section or key, or a value that is no whole number, reads as off.
namespace attendance {

// The key prefix + "Costing", with no separator, in the caller's letter case (the day-event
// dialog passes "HOURS").
bool CostingEnabled(const QString &prefix);
// NonStdPayCosting: special (non-standard) payments.
bool NonStdPayCostingEnabled();
// StdPayCosting: standard allowances.
bool StdPayCostingEnabled();

} // namespace attendance
