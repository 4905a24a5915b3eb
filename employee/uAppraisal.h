#pragma once

#include <QList>
#include <QString>

class Database;
class Query;
class TdmEmpHst;
class TLogFile;

// The rules of the appraisal page below the widgets: which detail buttons are usable, the
// date check of a save, and deleting an appraisal with its details.
namespace appraisal {

struct DetailButtons
{
    bool add = false;
    bool edit = false;
    bool remove = false;
};
// Details change only while their appraisal is being added or edited: then "Add" is usable,
// and "Edit" and "Delete" when the list has rows. One entry per detail list.
QList<DetailButtons> DetailButtonStates(bool appraisalEditing, const QList<int> &detailRows);

// Whether the next appraisal date is set and earlier than the appraisal date (message 188).
bool NextDateBeforeAppraisal(const Query &appraisal);

// Posts every detail dataset that is still inserting or editing, in order.
void PostPendingDetails(const QList<Query *> &details);

// Deletes the current row of a master with every row of its details in one transaction through
// the change log (the details applied first), holding the employee's record lock for the page
// while it works and releasing it on every path. False with the holder when another user
// holds the lock (nothing deleted). Raises DbError (nothing deleted).
bool DeleteWithDetails(Database &employee, TLogFile &log, Query &master, const QList<Query *> &details, const QString &staffNo,
                       const QString &lockId, const QString &user, QString &holder);
// Deletes the current appraisal of qryEmpApr with its assessments, objectives and training
// rows in one transaction through the change log, holding the employee's record lock for the
// page while it works and releasing it on every path. False with the holder when another
// user holds the lock (nothing deleted). Raises DbError (nothing deleted).
bool DeleteAppraisal(TdmEmpHst &history, TLogFile &log, const QString &staffNo, const QString &lockId, const QString &user,
                     QString &holder);

} // namespace appraisal
