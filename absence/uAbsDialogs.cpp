/*
 * Plain functions behind the absence dialogs; none keeps state or needs an earlier call.
 */
#include "uAbsDialogs.h"

#include <algorithm>

namespace absdialogs {

Period DefaultPeriod(const QDate &today)
{
    // For 1 January 2023, 366 days back is 31 December 2021, so the period starts on 1 January
    // 2021.
    return {QDate(today.addDays(-366).year(), 1, 1), QDate(today.year(), 12, 31)};
}

TickLayout LayoutTicks(int count)
{
    TickLayout layout;
    int x = 0, y = 20, widest = 0, lowest = 0;
    for (int i = 0; i < count; ++i) {
        layout.positions.append(QPoint(x, y));
        y += 20;
        widest = std::max(widest, x);
        lowest = std::max(lowest, y);
        if (y > 400) {
            x += 200;
            y = 20;
        }
    }
    // With 21 items the last box is at 200, 20 and lowest stays 420, giving 400 by 460.
    layout.groupSize = QSize(widest + 200, lowest + 40);
    return layout;
}

QString CheckSchemeValues(const QString &extraDays, const QString &carryForward)
{
    bool ok = false;
    extraDays.trimmed().toDouble(&ok);
    if (!ok)
        return QStringLiteral("please enter a valid number for extra days");
    carryForward.trimmed().toDouble(&ok);
    if (!ok)
        return QStringLiteral("please enter a valid number for Carry Forward");
    return QString();
}

} // namespace absdialogs
