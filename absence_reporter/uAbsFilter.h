#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Named filters: <HR global folder>filters/absences/<name>.dat, a three-column table
// (field caption, Master column, value list) shared by every user of the site.
namespace absrep {

struct FilterCondition
{
    QString caption;
    QString column;
    QString valueList; // as stored: 'A' , 'B' (each value quoted, one blank after it)
};

// The value list of values: each value between single quotes followed by one blank,
// joined by ", ".
QString FormatValueList(const QStringList &values);
// The values of a stored list, quotes inside values (O'Brien) kept.
QStringList ParseValueList(const QString &list);

// The filters folder of the HR global folder, with a trailing "/".
QString FilterFolder();
QString FilterFile(const QString &folder, const QString &name);
// The names of the folder's filters (extension removed), in name order.
QStringList ListFilters(const QString &folder);
// The conditions of a filter file (header line skipped, empty lines left out).
QList<FilterCondition> ReadFilter(const QString &fileName);
// Writes a filter (the folder made when missing). Raises std::runtime_error.
void WriteFilter(const QString &fileName, const QList<FilterCondition> &conditions);
// Removes a filter's file; nothing when it is gone.
void DeleteFilter(const QString &fileName);

// What Save in the filter dialog refuses, or empty: a new filter whose file exists, no
// condition, no name, a name that is no plain file name.
QString CheckFilterSave(const QString &folder, const QString &name, bool isNew, const QList<FilterCondition> &conditions);

} // namespace absrep
