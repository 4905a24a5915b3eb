#pragma once

#include "forms/fBasDialog.h"
#include "forms/fBaseHR.h"

class TKOPopUpList;

class DataSource;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBMemo;
class QLabel;
class QTabWidget;
class QToolButton;

// A detail row of an appraisal, edited in place in its query's current row: an instruction,
// a text and a second value (a score or a review date).
class TfrmAprDetail : public TfrmBasDialog
{
    Q_OBJECT
public:
    TfrmAprDetail(const QString &name, const QString &caption, const QString &instruction, DataSource *source,
                  const char *textField, const QString &textCaption, const char *secondField, const QString &secondCaption,
                  bool secondIsDate, QWidget *parent = nullptr);
    QLabel *lblInstruction;
    DBEdit *edtText;
    QWidget *edtSecond;
};

// "Appraisal Assessment": criteria and score.
class TfrmAprAssess : public TfrmAprDetail
{
    Q_OBJECT
public:
    explicit TfrmAprAssess(DataSource *source, QWidget *parent = nullptr);
};

// "Appraisal Objective": objective and review date.
class TfrmAprObj : public TfrmAprDetail
{
    Q_OBJECT
public:
    explicit TfrmAprObj(DataSource *source, QWidget *parent = nullptr);
};

// "Appraisal Training": training and review date.
class TfrmAprTrn : public TfrmAprDetail
{
    Q_OBJECT
public:
    explicit TfrmAprTrn(DataSource *source, QWidget *parent = nullptr);
};

// "Employee Appraisal Details": the employee's appraisals with their assessment, key
// objectives and training agreed, saved together. Details change only while their
// appraisal is being added or edited.
class TfrmEmpApr : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpApr(QWidget *parent = nullptr);

    DataSource *dsEmpApr;
    DataSource *dsEmpAst;
    DataSource *dsEmpObj;
    DataSource *dsEmpTrg;
    DBDateEdit *dtpAppraisalDate;
    DBEdit *edtAppraisor;
    TKOPopUpList *popAppraisor;
    DBDateEdit *dtpNextAppraisalDate;
    QTabWidget *pgcAppraisal;
    DBGrid *grdAssess;
    DBGrid *grdObjectives;
    DBGrid *grdTraining;
    DBMemo *memComments;
    QToolButton *btnAddAss, *btnEditAss, *btnDeleteAss;
    QToolButton *btnAddObj, *btnEditObj, *btnDeleteObj;
    QToolButton *btnAddTrn, *btnEditTrn, *btnDeleteTrn;

    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;
    void navEmpDetailsClick() override;
    // The next value of a SYSNO column.
    int wfGetApprNo(const QString &column);
    void UpdateDetailButtons();
    // The detail actions of one list (0 assessment, 1 objectives, 2 training).
    void AddDetail(int list);
    void EditDetail(int list);
    void DeleteDetail(int list);

private:
    // Opens the list's detail dialog on a new row (adding) or the current one; OK posts the
    // row, anything else cancels it.
    void runDetail(int list, bool adding);
};

void RegisterEmployeeAppraisals();
