/*
 * Finds the training an employee still lacks for a job title and plans it, and links job titles to
 * courses. ReadRequiredTraining copies the query rows into plain structs, TrainingStillNeeded
 * strikes out what is planned or done, and PlanRequiredTraining turns the chosen rest into planner
 * rows. The structs carry the data between these steps, so the requirements query may move on or
 * close after the first one. The job title functions work on the database directly and share
 * nothing with that path.
 */
#include "uJobTraining.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "logfile.h"

#include <QSet>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

QString text(const Query &q, const char *column)
{
    // findField lets a column be absent from the query: absent and null both come out as an empty
    // string, where fieldByName is used below for columns that have to be there.
    const Field *f = q.findField(QLatin1String(column));
    return f && !f->isNull() ? f->asString() : QString();
}

double number(const Query &q, const char *column)
{
    // As in text(), an absent column and a null are the same to the caller, here 0.
    const Field *f = q.findField(QLatin1String(column));
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// The course and subject pairs of one table of the employee.
QSet<QPair<QString, QString>> pairsOf(Database &db, const QString &sql, const QString &staffNo)
{
    // A set, because a subject may occur more than once in a table while the caller asks only
    // whether the pair occurs at all.
    QSet<QPair<QString, QString>> pairs;
    for (const QVariantList &row : db.select(sql, {{QStringLiteral("StaffNo"), staffNo}}).rows)
        pairs.insert({row.value(0).toString(), row.value(1).toString()});
    return pairs;
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

QList<RequiredTraining> ReadRequiredTraining(Query &requirements)
{
    QList<RequiredTraining> rows;
    // A query that is not open gives an empty list, which TrainingStillNeeded then answers without
    // touching the database.
    if (!requirements.active())
        return rows;
    // Moves the query's own cursor and leaves it at the end; a caller that shows the query has to
    // reposition it.
    for (requirements.first(); !requirements.eof(); requirements.next()) {
        RequiredTraining r;
        r.courseId = int(number(requirements, "icourseid"));
        r.course = text(requirements, "acourse");
        r.subject = text(requirements, "asubject");
        r.location = text(requirements, "aLocation");
        r.provider = text(requirements, "aProvider");
        r.currency = text(requirements, "aCurrency");
        r.completionPeriod = int(number(requirements, "iCompletionPeriod"));
        r.expiryPeriod = int(number(requirements, "iExpiryPeriod"));
        r.cost = number(requirements, "bCost");
        r.empContrib = number(requirements, "bEmpContrib");
        r.duration = number(requirements, "nDuration");
        rows << r;
    }
    return rows;
}

QList<RequiredTraining> TrainingStillNeeded(const QList<RequiredTraining> &required, Database &employeeDb, const QString &staffNo)
{
    if (required.isEmpty())
        return {}; // nothing required: the plan and the history are not read
    // Both sets are read once before the loop, so the number of statements stays at two however
    // many requirements there are.
    const auto planned = pairsOf(employeeDb, QStringLiteral("select ACourse, ASubject from TEmpTpl where StaffNo = :StaffNo"), staffNo);
    const auto done = pairsOf(employeeDb, QStringLiteral("select ACourse, ASubject from Training where StaffNo = :StaffNo"), staffNo);
    QList<RequiredTraining> needed;
    for (const RequiredTraining &r : required) {
        // The subject counts together with its course: having done subject "A" of one course does
        // not cover subject "A" of another.
        const QPair<QString, QString> pair{r.course, r.subject};
        if (!planned.contains(pair) && !done.contains(pair))
            needed << r;
    }
    return needed;
}

void PlanRequiredTraining(Query &planner, TLogFile &log, Database &employeeDb, const QString &staffNo,
                          const QList<RequiredTraining> &chosen, const QDate &today)
{
    for (const RequiredTraining &r : chosen) {
        planner.append();
        planner.fieldByName(QStringLiteral("StaffNo")).setAsString(staffNo);
        // Due at the start of the day: with today 1 March and a period of 30 days the row is due
        // on 31 March at 00:00. A period of 0 makes it due today.
        planner.fieldByName(QStringLiteral("DCompleteBy")).setAsDateTime(today.addDays(r.completionPeriod).startOfDay());
        planner.fieldByName(QStringLiteral("ACourse")).setAsString(r.course);
        planner.fieldByName(QStringLiteral("ASubject")).setAsString(r.subject);
        planner.fieldByName(QStringLiteral("ALocation")).setAsString(r.location);
        planner.fieldByName(QStringLiteral("AProvider")).setAsString(r.provider);
        planner.fieldByName(QStringLiteral("BCost")).setAsFloat(r.cost);
        planner.fieldByName(QStringLiteral("BEmpContrib")).setAsFloat(r.empContrib);
        planner.fieldByName(QStringLiteral("IExpiryPeriod")).setAsInteger(r.expiryPeriod);
        planner.fieldByName(QStringLiteral("ACurrency")).setAsString(r.currency);
        // Planned in whole units: 2.5 is planned as 2.
        planner.fieldByName(QStringLiteral("NDuration")).setAsFloat(std::trunc(r.duration));
        planner.post();
    }
    // Applied once after the loop, so the rows posted above go to the database together.
    // KeepFailedChanges leaves them in the planner's cache when that fails, so planning again on
    // the same query would add to them.
    log.ApplyAndLog(employeeDb, {&planner}, TLogFile::KeepFailedChanges);
}

QList<QPair<int, QString>> CoursesWithoutJobTitle(Database &db, const QString &jobTitle)
{
    QList<QPair<int, QString>> courses;
    // The inner select collects the courses that already name the title, and the outer one keeps
    // the others. A course with several titles is therefore left out as soon as one of them
    // matches.
    const ResultSet rs = db.select(QStringLiteral("select ICourseId, ACourse from tCmpTCrs where ICourseId not in "
                                                  "(select ICourseId from tCmpTJob where upper(AJobTitle) = upper(:JobTitle)) "
                                                  "order by ACourse"),
                                   {{QStringLiteral("JobTitle"), jobTitle}});
    for (const QVariantList &row : rs.rows)
        courses << qMakePair(row.value(0).toInt(), row.value(1).toString());
    return courses;
}

void AddJobTitleToCourses(Database &db, const QString &jobTitle, const QList<int> &courseIds)
{
    // Returns before the guard is created, so an empty choice starts no transaction.
    if (courseIds.isEmpty())
        return;
    TransactionGuard guard(db, TransactionGuard::JoinOpen);
    for (const int id : courseIds)
        db.execute(QStringLiteral("insert into tCmpTJob (ICourseId, AJobTitle) values (:Id, :JobTitle)"),
                   {{QStringLiteral("Id"), id}, {QStringLiteral("JobTitle"), jobTitle}});
    // Reached only when all inserts went through; an exception from one of them leaves the
    // function without this commit.
    guard.commit();
}

QString AddJobTitleQuestion(const QString &jobTitle)
{
    return QStringLiteral("Would you like to add this Job Title (\"") + jobTitle
           + QStringLiteral("\") in any of the following Training Courses?");
}
