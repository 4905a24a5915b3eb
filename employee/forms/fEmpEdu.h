#pragma once

#include "forms/fBasDialog.h"
#include "forms/fBaseHR.h"

class DataSource;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBMemo;
class QToolButton;

// "Qualification": subject, grade and level of the current qualification row.
class TfrmQuals : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmQuals(DataSource *source, QWidget *parent = nullptr);
    DBEdit *edtSubject;
    DBEdit *edtGrade;
    DBEdit *edtLevel;
};

// "Employee Education Details": the establishments an employee attended with the
// qualifications gained at each, saved together.
class TfrmEmpEdu : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpEdu(QWidget *parent = nullptr);

    DataSource *dsEmpEdu;
    DataSource *dsEmpQal;
    DBEdit *edtType;
    DBEdit *edtName;
    DBMemo *memAddress;
    DBDateEdit *dtpFrom;
    DBDateEdit *dtpTo;
    DBMemo *memNotes;
    DBGrid *grdQuals;
    QToolButton *btnAdd, *btnEdit, *btnDelete;

    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;
    void navEmpDetailsClick() override;
    void ApplyTableRights() override;
    int wfGetEstabNo(const QString &column);
    void UpdateQualButtons();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();

private:
    bool m_addNeverUsable = false;
    bool m_qualAdd = true, m_qualEdit = true, m_qualDelete = true;
};

void RegisterEmployeeEducation();
