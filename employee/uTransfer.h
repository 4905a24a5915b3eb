#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class AutomationObject;

// The results of the file-management component after it moved employees out of the current
// employee database (transfer, archive, automatic archive): one "RT" audit line per moved
// employee, and per employee what the command does besides (the employee register, the
// archive e-mail).

// "RT,<dd/mm/yyyy,hh:mm:ss>,<user>,<database>,<target>,<staff number>".
QString TransferLine(const QDateTime &moment, const QString &user, const QString &database, const QString &target,
                     const QString &staffNo);

struct TransferLog
{
    std::function<void(const QString &line)> addLine;
    std::function<void()> flush;
};

// Reads ItemCount, Items(i) and TransferredTo of the component; for each moved employee
// writes its line, then runs perEmployee(staff number, target). The lines are flushed on
// every path, so an error in the loop (which then reaches the caller) keeps the lines of the
// employees handled before it. Returns the staff numbers handled.
QStringList RecordTransferResults(AutomationObject &component, const TransferLog &log, const QString &user, const QString &database,
                                  const std::function<void(const QString &staffNo, const QString &target)> &perEmployee = {});

// Whether an error of the archive component is one it reports for records it skipped (its
// message mentions "violation" in any case): it is not shown.
bool IsSilentArchiveError(const QString &message);
