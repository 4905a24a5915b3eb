#pragma once

#include "forms/fBaseHR.h"

class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBMemo;
class CourseSubjectBoxes;
class DataSource;
class QLabel;
class TExitNotifyDBEdit;
class TKOPopUpList;

// "Employee Training Planner": the current employee's planned training (TEmpTpl). Besides
// the record commands it plans a company course for many employees (Courses), completes the
// current plan row (Complete) or the rows of one course for many employees (Comp. Courses).
class TfrmEmpTPl : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpTPl(QWidget *parent = nullptr);
    ~TfrmEmpTPl() override;

    DataSource *dsEmpTpl;
    DBDateEdit *dtpCompleteBy;
    DBComboBox *cboCourse;
    TKOPopUpList *popCourse;
    DBComboBox *cboSubject;
    TKOPopUpList *popSubject;
    TExitNotifyDBEdit *edtProvider;
    TKOPopUpList *popProvider;
    TExitNotifyDBEdit *edtLocation;
    TKOPopUpList *popLocation;
    TExitNotifyDBEdit *edtCourseType;
    TKOPopUpList *popCourseType;
    DBDateEdit *dtpScheduled;
    DBEdit *edtDuration;
    QLabel *lblDays;
    DBEdit *edtExpiry;
    DBEdit *edtCost;
    DBEdit *edtEmpContrib;
    DBCheckBox *chkGrantAided;
    DBLookupCombo *cboCurrency;
    DBMemo *memNotes;
    QToolButton *cmdCourses;
    QToolButton *cmdComplete;
    QToolButton *cmdCompAll;
    QToolButton *cmdSched;

    // The course id of the course last chosen in the course box (0: none).
    int CourseId = 0;

    void FormShow() override;
    void FormClose() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void ApplyTableRights() override;

    void cmdCoursesClick();
    void cmdCompleteClick();
    void cmdCompAllClick();
    void cmdSchedClick();
    void cboCourseChange();
    void cboSubjectChange();

    // The overdue colour of the complete-by date and the boxes following the row.
    void SyncPlanRow();
    void CompleteCurrentPlanRow();
    void ReopenKeepingPosition();
    // Whether the course and subject boxes' handlers run (from Add or Edit to Save or Cancel).
    bool BoxHandlersAttached() const { return m_boxHandlers; }

private:
    void refreshAfterChange();
    bool m_boxHandlers = false;
    CourseSubjectBoxes *m_boxes = nullptr;
};
