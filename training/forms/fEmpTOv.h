#pragma once

#include "forms/fBasDialog.h"
#include "forms/fBaseCmp.h"

#include <QDate>

class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DataSource;
class QToolButton;

// "Training Overdue": every employee's planned course whose complete-by date has passed
// (before today), to complete into the history or reschedule. Completion takes the plan
// page's employee lock ("frmEmpTPl"), so the two exclude each other.
class TfrmEmpTOv : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmEmpTOv(QWidget *parent = nullptr);

    DataSource *dsEmpTOv;
    DBEdit *edtStaffNo;
    DBEdit *edtName;
    DBEdit *edtCourse;
    DBEdit *edtSubject;
    DBDateEdit *dtpCompleteBy;
    DBCheckBox *chkGrantAided;
    QToolButton *cmdReschedule;
    QToolButton *cmdComplete;
    // Today when the page was made: rows due before it are overdue.
    QDate tsDate;

    void FormShow() override;
    void cmdDeleteClick() override;
    void cmdCompleteClick();
    void cmdRescheduleClick();
    void edtSubjectChange();

private:
    void completeCurrentRow();
    void hideAddAndEdit();
};

// "Reschedule Training": the overdue row's new complete-by date; OK only with a date.
class TfrmEmpTRes : public TfrmBasDialog
{
    Q_OBJECT
public:
    TfrmEmpTRes(DataSource *source, QWidget *parent = nullptr);
    DBDateEdit *dtpCompleteBy;
    void cmdokClick() override;
};
