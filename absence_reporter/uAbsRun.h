#pragma once

#include "uAbsCalc.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class Database;

// The absence run: the selection a run is given, the statement that reads the absences of
// one employee database in one query, and the run over every ticked database.
namespace absrep {

// One entry of a ticked list (databases, categories, reasons, report-field values).
struct TickItem
{
    QString text;     // description, category, reason or value
    QString location; // database entries only
    bool ticked = false;
};

// One quick filter of the analysis window.
struct QuickFilter
{
    bool on = false;
    QString column;   // Master column of the chosen caption
    QString operatorCaption = QStringLiteral("Is equal to");
    bool blanks = false;
    QString value;
};

// Everything a run reads from the analysis window.
struct RunSelection
{
    RunOptions options;
    QString field1Caption;
    QString field1Column;
    QString field2Caption;
    QString field2Column;   // empty: no report field 2
    QList<TickItem> databases;
    QStringList categories; // ticked categories
    QStringList reasons;    // ticked reasons
    bool restrictByReason = false;
    QuickFilter filter1;
    QuickFilter filter2;
    QString employee;       // staff number, or empty
    QString group;          // group name, or empty
    bool useSpecialField = false;
    QString hoursFieldName = QStringLiteral("NABSHOURS");
};

// The statement of one database with its bound values.
struct BuiltQuery
{
    QString sql;
    QVariantMap params;
};

// One quick-filter condition (values bound under names starting with paramPrefix), or
// empty for an unknown operator or no column.
QString BuildFilterCondition(const QuickFilter &filter, const QString &paramPrefix, QVariantMap &params);

// The selection statement. Absence mode selects the absences overlapping the period with
// their employees; employee mode the employees employed in the period. Raises
// std::invalid_argument for a column name that is not a plain name.
BuiltQuery BuildAbsenceQuery(const RunSelection &selection, bool absenceMode);

// Opens a connection to an employee database location (the run's connection rule; tests
// put their own in).
using DatabaseConnector = std::function<std::unique_ptr<Database>(const QString &location)>;
DatabaseConnector DefaultConnector();

// Called before each ticked database is read: its position (from 0), the count and its
// description. Returning false stops the run.
using RunProgress = std::function<bool(int index, int count, const QString &description)>;

// The run: each ticked database in list order, its absences in one query, cut into rows,
// then every table. Raises DbError when a database cannot be read and
// std::invalid_argument when report field 1 has no column.
ReportTables RunAbsenceReport(const RunSelection &selection, const DatabaseConnector &connect,
                              const RunProgress &progress = {});

} // namespace absrep
