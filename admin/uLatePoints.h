#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class TLogFile;
struct LatenessPointSettings;

// The lateness points report: per employee the lateness records still live on a date, and
// the recalculation of the expiry date and points of every past lateness record.
namespace latepoints {

// Global.ini [AbsScheme] field1 (default "Division") and field2 (default "Department").
QStringList ReportFields();

struct SummaryRow
{
    QString staffNo;
    int instances = 0;
    double points = 0;
};
// Records dated before `date` whose expiry is on or after it, grouped by employee.
QList<SummaryRow> Summary(Database &employee, const QDate &date);

// Whether the employee list shows a staff number; empty: every employee.
using InList = std::function<bool(const QString &staffNo)>;
// Called before each employee (its staff number); returning false stops the run.
using Progress = std::function<bool(const QString &staffNo)>;

// Recomputes DEXPIRY and NPOINTS of every lateness record of every employee the list shows,
// manual ones included, each record stored at once through the change log. Without steps
// the points stay as they are. Returns the number of records stored.
int UpdatePastLateness(Database &employee, TLogFile &log, const LatenessPointSettings &settings, const InList &inList = {},
                       const Progress &progress = {});

} // namespace latepoints
