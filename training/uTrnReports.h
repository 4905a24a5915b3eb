#pragma once

#include "uTrnMan.h"

#include <QDate>
#include <QDateTime>
#include <QVariantMap>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Database;

// The Training Manager's general reports over the training history or plan, and their saved
// definitions (<global folder>/reports/training/<n>.txt).

enum class GeneralReportType { History = 0, Planner = 1, SubjectStatus = 2 };

// The date columns a report of the type may restrict by: captions and columns, in order.
QList<QPair<QString, QString>> GeneralReportDateColumns(GeneralReportType type);
// The table a history or planner report reads ("Training" or "TEmpTpl").
QString GeneralReportTable(GeneralReportType type);

// A field of the data dictionary (LABEL) that a report may add as a column.
struct TrnExtraField
{
    QString caption;
    QString fieldName;
    bool date = false; // a date column of the report's own table
    QString table;
};
// The queryable fields of `table` and of MASTER, by caption. A field counts as a date field
// only when it is of type D, belongs to `table` (not MASTER) and is a column of that table
// in the employee database, so a date column chosen from the list always exists.
QList<TrnExtraField> ReportExtraFields(Database &vezoza, Database &employeeDb, const QString &table);
// The date fields of the list as (caption, column); when the dictionary names none, the
// report type's own date columns, so a new site can restrict by date at once.
QList<QPair<QString, QString>> ReportDateChoices(const QList<TrnExtraField> &fields, GeneralReportType type);
// The text of an extra field for a report row: MASTER fields from the employee list, the
// others from the report table's row (`row`, by upper-case column); dates as dd/mm/yyyy and
// nothing for an empty date.
QString ExtraFieldText(const TrnExtraField &field, const TrnManEmployee &employee, const QVariantMap &row = {});

// The ticks of the mandatory reports' extra fields, in <folder>/MandExtraFields.ini
// [MandFields], caption = "Y" or "N".
void SaveMandatoryExtraFields(const QString &folder, const QList<QPair<QString, bool>> &ticks);
// The caption's stored tick; false when not stored.
bool MandatoryExtraFieldTicked(const QString &folder, const QString &caption);

struct GeneralReportOptions
{
    GeneralReportType type = GeneralReportType::History;
    int dateColumn = 0; // index into GeneralReportDateColumns, used when dateField is empty
    QString dateField;  // a date column of the report's table (anything else is refused)
    QDate from;         // null: no lower limit (the column on or after it)
    QDate to;           // null: no upper limit (the column before it)
    const QStringList *subjects = nullptr;
    const QStringList *courses = nullptr;
    QList<TrnExtraField> fields; // the extra columns, in order
};

struct GeneralReportRow
{
    TrnReportRow row;
    int key = 0;
    QStringList extra; // the extra fields' texts
};

// The rows of the history or plan of the employees of the list that pass the restrictions,
// in table order of staff number, course and subject; values are bound. A date field that is
// not a column of the report's table throws DbError naming it.
QList<GeneralReportRow> GeneralReport(Database &employeeDb, const QList<TrnManEmployee> &employees,
                                      const GeneralReportOptions &options);

// The subject status report: for each subject (in the given order), each employee of the
// list with the latest plan and history row of that subject (subjects compared without
// case). Dates restrict on or after `from` and on or before `to`.
enum class SubjectStatusFilter { None = 0, CompleteOnly = 1, IncompleteOnly = 2 };
QStringList SubjectStatusFilters();
struct SubjectStatusOptions
{
    QStringList subjects;
    const QStringList *courses = nullptr;
    QDate from;
    QDate to;
    QDateTime reference; // an expiry before this moment has passed
    SubjectStatusFilter filter = SubjectStatusFilter::None;
};
struct SubjectStatusRow
{
    TrnReportRow row;
    QString status; // "No Record", "Planned", "Complete" or "Expired"
    QDate scheduled;
    QDate completed;
    QDate expires;
};
QList<SubjectStatusRow> SubjectStatusReport(Database &employeeDb, const QList<TrnManEmployee> &employees,
                                            const SubjectStatusOptions &options);

struct GeneralReportDefinition
{
    QString name;
    int type = 0;
    int dateIndex = 0;
    int filter = 0;
    bool start = false;
    bool end = false;
    bool restrictSubjects = false;
    bool restrictCourses = false;
    QDate from;
    QDate to;
    QList<QPair<QString, bool>> subjects; // each listed name and whether it is ticked
    QList<QPair<QString, bool>> courses;
    QList<QPair<QString, bool>> fields; // each extra field's caption and whether it is ticked
};

// The folder of the definitions (created when missing).
QString ReportDefinitionFolder(const QString &globalFolder);
// Saves the definition under the first free <n>.txt (n from 1); returns the file's path.
QString SaveReportDefinition(const QString &folder, const GeneralReportDefinition &definition);
GeneralReportDefinition LoadReportDefinition(const QString &path);
// The saved definitions: name and path, by number.
QList<QPair<QString, QString>> ReportDefinitions(const QString &folder);
