#pragma once

#include <QString>

// A screen the organisation chart starts from (the Managers screen): the manager its current
// row shows, and its query let go while the chart's component reads the employee database.
class OrgChartSource
{
public:
    virtual ~OrgChartSource() = default;

    // The staff number of the current row; empty when there is none.
    virtual QString ChartStaffNo() const = 0;
    // Closes the screen's query for the chart's component.
    virtual void ReleaseForChart() = 0;
    // Opens it again on the row of `staffNo` (ignoring case) when it is still there.
    virtual void RestoreAfterChart(const QString &staffNo) = 0;
};
