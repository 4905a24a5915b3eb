#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class Database;
class TLogFile;
class YearEndAllowances;

// Giving one holiday scheme to many employees at once: ISchemeId, the library's allowance
// for the leave year and the remaining leave of each. The employees are read in one query,
// the allowances come from one library object, and the rows are written in one transaction
// through the change log. The values written depend only on the employee and the scheme, so
// a run broken off is done again by running it again.

struct SchemeChoice
{
    int id = 0;
    QString name;
};
// The holiday schemes by name.
QList<SchemeChoice> HolidaySchemeChoices(Database &vezoza);
// The employee group names, in order.
QStringList EmployeeGroupNames(Database &employeeDb);
// The staff numbers of the group's members that are in the list, exactly as the list spells
// them (a member whose number differs only in letter case is passed over).
QStringList GroupMembersInList(Database &employeeDb, const QString &group, const QStringList &list);

// The points between the batches of a run, where a test may break it off.
using SchemeApplyFault = std::function<void(int written)>;
using SchemeApplyProgress = std::function<void(const QString &postName, int done, int count)>;
// Asked before each employee and each batch written: true ends the run before its commit.
using SchemeApplyCancel = std::function<bool()>;

// Raised by a run cancelled before its commit (nothing was written).
class SchemeApplyCancelled : public std::runtime_error
{
public:
    SchemeApplyCancelled();
};

// Gives the scheme to the employees with these staff numbers (each once, in order):
// ISchemeId := the scheme, LeaveAllowance := the library's allowance for start..end,
// LeaveRemaining := LeaveCF + LeaveAllowance + nExtraDays - LeaveTaken. A scheme that does
// not exist raises std::runtime_error and nothing is written. The figures of every employee
// are calculated first, then every row is written in one transaction through the change log
// (batchSize rows between the fault points): a run cancelled or failing before its commit
// writes nothing. Returns the employees written.
int ApplyHolidayScheme(Database &employeeDb, Database &vezoza, int schemeId, const QStringList &staffNos, const QDate &start,
                       const QDate &end, TLogFile &log, YearEndAllowances &allowances, const SchemeApplyProgress &progress = {},
                       const SchemeApplyFault &fault = {}, int batchSize = 500, const SchemeApplyCancel &cancelled = {});
