#pragma once

#include <QObject>

class DBComboBox;
class Query;
class TKOPopUpList;

// The course and subject boxes of a training row page (plans, history). The course box
// offers the company's courses, the subject box the subjects of the course chosen; their
// pick lists put the entry into the box and the row; the row's own course and subject show
// in the boxes even when no longer offered. A subject chosen while the row is edited sets
// the row's grant-aided flag, and finds the subject among the course's subjects for the
// page to take its defaults from.
class CourseSubjectBoxes : public QObject
{
    Q_OBJECT
public:
    CourseSubjectBoxes(Query &rows, DBComboBox *course, TKOPopUpList *coursePick, DBComboBox *subject, TKOPopUpList *subjectPick,
                       QObject *parent);

    // Whether the rows are being added or edited.
    bool editing() const;
    // The company's courses in the course box.
    void fillCourses();
    // The current row's course and subject in the boxes.
    void showRow();
    // A course chosen: the subject box offers its subjects, keeping the subject typed.
    void courseChosen();
    // A subject chosen: while the row is edited and the subject is offered, sets the row's
    // grant-aided flag; true when the subject's row of the course is current in subjects().
    bool subjectChosen();
    // While the row is edited, its grant-aided flag as the company's subject of the course has it.
    void markGrantAided();

    // The course id of the course last chosen in the course box (0: none).
    int courseId() const { return m_courseId; }
    // The subjects of that course.
    const Query &subjects() const { return *m_subjects; }

private:
    Query &m_rows;
    DBComboBox *m_course;
    DBComboBox *m_subject;
    Query *m_subjects;
    int m_courseId = 0;
};
