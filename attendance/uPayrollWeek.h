#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Database;

// The payroll week of an area as the time-and-attendance administrator sets it: the current
// area, its week, the week's number and whether its supervisors signed it off. The payroll
// export and the pay sheet read these settings; this is the program's own way to set them.
namespace attendance {

struct PayrollWeek
{
    QString area;        // Reraru.Ini [Dravolt] CurrentArea
    QDate weekDate;      // Global.ini [DravoltCurrentWeek] <area> and [Dravolt] Current
    int weekNo = 0;      // Global.ini [Dravolt] <database name>CurrentWeekNo
    bool signedOff = false; // Global.ini [AreaSignedOff] <area>
    QDate doubleWeek;    // Global.ini [Dravolt] DoubleWeek: a first week of the two-week pay cycle
};

// The settings as they stand: the week of the area when it has one, else the current week
// date (today when neither is set); the two-week cycle from the week itself when not set.
PayrollWeek ReadPayrollWeek();
// Writes every key above; an empty area is refused (std::invalid_argument) and writes
// nothing.
void WritePayrollWeek(const PayrollWeek &week);
// The areas to choose from: the descriptions of the cost centres (tArea), in order.
QStringList PayrollAreas(Database &dictionary);

} // namespace attendance
