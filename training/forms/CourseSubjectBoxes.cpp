/*
 * Keeps a course box and a subject box in step with each other and with the dataset row being
 * edited. courseChosen() works out the course id and opens that course's subjects; subjectChosen()
 * relies on both, so a course has to be chosen before a subject can be located. Changes made to
 * the boxes here have their signals blocked, so that they do not come back as choices of the user.
 */
#include "CourseSubjectBoxes.h"

#include "DBComboBox.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "d_GblHR.h"
#include "forms/Popuplist.h"
#include "uTraining.h"

namespace { namespace KESTRUM_UNITY_ID {

// Adds the text to the box's items when missing and shows it.
void showInBox(QComboBox *box, const QString &text)
{
    // An empty text leaves the box as it stands; it does not clear it.
    if (text.isEmpty())
        return;
    const QSignalBlocker quiet(box);
    // MatchFixedString alone ignores case, so the second flag is needed to keep "First aid" and
    // "First Aid" apart as two entries.
    if (box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        box->addItem(text);
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

bool offered(const QComboBox *box, const QString &text)
{
    return box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
}

} } // namespace KESTRUM_UNITY_ID

CourseSubjectBoxes::CourseSubjectBoxes(Query &rows, DBComboBox *course, TKOPopUpList *coursePick, DBComboBox *subject,
                                       TKOPopUpList *subjectPick, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_course(course)
    , m_subject(subject)
    , m_subjects(new Query(this))
{
    // The pick lists of the two boxes put the entry into the box and the row.
    for (auto [button, box, field] : {std::tuple{coursePick, course, "ACOURSE"}, std::tuple{subjectPick, subject, "ASUBJECT"}}) {
        button->OnClick = [this, box, name = QString::fromLatin1(field)](TKOPopUpList *sender) {
            if (sender->ValueOut.isEmpty())
                return;
            KESTRUM_UNITY_ID::showInBox(box, sender->ValueOut);
            // The box was set with its signals blocked, so the field is written directly.
            m_rows.fieldByName(name).setAsString(sender->ValueOut);
            box->setFocus();
        };
    }
}

bool CourseSubjectBoxes::editing() const
{
    return m_rows.state() == dsInsert || m_rows.state() == dsEdit;
}

void CourseSubjectBoxes::fillCourses()
{
    const QSignalBlocker quiet(m_course);
    m_course->clear();
    m_course->addItems(TrainingCourseNames(dmGlobal->dbsGlobalHR));
}

void CourseSubjectBoxes::showRow()
{
    if (!m_rows.active() || m_rows.isEmpty())
        return;
    KESTRUM_UNITY_ID::showInBox(m_subject, m_rows.fieldByName(QStringLiteral("ASUBJECT")).asString());
    KESTRUM_UNITY_ID::showInBox(m_course, m_rows.fieldByName(QStringLiteral("ACOURSE")).asString());
}

void CourseSubjectBoxes::courseChosen()
{
    // The id is forgotten first, so that each early return below leaves 0 and subjectChosen()
    // cannot match against the previous course.
    m_courseId = 0;
    const QString subject = m_subject->currentText();
    {
        const QSignalBlocker quiet(m_subject);
        m_subject->clear();
        // clear() drops the edit text along with the items, so the typed subject is put back.
        m_subject->setEditText(subject);
    }
    const QString course = m_course->currentText();
    // A course name that is only half typed ends here, with no subjects offered.
    if (!KESTRUM_UNITY_ID::offered(m_course, course))
        return;
    m_courseId = TrainingCourseId(dmGlobal->dbsGlobalHR, course);
    if (m_courseId == 0)
        return;
    OpenCourseSubjects(*m_subjects, dmGlobal->dbsGlobalHR, m_courseId);
    const QSignalBlocker quiet(m_subject);
    const Field &name = m_subjects->fieldByName(QStringLiteral("ASUBJECT"));
    for (int r = 0; r < m_subjects->recordCount(); ++r)
        m_subject->addItem(m_subjects->valueAt(r, name.index()).toString());
    // A subject the course lacks gives index -1, which empties the edit text; the next line
    // restores what was typed.
    m_subject->setCurrentIndex(m_subject->findText(subject, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    m_subject->setEditText(subject);
}

void CourseSubjectBoxes::markGrantAided()
{
    if (!editing())
        return;
    try {
        m_rows.fieldByName(QStringLiteral("LGRANTAIDED"))
            .setAsString(dmGlobal->IsSubjectGrantAided(m_subject->currentText(), m_course->currentText()) ? QStringLiteral("True")
                                                                                                          : QStringLiteral("False"));
    } catch (const std::exception &) {
        // The flag is a convenience: the subject's defaults still come.
    }
}

bool CourseSubjectBoxes::subjectChosen()
{
    const QString subject = m_subject->currentText();
    if (!editing() || !KESTRUM_UNITY_ID::offered(m_subject, subject))
        return false;
    // The flag is set before the lookup, so the row gets it even when the lookup then fails and
    // false is returned.
    markGrantAided();
    // The id is tested first because the query may still hold the rows of an earlier course.
    return m_courseId != 0 && m_subjects->active() && m_subjects->locate(QStringLiteral("ASUBJECT"), subject);
}
