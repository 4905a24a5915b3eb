#pragma once

#include "forms/fBaseCmp.h"

class DBDateEdit;
class DBEdit;
class DBGrid;
class DBMemo;
class QPushButton;

// "Company Training Courses": the courses, their subjects and the job titles that require
// them (tCmpTCrs, tCmpTSub, tCmpTJob of Vezoza-VU), saved and cancelled together. Subjects
// and jobs change only while their course is added or edited (under its lock).
class TfrmCmpTCrs : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmCmpTCrs(QWidget *parent = nullptr);

    DBEdit *edtCourse;
    DBEdit *edtCost;
    DBDateEdit *dtpRenewal;
    DBMemo *memComments;
    DBGrid *grdSubjects;
    DBGrid *grdJobs;
    DBGrid *grdBrowseSubjects;
    QPushButton *cmdAddSubject;
    QPushButton *cmdDeleteSubject;
    QPushButton *cmdEditSubject;
    QPushButton *cmdAddJob;
    QPushButton *cmdDeleteJob;
    QPushButton *cmdEditJob;
    QPushButton *cmdAllJobs;

    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;

    void cmdAddSubjectClick();
    void cmdEditSubjectClick();
    void cmdDeleteSubjectClick();
    void cmdAddJobClick();
    void cmdEditJobClick();
    void cmdDeleteJobClick();
    void cmdAllJobsClick();

    void UpdateSubjectButtons();
    void UpdateJobButtons();

private:
    void showDetailColumns();
};
