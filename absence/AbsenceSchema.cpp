/*
 * Loads the compiled-in absence tables into the shared Schema once and gives the Params table a
 * seed, which builds the first row from the table's columns and the date on which it runs.
 */
#include "AbsenceSchema.h"

#include "Aliases.h"
#include "Clock.h"
#include "Schema.h"

#include <QDateTime>
#include <QPair>

void registerAbsenceSchema()
{
    Schema &schema = Schema::instance();
    if (!schema.firstRegistration(QStringLiteral("absence")))
        return;
    schema.loadDirectory(QStringLiteral(":/kestrum/absence/schema"));
    // The leave year is the one the site is set up in, whenever that is.
    if (TableDef *params = schema.find(aliases::VezozaVU(), QStringLiteral("Params"))) {
        // The seed captures a copy, so it doesn't depend on the pointer found here when it runs
        // later.
        const TableDef declared = *params;
        params->seedFrom([declared] { return QList<QVariantList>{NewSiteLeaveYear(declared, wallclock::today())}; });
    }
}

QVariantList NewSiteLeaveYear(const TableDef &params, const QDate &today)
{
    const int year = today.year();
    const QList<QPair<const char *, QVariant>> values{
        {"CurrentLeaveYear", year},
        {"LeaveYearStartMonth", 1},
        {"LeaveYearStartDay", 1},
        {"LeaveYearEndDate", QDateTime(QDate(year, 12, 31), QTime(0, 0))},
        {"LeaveYearEndMonth", 12},
        {"LeaveYearEndDay", 31},
    };
    // Columns with no value above stay as invalid QVariants; names match in any letter case.
    QVariantList row(params.columns.size());
    for (int i = 0; i < params.columns.size(); ++i) {
        for (const auto &[column, value] : values) {
            if (params.columns.at(i).name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                row[i] = value;
        }
    }
    return row;
}
