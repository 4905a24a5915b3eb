#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class Database;
class Query;
class TLogFile;

// The training a job title needs: the company's course subjects required for the title (or
// for every title, "<<ALL>>"), which of them an employee has neither planned nor done, and
// planning the chosen ones; and the courses that do not name a job title yet.

struct RequiredTraining
{
    int courseId = 0;
    QString course, subject, location, provider, currency;
    int completionPeriod = 0; // days
    int expiryPeriod = 0;
    double cost = 0, empContrib = 0, duration = 0;
};

// The rows of the open requirements query (TdmGlobal::qryCmpTReq), in its order.
QList<RequiredTraining> ReadRequiredTraining(Query &requirements);
// Those whose course and subject (exactly, case included) are neither in the employee's
// training plan (TEmpTpl) nor in the training history (Training) of `employeeDb`.
QList<RequiredTraining> TrainingStillNeeded(const QList<RequiredTraining> &required, Database &employeeDb, const QString &staffNo);
// Appends one planner row per chosen requirement to `planner` (opened on the employee): due
// `today` + the completion period, the duration as a whole number; then applies the planner
// through the change log in one transaction. Raises (the new rows stay in the cache).
void PlanRequiredTraining(Query &planner, TLogFile &log, Database &employeeDb, const QString &staffNo,
                          const QList<RequiredTraining> &chosen, const QDate &today);

// The courses (ICourseId, ACourse) whose job titles do not include `jobTitle` (without case).
QList<QPair<int, QString>> CoursesWithoutJobTitle(Database &db, const QString &jobTitle);
// Adds the job title to each course (a tCmpTJob row), in one transaction.
void AddJobTitleToCourses(Database &db, const QString &jobTitle, const QList<int> &courseIds);
// "Would you like to add this Job Title ("...") in any of the following Training Courses?"
QString AddJobTitleQuestion(const QString &jobTitle);
