#pragma once

#include "uTrnMan.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Database;

// The Training Manager's general reports over the training history or plan, and their saved
// definitions (<global folder>/reports/training/<n>.txt).

enum class GeneralReportType { History = 0, Planner = 1 };

// The date columns a report of the type may restrict by: captions and columns, in order.
QList<QPair<QString, QString>> GeneralReportDateColumns(GeneralReportType type);

struct GeneralReportOptions
{
    GeneralReportType type = GeneralReportType::History;
    int dateColumn = 0; // index into GeneralReportDateColumns
    QDate from;         // null: no lower limit (the column on or after it)
    QDate to;           // null: no upper limit (the column before it)
    const QStringList *subjects = nullptr;
    const QStringList *courses = nullptr;
};

struct GeneralReportRow
{
    TrnReportRow row;
    int key = 0;
};

// The rows of the history or plan of the employees of the list that pass the restrictions,
// in table order of staff number, course and subject; values are bound.
QList<GeneralReportRow> GeneralReport(Database &employeeDb, const QList<TrnManEmployee> &employees,
                                      const GeneralReportOptions &options);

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
};

// The folder of the definitions (created when missing).
QString ReportDefinitionFolder(const QString &globalFolder);
// Saves the definition under the first free <n>.txt (n from 1); returns the file's path.
QString SaveReportDefinition(const QString &folder, const GeneralReportDefinition &definition);
GeneralReportDefinition LoadReportDefinition(const QString &path);
// The saved definitions: name and path, by number.
QList<QPair<QString, QString>> ReportDefinitions(const QString &folder);
