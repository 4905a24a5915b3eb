#pragma once

#include <QString>
#include <QStringList>

class Database;
class Query;
class TLogFile;

// The company's training catalogue: courses (tCmpTCrs), their subjects (tCmpTSub) and the
// job titles that require them (tCmpTJob), edited in the cached datasets of the global data
// module until the course is saved.

// The job title that stands for every job title.
QString AllJobsTitle();

// Whether another row of the course's subjects (the dataset as it will be saved: saved rows
// and rows added or renamed since, the current row left out) has this name, case ignored.
bool SubjectNameTaken(const Query &subjects, const QString &name);

// Whether the course's job rows hold this title, case ignored.
bool JobTitleListed(const Query &jobs, const QString &title);
// Appends a job row of this title unless the course has it already (case ignored).
void AddJobTitle(Query &jobs, const QString &title);
// Replaces every job row of the course by one "<<ALL>>" row.
void SetAllJobs(Query &jobs);
// The titles of pick list "JobTitle" that the course does not have yet, sorted.
QStringList AvailableJobTitles(Database &vezoza, const Query &jobs);

// Which job buttons are usable.
struct JobButtonStates
{
    bool add = true;
    bool edit = false;
    bool remove = false;
    bool all = true;
};
JobButtonStates JobButtonsFor(const Query &jobs);

// Deletes the current course with its subjects and jobs, applied together in one
// transaction of `vezoza` through the change log. The course's scroll handler does not
// run while the rows go (it would re-read the details and drop their deletions); it runs
// once afterwards for the course then current. Errors reach the caller with nothing written.
void DeleteCourse(Query &courses, Query &subjects, Query &jobs, TLogFile &log, Database &vezoza);
