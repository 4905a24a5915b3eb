/*
 * Turns the payroll settings into one PayrollWeek and back. Which area keys are read depends on
 * the current area, so writing a week also makes its area the current one. The area list comes
 * from the database instead and touches no settings.
 */
#include "uPayrollWeek.h"

#include "Database.h"
#include "IniFile.h"
#include "uSettings.h"
#include "uTaCommands.h"

#include <stdexcept>

namespace attendance {

PayrollWeek ReadPayrollWeek()
{
    PayrollWeek week;
    week.area = GetCurrentArea();
    const IniFile global(GlobalIniFileName());
    // Without a current area there is no key to look up, so the invalid date-time sends the next
    // step to the current week date.
    const QDateTime areaWeek =
        week.area.isEmpty() ? QDateTime() : global.readDateTime(QStringLiteral("DravoltCurrentWeek"), week.area);
    week.weekDate = areaWeek.isValid() ? areaWeek.date() : CurrentWeekDate().date();
    week.weekNo = GetAreaWeekNumber(GetCurrentDatabaseName());
    week.signedOff = !week.area.isEmpty() && IsAreaSignedOff(week.area);
    week.doubleWeek = GetDoubleWeekDate();
    if (!week.doubleWeek.isValid())
        week.doubleWeek = week.weekDate;
    return week;
}

void WritePayrollWeek(const PayrollWeek &week)
{
    // Both checks come before the first write, so a refused week leaves the settings as they were.
    const QString area = week.area.trimmed();
    if (area.isEmpty())
        throw std::invalid_argument("Choose the area of the payroll week.");
    if (!week.weekDate.isValid())
        throw std::invalid_argument("Choose the first day of the payroll week.");
    IniFile global(GlobalIniFileName());
    const QString date = week.weekDate.toString(QStringLiteral("dd/MM/yyyy"));
    SetCurrentArea(area);
    global.writeString(QStringLiteral("DravoltCurrentWeek"), area, date);
    // The same date is also kept as the general current week, for areas that have none of their
    // own.
    global.writeString(QStringLiteral("Dravolt"), QStringLiteral("Current"), date);
    global.writeInteger(QStringLiteral("Dravolt"), GetCurrentDatabaseName() + QStringLiteral("CurrentWeekNo"), week.weekNo);
    global.writeBool(QStringLiteral("AreaSignedOff"), area, week.signedOff);
    global.writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"),
                       (week.doubleWeek.isValid() ? week.doubleWeek : week.weekDate).toString(QStringLiteral("dd/MM/yyyy")));
}

QStringList PayrollAreas(Database &dictionary)
{
    QStringList areas;
    for (const QVariantList &row : dictionary.select(QStringLiteral("select ADESC from tArea order by IAREA")).rows) {
        const QString text = row.value(0).toString().trimmed();
        // Descriptions differing only in case or outer blanks count once; the first in IAREA order
        // stays.
        if (!text.isEmpty() && !areas.contains(text, Qt::CaseInsensitive))
            areas << text;
    }
    return areas;
}

} // namespace attendance
