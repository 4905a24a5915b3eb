#include "uHoursWizard.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "logfile.h"

#include <QLocale>
#include <stdexcept>

double DefaultConversionRate(double weeklyHours, bool schemeIncludesWeekends)
{
    if (!(weeklyHours > 0))
        return 8;
    return weeklyHours / (schemeIncludesWeekends ? 7 : 5);
}

std::optional<double> ParseConversionRate(const QString &text)
{
    bool ok = false;
    double rate = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok)
        rate = text.trimmed().toDouble(&ok);
    if (!ok || !(rate > 0))
        return std::nullopt;
    return rate;
}

int ConvertAbsenceUnits(Query &absences, Database &employeeDb, TLogFile &log, bool toHours, double rate)
{
    if (!(rate > 0))
        throw std::invalid_argument("The conversion rate must be greater than 0");
    if (!absences.active())
        absences.open();
    int converted = 0;
    try {
        for (absences.first(); !absences.eof(); absences.next()) {
            absences.edit();
            Field &daysLost = absences.fieldByName(QStringLiteral("DaysLost"));
            absences.fieldByName(QStringLiteral("AType")).setValue(toHours ? QStringLiteral("Hours") : QStringLiteral("Days"));
            daysLost.setAsFloat(toHours ? daysLost.asFloat() * rate : daysLost.asFloat() / rate);
            absences.post();
            ++converted;
        }
    } catch (...) {
        if (absences.state() == dsEdit)
            absences.cancel();
        absences.cancelUpdates();
        throw;
    }
    // Every row in one transaction: all are converted or none is.
    log.ApplyAndLog(employeeDb, {&absences});
    return converted;
}
