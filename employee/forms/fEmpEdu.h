#pragma once

#include "forms/fBasDialog.h"
#include "forms/fBaseHR.h"

class DataSource;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBMemo;
class QToolButton;
class TKOPopUpList;

// "Qualification": subject, grade and level of the current qualification row.
class TfrmQuals : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmQuals(DataSource *source, QWidget *parent = nullptr);
    DBEdit *edtSubject;
    DBEdit *edtGrade;
    DBEdit *edtLevel;
    TKOPopUpList *popSubject;
    TKOPopUpList *popGrade;
    TKOPopUpList *popLevel;

private:
    // Writes the entry picked into the edit's field (when the row takes it) and focuses it.
    void takePicked(TKOPopUpList *button, DBEdit *edit);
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
    DBEdit *edtType; // filled from its pick list only
    TKOPopUpList *popType;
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
