#pragma once

#include <QDate>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

// The rules of the small absence dialogs (dates, list of ticks, scheme values), kept apart
// from their widgets so that they are checked without a display.
namespace absdialogs {

// The period proposed for a day: 1 January of the year of the date 366 days earlier to
// 31 December of the day's year.
struct Period
{
    QDate start;
    QDate end;
};
Period DefaultPeriod(const QDate &today);

// Where the check boxes of n items go: columns of 20 boxes (tops 20 to 400, 20 apart) that
// are 200 wide, and the least size of the group that holds them.
struct TickLayout
{
    QList<QPoint> positions;
    QSize groupSize;
};
TickLayout LayoutTicks(int count);

// The checks of the scheme values box: the message of the first field that is no number
// (extra days first), empty when both are numbers.
QString CheckSchemeValues(const QString &extraDays, const QString &carryForward);

} // namespace absdialogs
