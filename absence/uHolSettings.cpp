/*
 * Reads, proposes, checks and stores the leave year, and answers questions about absence
 * categories. The start is kept as separate year, month and day fields, while the end is a full
 * date with its month and day repeated. StoreLeaveYear does not check its dates, so
 * LeaveYearRangeValid has to come first.
 */
#include "uHolSettings.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uBaseBas.h"

#include <QDateTime>

QDate ProposedLeaveYearEnd(const QDate &begin)
{
    if (!begin.isValid())
        return {};
    // In Qt, 29 February plus a year gives 28 February, and taking off a day would end the year on
    // the 27th. Other starts need no such case: 1 April 2024 gives 31 March 2025.
    if (begin.month() == 2 && begin.day() == 29)
        return QDate(begin.year() + 1, 2, 28);
    return begin.addYears(1).addDays(-1);
}

StoredLeaveYear ReadStoredLeaveYear(Query &params)
{
    StoredLeaveYear year;
    if (!params.active())
        params.open();
    if (params.isEmpty())
        return year;
    params.first();
    year.hasRow = true;
    const Field &y = params.fieldByName(QStringLiteral("CurrentLeaveYear"));
    const Field &m = params.fieldByName(QStringLiteral("LeaveYearStartMonth"));
    const Field &d = params.fieldByName(QStringLiteral("LeaveYearStartDay"));
    // One missing part leaves begin invalid, as does a day that does not exist; the end is read
    // independently.
    if (!y.isNull() && !m.isNull() && !d.isNull())
        year.begin = QDate(y.asInteger(), m.asInteger(), d.asInteger());
    const Field &end = params.fieldByName(QStringLiteral("LeaveYearEndDate"));
    if (!end.isNull())
        year.end = end.asDateTime().date();
    return year;
}

bool LeaveYearRangeValid(const QDate &begin, const QDate &end)
{
    return begin.isValid() && end.isValid() && end >= begin;
}

// The log is looked up by the object name of params, so the query needs that name and a database.
void StoreLeaveYear(Query &params, const QDate &begin, const QDate &end)
{
    if (!params.active())
        params.open();
    params.first();
    params.edit(); // an empty table gets its row
    params.fieldByName(QStringLiteral("LeaveYearEndDate")).setAsDateTime(QDateTime(end, QTime(0, 0)));
    params.fieldByName(QStringLiteral("LeaveYearEndMonth")).setAsInteger(end.month());
    params.fieldByName(QStringLiteral("LeaveYearEndDay")).setAsInteger(end.day());
    params.fieldByName(QStringLiteral("CurrentLeaveYear")).setAsInteger(begin.year());
    params.fieldByName(QStringLiteral("LeaveYearStartMonth")).setAsInteger(begin.month());
    params.fieldByName(QStringLiteral("LeaveYearStartDay")).setAsInteger(begin.day());
    params.post();
    // Saved with its audit line; a row another user changed since it was read is refused.
    RequireChangeLog(params.objectName()).ApplyAndLog(*params.database(), {&params});
}

// The comparison is exact, so a change of case alone also asks for a check.
bool AbsenceCategoryNeedsCheck(bool adding, const QString &oldCategory, const QString &category)
{
    return adding || oldCategory != category;
}

void ListAbsenceCategory(Database &vezoza, const QString &category)
{
    AddMissingPickEntries(vezoza, QStringLiteral("Absence Category"), {category});
}

bool AbsenceCategoryExists(Database &vezoza, const QString &category)
{
    const ResultSet rows = vezoza.select(QStringLiteral("select acategory from tabsSet where upper(acategory) = :category"),
                                         {{QStringLiteral("category"), category.toUpper()}});
    return !rows.isEmpty();
}
