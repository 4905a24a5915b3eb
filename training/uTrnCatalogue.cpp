/*
 * Checks and edits the subject and job rows of a course while they sit in their datasets. The name
 * checks scan rows by index without moving the cursor, and the job functions use them to skip
 * titles already present and to treat the <<ALL>> row as a special case. Apart from deleting a
 * course, which applies its changes at once, nothing here applies edits to the database.
 */
#include "uTrnCatalogue.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "logfile.h"

#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

// Whether a row other than the current one has this text in the column, case ignored.
bool otherRowHas(const Query &q, const char *column, const QString &text, bool skipCurrent)
{
    const Field *f = q.findField(QString::fromLatin1(column));
    // A closed dataset or an unknown column counts as no match.
    if (!f || !q.active())
        return false;
    for (int row = 0; row < q.recordCount(); ++row) {
        if (skipCurrent && row == q.currentRow())
            continue;
        if (q.valueAt(row, f->index()).toString().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void deleteAll(Query &q)
{
    q.first();
    while (!q.isEmpty())
        q.deleteRecord();
}

} } // namespace KESTRUM_UNITY_ID

QString AllJobsTitle()
{
    return QStringLiteral("<<ALL>>");
}

bool SubjectNameTaken(const Query &subjects, const QString &name)
{
    return KESTRUM_UNITY_ID::otherRowHas(subjects, "ASUBJECT", name.trimmed(), true);
}

bool JobTitleListed(const Query &jobs, const QString &title)
{
    return KESTRUM_UNITY_ID::otherRowHas(jobs, "AJOBTITLE", title, false);
}

void AddJobTitle(Query &jobs, const QString &title)
{
    if (title.isEmpty() || JobTitleListed(jobs, title))
        return;
    jobs.append();
    jobs.fieldByName(QStringLiteral("AJOBTITLE")).setAsString(title);
    jobs.post();
}

void SetAllJobs(Query &jobs)
{
    KESTRUM_UNITY_ID::deleteAll(jobs);
    jobs.append();
    jobs.fieldByName(QStringLiteral("AJOBTITLE")).setAsString(AllJobsTitle());
    jobs.post();
}

QStringList AvailableJobTitles(Database &vezoza, const Query &jobs)
{
    const ResultSet rs = vezoza.select(QStringLiteral("Select AEntry from Lookup where Upper(AType) = :type"),
                                       {{QStringLiteral("type"), QStringLiteral("JOBTITLE")}});
    QStringList titles;
    for (const QVariantList &row : rs.rows) {
        const QString title = row.value(0).toString();
        // Titles the course already holds are skipped ignoring case; repeats within the pick list
        // are dropped only when spelled identically.
        if (!title.isEmpty() && !JobTitleListed(jobs, title) && !titles.contains(title))
            titles << title;
    }
    std::sort(titles.begin(), titles.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    return titles;
}

JobButtonStates JobButtonsFor(const Query &jobs)
{
    JobButtonStates states;
    // Without a current row the defaults stand: Add and All usable, Edit and Remove not.
    if (!jobs.active() || jobs.isEmpty())
        return states;
    const Field *title = jobs.findField(QStringLiteral("AJOBTITLE"));
    // While the <<ALL>> row is current only Remove stays usable; on an ordinary row all four
    // buttons are.
    states.edit = !title || title->asString() != AllJobsTitle();
    states.add = states.edit;
    states.all = states.edit;
    states.remove = true;
    return states;
}

void DeleteCourse(Query &courses, Query &subjects, Query &jobs, TLogFile &log, Database &vezoza)
{
    using namespace KESTRUM_UNITY_ID;
    const DataSetNotifyEvent scrolled = courses.afterScroll;
    courses.afterScroll = nullptr;
    try {
        deleteAll(subjects);
        deleteAll(jobs);
        courses.deleteRecord();
        log.ApplyAndLog(vezoza, {&subjects, &jobs, &courses});
    } catch (...) {
        // The handler goes back before the rows do, so the dataset never leaves here without it,
        // whichever path is taken.
        courses.afterScroll = scrolled;
        // Nothing was written: every row comes back.
        for (Query *q : {&subjects, &jobs, &courses}) {
            if (q->active() && q->updatesPending())
                q->cancelUpdates();
        }
        // The lines gathered for these deletions must go too, or they would describe changes that
        // were never written.
        log.ClearLines();
        throw;
    }
    courses.afterScroll = scrolled;
    if (scrolled && courses.active())
        scrolled(courses);
}
