#pragma once

#include "forms/fBaseHR.h"

#include <QDate>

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

// "Employee Training History": the current employee's completed training (Training), with
// the subject defaults of the company's courses, the expiry check and the payroll cost.
class TfrmEmpTrn : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpTrn(QWidget *parent = nullptr);
    ~TfrmEmpTrn() override;

    DataSource *dsEmpTrn;
    DBDateEdit *dtpDate;
    DBDateEdit *dtpExpiry;
    DBComboBox *cboCourse;
    TKOPopUpList *popCourse;
    TExitNotifyDBEdit *edtCourseType;
    TKOPopUpList *popCourseType;
    DBComboBox *cboSubject;
    TKOPopUpList *popSubject;
    TExitNotifyDBEdit *edtProvider;
    TKOPopUpList *popProvider;
    TExitNotifyDBEdit *edtLocation;
    TKOPopUpList *popLocation;
    TExitNotifyDBEdit *edtAssessment;
    TKOPopUpList *popAssessment;
    DBComboBox *cboCompleted;
    DBEdit *edtDuration;
    QLabel *lblDays;
    DBEdit *edtCost;
    DBEdit *edtAddCost;
    DBEdit *edtEmpContrib;
    DBLookupCombo *cboCurrency;
    DBCheckBox *chkGrantAided;
    DBMemo *memNotes;
    DBEdit *edtCalcCost;

    // The course id of the course last chosen in the course box (0: none).
    int CourseId = 0;
    QDate FilledExpiry; // the expiry date a subject pick of the current edit filled

    void FormShow() override;
    void FormClose() override;
    void cmdEditClick() override;
    void cmdAddClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void ApplyTableRights() override;

    void cboCourseChange();
    void cboSubjectChange();
    void edtSubjectChange();
    void SyncHistoryRow();

private:
    CourseSubjectBoxes *m_boxes = nullptr;
};
