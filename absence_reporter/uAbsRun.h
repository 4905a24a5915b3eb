#pragma once

#include "uAbsCalc.h"
#include "uAbsExtra.h"
#include "uAbsFilter.h"
#include "uRepFiles.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class Database;
struct ResultSet;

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
    // The named filter's conditions (rows without a column add nothing).
    QList<FilterCondition> namedFilter;
    // The ticked additional fields: one column each after column 16 of the absence rows.
    QList<AdditionalField> extraFields;
    bool showPay = false;                        // "Show Pay"
    QString costIncrease = QStringLiteral("10.5"); // "Increase Cost by" (%)
    bool pointInTime = false;                    // "Point in time"
    QDate pitDate;
    QString pitEvent1, pitEvent2;                // "Career Event", "Career Event 2"
};

// What a run refuses before it reads anything (empty when it may run): no ticked category.
QString CheckRunSelection(const RunSelection &selection);

// The results of a run besides the report tables.
struct RunExtras
{
    QList<PointInTimeRow> pointInTime;
    QList<PointInTimeTotal> pitValues;
    QList<PointInTimeTotal> pitPairs;
    CertifiedTable certified;
};

// The statement of one database with its bound values. A run for one employee finds the
// employee by the key (sql); anyCaseSql, the same statement matching the staff number in any
// case, is run only where that finds nothing.
struct BuiltQuery
{
    QString sql;
    QVariantMap params;
    QString anyCaseSql;
};

// One quick-filter condition (values bound under names starting with paramPrefix), or
// empty for an unknown operator or no column.
QString BuildFilterCondition(const QuickFilter &filter, const QString &paramPrefix, QVariantMap &params);

// The selection statement. Absence mode selects the absences overlapping the period with
// their employees; employee mode the employees employed in the period. Raises
// std::invalid_argument for a column name that is not a plain name. Employee mode selects
// every column of Master, or only `employeeColumns` when given.
BuiltQuery BuildAbsenceQuery(const RunSelection &selection, bool absenceMode, const QStringList &employeeColumns = {});

// The rows of a built statement on one database: by the key, in any case only when the key
// finds none.
ResultSet SelectBuilt(Database &db, const BuiltQuery &query);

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
// With extras, also the point-in-time lists and the certified table.
ReportTables RunAbsenceReport(const RunSelection &selection, const DatabaseConnector &connect,
                              const RunProgress &progress = {}, RunExtras *extras = nullptr);

} // namespace absrep
